// WiggleOnTouch: makes a thing that only decorates a scene answer a tap: it wiggles about its
// anchor and a soft tick plays. The tap is only watched, never taken, so whatever else the finger
// presses or drags below works as before; a drag (more than a tap's slop) wiggles nothing.
#pragma once

#include <functional>

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/TouchListener.h"

namespace wiggle {

constexpr const char* kSound = "clickshape.mp3";
constexpr float kTapSlop = 10;        // units a tap may wander
constexpr float kDegrees = 7;         // the first swing; each later one is smaller
constexpr float kSeconds = 0.42f;     // the whole wiggle
constexpr int kActionTag = 0x5747;    // a new wiggle restarts a running one

// Watches taps on `node` inside `area` (in the node's own coordinates; an empty area is its content
// box) while the node and its parents are visible and `when` (if given) says yes. Returns the
// listener, already added to the node. `degrees` is the first swing (big things swing less).
engine::RefPtr<engine::TouchListener> wiggleOnTouch(engine::Node* node, engine::Rect area = {},
                                                    std::function<bool()> when = {}, float degrees = kDegrees);
// For things painted into a bigger picture (a background's jars), which cannot swing alone: a tap
// inside `area` (in the node's own coordinates) makes a star twinkle there and the same tick
// play; none where `elsewhere` (given the touch in world coordinates) says another thing answers.
engine::RefPtr<engine::TouchListener> twinkleOnTouch(engine::Node* node, engine::Rect area,
                                                     std::function<bool(engine::Vec2)> elsewhere = {});
constexpr const char* kTwinkleName = "twinkle";
constexpr float kTwinkleSeconds = 0.5f;

// The answer itself: the wiggle and the tick. The node comes back to the rotation it had.
void wiggleNow(engine::Node* node, float degrees = kDegrees);
// Whether a wiggle runs on the node right now.
bool isWiggling(const engine::Node* node);

}  // namespace wiggle
