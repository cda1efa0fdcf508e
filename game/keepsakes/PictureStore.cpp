#include "game/keepsakes/PictureStore.h"
#include "game/keepsakes/PictureIndex.h"
#include "game/keepsakes/PictureRemoval.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "engine/system/Log.h"
#include "engine/director/Director.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"
#include "engine/system/Trace.h"
#include "engine/system/Worker.h"
#include "engine/render/Image.h"
#include "engine/render/DrawingFence.h"
#include "engine/render/Renderer.h"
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

// Writes the settings as they are now on the worker, after what is queued there; "flush" when done.
void flushSettingsInTurn() {
    if (std::optional<engine::SettingsStore::Snapshot> snapshot = engine::SettingsStore::getInstance().snapshot()) {
        engine::Worker::getInstance().run([snapshot = std::move(*snapshot)]() {
            bool written = engine::SettingsStore::writeSnapshot(snapshot);
            engine::Worker::getInstance().postToMainThread([written]() {
                if (written) engine::trace::emit("flush");
            });
        });
    }
}

// A save that failed gives its number back, so failed saves do not use the numbers up: the
// counter returns to where it was, unless a later save moved it on meanwhile.
void giveNumberBack(int counter, int counterBefore, bool counterOnDisk) {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    if (settings.getIntegerForKey(PictureStore::kCounterKey, 0) != counter || counter == counterBefore) return;
    settings.setIntegerForKey(PictureStore::kCounterKey, counterBefore);
    if (counterOnDisk) flushSettingsInTurn();   // else the disk still holds the earlier value
}

// Worker: puts the encoded picture in place under `number`, or, when another process took that
// name meanwhile, under the next number that is free. The number it was kept under, or 0.
int putInPlace(const std::vector<uint8_t>& png, const std::string& folder, int number) {
    constexpr int kMostTries = 1000;   // a folder filling up with pictures faster than this is not a player's
    for (int tries = 0; tries < kMostTries; ++tries) {
        std::string path = folder + PictureStore::fileName(number);
        switch (engine::FileUtils::writeNewFileAtomically(path, png.data(), png.size())) {
            case engine::FileUtils::NewFile::Written: return number;
            case engine::FileUtils::NewFile::Failed: return 0;   // logged, naming the file
            case engine::FileUtils::NewFile::Taken: break;
        }
        const int taken = number;
        while (number < INT_MAX && engine::FileUtils::entryExistsAtPath(folder + PictureStore::fileName(number))) ++number;
        if (number == taken) continue;   // gone again already: tried once more
        engine::log::warn("PictureStore: ", PictureStore::fileName(taken), " appeared while this picture was saved ",
                          "(another game on the same folder?); it is left as it is, and this picture is ",
                          PictureStore::fileName(number));
    }
    engine::log::error("PictureStore: no free picture number was found");
    return 0;
}

// The one picture kept ready for saves (see keepCanvasReady), while its keeper lives.
class CanvasKeeper final : public engine::Ref {
public:
    explicit CanvasKeeper(RefPtr<engine::RenderTexture> picture) : canvas(std::move(picture)) {}
    ~CanvasKeeper() override;
    bool fits(int width, int height) const {
        return canvas->hasPicture() && canvas->getPixelsWide() == width && canvas->getPixelsHigh() == height;
    }
    const RefPtr<engine::RenderTexture> canvas;
};

CanvasKeeper*& keptCanvas() {
    static CanvasKeeper* keeper = nullptr;   // not owned: the station holds it
    return keeper;
}

CanvasKeeper::~CanvasKeeper() {
    if (keptCanvas() == this) keptCanvas() = nullptr;
}

// The save whose picture is not read yet (one at most: one save at a time).
struct PendingPixels {
    int number = 0;
    RefPtr<engine::RenderTexture> picture;   // read once drawn, kept until then
    engine::DrawingFence drawn;
    int framesWaited = 0;
    std::vector<uint8_t> pixels;   // top row first, rowsRead of them so far
    int rowsRead = 0;
    bool failed = false;
    std::function<void(std::shared_ptr<const engine::Image>)> then;   // hands the pixels on to be written
};

