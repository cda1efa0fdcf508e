// CutLinesCheck: looks at a pizza picture and says whether its cuts are where a pattern's lines
// run: every line erased along its length, and nothing erased away from the lines. The lines are
// written out here as the stations' design gives them, apart from the game's own table, so a wrong
// offset or angle in that table shows as a wrong cut.
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "stations/table/TablePizza.h"

namespace cut_check {

struct Line {
    engine::Vec2 offset;   // from the pizza's centre
    float rotationDegrees; // clockwise; 0 is a vertical stroke
};

// Pattern 1 halves, 2 quarters, 3 adds both diagonals, 4 is a grid 147.5 apart.
inline std::span<const Line> expectedLines(int pattern) {
    static const std::vector<Line> patterns[5] = {
        {},
        {{{0, 0}, 0}},
        {{{0, 0}, 0}, {{0, 0}, 90}},
        {{{0, 0}, 0}, {{0, 0}, 90}, {{0, 0}, -45}, {{0, 0}, 45}},
        {{{0, 0}, 0}, {{147.5f, 0}, 0}, {{-147.5f, 0}, 0}, {{0, 0}, 90}, {{0, -147.5f}, 90}, {{0, 147.5f}, 90}},
    };
    if (pattern < 0 || pattern > 4) return {};
    return patterns[pattern];
}

// The stroke is 10 units of opaque core with 3 soft units each side.
constexpr float kStrokeHalfWidth = 8.5f;
constexpr float kStrokeHalfLength = 340;

inline float distanceToLine(engine::Vec2 point, engine::Vec2 centre, const Line& line) {
    float radians = line.rotationDegrees * 3.14159265f / 180;
    engine::Vec2 along{std::sin(radians), std::cos(radians)};   // clockwise from straight up
    engine::Vec2 d = point - (centre + line.offset);
    float t = d.x * along.x + d.y * along.y;
    float across = std::fabs(d.x * along.y - d.y * along.x);
    if (std::fabs(t) > kStrokeHalfLength) return 1e9f;
    return across;
}

inline bool isNearALine(engine::Vec2 point, engine::Vec2 centre, int pattern) {
    for (const Line& line : expectedLines(pattern))
        if (distanceToLine(point, centre, line) <= kStrokeHalfWidth) return true;
    return false;
}

// "" when the picture's crust square (around centre) is cut exactly by the pattern; else what is wrong.
inline std::string checkCuts(const engine::Image& picture, engine::Vec2 centre, int pattern) {
    using table_pizza::pixelOf;
    const float half = table_pizza::kCrustSide / 2 - 1;
    int strayErased = 0;
    for (float y = centre.y - half; y <= centre.y + half; y += 1)
        for (float x = centre.x - half; x <= centre.x + half; x += 1) {
            engine::Vec2 at{x + 0.5f, y + 0.5f};
            if (pixelOf(picture, at).a < 255 && !isNearALine(at, centre, pattern)) ++strayErased;
        }
    if (strayErased > 0) return std::to_string(strayErased) + " pixels erased away from every cut line";
    for (const Line& line : expectedLines(pattern)) {
        float radians = line.rotationDegrees * 3.14159265f / 180;
        engine::Vec2 along{std::sin(radians), std::cos(radians)};
        for (float t = -150; t <= 150; t += 10) {
            engine::Vec2 at = centre + line.offset + along * t;
            if (std::fabs(at.x - centre.x) > half || std::fabs(at.y - centre.y) > half) continue;
            if (pixelOf(picture, at).a != 0)
                return "the line at rotation " + std::to_string(line.rotationDegrees) + " is not cut through at " +
                       std::to_string(t);
        }
    }
    return "";
}

}  // namespace cut_check
