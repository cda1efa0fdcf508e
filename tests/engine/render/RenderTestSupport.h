// Helpers for the render tests: captured log lines, and textures and nodes of plain colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/system/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"

namespace render_test {

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        engine::log::setSink([this](engine::log::Level, std::string_view message) { lines.emplace_back(message); });
    }
    ~LogCapture() { engine::log::setSink({}); }
    size_t countContaining(const std::string& fragment) const {
        size_t n = 0;
        for (const std::string& line : lines) n += line.find(fragment) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

// A picture of one straight colour.
inline engine::Image solidImage(int width, int height, engine::Color4B color) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {color.r, color.g, color.b, color.a});
    return engine::Image(width, height, std::move(rgba));
}

inline engine::RefPtr<engine::Texture2D> solidTexture(int width, int height, engine::Color4B color) {
    return engine::Texture2D::createWithImage(solidImage(width, height, color));
}

// An opaque rectangle with its bottom-left corner at (x, y).
inline engine::RefPtr<engine::LayerColor> block(float x, float y, float width, float height,
                                                engine::Color4B color = {255, 0, 0, 255}) {
    engine::RefPtr<engine::LayerColor> layer = engine::LayerColor::create(color, width, height);
    layer->setPosition(x, y);
    return layer;
}

}  // namespace render_test
