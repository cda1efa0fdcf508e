// ChonSushiLayer: the seasoning chooser panel of the topping station: five seasonings on big cards,
// two, one and two like the five on a die, that do not scroll. The design is ToppingChooser's; this
// class gives only its row.
#pragma once

#include "game/stations/toppings/ToppingChooser.h"

class ChonSushiLayer final : public ToppingChooser<ChonSushiLayer> {
public:
    static constexpr ChooserRow kRow{"ChonSushiLayer", "seasonings", "D_Seasoning%d.png", 5, false, 1.35f, {2, 1, 2}};

private:
    friend class ToppingChooser<ChonSushiLayer>;
    ChonSushiLayer() = default;
};