std::optional<PendingPixels>& pendingPixels() {
    static std::optional<PendingPixels> pending;
    return pending;
}

// A picture is read a quarter at a time, one part a frame: a screen-sized copy out of the driver
// costs milliseconds.
constexpr int kPartsToRead = 4;

// Main thread: reads up to `rows` more rows of the pending picture (waiting for the driver if it
// is not done drawing it yet). True when every row is read or the reading failed.
bool readPendingRows(PendingPixels& pending, int rows) {
    const int width = pending.picture->getPixelsWide(), height = pending.picture->getPixelsHigh();
    if (pending.pixels.empty()) pending.pixels.resize(static_cast<size_t>(width) * height * 4);
    rows = std::min(rows, height - pending.rowsRead);
    if (pending.failed || rows <= 0) return true;
    uint8_t* at = pending.pixels.data() + static_cast<size_t>(pending.rowsRead) * width * 4;
    if (!pending.picture->readRows(pending.rowsRead, rows, at)) pending.failed = true;   // logged
    pending.rowsRead += rows;
    return pending.failed || pending.rowsRead == height;
}

// Main thread: reads what is left of the pending picture, keeps its pixels for the gallery and
// sends them to be written.
void takePendingPixels() {
    if (!pendingPixels()) return;
    PendingPixels pending = std::move(*pendingPixels());
    pendingPixels().reset();
    readPendingRows(pending, pending.picture->getPixelsHigh());
    std::shared_ptr<const engine::Image> pixels;   // null: not read, the save fails
    if (!pending.failed)
        pixels = std::make_shared<const engine::Image>(pending.picture->getPixelsWide(),
                                                       pending.picture->getPixelsHigh(), std::move(pending.pixels));
    pending.picture.reset();
    beingWritten()[pending.number] = pixels;
    pending.then(std::move(pixels));
}

// At the end of the tap's frame and of the frames after it, until the picture is read: from the
// next frame on, once the driver has drawn it, a part a frame (reading then costs only the copy).
// The second frame after the tap starts reading anyway, so a picture is never held up for long,
// nor a host that waits for the background work before it stops.
constexpr int kFramesToWaitForPixels = 2;

void collectPixels() {
    if (!pendingPixels()) return;   // a gallery took them already
    PendingPixels& pending = *pendingPixels();
    if (pending.rowsRead == 0) {
        bool drawn = pending.framesWaited > 0 && pending.drawn.isPassed();
        if (!drawn && pending.framesWaited < kFramesToWaitForPixels) {
            ++pending.framesWaited;
            engine::Worker::getInstance().postToMainThread(collectPixels);
            return;
        }
    }
    const int part = (pending.picture->getPixelsHigh() + kPartsToRead - 1) / kPartsToRead;
    if (readPendingRows(pending, part)) takePendingPixels();
    else engine::Worker::getInstance().postToMainThread(collectPixels);
}

