// LayerColor: a layer (full screen by default) filled with one colour and opacity.
#pragma once

#include "engine/base/Color.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    [[nodiscard]] static RefPtr<LayerColor> create(Color4B color);
    [[nodiscard]] static RefPtr<LayerColor> create(Color4B color, float width, float height);
    void draw(Renderer& renderer, const DrawState& state) override;
    std::string getDescription() const override { return "LayerColor"; }

protected:
    LayerColor() = default;
};

}  // namespace engine
