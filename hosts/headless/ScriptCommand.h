// ScriptCommand: one parsed line (or one '/'-separated part of a line) of an input script,
// with its points still unresolved: a node name is looked up only when its line runs.
#pragma once

#include <string>

#include "engine/base/Vec2.h"

namespace hosts {

// A point on screen in design units: X Y, or @name / @a/b plus an optional +DX,DY offset.
struct ScriptPoint {
    std::string nodePath;   // empty: position holds the point itself
    engine::Vec2 position;
    engine::Vec2 offset;    // added to the node's centre
    bool isNode() const { return !nodePath.empty(); }
};

struct ScriptCommand {
    enum class Kind { Wait, Tap, Down, Move, Up, Cancel, Drag, Screenshot, ExpectScene, ExpectNode };
    Kind kind = Kind::Wait;
    int line = 0;            // 1-based, for messages
    std::string source;      // the command's text as written
    double seconds = 0;      // wait
    int frames = 0;          // wait: whole 1/60 s frames
    int finger = 0;          // tap, down, move, up, cancel, drag (tap and drag pick a free one)
    ScriptPoint point;       // tap, down, move, up, cancel; drag's start
    ScriptPoint to;          // drag's end
    int moves = 0;           // drag
    std::string name;        // screenshot file, scene class, node name
};

}  // namespace hosts
