// DrawNode: shapes are turned into triangles once, when drawn into the node; each frame only
// transforms them.
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/system/Log.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Shared by the fill, border, dot and segment code: each checks its vertex count against this
// limit before adding anything.
constexpr size_t kMaxVertices = 65536;   // 16-bit indices

// Clamps to 0..1 before premultiplying, so no byte wraps and no colour channel ends up above
// alpha: {1, 0.5, 0, 0.5} becomes 128, 64, 0, 128.
Vertex makeVertex(Vec2 p, Color4F color) {
    auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    float a = unit(color.a);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
    return Vertex{p.x, p.y, 0.5f, 0.5f, byte(unit(color.r) * a), byte(unit(color.g) * a), byte(unit(color.b) * a),
                  byte(a)};
}

Vec2 perpendicular(Vec2 v) { return {-v.y, v.x}; }

// Enough rim points that a circle looks round at its own size.
int segmentsFor(float radius, float turn) {
    // One rim point for about every 4 units of circumference, kept within 12..128 for a full turn.
    // Radius 10 gives 62.8 / 4, so 16 points, and a half turn gets 8; radius 1 would give 2 and is
    // raised to 12.
    int full = static_cast<int>(std::ceil(2 * std::numbers::pi_v<float> * radius / 4));
    return std::max(static_cast<int>(std::ceil(std::clamp(full, 12, 128) * turn)), 3);
}

// Multiplies two values where 255 stands for 1, rounding to nearest. 255 leaves the other value
// unchanged: 100 and 255 give (25500 + 127) / 255 = 100.
uint8_t multiply255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

}  // namespace

RefPtr<DrawNode> DrawNode::create() { return RefPtr<DrawNode>(new DrawNode()); }

void DrawNode::clear() {
    vertices_.clear();
    indices_.clear();
}

// Asked with the shape's full vertex count before anything is added, so a shape goes in whole or
// not at all. With 65536 vertices the highest index is 65535, which addTriangle can still narrow
// to uint16_t.
bool DrawNode::hasRoomFor(size_t moreVertices) {
    if (vertices_.size() + moreVertices <= kMaxVertices) return true;
    log::warn("DrawNode: more than ", kMaxVertices, " vertices; shape not drawn");
    return false;
}

void DrawNode::addTriangle(size_t a, size_t b, size_t c) {
    indices_.push_back(static_cast<uint16_t>(a));
    indices_.push_back(static_cast<uint16_t>(b));
    indices_.push_back(static_cast<uint16_t>(c));
}

void DrawNode::drawPolygon(const Vec2* points, int count, Color4F fill, float borderWidth, Color4F border) {
    if (!points || count < 3) {
        log::warn("DrawNode: a polygon needs at least 3 points, got ", count);
        return;
    }
    bool outline = borderWidth > 0 && border.a > 0;
    size_t n = static_cast<size_t>(count);
    // One fill vertex per corner and, with a border, four more per edge: a square needs 4 + 16 =
    // 20.
    if (!hasRoomFor(outline ? n * 5 : n)) return;

    size_t first = vertices_.size();
    for (size_t i = 0; i < n; ++i) vertices_.push_back(makeVertex(points[i], fill));
    // A fan around the first point, which is why the polygon must be convex. Four points give
    // triangles 0 1 2 and 0 2 3.
    for (size_t i = 1; i + 1 < n; ++i) addTriangle(first, first + i, first + i + 1);
    if (!outline) return;

    // The border is a band borderWidth wide on both sides of the outline, mitred at the corners.
    std::vector<Vec2>& offsets = scratchOffsets_;
    offsets.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 previous = points[(i + n - 1) % n], current = points[i], next = points[(i + 1) % n];
        Vec2 n1 = perpendicular((current - previous).normalized());
        Vec2 n2 = perpendicular((next - current).normalized());
        // The sum of the two edge normals, divided by 1 plus their dot product, reaches the mitre
        // corner: normals (0, 1) and (-1, 0) give (-1, 1). Where the outline folds back on itself
        // the divisor nears 0 and the corner would shoot far out, so the next edge's normal is
        // used alone.
        float denominator = n1.dot(n2) + 1;
        offsets[i] = denominator > 1e-3f ? (n1 + n2) * (1 / denominator) : n2;
    }
    // Neighbouring edges use the same offset at their shared corner, so the bands meet without a
    // gap. A borderWidth of 2 makes the band 4 across.
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        size_t base = vertices_.size();
        vertices_.push_back(makeVertex(points[i] - offsets[i] * borderWidth, border));
        vertices_.push_back(makeVertex(points[j] - offsets[j] * borderWidth, border));
        vertices_.push_back(makeVertex(points[i] + offsets[i] * borderWidth, border));
        vertices_.push_back(makeVertex(points[j] + offsets[j] * borderWidth, border));
        addTriangle(base, base + 1, base + 2);
        addTriangle(base + 2, base + 1, base + 3);
    }
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    const Vec2 corners[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    drawPolygon(corners, 4, color, 0, Color4F{0, 0, 0, 0});
}

