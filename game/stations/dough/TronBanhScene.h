// TronBanhScene: the dough mixing station. Olive oil, sugar, salt and flour are dropped into the
// bowl and the water jug pours for 4 s; 320 stirring moves make the dough and open the rolling
// station. Back returns to the title scene. The mechanics are MixingStation's.
#pragma once

#include "engine/scene/Scene.h"
#include "game/stations/mixing/MixingStation.h"

class TronBanhScene final : public MixingStation {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    std::string getDescription() const override { return "TronBanhScene"; }

private:
    TronBanhScene();
};
