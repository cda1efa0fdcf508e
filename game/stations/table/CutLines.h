// CutLines: the cut patterns of the pizza, as data in one place: for each pattern, the lines that
// cut it (an offset from the pizza's centre and a rotation). The cutting and the eating stations
// both draw them, as erasing stamps, into the pizza picture they have begun.
#pragma once

#include <cstddef>
#include <span>

#include "engine/base/Vec2.h"

class CutLines {
public:
    struct Line {
        engine::Vec2 offset;   // from the pizza's centre
        float rotationDegrees; // clockwise; 0 is a vertical stroke
    };

    // Where a line's stroke runs when it is cut by hand: from its far end (the top of the unrotated
    // stroke) to its near end.
    struct Stroke {
        engine::Vec2 from, to;
        float rotationDegrees;
    };

    static constexpr int kPatternCount = 5;        // 0 uncut, 1 to 4 the four cuts
    static constexpr const char* kLinePicture = "img3.png";
    static constexpr float kGridSpacing = 147.5f;  // pattern 4's strips

    // The lines of a pattern in drawing order; none for 0 or a value outside 1 to 4.
    static std::span<const Line> linesOf(int pattern);

    // Draws the lines of the pattern around `centre` into the render texture the caller has
    // begun: each a fresh "img3.png" sprite with the erasing blend, drawn once and never kept.
    // Begins, clears and ends nothing itself. A missing line picture erases nothing.
    static void draw(int pattern, engine::Vec2 centre);
    // The same, part way: the first `wholeLines` lines whole, then the next one cut from its
    // stroke's start for `fraction` (0 to 1) of its length, as a cutter rolling along it leaves it.
    static void drawPartly(int pattern, engine::Vec2 centre, size_t wholeLines, float fraction);
    // The stroke of a pattern's line around `centre`; the line picture's length decides its ends
    // (none when the picture is missing: both ends at the line's middle).
    static Stroke strokeOf(const Line& line, engine::Vec2 centre);

private:
    CutLines() = delete;
};
