// Picture removal: the long press is counted in frames' time while the finger stays within a
// small circle; the confirmation is a card over the gallery with "Remove" and "Keep".
#include "game/keepsakes/PictureRemoval.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/TouchListener.h"
#include "engine/system/FileUtils.h"
#include "engine/system/HostBridge.h"
#include "engine/system/Log.h"
#include "game/gate/PanelParts.h"
#include "game/gate/ParentalGate.h"
#include "game/keepsakes/PictureStore.h"

using engine::RefPtr;

namespace {

constexpr float kCardWidth = 600;
constexpr float kCardHeight = 360;

// Takes every touch its buttons do not, so the gallery below stays still.
class Confirmation final : public engine::LayerColor {
public:
    // The layer stays in a RefPtr until addChild has run, so it lives through init and build. If
    // init fails, nothing is added to the parent and onConfirmed is never called.
    static void open(engine::Node* parent, int number, std::function<void()> onConfirmed) {
        RefPtr<Confirmation> made(new Confirmation());
        made->number_ = number;
        made->setColor({panel::kDim.r, panel::kDim.g, panel::kDim.b});
        // The dim colour carries its own alpha, which setColor is not given here, so it goes in
        // separately as the opacity.
        made->setOpacity(panel::kDim.a);
        if (!made->init()) return;
        made->build(std::move(onConfirmed));
        parent->addChild(made, ParentalGate::kZOrder);
    }
    // Claiming the touch here works together with setSwallowTouches(true) in build: a touch that
    // begins on the card or the dim around it ends with this layer.
    bool onTouchBegan(engine::Touch*) { return true; }
    void onTouchMoved(engine::Touch*) {}
    void onTouchEnded(engine::Touch*) {}
    void onTouchCancelled(engine::Touch*) {}
    std::string getDescription() const override { return "RemoveConfirmation"; }

private:
    void build(std::function<void()> onConfirmed) {
        setName("remove-panel");
        engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        setContentSize(visible);
        RefPtr<engine::LayerColor> card = panel::card(kCardWidth, kCardHeight);
        card->setPosition(visible.width / 2, visible.height / 2);
        addChild(card);
        RefPtr<engine::Label> question = panel::text("Remove this picture?", 40);
        question->setPosition(kCardWidth / 2, kCardHeight - 70);
        card->addChild(question);
        RefPtr<engine::Label> note = panel::text("It is moved to the \"removed\" folder.", 26);
        note->setPosition(kCardWidth / 2, kCardHeight - 130);
        card->addChild(note);

        RefPtr<Button> remove = panel::button("Remove", 220, 90, panel::kAccept, [this, onConfirmed](engine::Ref*) {
            // Copied to a local first, because close() can free this layer along with the button
            // that owns this closure. After close() neither the captures nor any member may be
            // used.
            std::function<void()> then = onConfirmed;
            close();
            if (then) then();
        });
        remove->setName("remove-confirm");
        remove->setPosition(kCardWidth / 2 + 130, 80);
        RefPtr<Button> keep = panel::button("Keep", 220, 90, panel::kKey, [this](engine::Ref*) { close(); });
        keep->setName("remove-cancel");
        keep->setPosition(kCardWidth / 2 - 130, 80);
        std::vector<RefPtr<engine::MenuItem>> items{remove, keep};
        RefPtr<Button> copy;
        // The copy button depends on the host: where it does not serve the method, the card has
        // just the two answers.
        if (engine::HostBridge::getInstance().serves(PictureRemoval::kCopyOutMethod)) {
            // A copy for the parent, above the two answers; the picture stays.
            copy = panel::button("Download a copy", 300, 70, panel::kKey, [this](engine::Ref*) {
                // The path is built before close(), since number_ belongs to a layer that may be
                // gone afterwards.
                std::string path = PictureStore::pathOf(number_);
                close();
                engine::HostBridge::getInstance().call(PictureRemoval::kCopyOutMethod, {path});
            }, 30);
            copy->setName("picture-copy");
            copy->setPosition(kCardWidth / 2, 170);
            items.push_back(copy);
        }
        RefPtr<engine::Menu> menu = engine::Menu::createWithArray(items);
        // With the menu at the card's origin, the buttons' positions count from the card's own
        // corner.
        menu->setPosition(0, 0);
        card->addChild(menu);

        engine::listenToTouches(this, this)->setSwallowTouches(true);
    }
    int number_ = 0;
    void close() {
        RefPtr<Confirmation> self(this);   // the parent may hold the last reference
        removeFromParentAndCleanup(true);
    }
};

// Gives an empty string when there is no writable path, so callers can stop instead of using a
// bare relative folder name.
std::string removedFolder() {
    std::string data = engine::FileUtils::getInstance().getWritablePath();
    return data.empty() ? data : data + PictureRemoval::kRemovedFolder;
}

}  // namespace