// On the worker, after the counter's own job: encodes and puts the picture in place, then reports
// on the main thread. pixels null: they could not be read, the save failed.
void writePicture(std::shared_ptr<const engine::Image> pixels, const std::string& folder, int number, int counter,
                  int counterBefore, std::shared_ptr<bool> counterOnDisk, PictureStore::SaveEnded ended) {
    engine::Worker::getInstance().run([pixels = std::move(pixels), folder, number, counter, counterBefore,
                                       counterOnDisk = std::move(counterOnDisk), ended = std::move(ended)]() mutable {
        const bool counterWritten = *counterOnDisk;
        int keptAs = 0;
        if (counterWritten && pixels) {
            engine::Image straight(pixels->getWidth(), pixels->getHeight(), pixels->getData());
            std::vector<uint8_t>& rgba = straight.getData();
            engine::Image::unpremultiply(rgba.data(), rgba.size() / 4);
            std::vector<uint8_t> png = straight.encodePng(true, engine::Image::Compression::Fast);
            if (!png.empty()) keptAs = putInPlace(png, folder, number);   // logs a failure, naming the file
        }
        pixels.reset();   // the store's copy goes on the main thread, with the entry
        engine::Worker::getInstance().postToMainThread([=, ended = std::move(ended)]() mutable {
            if (counterWritten) engine::trace::emit("flush");
            auto report = [=, ended = std::move(ended)](int keptAs) {
                beingWritten().erase(number);
                if (keptAs) {
                    engine::trace::emit("picture", {{"path", folder + PictureStore::fileName(keptAs)}});
                    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
                    if (keptAs > settings.getIntegerForKey(PictureStore::kCounterKey, 0)) {   // moved past a taken number
                        settings.setIntegerForKey(PictureStore::kCounterKey, keptAs);
                        flushSettingsInTurn();
                    }
                } else {
                    engine::log::error("PictureStore: ", PictureStore::fileName(number), " was not saved");
                    giveNumberBack(counter, counterBefore, counterWritten);
                }
                if (ended) ended(keptAs != 0);
            };
            if (!keptAs) {
                report(0);
                return;
            }
            // In place; where the storage keeps files later than that, the picture counts once kept
            // there (until then the gallery shows it from its pixels, as being written).
            const std::string path = folder + PictureStore::fileName(keptAs);
            engine::FileUtils::getInstance().whenKept(path, [=, report = std::move(report)](bool kept) {
                if (kept) {
                    report(keptAs);
                    return;
                }
                engine::log::error("PictureStore: the storage did not keep ", PictureStore::fileName(keptAs));
                if (!engine::FileUtils::removeFile(path))   // a picture the next launch would show half-kept
                    engine::log::error("PictureStore: cannot remove ", path, " (", std::strerror(errno), ")");
                report(0);
            });
        });
    });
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

int PictureStore::numberOfFileName(std::string_view name) {
    const std::string_view prefix = kPrefix, suffix = kSuffix;
    if (name.size() <= prefix.size() + suffix.size()) return 0;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 10 || digits.front() == '0') return 0;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= INT_MAX ? static_cast<int>(value) : 0;
}

std::vector<int> PictureStore::numbersOnDisk() { return PictureIndex::numbersOnDisk(); }

int PictureStore::nextNumber() {
    // Past the counter, every picture on disk, every one being written and every removed one
    // (never given again); from the index, so a tap costs no listing of a folder of thousands.
    int last = std::max(0, engine::SettingsStore::getInstance().getIntegerForKey(kCounterKey, 0));
    const std::vector<int>& onDisk = PictureIndex::numbersOnDisk();
    if (!onDisk.empty()) last = std::max(last, onDisk.back());
    if (!beingWritten().empty()) last = std::max(last, beingWritten().rbegin()->first);
    last = std::max(last, PictureIndex::highestRemoved());
    // A name held by something that is no picture (a folder, say) is passed over too.
    const std::string folder = engine::FileUtils::getInstance().getWritablePath();
    auto isFree = [&folder](int number) {
        return folder.empty() || !engine::FileUtils::entryExistsAtPath(folder + fileName(number));   // nothing is there
    };
    for (int next = last; next < INT_MAX;)
        if (isFree(++next)) return next;
    // The numbers ran out (a counter or a file at the very top): the smallest one no picture has.
    std::vector<int> taken = onDisk;
    for (const auto& [number, pixels] : beingWritten()) taken.push_back(number);
    for (int number : PictureRemoval::numbersRemoved()) taken.push_back(number);
    std::sort(taken.begin(), taken.end());
    int free = 1;
    for (int number : taken) {
        if (number > free) break;
        if (number == free) ++free;
    }
    while (free > 0 && free < INT_MAX && !isFree(free)) ++free;
    return free > 0 && isFree(free) ? free : 0;   // 0 only with every positive number taken
}