// Adds segments + 2 vertices without checking for room; callers do that first. The last rim point
// is stored even when it falls on the first, so no index wraps round: 16 segments make 18 vertices
// and 16 triangles.
void DrawNode::addFan(Vec2 center, float radius, float startRadians, float turnRadians, int segments,
                      Color4F color) {
    size_t centre = vertices_.size();
    vertices_.push_back(makeVertex(center, color));
    for (int i = 0; i <= segments; ++i) {
        float angle = startRadians + turnRadians * static_cast<float>(i) / static_cast<float>(segments);
        vertices_.push_back(makeVertex(center + Vec2(std::cos(angle), std::sin(angle)) * radius, color));
        if (i > 0) addTriangle(centre, vertices_.size() - 2, vertices_.size() - 1);
    }
}

void DrawNode::drawDot(Vec2 center, float radius, Color4F color) {
    if (radius <= 0) return;
    int segments = segmentsFor(radius, 1);
    if (!hasRoomFor(static_cast<size_t>(segments) + 2)) return;
    addFan(center, radius, 0, 2 * std::numbers::pi_v<float>, segments, color);
}

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4F color) {
    if (radius <= 0) return;
    Vec2 direction = (to - from).normalized();
    if (direction == Vec2()) {
        drawDot(from, radius, color);
        return;
    }
    int capSegments = segmentsFor(radius, 0.5f);
    if (!hasRoomFor(4 + 2 * (static_cast<size_t>(capSegments) + 2))) return;
    Vec2 side = perpendicular(direction) * radius;
    size_t base = vertices_.size();
    vertices_.push_back(makeVertex(from - side, color));
    vertices_.push_back(makeVertex(to - side, color));
    vertices_.push_back(makeVertex(from + side, color));
    vertices_.push_back(makeVertex(to + side, color));
    addTriangle(base, base + 1, base + 2);
    addTriangle(base + 2, base + 1, base + 3);
    // Round caps: half discs turning from one side to the other around each end.
    float sideAngle = std::atan2(side.y, side.x);
    float pi = std::numbers::pi_v<float>;
    // For a segment going right, side points up at 90 degrees: this cap turns from -90 to 90
    // through 0, the other from 90 to 270 through 180, so both bulge outwards.
    addFan(to, radius, sideAngle - pi, pi, capSegments, color);
    addFan(from, radius, sideAngle, pi, capSegments, color);
}

void DrawNode::draw(Renderer& renderer, const DrawState& state) {
    if (vertices_.empty()) return;
    transformed_.resize(vertices_.size());
    // Vertex colours are premultiplied: the node's opacity scales all four channels.
    unsigned alpha = multiply255(opacity_, state.opacity);
    unsigned red = multiply255(color_.r, state.color.r), green = multiply255(color_.g, state.color.g),
             blue = multiply255(color_.b, state.color.b);
    // Results go to a separate array because vertices_ must stay in local space for the next
    // frame.
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const Vertex& in = vertices_[i];
        Vertex& out = transformed_[i];
        Vec2 p = state.transform.apply({in.x, in.y});
        out = Vertex{p.x, p.y, in.u, in.v, multiply255(multiply255(in.r, red), alpha),
                     multiply255(multiply255(in.g, green), alpha), multiply255(multiply255(in.b, blue), alpha),
                     multiply255(in.a, alpha)};
    }
    renderer.drawTriangles(nullptr, blend_, transformed_.data(), transformed_.size(), indices_.data(),
                           indices_.size());
}

}  // namespace engine
