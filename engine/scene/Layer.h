// Layer: a full-screen node (the visible size) whose origin sits at its position; the base of
// every station. LayerColor fills it with one colour.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    [[nodiscard]] static RefPtr<Layer> create();
    // Subclasses build their nodes here; false means the layer could not be made.
    virtual bool init();
    std::string getDescription() const override { return "Layer"; }

protected:
    Layer();
};

}  // namespace engine
