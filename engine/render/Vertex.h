// Vertex: one corner of what the renderer draws, already in the target's design units.
// The colour is premultiplied (r, g, b scaled by a), like the textures.
#pragma once

#include <cstdint>

namespace engine {

struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A quad's corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex corners[4];
};

}  // namespace engine
