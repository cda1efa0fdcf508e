// Parents' panel: a dimmed screen with a card of rows, each a word on the left and its control on
// the right; a switch shows "On" or "Off" in its colour and flips at a tap, storing the setting
// at once. The pictures row counts the picture files on disk.
#include "game/parents/ParentsPanel.h"

#include <cstdlib>
#include <vector>

#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/TouchListener.h"
#include "engine/system/FileUtils.h"
#include "engine/system/HostBridge.h"
#include "game/gate/PanelParts.h"
#include "game/keepsakes/PictureStore.h"
#include "game/services/CalmMode.h"
#include "game/services/SoundManager.h"

using engine::RefPtr;

namespace {

constexpr float kCardWidth = 680;
constexpr float kCardHeight = 860;
constexpr float kRowHeight = 120;
// The switches' centres fall at 690, 570 and 450; a fourth row would land at 330, on top of the
// pictures text at 320.
constexpr float kFirstRowY = kCardHeight - 170;   // the first row's centre, from the card's bottom
constexpr float kSwitchWidth = 160;
constexpr float kSwitchHeight = 80;
constexpr float kWordsX = 60;                     // the rows' words start here
constexpr float kTextSize = 38;
constexpr float kPicturesTextY = 320;
constexpr float kOpenFolderY = 200;
constexpr float kDoneY = 70;

// Relies on the button's normal image being a LayerColor with a Label child named "label"; the
// casts are unchecked. A null button is skipped.
void showSwitch(Button* button, bool on) {
    if (!button) return;
    auto* face = static_cast<engine::LayerColor*>(button->getNormalImage());
    engine::Color4B colour = on ? panel::kAccept : panel::kMuted;
    face->setColor({colour.r, colour.g, colour.b});
    if (auto* label = static_cast<engine::Label*>(face->getChildByName("label"))) label->setString(on ? "On" : "Off");
}

}  // namespace

// The parent's hold keeps the panel alive once `made` goes out of scope, so the caller gets a
// pointer it does not own. Null means there was no parent, or init or build failed; the panel is
// attached only after both, so the parent never gets a half-built one.
ParentsPanel* ParentsPanel::open(engine::Node* parent) {
    if (!parent) return nullptr;
    RefPtr<ParentsPanel> made(new ParentsPanel());
    made->setColor({panel::kDim.r, panel::kDim.g, panel::kDim.b});
    made->setOpacity(panel::kDim.a);
    if (!made->init() || !made->build()) return nullptr;
    parent->addChild(made, kZOrder);
    return made.get();
}

std::string ParentsPanel::picturesText() {
    // Counts finished files only: a picture still being written is left out until its file is in
    // place.
    size_t count = PictureStore::numbersOnDisk().size();
    std::string folder = engine::FileUtils::getInstance().getWritablePath();
    // HOME may be unset; the empty string then leaves the path without a "~".
    const char* home = std::getenv("HOME");
    return std::to_string(count) + (count == 1 ? " picture" : " pictures") + " kept in\n" +
           shortFolder(folder, home ? home : "", kFolderChars);
}

// Puts "~" for the home folder, then drops middle folders until the path fits. With home
// "/home/me" and 18 characters, "/home/me/data/games/paint/" becomes "~/data/games/paint/" (19),
// then "~/.../games/paint/" (18). Lengths are in bytes, and the first and last names always stay,
// so long ones can still pass maxChars.
std::string ParentsPanel::shortFolder(const std::string& folder, const std::string& home, size_t maxChars) {
    std::string shown = folder;
    std::string homeFolder = home;
    while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
    // The match must end at a slash or at the path's end, or "/home/me2" would turn into "~2". A
    // home of "/" alone is not replaced.
    if (homeFolder.size() > 1 && shown.compare(0, homeFolder.size(), homeFolder) == 0 &&
        (shown.size() == homeFolder.size() || shown[homeFolder.size()] == '/'))
        shown = "~" + shown.substr(homeFolder.size());
    // An empty folder always returns here, so back() and shown[0] below have a character to read.
    if (shown.size() <= maxChars) return shown;

    // The folders, the slashes between them kept with the names they follow.
    const bool trailingSlash = shown.back() == '/';
    std::vector<std::string> names;
    for (size_t at = 0; at < shown.size();) {
        size_t next = shown.find('/', at);
        if (next == std::string::npos) next = shown.size();
        // Repeated slashes give no empty names.
        if (next > at) names.push_back(shown.substr(at, next - at));
        at = next + 1;
    }
    if (names.size() < 3) return shown;   // nothing between the first and the last to leave out
    const std::string first = (shown[0] == '/' ? "/" : "") + names.front() + "/...";
    const std::string end = trailingSlash ? "/" : "";
    std::string tail = "/" + names.back() + end;
    // The test comes before the decrement, so index runs from the last but one down to 1; names[0]
    // is already in `first`. It stops at the first name that does not fit, so the tail has no
    // gaps.
    for (size_t index = names.size() - 1; index-- > 1;) {
        std::string longer = "/" + names[index] + tail;
        if (first.size() + longer.size() > maxChars) break;
        tail = longer;
    }
    return first + tail;
}

