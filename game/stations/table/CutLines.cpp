/*
 * Turns a pattern number into gaps cut through the picture being drawn. The lookup gives a view of
 * a constant table, and the drawing adds the caller's centre to each offset, so one table serves
 * any pizza position.
 */
#include "game/stations/table/CutLines.h"

#include <array>

#include "engine/render/BlendFunc.h"
#include "engine/scene/Sprite.h"

using engine::Vec2;

namespace {

constexpr float kGrid = CutLines::kGridSpacing;

// Pattern 1 halves, 2 quarters, 3 adds both diagonals (eight slices), 4 lays a 3 x 3 grid.
constexpr std::array<CutLines::Line, 1> kHalves = {{{{0, 0}, 0}}};
constexpr std::array<CutLines::Line, 2> kQuarters = {{{{0, 0}, 0}, {{0, 0}, 90}}};
constexpr std::array<CutLines::Line, 4> kEighths = {{{{0, 0}, 0}, {{0, 0}, 90}, {{0, 0}, -45}, {{0, 0}, 45}}};
constexpr std::array<CutLines::Line, 6> kGridLines = {{
    {{0, 0}, 0}, {{kGrid, 0}, 0}, {{-kGrid, 0}, 0},
    {{0, 0}, 90}, {{0, -kGrid}, 90}, {{0, kGrid}, 90},
}};

}  // namespace

// The spans view static arrays, so they stay valid after the return; the empty default makes draw
// loop zero times.
std::span<const CutLines::Line> CutLines::linesOf(int pattern) {
    switch (pattern) {
        case 1: return kHalves;
        case 2: return kQuarters;
        case 3: return kEighths;
        case 4: return kGridLines;
        default: return {};
    }
}

void CutLines::draw(int pattern, Vec2 centre) {
    for (const Line& line : linesOf(pattern)) {
        engine::RefPtr<engine::Sprite> stroke = engine::Sprite::create(kLinePicture);
        stroke->setBlendFunc(engine::BlendFunc::ERASE);   // the picture goes clear where the stroke is opaque
        // With centre x 360, pattern 4's upright strokes land at 212.5, 360 and 507.5.
        stroke->setPosition(centre + line.offset);
        stroke->setRotation(line.rotationDegrees);
        // Draws at once, so blend, position and rotation must be set before it.
        stroke->visit();
    }
}
