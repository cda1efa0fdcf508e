// TronBanhScene2: the sauce mixing station. Olive oil, basil, pepper, salt, onion and tomato are
// dropped into the bowl; 300 stirring moves make the sauce and open the sauce spreading station.
// Back returns to the rolling station. The mechanics are MixingStation's.
#pragma once

#include "engine/scene/Scene.h"
#include "game/stations/mixing/MixingStation.h"

class TronBanhScene2 final : public MixingStation {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    std::string getDescription() const override { return "TronBanhScene2"; }

private:
    TronBanhScene2();
};
