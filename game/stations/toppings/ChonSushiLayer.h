// ChonSushiLayer: the seasoning chooser panel of the topping station: five seasonings in a grid that
// does not scroll. The design is ToppingChooser's; this class gives only its row.
#pragma once

#include "game/stations/toppings/ToppingChooser.h"

class ChonSushiLayer final : public ToppingChooser<ChonSushiLayer> {
public:
    static constexpr ChooserRow kRow{"ChonSushiLayer", "seasonings", "D_Seasoning%d.png", 5, false};

private:
    friend class ToppingChooser<ChonSushiLayer>;
    ChonSushiLayer() = default;
};