bool ParentsPanel::build() {
    setName("parents-panel");
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);

    RefPtr<engine::LayerColor> card = panel::card(kCardWidth, kCardHeight);
    card->setName("parents-card");
    card->setPosition(visible.width / 2, visible.height / 2);
    addChild(card);

    RefPtr<engine::Label> heading = panel::text("For grown-ups", 46);
    heading->setPosition(kCardWidth / 2, kCardHeight - 70);
    card->addChild(heading);

    std::vector<RefPtr<engine::MenuItem>> items;
    // onTap is copied into the button's callback because it is called long after build has
    // returned. After a tap the switches are redrawn from the services' state, not from what the
    // button showed.
    auto addSwitch = [&](int row, const char* words, const char* name, auto onTap) {
        float y = kFirstRowY - row * kRowHeight;
        RefPtr<engine::Label> label = panel::text(words, kTextSize);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(kWordsX, y);
        card->addChild(label);
        RefPtr<Button> button = panel::button("", kSwitchWidth, kSwitchHeight, panel::kMuted,
                                              [this, onTap](engine::Ref*) { onTap(); showSwitches(); }, 36);
        button->setName(name);
        // The centre is at 680 - 60 - 80 = 540, which leaves the same 60 margin on the right as
        // the words have on the left.
        button->setPosition(kCardWidth - kWordsX - kSwitchWidth / 2, y);
        items.push_back(button);
        return button.get();
    };
    SoundManager* sound = SoundManager::sharedSoundManager();
    soundSwitch_ = addSwitch(0, "Sound effects", "sound-switch", [sound] { sound->setSoundEnabled(!sound->isSoundEnabled()); });
    musicSwitch_ = addSwitch(1, "Music", "music-switch", [sound] { sound->setMusicEnabled(!sound->isMusicEnabled()); });
    calmSwitch_ = addSwitch(2, "Calm mode", "calm-switch", [] { CalmMode::set(!CalmMode::isOn()); });

    // The pictures row: what is kept and where, and the folder's opener.
    RefPtr<engine::Node> pictures = engine::Node::create();
    pictures->setName("pictures-row");
    pictures->setPosition(0, kPicturesTextY);
    card->addChild(pictures);
    RefPtr<engine::Label> picturesWords = panel::text(picturesText(), 28, panel::kInk);
    picturesWords->setName("pictures-text");
    picturesWords->setPosition(kCardWidth / 2, 0);
    pictures->addChild(picturesWords);
    RefPtr<Button> openFolder = panel::button("Open the folder", 320, 70, panel::kKey, [this](engine::Ref*) { onOpenFolder(); }, 32);
    openFolder->setName("open-folder");
    openFolder->setPosition(kCardWidth / 2, kOpenFolderY);
    items.push_back(openFolder);

    RefPtr<Button> done = panel::button("Done", 200, 70, panel::kKey, [this](engine::Ref*) {
        // Removal can drop the last hold on the panel while its own button's callback is still
        // running; this reference keeps it alive until the callback ends.
        RefPtr<ParentsPanel> self(this);
        removeFromParentAndCleanup(true);
    }, 36);
    done->setName("parents-done");
    done->setPosition(kCardWidth / 2, kDoneY);
    items.push_back(done);

    RefPtr<engine::Menu> menu = engine::Menu::createWithArray(items);
    menu->setName("parents-menu");
    // At the card's origin, so the buttons' positions are in the same coordinates as the labels'.
    menu->setPosition(0, 0);
    card->addChild(menu);

    RefPtr<engine::TouchListener> listener = engine::listenToTouches(this, this);
    listener->setSwallowTouches(true);
    // The switches were made with no words and in the muted colour; this gives them their first
    // real state.
    showSwitches();
    return true;
}

void ParentsPanel::showSwitches() {
    SoundManager* sound = SoundManager::sharedSoundManager();
    showSwitch(soundSwitch_, sound->isSoundEnabled());
    showSwitch(musicSwitch_, sound->isMusicEnabled());
    showSwitch(calmSwitch_, CalmMode::isOn());
}

// The host gets the full path, not the shortened text on the card, which is no real path once it
// holds "~" or "...".
void ParentsPanel::onOpenFolder() {
    engine::HostBridge::getInstance().call(kOpenFolderMethod, {engine::FileUtils::getInstance().getWritablePath()});
}
