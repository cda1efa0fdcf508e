/*
 * Fills the layer's content box with one quad, tinted by the layer's own colour and opacity times
 * the inherited ones.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"

namespace engine {
namespace {
// Multiplies two 0..255 fractions and rounds: 128 and 128 give (16384 + 127) / 255 = 64, while 255
// leaves the other factor unchanged.
uint8_t multiply255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }
}

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    RefPtr<LayerColor> layer(new LayerColor());
    layer->setColor({color.r, color.g, color.b});
    layer->setOpacity(color.a);
    layer->init();
    return layer;
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    RefPtr<LayerColor> layer = create(color);
    layer->setContentSize(Size(width, height));
    return layer;
}

void LayerColor::draw(Renderer& renderer, const DrawState& state) {
    uint8_t alpha = multiply255(opacity_, state.opacity);
    // The blend function expects premultiplied colour, so each channel is scaled by alpha too;
    // otherwise translucent layers would come out too bright.
    uint8_t red = multiply255(multiply255(color_.r, state.color.r), alpha);
    uint8_t green = multiply255(multiply255(color_.g, state.color.g), alpha);
    uint8_t blue = multiply255(multiply255(color_.b, state.color.b), alpha);
    float w = contentSize_.width, h = contentSize_.height;
    const Vec2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        Vec2 p = state.transform.apply(local[i]);
        quad.corners[i] = Vertex{p.x, p.y, 0.5f, 0.5f, red, green, blue, alpha};
    }
    renderer.drawQuad(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quad);
}

}  // namespace engine
