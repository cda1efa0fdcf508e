// Scene: the root of what is shown; full screen at (0,0), its origin at its position.
// Game scenes are a Scene holding one full-screen layer class of their own.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    std::string getDescription() const override;

protected:
    Scene();
};

}  // namespace engine
