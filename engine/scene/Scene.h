// Scene: the root of what is shown; full screen at (0,0), its origin at its position.
// A scene carries the name it was made with ("Scene" by default): the trace and scripts know it
// by that name.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    [[nodiscard]] static RefPtr<Scene> create(std::string name = "Scene");
    std::string getDescription() const override { return name_; }

protected:
    explicit Scene(std::string name = "Scene");

private:
    std::string name_;
};

}  // namespace engine
