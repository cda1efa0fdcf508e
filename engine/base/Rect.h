// Rect: an axis-aligned rectangle given by its bottom-left origin and its size.
#pragma once

#include <algorithm>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

// An area held as origin and size; the far edges and middles are computed on each call, so
// changing either field needs no update. Sizes should not be negative: the maximum would fall
// below the minimum and containsPoint() would find nothing.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }
    Vec2 center() const { return {getMidX(), getMidY()}; }

    // Edges count as inside, so a touch on the border hits.
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching edges count as overlap: x ranges 0 to 10 and 10 to 20 intersect.
    bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    // A zero-sized rectangle still counts as a point: joining (0, 0, 0, 0) with (5, 5, 2, 2) gives
    // (0, 0, 7, 7).
    Rect unionWith(const Rect& o) const {
        float minX = std::min(getMinX(), o.getMinX()), minY = std::min(getMinY(), o.getMinY());
        float maxX = std::max(getMaxX(), o.getMaxX()), maxY = std::max(getMaxY(), o.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
