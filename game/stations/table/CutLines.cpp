/*
 * Turns a pattern number into strokes and stamps them as erasing sprites into a render texture
 * that must already be begun. Both drawing methods take their lines from one table, so a finished
 * partial cut matches the whole one. The partial cut also relies on the stroke geometry to place
 * its growing end.
 */
#include "game/stations/table/CutLines.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/BlendFunc.h"
#include "engine/scene/Sprite.h"

using engine::Vec2;

namespace {

constexpr float kGrid = CutLines::kGridSpacing;

// Pattern 1 halves, 2 quarters, 3 adds both diagonals (eight slices), 4 lays a 3 x 3 grid.
constexpr std::array<CutLines::Line, 1> kHalves = {{{{0, 0}, 0}}};
constexpr std::array<CutLines::Line, 2> kQuarters = {{{{0, 0}, 0}, {{0, 0}, 90}}};
constexpr std::array<CutLines::Line, 4> kEighths = {{{{0, 0}, 0}, {{0, 0}, 90}, {{0, 0}, -45}, {{0, 0}, 45}}};
// Offsets are not rotated with the line: vertical strokes shift in x, horizontal ones in y, giving
// -147.5, 0 and 147.5 each way.
constexpr std::array<CutLines::Line, 6> kGridLines = {{
    {{0, 0}, 0}, {{kGrid, 0}, 0}, {{-kGrid, 0}, 0},
    {{0, 0}, 90}, {{0, -kGrid}, 90}, {{0, kGrid}, 90},
}};

}  // namespace

// The spans view constants that live as long as the program, so callers may keep them.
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
        stroke->setPosition(centre + line.offset);
        stroke->setRotation(line.rotationDegrees);
        stroke->visit();
    }
}

void CutLines::drawPartly(int pattern, Vec2 centre, size_t wholeLines, float fraction) {
    std::span<const Line> lines = linesOf(pattern);
    // With pattern 3 and two whole lines, indexes 0 and 1 are drawn whole, 2 in part and 3 not at
    // all.
    for (size_t index = 0; index < lines.size() && index <= wholeLines; ++index) {
        const Line& line = lines[index];
        engine::RefPtr<engine::Sprite> stroke = engine::Sprite::create(kLinePicture);
        stroke->setBlendFunc(engine::BlendFunc::ERASE);
        stroke->setRotation(line.rotationDegrees);
        if (index < wholeLines) {
            stroke->setPosition(centre + line.offset);
        } else {
            // Clamping keeps the texture rectangle below inside the picture.
            const float part = std::clamp(fraction, 0.0f, 1.0f);
            if (part <= 0 || !stroke->hasPicture()) break;
            // The top of the picture, as far as the cutter has come, hanging from the stroke's start.
            engine::Rect whole = stroke->getTextureRect();
            stroke->setTextureRect(engine::Rect(whole.origin.x, whole.origin.y, whole.size.width, whole.size.height * part));
            // Anchored at its top, the shortened piece grows and turns about the stroke's start; a
            // centred anchor would make it drift as it lengthens.
            stroke->setAnchorPoint({0.5f, 1});
            stroke->setPosition(strokeOf(line, centre).from);
        }
        stroke->visit();
    }
}

CutLines::Stroke CutLines::strokeOf(const Line& line, Vec2 centre) {
    engine::RefPtr<engine::Sprite> stroke = engine::Sprite::create(kLinePicture);
    const float half = stroke->getContentSize().height / 2;
    const float radians = line.rotationDegrees * 3.14159265f / 180;
    // At 45 degrees with a half length of 100 this is about (70.7, 70.7), so the stroke runs from
    // upper right to lower left.
    const Vec2 along(std::sin(radians) * half, std::cos(radians) * half);   // clockwise from straight up
    const Vec2 middle = centre + line.offset;
    return {middle + along, middle - along, line.rotationDegrees};
}
