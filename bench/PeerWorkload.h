// PeerWorkload: the frame every sprite program draws, so the engine and its peers are timed on the
// same work: 200 textured 120 x 120 quads on a 768 x 1024 target, each turning once every 2 s and
// sliding 10 units right and back every second, all with one 120 x 120 checker picture.
// Each program prints one JSON line: {"program":..., "frame_ms": median, "frames": n}.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace peer {

constexpr int kScreenWide = 768;
constexpr int kScreenHigh = 1024;
constexpr int kSprites = 200;
constexpr int kSpriteSize = 120;
constexpr float kTurnSeconds = 2.0f;     // one whole turn
constexpr float kSlideSeconds = 0.5f;    // each way
constexpr float kSlideUnits = 10.0f;
constexpr float kFrameSeconds = 1.0f / 60;

inline float spriteX(int i) { return 40.0f + static_cast<float>(i % 20) * 36.0f; }
inline float spriteY(int i) { return 60.0f + static_cast<float>(i / 20) * 90.0f; }

// Where the running actions have put a sprite after `seconds`: x offset and clockwise degrees.
inline float slideOffset(float seconds) {
    float phase = std::fmod(seconds, 2 * kSlideSeconds);
    return phase < kSlideSeconds ? kSlideUnits * phase / kSlideSeconds
                                 : kSlideUnits * (2 * kSlideSeconds - phase) / kSlideSeconds;
}
inline float turnDegrees(float seconds) { return 360.0f * std::fmod(seconds, kTurnSeconds) / kTurnSeconds; }

// The picture, RGBA8 top row first, opaque.
inline std::vector<uint8_t> checkerPixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSpriteSize) * kSpriteSize * 4);
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kSpriteSize + x) * 4];
            bool dark = ((x / 8) + (y / 8)) % 2;
            p[0] = dark ? 120 : 255;
            p[1] = dark ? 80 : 200;
            p[2] = 60;
            p[3] = 255;
        }
    return rgba;
}

// Frames to time: PEER_FRAMES in the environment, else 300.
inline int framesToTime() {
    const char* text = std::getenv("PEER_FRAMES");
    int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : 300;
}

// Runs `frame(seconds)` (which must end with glFinish) for a warm-up, then times each frame.
template <typename Frame>
double medianFrameMs(Frame&& frame) {
    float seconds = 0;
    for (int i = 0; i < 60; ++i, seconds += kFrameSeconds) frame(seconds);
    int count = framesToTime();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i, seconds += kFrameSeconds) {
        auto start = std::chrono::steady_clock::now();
        frame(seconds);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times[static_cast<size_t>(count / 2)];
}

inline void printResult(const char* program, double frameMs) {
    std::printf("{\"program\":\"%s\",\"frame_ms\":%.4f,\"frames\":%d}\n", program, frameMs, framesToTime());
}

}  // namespace peer
