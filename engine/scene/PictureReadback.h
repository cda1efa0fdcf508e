// PictureReadback: a render texture's picture read back without stalling a frame. read() copies
// the picture on the GPU at once, so drawing into it afterwards does not reach what is read, then
// reads the copy over the following frames, once the driver has drawn it, a part a frame, and
// hands the pixels (premultiplied, top row first) to `done` at a frame's end. Reads are served one
// at a time, in the order they were asked for; a host that waits for the background work
// (Director::waitForBackgroundWork) waits for them too. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/render/Image.h"

namespace engine {

class RenderTexture;

class PictureReadback {
public:
    // pixels null: the picture could not be copied or read (logged).
    using Done = std::function<void(std::shared_ptr<const Image> pixels)>;
    static void read(RenderTexture& picture, Done done);
    // Reads asked for and not handed over yet.
    static size_t pendingCount();

private:
    PictureReadback() = delete;
};

}  // namespace engine