void PictureRemoval::touchBegan(engine::Vec2 at) {
    pressing_ = true;
    tookTouch_ = false;
    heldSeconds_ = 0;
    start_ = at;
}

// The distance is measured from where the finger came down, not from the last move, so a slow
// drift adds up. Once outside the circle the press is over, even if the finger comes back; it
// takes a new touchBegan to start another.
void PictureRemoval::touchMoved(engine::Vec2 at) {
    if (pressing_ && (at - start_).length() > kStillDistance) pressing_ = false;
}

// Tells whether a long press used up this touch, and clears that answer, so a second call gives
// false.
bool PictureRemoval::touchEnded() {
    pressing_ = false;
    bool took = tookTouch_;
    tookTouch_ = false;
    return took;
}

// True at most once for each touch: reaching the limit clears pressing_, so later frames return at
// the first line while the finger is still down.
bool PictureRemoval::step(float dt) {
    if (!pressing_) return false;
    heldSeconds_ += dt;
    if (heldSeconds_ < kLongPressSeconds) return false;
    pressing_ = false;
    tookTouch_ = true;
    return true;
}

// onDone runs only after "Remove" is chosen, with the result of the move; "Keep" and the copy
// button end without calling it. The closures hold parent as a plain pointer, so it must still
// exist when they run.
void PictureRemoval::ask(engine::Node* parent, int number, std::function<void(bool removed)> onDone) {
    if (!parent) return;
    ParentalGate::open(parent, [parent, number, onDone] {
        Confirmation::open(parent, number, [number, onDone] {
            bool removed = moveToRemoved(number);
            if (onDone) onDone(removed);
        });
    });
}

bool PictureRemoval::moveToRemoved(int number) {
    std::string folder = removedFolder();
    std::string from = PictureStore::pathOf(number);
    if (folder.empty() || !engine::FileUtils::fileExistsAtPath(from)) {
        engine::log::warn("PictureRemoval: ", PictureStore::fileName(number), " is not on disk; nothing was removed");
        return false;
    }
    // A link or a file named "removed" is not the folder: nothing moves through it, or out of the data folder.
    if (!engine::FileUtils::makeFolder(folder)) {
        engine::log::warn("PictureRemoval: cannot use ", folder, " (",
                          errno == ENOTDIR ? "something that is not a folder is in its place" : std::strerror(errno),
                          "); nothing was removed");
        return false;
    }
    // A file of the same name already there (settings lost, numbers given again) is kept too.
    std::string to = folder + PictureStore::fileName(number);
    // If picture 5 finds IMGE_5.png taken, it tries 2-IMGE_5.png, then 3-IMGE_5.png, until a name
    // is free. Existing::Keep makes a taken name fail with EEXIST instead of replacing the earlier
    // file.
    for (int copy = 2;; ++copy) {
        if (engine::FileUtils::renameAtomically(from, to, engine::FileUtils::Existing::Keep)) return true;
        // errno is read straight after the rename, before the string work below could change it.
        // Errors other than a taken name end the loop, as another name would not help.
        if (errno != EEXIST) break;   // logged
        to = folder + std::to_string(copy) + "-" + PictureStore::fileName(number);
    }
    engine::log::warn("PictureRemoval: cannot move ", from, " to ", to, "; nothing was removed");
    return false;
}

// Ascending, with duplicates kept: IMGE_5.png and 2-IMGE_5.png together give 5 twice.
std::vector<int> PictureRemoval::numbersRemoved() {
    std::vector<int> numbers;
    std::string folder = removedFolder();
    if (folder.empty()) return numbers;
    for (const std::string& name : engine::FileUtils::listDirectory(folder)) {
        // "2-IMGE_5.png" is a second picture 5.
        size_t dash = name.find('-');
        // Zero means the name is no picture's, and the entry is skipped. For "2-IMGE_5.png" the
        // dash is at 1, so the name is read from position 2.
        if (int number = PictureStore::numberOfFileName(dash == std::string::npos ? name : name.substr(dash + 1)))
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
