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

class ScriptRunner {
public:
    // runFrame(drawn) advances the game by one fixed 1/60 s frame, and draws it when drawn is true.
    // Only the last frame of a wait or a drag is drawn: it is the one a screenshot shows, whatever
    // taps or checks come between, and the frames before it change nothing but the driver's work.
    ScriptRunner(std::function<void(bool drawn)> runFrame, std::string outDir);

    // 0 when every command ran, 1 on the first failure (message in getFailure()).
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

    std::function<void(bool drawn)> runFrame_;
    std::string outDir_;
    std::string failure_;
};

}  // namespace hosts
