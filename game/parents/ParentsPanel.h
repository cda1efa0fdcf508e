// ParentsPanel: the grown-ups' settings, opened from the title behind the parental gate: sound
// effects and music on or off (the sound manager's two switches, applied at once), calm mode, and
// the pictures row: how many pictures are kept and in which folder, with a button that asks the
// host to open that folder ("openFolder"; the desktop's file manager). "Done" closes it.
#pragma once

#include <string>

#include "engine/scene/LayerColor.h"

namespace engine {
class Label;
class Touch;
}  // namespace engine
class Button;

class ParentsPanel : public engine::LayerColor {
public:
    static constexpr const char* kOpenFolderMethod = "openFolder";
    static constexpr int kZOrder = 999;   // under a gate, over the scene

    // Shows the panel over `parent`; null when it could not be built.
    static ParentsPanel* open(engine::Node* parent);

    // "3 pictures kept in /home/.../crustaroo/"
    static std::string picturesText();

    std::string getDescription() const override { return "ParentsPanel"; }

    bool onTouchBegan(engine::Touch*) { return true; }   // the title below gets no touch
    void onTouchMoved(engine::Touch*) {}
    void onTouchEnded(engine::Touch*) {}
    void onTouchCancelled(engine::Touch*) {}

protected:
    ParentsPanel() = default;

private:
    bool build();
    void showSwitches();
    void onOpenFolder();

    Button* soundSwitch_ = nullptr;   // owned by the panel's menu
    Button* musicSwitch_ = nullptr;
    Button* calmSwitch_ = nullptr;
};
