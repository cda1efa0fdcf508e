// DrawNode: draws filled convex polygons (with an optional border), dots and segments that it
// keeps until clear(). Colours are 0..1 floats with straight alpha.
#pragma once

#include <vector>

#include "engine/base/Color.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    [[nodiscard]] static RefPtr<DrawNode> create();

    void drawPolygon(const Vec2* points, int count, Color4F fill, float borderWidth, Color4F border);
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
    void drawDot(Vec2 center, float radius, Color4F color);
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4F color);
    void clear();

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    void draw(Renderer& renderer, const DrawState& state) override;
    std::string getDescription() const override { return "DrawNode"; }

protected:
    DrawNode() = default;

private:
    bool hasRoomFor(size_t moreVertices);
    void addTriangle(size_t a, size_t b, size_t c);
    void addFan(Vec2 center, float radius, float startRadians, float turnRadians, int segments, Color4F color);

    std::vector<Vertex> vertices_;    // in local space, colours premultiplied
    std::vector<uint16_t> indices_;
    std::vector<Vertex> transformed_;   // reused every frame
    std::vector<Vec2> scratchOffsets_;  // reused by drawPolygon
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
