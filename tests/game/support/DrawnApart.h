// DrawnApart: the layout as the player sees it. A node is drawn alone (everything else in its
// scene hidden for one frame) and the pixels it changes make its shape, transparent margins of
// its picture left out; tests then ask how far apart two shapes are drawn and how far a shape
// keeps off the screen's edges. The frame is the real frame, so scale, mirroring and position
// inside menus and groups all count.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/Node.h"

namespace drawn_apart {

struct Shape {
    int width = 0, height = 0;            // of the frame, one pixel per unit
    std::vector<uint8_t> drawn;           // row 0 at the top, as the frame is read back
    int minX = 0, minY = 0, maxX = -1, maxY = -1;   // the drawn pixels' box, in frame pixels
    bool isEmpty() const { return maxX < minX; }
    bool at(int x, int y) const { return drawn[static_cast<size_t>(y) * width + x] != 0; }
};

namespace detail {

// Hides everything in the tree except `keep`, the nodes above it and, when `keepSubtree`, its own
// children; records what it changed so that the caller can put it back.
inline void hideAllBut(engine::Node* node, engine::Node* keep, bool keepSubtree,
                       std::vector<std::pair<engine::Node*, bool>>& changed) {
    auto isAbove = [keep](engine::Node* candidate) {
        for (engine::Node* at = keep; at; at = at->getParent())
            if (at == candidate) return true;
        return false;
    };
    for (const engine::RefPtr<engine::Node>& child : node->getChildren()) {
        engine::Node* each = child.get();
        if (each == keep) {
            if (!keepSubtree) {
                changed.emplace_back(each, each->isVisible());
                each->setVisible(false);
            }
        } else if (isAbove(each)) {
            hideAllBut(each, keep, keepSubtree, changed);
        } else {
            changed.emplace_back(each, each->isVisible());
            each->setVisible(false);
        }
    }
}

inline bool differs(const engine::Image& a, const engine::Image& b, size_t pixel) {
    const uint8_t* p = &a.getData()[pixel * 4];
    const uint8_t* q = &b.getData()[pixel * 4];
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(p[c]) - int(q[c])));
    return most > 8;   // the faint soft edge of a picture is not part of what the eye sees
}

}  // namespace detail

// The pixels `target` draws on its own in `root`'s tree. drawFrame runs one frame and returns it.
inline Shape drawnAlone(engine::Node* root, engine::Node* target, const std::function<engine::Image()>& drawFrame) {
    std::vector<std::pair<engine::Node*, bool>> changed;
    detail::hideAllBut(root, target, false, changed);
    const engine::Image blank = drawFrame();
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) it->first->setVisible(it->second);
    changed.clear();
    detail::hideAllBut(root, target, true, changed);
    const engine::Image alone = drawFrame();
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) it->first->setVisible(it->second);

    Shape shape;
    shape.width = alone.getWidth();
    shape.height = alone.getHeight();
    shape.minX = shape.width;
    shape.minY = shape.height;
    shape.drawn.assign(static_cast<size_t>(shape.width) * shape.height, 0);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            size_t pixel = static_cast<size_t>(y) * shape.width + x;
            if (!detail::differs(alone, blank, pixel)) continue;
            shape.drawn[pixel] = 1;
            shape.minX = std::min(shape.minX, x);
            shape.maxX = std::max(shape.maxX, x);
            shape.minY = std::min(shape.minY, y);
            shape.maxY = std::max(shape.maxY, y);
        }
    return shape;
}

// The distance between the nearest drawn pixels of a and b: 0 when they overlap, `limit` when
// they are at least that far apart (or one is empty).
inline float gapBetween(const Shape& a, const Shape& b, float limit) {
    if (a.isEmpty() || b.isEmpty()) return limit;
    for (int y = std::max(a.minY, b.minY); y <= std::min(a.maxY, b.maxY); ++y)
        for (int x = std::max(a.minX, b.minX); x <= std::min(a.maxX, b.maxX); ++x)
            if (a.at(x, y) && b.at(x, y)) return 0;
    // Apart: the nearest pixels lie on the shapes' outlines, within `limit` of the other's box.
    const int reach = static_cast<int>(std::ceil(limit));
    auto outlineNear = [reach](const Shape& shape, const Shape& other) {
        std::vector<std::pair<int, int>> points;
        for (int y = std::max(shape.minY, other.minY - reach); y <= std::min(shape.maxY, other.maxY + reach); ++y)
            for (int x = std::max(shape.minX, other.minX - reach); x <= std::min(shape.maxX, other.maxX + reach); ++x) {
                if (!shape.at(x, y)) continue;
                bool inside = x > 0 && y > 0 && x + 1 < shape.width && y + 1 < shape.height && shape.at(x - 1, y) &&
                              shape.at(x + 1, y) && shape.at(x, y - 1) && shape.at(x, y + 1);
                if (!inside) points.emplace_back(x, y);
            }
        return points;
    };
    float best = limit;
    const auto outlineA = outlineNear(a, b), outlineB = outlineNear(b, a);
    for (auto [x, y] : outlineA)
        for (auto [u, v] : outlineB) best = std::min(best, std::hypot(float(u - x), float(v - y)));
    return best;
}

// How far the drawn pixels keep from the nearest edge of the screen (negative: none drawn).
inline int edgeMargin(const Shape& shape) {
    if (shape.isEmpty()) return -1;
    return std::min({shape.minX, shape.minY, shape.width - 1 - shape.maxX, shape.height - 1 - shape.maxY});
}

}  // namespace drawn_apart
