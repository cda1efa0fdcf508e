// DrawingFence: a mark behind the drawing submitted so far (Renderer::fenceDrawing), which tells
// without waiting whether the driver has finished that drawing, so reading it back can wait for a
// later frame instead of stalling this one. A fence that could not be placed (no GL) counts as
// passed. Main thread only, with the context it was placed in current.
#pragma once

namespace engine {

class DrawingFence final {
public:
    DrawingFence() = default;   // passed
    ~DrawingFence();
    DrawingFence(DrawingFence&& other) noexcept;
    DrawingFence& operator=(DrawingFence&& other) noexcept;
    DrawingFence(const DrawingFence&) = delete;
    DrawingFence& operator=(const DrawingFence&) = delete;

    bool isPassed();

private:
    friend class Renderer;
    explicit DrawingFence(void* sync) : sync_(sync) {}
    void release();

    void* sync_ = nullptr;   // the GLsync; null once passed
};

}  // namespace engine