std::vector<int> PictureStore::numbersBeingWritten() {
    std::vector<int> numbers;
    for (const auto& [number, pixels] : beingWritten()) numbers.push_back(number);
    return numbers;
}

std::shared_ptr<const engine::Image> PictureStore::pictureBeingWritten(int number) {
    if (pendingPixels() && pendingPixels()->number == number) takePendingPixels();   // wanted now
    auto found = beingWritten().find(number);
    return found == beingWritten().end() ? nullptr : found->second;
}

bool PictureStore::isSaving() { return !beingWritten().empty(); }

RefPtr<engine::Ref> PictureStore::keepCanvasReady(engine::Size size) {
    RefPtr<CanvasKeeper> keeper(
        new CanvasKeeper(engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height))));
    if (keeper->canvas->hasPicture()) keptCanvas() = keeper.get();   // else logged; saves make their own
    return keeper;
}

int PictureStore::savePicture(engine::Size size, const std::vector<engine::Node*>& nodes, SaveEnded ended) {
    if (isSaving()) {
        engine::log::info("PictureStore: the last picture is still being saved; this save is not taken");
        return 0;
    }
    SoundManager::sharedSoundManager()->playSound(kSaveSound);

    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    RefPtr<engine::RenderTexture> picture;
    if (CanvasKeeper* keeper = keptCanvas(); keeper && keeper->fits(width, height)) {
        picture = keeper->canvas;
        picture->beginWithClear(0, 0, 0, 0);   // the last picture goes
    } else {
        picture = engine::RenderTexture::create(width, height);
        if (!picture->hasPicture()) return 0;   // logged by the render texture
        picture->begin();                       // made transparent
    }
    for (engine::Node* node : nodes)
        if (node) drawAsOnScreen(node);
    picture->end();

    int number = nextNumber();
    if (number == 0) {
        engine::log::error("PictureStore: no picture number is left; the picture was not saved");
        return 0;
    }
    std::string folder = engine::FileUtils::getInstance().getWritablePath();
    if (folder.empty()) {
        // The folder's own trouble was reported once, when it was first looked for.
        engine::log::error("PictureStore: ", fileName(number), " was not saved: there is no folder to save into");
        return 0;
    }
    // The counter goes to disk before the picture (both on the worker, in that order), so a save
    // cut short never hands its number out again while the settings last.
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    const int counterBefore = settings.getIntegerForKey(kCounterKey, 0);
    const int counter = std::max(counterBefore, number);   // a reused free number leaves it at the top
    settings.setIntegerForKey(kCounterKey, counter);
    std::optional<engine::SettingsStore::Snapshot> counterSnapshot = settings.snapshot();   // logs a failure
    if (!counterSnapshot) {
        settings.setIntegerForKey(kCounterKey, counterBefore);
        return 0;
    }
    // The pixels are read over the next frames, once the driver has drawn them (or at once when a
    // gallery asks for them); the counter is written meanwhile.
    beingWritten()[number] = nullptr;
    auto counterOnDisk = std::make_shared<bool>(false);   // worker only, set before the picture's job runs
    engine::Worker::getInstance().run([counterSnapshot = std::move(*counterSnapshot), counterOnDisk]() {
        *counterOnDisk = engine::SettingsStore::writeSnapshot(counterSnapshot);   // logs a failure
    });
    PendingPixels pending;
    pending.number = number;
    pending.picture = picture;
    pending.drawn = engine::Director::getInstance()->getRenderer().fenceDrawing();
    pending.then = [=, ended = std::move(ended)](std::shared_ptr<const engine::Image> pixels) mutable {
        writePicture(std::move(pixels), folder, number, counter, counterBefore, counterOnDisk, std::move(ended));
    };
    pendingPixels() = std::move(pending);
    engine::Worker::getInstance().postToMainThread(collectPixels);
    return number;
}
