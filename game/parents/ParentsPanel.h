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

    // "3 pictures kept in" and, on a line of its own, the folder as shortFolder shows it.
    static std::string picturesText();
    // A folder as the panel shows it, on one line of at most `maxChars`: the home folder as "~",
    // and a path still too long keeps its first folder and as many of its last ones as fit, with
    // "..." for those between. Folder names are never cut, and the last one always shows whole.
    static std::string shortFolder(const std::string& folder, const std::string& home, size_t maxChars);
    static constexpr size_t kFolderChars = 34;   // what the card's width holds at the row's size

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
