#include "engine/render/DrawingFence.h"

#include <GLES3/gl3.h>

#include <utility>

namespace engine {

DrawingFence::~DrawingFence() { release(); }

DrawingFence::DrawingFence(DrawingFence&& other) noexcept : sync_(std::exchange(other.sync_, nullptr)) {}

DrawingFence& DrawingFence::operator=(DrawingFence&& other) noexcept {
    if (this != &other) {
        release();
        sync_ = std::exchange(other.sync_, nullptr);
    }
    return *this;
}

void DrawingFence::release() {
    if (sync_) glDeleteSync(static_cast<GLsync>(sync_));
    sync_ = nullptr;
}

bool DrawingFence::isPassed() {
    if (!sync_) return true;
    // A failed wait (a lost context) counts as passed: what follows must not wait for it forever.
    if (glClientWaitSync(static_cast<GLsync>(sync_), 0, 0) == GL_TIMEOUT_EXPIRED) return false;
    release();
    return true;
}

}  // namespace engine
