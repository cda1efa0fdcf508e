#include "engine/scene/PictureReadback.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "engine/render/DrawingFence.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/system/Worker.h"

namespace engine {

namespace {

struct Read {
    RefPtr<RenderTexture> copy;   // null: nothing could be copied, the read fails
    DrawingFence drawn;
    int framesWaited = 0;
    std::vector<uint8_t> pixels;   // top row first, rowsRead of them so far
    int rowsRead = 0;
    bool failed = false;
    PictureReadback::Done done;
};

std::deque<Read>& reads() {
    static std::deque<Read> queued;
    return queued;
}

// One copy kept for the next read of the same size: making a screen-sized picture costs
// milliseconds, and the game reads the same size again and again.
RefPtr<RenderTexture>& spareCopy() {
    static RefPtr<RenderTexture> spare;
    return spare;
}

// A screen-sized copy out of the driver costs milliseconds: a quarter a frame. From the second
// frame after the read was asked for it is read anyway, so a picture is never held up for long,
// nor a host that waits for the background work before it stops.
constexpr int kPartsToRead = 4;
constexpr int kFramesToWaitForPixels = 2;

RefPtr<RenderTexture> copyOf(RenderTexture& picture) {
    const int width = picture.getPixelsWide(), height = picture.getPixelsHigh();
    if (!picture.hasPicture() || !picture.getSprite()) return nullptr;
    RefPtr<RenderTexture> copy = std::move(spareCopy());
    if (!copy || copy->getPixelsWide() != width || copy->getPixelsHigh() != height) {
        copy = RenderTexture::create(width, height);
        if (!copy->hasPicture()) return nullptr;   // logged by the render texture
    }
    copy->beginWithClear(0, 0, 0, 0);
    picture.getSprite()->visit(Renderer::getInstance(), DrawState{});   // its own place: the whole picture
    copy->end();
    return copy;
}

void step();

void handOver() {
    Read read = std::move(reads().front());
    reads().pop_front();
    std::shared_ptr<const Image> pixels;
    if (!read.failed && read.copy)
        pixels = std::make_shared<const Image>(read.copy->getPixelsWide(), read.copy->getPixelsHigh(),
                                               std::move(read.pixels));
    if (read.copy) spareCopy() = std::move(read.copy);
    if (!reads().empty()) Worker::getInstance().postToMainThread(step);
    read.done(std::move(pixels));
}

// At the end of the frame a read was asked in and of the frames after it, until it is handed over.
void step() {
    if (reads().empty()) return;
    Read& read = reads().front();
    if (!read.copy) {
        handOver();
        return;
    }
    if (read.rowsRead == 0) {
        const bool drawn = read.framesWaited > 0 && read.drawn.isPassed();
        if (!drawn && read.framesWaited < kFramesToWaitForPixels) {
            ++read.framesWaited;
            Worker::getInstance().postToMainThread(step);
            return;
        }
    }
    const int width = read.copy->getPixelsWide(), height = read.copy->getPixelsHigh();
    if (read.pixels.empty()) read.pixels.resize(static_cast<size_t>(width) * height * 4);
    const int rows = std::min((height + kPartsToRead - 1) / kPartsToRead, height - read.rowsRead);
    uint8_t* at = read.pixels.data() + static_cast<size_t>(read.rowsRead) * width * 4;
    if (!read.copy->readRows(read.rowsRead, rows, at)) read.failed = true;   // logged
    read.rowsRead += rows;
    if (read.failed || read.rowsRead >= height) handOver();
    else Worker::getInstance().postToMainThread(step);
}

}  // namespace

void PictureReadback::read(RenderTexture& picture, Done done) {
    Read read;
    read.copy = copyOf(picture);
    if (read.copy) read.drawn = Renderer::getInstance().fenceDrawing();
    read.done = std::move(done);
    reads().push_back(std::move(read));
    if (reads().size() == 1) Worker::getInstance().postToMainThread(step);
}

size_t PictureReadback::pendingCount() { return reads().size(); }

}  // namespace engine
