// ScriptRunner: plays a parsed script against the Director: touches go to its touch
// dispatcher at once, waits and drags advance whole frames through the given frame function.
// A failed expectation, a name that matches no node or a screenshot that cannot be written
// stops the run with exit code 1 and a message naming the line.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/Rect.h"
#include "hosts/headless/Script.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace hosts {

struct HostOptions;

// Before a host starts: reads options.scriptFile (when given) into *script, lets its header lines
// fill in the seed and screen the flags left open, and creates the --out folder. 0 when the run
// can go ahead, else 2 with the reason printed on standard error.
int prepareScriptRun(HostOptions& options, Script* script);

class ScriptRunner {
public:
    // runFrame(drawn) advances the game by one fixed 1/60 s frame, and draws it when drawn is true
    // (a host with a window draws every frame). Only the last frame of a wait or a drag needs
    // drawing: it is the one a screenshot shows, whatever taps or checks come between, and the
    // frames before it change nothing but the driver's work. runFrame returns false when the host
    // is ending (a closed window), and the run stops there: no more touches or frames.
    ScriptRunner(std::function<bool(bool drawn)> runFrame, std::string outDir);

    // 0 when every command ran (or the host stopped the run), 1 on the first failure (message in
    // getFailure()).
    int run(const Script& script);
    const std::string& getFailure() const { return failure_; }

    // The point on screen (design units) a script point stands for, in the scene the player
    // sees now; empty and a reason when the name matches no node.
    static std::optional<engine::Vec2> resolvePoint(const ScriptPoint& point, std::string* whyNot);
    // A node's box on screen; a node with no content size stands for what its visible children cover.
    static std::optional<engine::Rect> screenBox(const engine::Node* node);
    static bool isShown(const engine::Node* node);   // it and every ancestor visible

private:
    bool runCommand(const ScriptCommand& command);
    bool fail(const ScriptCommand& command, const std::string& message);
    bool point(const ScriptCommand& command, const ScriptPoint& point, engine::Vec2* out);
    void advance(bool drawn) { stopped_ = stopped_ || !runFrame_(drawn); }

    std::function<bool(bool drawn)> runFrame_;
    std::string outDir_;
    std::string failure_;
    bool stopped_ = false;
};

}  // namespace hosts
