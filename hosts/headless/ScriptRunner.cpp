/*
 * Plays commands in order against the Director's touch dispatcher and active scene, with game time
 * passing only inside waits and drags. prepareScriptRun comes first, since it settles the options
 * and the script that run then plays. Node points are resolved when their command runs, so a node
 * that has moved is found where it is now. A failure travels as false from fail through runCommand
 * to run, while stopped_ ends the run without counting as a failure.
 */
#include "hosts/headless/ScriptRunner.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/input/TouchDispatcher.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "hosts/common/HostOptions.h"

namespace hosts {

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using Kind = ScriptCommand::Kind;

// Without a script file *script is left as it was. The folder is made only after the script has
// parsed, so a bad script creates nothing on disk.
int prepareScriptRun(HostOptions& options, Script* script) {
    if (!options.scriptFile.empty()) {
        ScriptError error;
        // Whether an output folder was given decides if screenshot lines are legal, so a missing
        // one is found now and not midway through the run.
        if (!Script::load(options.scriptFile, !options.outDir.empty(), script, &error)) {
            std::fprintf(stderr, "%s\ncrustaroo: bad script '%s'; nothing was run\n", error.toString().c_str(),
                         options.scriptFile.c_str());
            return 2;
        }
        script->applyHeader(options);
    }
    if (!options.outDir.empty()) {
        std::error_code failure;
        std::filesystem::create_directories(options.outDir, failure);
        // This test decides, not the result of create_directories, which also returns false when
        // the folder already exists. A plain file of that name fails here.
        if (!std::filesystem::is_directory(options.outDir, failure)) {
            std::fprintf(stderr, "crustaroo: --out %s: cannot create that folder\n", options.outDir.c_str());
            return 2;
        }
    }
    return 0;
}

ScriptRunner::ScriptRunner(std::function<bool(bool drawn)> runFrame, std::string outDir)
    : runFrame_(std::move(runFrame)), outDir_(std::move(outDir)) {
    // Lets a path be made by simple joining: 'shots' and 'home.png' give 'shots/home.png'. An
    // empty folder stays empty, as a lone '/' would point at the root.
    if (!outDir_.empty() && outDir_.back() != '/') outDir_ += '/';
}

int ScriptRunner::run(const Script& script) {
    // Both are reset so that one runner can play several scripts without carrying over an old
    // failure or stop.
    failure_.clear();
    stopped_ = false;
    for (const ScriptCommand& command : script.getCommands()) {
        if (stopped_) break;
        if (!runCommand(command)) return 1;
    }
    return 0;
}

// Always returns false, so callers can record the message and leave in one statement.
bool ScriptRunner::fail(const ScriptCommand& command, const std::string& message) {
    failure_ = "script:" + std::to_string(command.line) + ": " + command.source + ": " + message;
    return false;
}

// Turns an unresolved point into the command's failure; *out is written only on success.
bool ScriptRunner::point(const ScriptCommand& command, const ScriptPoint& scriptPoint, Vec2* out) {
    std::string whyNot;
    std::optional<Vec2> resolved = resolvePoint(scriptPoint, &whyNot);
    if (!resolved) return fail(command, whyNot);
    *out = *resolved;
    return true;
}

bool ScriptRunner::runCommand(const ScriptCommand& command) {
    Director& director = *Director::getInstance();
    engine::TouchDispatcher& touches = director.getTouchDispatcher();
    Vec2 at;
    switch (command.kind) {
        case Kind::Wait:
            // A 30-frame wait runs 29 frames undrawn and draws the last. A wait that rounded to 0
            // frames advances and draws nothing.
            for (int frame = 0; frame < command.frames && !stopped_; ++frame) advance(frame == command.frames - 1);
            return true;
        case Kind::Tap:
            if (!point(command, command.point, &at)) return false;
            // Both touches are sent with no frame between them, so the game doesn't advance while
            // the finger is down.
            touches.touchBegan(command.finger, at);
            touches.touchEnded(command.finger, at);
            return true;
        case Kind::Down:
            if (!point(command, command.point, &at)) return false;
            touches.touchBegan(command.finger, at);
            return true;
        case Kind::Move:
            if (!point(command, command.point, &at)) return false;
            touches.touchMoved(command.finger, at);
            return true;
        case Kind::Up:
            if (!point(command, command.point, &at)) return false;
            touches.touchEnded(command.finger, at);
            return true;
        case Kind::Cancel:
            if (!point(command, command.point, &at)) return false;
            touches.touchCancelled(command.finger, at);
            return true;
        case Kind::Drag: {
            Vec2 to;
            // Both ends are resolved when the drag starts, before anything moves.
            if (!point(command, command.point, &at) || !point(command, command.to, &to)) return false;
            touches.touchBegan(command.finger, at);
            for (int move = 1; move <= command.moves && !stopped_; ++move) {
                // The casts matter: integer division would give 0 for each move but the last. Four
                // moves from X 0 to X 100 land on 25, 50, 75 and 100, so the last one reaches the
                // end point exactly.
                float along = static_cast<float>(move) / static_cast<float>(command.moves);
                touches.touchMoved(command.finger, at + (to - at) * along);
                advance(move == command.moves);   // one move per frame
            }
            touches.touchEnded(command.finger, to);
            return true;
        }
        case Kind::Screenshot: {
            // Reads back the last drawn frame without drawing a new one, so touches sent since
            // then don't show in it.
            engine::Image frame = director.captureLastFrame();
            if (frame.isEmpty()) return fail(command, "no frame has been drawn yet (wait first)");
            std::string path = outDir_ + command.name;
            if (!frame.savePngAtomically(path, true)) return fail(command, "could not write '" + path + "'");
            return true;
        }
        case Kind::ExpectScene: {
            engine::Scene* scene = director.getActiveScene();
            std::string running = scene ? scene->getDescription() : "no scene";
            // An exact comparison with the scene's description; with no scene running, the text
            // 'no scene' is compared instead.
            if (running != command.name)
                return fail(command, "expected scene " + command.name + ", but the running scene is " + running);
            return true;
        }
        case Kind::ExpectNode: {
            engine::Scene* scene = director.getActiveScene();
            if (!scene) return fail(command, "no scene is running");
            Node* node = scene->findDescendantByName(command.name);
            if (!node)
                return fail(command, "no node named '" + command.name + "' in " + scene->getDescription());
            if (!isShown(node))
                return fail(command, "node '" + command.name + "' exists in " + scene->getDescription() +
                                         " but is not visible (it or an ancestor is hidden)");
            return true;
        }
    }
    // Each kind returns from its own case, so this only gives the function a value on its last
    // path.
    return true;
}

// Checks visibility flags only, not whether the node lies within the screen.
bool ScriptRunner::isShown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

std::optional<Rect> ScriptRunner::screenBox(const Node* node) {
    engine::Size size = node->getContentSize();
    // One positive side is enough to use the node's own box, and its children are then not
    // consulted. The box starts as (0, 0) to its size in the node's own space, and the transform
    // carries it to the screen.
    if (size.width > 0 || size.height > 0)
        return node->getNodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
    std::optional<Rect> covered;
    for (const auto& child : node->getChildren()) {
        if (!child->isVisible()) continue;
        std::optional<Rect> box = screenBox(child.get());
        if (!box) continue;
        // The union also spans gaps: children covering X 0 to 10 and 30 to 40 give 0 to 40, whose
        // centre, 20, touches neither.
        covered = covered ? covered->unionWith(*box) : *box;
    }
    return covered;
}

// On failure *whyNot is filled in, so it must not be null.
std::optional<Vec2> ScriptRunner::resolvePoint(const ScriptPoint& point, std::string* whyNot) {
    if (!point.isNode()) return point.position;
    engine::Scene* scene = Director::getInstance()->getActiveScene();
    if (!scene) {
        *whyNot = "no scene is running, so '@" + point.nodePath + "' names nothing";
        return std::nullopt;
    }
    Node* node = scene->findDescendantByName(point.nodePath);
    if (!node) {
        *whyNot = "no node named '" + point.nodePath + "' in " + scene->getDescription();
        return std::nullopt;
    }
    // An empty node with nothing visible under it: its own position is all there is.
    std::optional<Rect> box = screenBox(node);
    Vec2 centre = box ? box->center() : node->convertToWorldSpace(Vec2());
    // The offset is added after the conversion, so the node's scale or rotation doesn't affect it:
    // a centre of (200, 100) with +40,-25 gives (240, 75).
    return centre + point.offset;
}

}  // namespace hosts
