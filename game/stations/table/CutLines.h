// CutLines: the cut patterns of the pizza, as data in one place: for each pattern, the lines that
// cut it (an offset from the pizza's centre and a rotation). The cutting and the eating stations
// both draw them, as erasing stamps, into the pizza picture they have begun.
#pragma once

#include <span>

#include "engine/base/Vec2.h"

class CutLines {
public:
    struct Line {
        engine::Vec2 offset;   // from the pizza's centre
        float rotationDegrees; // clockwise; 0 is a vertical stroke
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

private:
    CutLines() = delete;
};
