// SceneFlow: the complete table of scene changes (from, control, to, transition, sound, done
// first) in one place. Installed at launch as the handler of SceneExit, through which every scene
// asks to move on; the table is the one place that makes scenes of every folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

enum class SceneTransition { None, SlideInFromRight, SlideInFromLeft, FlipX };

struct SceneChange {
    const char* from;      // class name of the scene being left ("launch" for the first scene)
    const char* control;   // the control's picture or label, or "automatic", "forward" (mirrored back)
    const char* to;        // class name of the next scene
    SceneTransition transition;
    const char* sound;     // played just before the change; nullptr for none
    void (*doneFirst)();   // side effect before the next scene is built; nullptr for none
    engine::RefPtr<engine::Scene> (*createScene)();
};

namespace SceneFlow {

constexpr float kTransitionSeconds = 0.3f;

const std::vector<SceneChange>& table();
// The row for a control of a scene, or nullptr.
const SceneChange* find(const std::string& from, const std::string& control);

// Makes go() the way scenes move on (SceneExit's handler).
void install();

// Ends the leaving scene's sounds (its repeats now, its effects once it has slid away), plays the
// row's sound, does its done-first work (then sceneWork, for what needs the scene's own data),
// builds the next scene and asks the Director to show it through the row's transition.
// false (one log line, nothing done) when there is no such row.
bool go(const std::string& from, const std::string& control, const std::function<void()>& sceneWork = {});

// Wraps scene in the transition of kind `transition`, 0.3 s.
engine::RefPtr<engine::Scene> withTransition(SceneTransition transition, engine::Scene* scene);

}  // namespace SceneFlow
