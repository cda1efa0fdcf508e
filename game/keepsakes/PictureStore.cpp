#include "game/keepsakes/PictureStore.h"
#include "game/keepsakes/PictureRemoval.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

#include "engine/system/Log.h"
#include "engine/director/Director.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/scene/RenderTexture.h"
#include "game/services/SoundManager.h"

using engine::RefPtr;

namespace {

constexpr const char* kPrefix = "IMGE_";
constexpr const char* kSuffix = ".png";

// The pictures on their way to disk, by number; an entry goes when its save has ended.
std::map<int, std::shared_ptr<const engine::Image>>& beingWritten() {
    static std::map<int, std::shared_ptr<const engine::Image>> pictures;
    return pictures;
}

// Draws node with the transform it has on screen (its parents' too), so a node deep in a scene
// lands in the picture where the player sees it.
void drawAsOnScreen(engine::Node* node) {
    engine::DrawState state;
    if (engine::Node* parent = node->getParent()) state.transform = parent->getNodeToWorldTransform();
    node->visit(engine::Director::getInstance()->getRenderer(), state);
}

}  // namespace

std::string PictureStore::fileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, kFilePattern, number);
    return name;
}

std::string PictureStore::pathOf(int number) {
    return engine::FileUtils::getInstance().getWritablePath() + fileName(number);
}

int PictureStore::numberOfFileName(const std::string& name) {
    const std::string prefix = kPrefix, suffix = kSuffix;
    if (name.size() <= prefix.size() + suffix.size()) return 0;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 10 || digits.front() == '0') return 0;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= INT_MAX ? static_cast<int>(value) : 0;
}

std::vector<int> PictureStore::numbersOnDisk() {
    std::vector<int> numbers;
    std::string folder = engine::FileUtils::getInstance().getWritablePath();
    if (folder.empty()) return numbers;
    for (const std::string& name : engine::FileUtils::listDirectory(folder))
        if (int number = numberOfFileName(name)) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

int PictureStore::nextNumber() {
    int last = std::max(0, engine::SettingsStore::getInstance().getIntegerForKey(kCounterKey, 0));
    std::vector<int> onDisk = numbersOnDisk();
    if (!onDisk.empty()) last = std::max(last, onDisk.back());
    std::vector<int> removed = PictureRemoval::numbersRemoved();   // removed numbers are never given again
    if (!removed.empty()) last = std::max(last, removed.back());
    if (!beingWritten().empty()) last = std::max(last, beingWritten().rbegin()->first);
    return last == INT_MAX ? 0 : last + 1;
}

std::vector<int> PictureStore::numbersBeingWritten() {
    std::vector<int> numbers;
    for (const auto& [number, pixels] : beingWritten()) numbers.push_back(number);
    return numbers;
}

std::shared_ptr<const engine::Image> PictureStore::pictureBeingWritten(int number) {
    auto found = beingWritten().find(number);
    return found == beingWritten().end() ? nullptr : found->second;
}

int PictureStore::savePicture(engine::Size size, const std::vector<engine::Node*>& nodes) {
    SoundManager::sharedSoundManager()->playSound(kSaveSound);

    RefPtr<engine::RenderTexture> picture =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!picture->hasPicture()) return 0;   // logged by the render texture
    picture->begin();
    for (engine::Node* node : nodes)
        if (node) drawAsOnScreen(node);
    picture->end();

    int number = nextNumber();
    if (number == 0) {
        engine::log::error("PictureStore: no picture number is left; the picture was not saved");
        return 0;
    }
    // The number is on disk before the picture is, so a save cut short never hands it out again.
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.setIntegerForKey(kCounterKey, number);
    settings.flush();   // a failure is logged; the number is still past the files on disk

    // The pixels are read now, so the picture can be shown before its file exists; encoded on the
    // worker and renamed into place. A failure is logged there, naming the file, and leaves every
    // other picture as it was.
    auto pixels = std::make_shared<const engine::Image>(picture->readPixels());
    if (pixels->isEmpty()) {
        engine::log::error("PictureStore: ", fileName(number), " was not saved: its pixels could not be read");
        return 0;
    }
    bool started = engine::RenderTexture::savePixelsToFile(pixels, fileName(number), true,
                                                           [number](bool, const std::string&) { beingWritten().erase(number); });
    if (!started) {
        // The folder's own trouble was reported once, when it was first looked for.
        engine::log::error("PictureStore: ", fileName(number), " was not saved: there is no folder to save into");
        return 0;
    }
    beingWritten()[number] = std::move(pixels);
    return number;
}
