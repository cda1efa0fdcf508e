// Pizza: the pizza being built, carried from station to station. A small node tree that no scene
// owns: the base picture (crust and sauce), the toppings on it, and the baked look over them all.
// A fresh one is started each time the player leaves the sauce spreading station forwards.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"

namespace engine {
class Node;
class RenderTexture;
class Sprite;
}  // namespace engine

class Pizza : public engine::Ref {
public:
    static constexpr int kContainerTag = 69;
    // The baked look lies over the whole pizza, toppings (z 99) too. It multiplies what is under it
    // (browns, never greys), so every piece keeps its own hue and the picture keeps its alpha.
    static constexpr int kBakedOverlayZ = 123;
    static constexpr float kCentreBelowMiddle = 130;   // the base picture sits this far below h/2
    // The most pieces the topping station puts on one pizza: some 35 cover it once, so this is
    // the pizza covered over a dozen times.
    static constexpr size_t kMaxToppings = 500;

    // The current pizza; a blank one is built when there is none.
    static Pizza* getInstance();
    // Whether a current pizza exists (asking builds none).
    static bool hasCurrent();
    // Different for every pizza built in this run.
    int getSerial() const { return serial_; }

    // The container node, moved back to (0, 0): the node scenes show.
    engine::Node* getPizza();
    // Adds the sprite to the container with the z-order it already has.
    void addNode(engine::Sprite* sprite);
    // Discards this pizza as the current one: its container leaves its parent, it forgets the
    // container and drops its toppings. The next getInstance() builds a new, blank pizza.
    void reset1();
    // Lets the current pizza go once its game is over (the table left for the title), without
    // taking it off the screen: a scene still showing its container keeps those nodes until it
    // goes. Its base picture and pictures are freed with them instead of waiting for the next
    // pizza. The next getInstance() builds a new, blank pizza.
    static void forgetCurrent();

    // Crust and sauce, drawn in screen coordinates by the sauce station; null if the GL objects
    // could not be made (then the pizza simply shows no base).
    engine::RenderTexture* getBasePicture() const { return basePicture_.get(); }
    // Every topping on the pizza, in placement order; the list holds its own references.
    std::vector<engine::RefPtr<engine::Sprite>>& getToppings() { return toppings_; }
    // 0 uncut, 1 to 4 the four cuts.
    int getCutPattern() const { return cutPattern_; }
    void setCutPattern(int pattern) { cutPattern_ = pattern; }
    // The baked look of the whole pizza, over the toppings; hidden until baking ends.
    engine::Sprite* getBakedOverlay() const { return bakedOverlay_.get(); }
    // The pizza's centre in the container's space: (w/2, h/2 - 130).
    engine::Vec2 getCentre() const { return centre_; }

    ~Pizza() override;

private:
    Pizza();

    engine::RefPtr<engine::RenderTexture> basePicture_;
    std::vector<engine::RefPtr<engine::Sprite>> toppings_;
    int cutPattern_ = 0;
    engine::RefPtr<engine::Sprite> bakedOverlay_;
    engine::RefPtr<engine::Node> container_;
    engine::Vec2 centre_;
    int serial_ = 0;
};
