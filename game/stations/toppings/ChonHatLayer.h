// ChonHatLayer: the cheese chooser panel of the topping station: six cheeses in a grid that
// does not scroll. The design is ToppingChooser's; this class gives only its row.
#pragma once

#include "game/stations/toppings/ToppingChooser.h"

class ChonHatLayer final : public ToppingChooser<ChonHatLayer> {
public:
    static constexpr ChooserRow kRow{"ChonHatLayer", "cheese", "D_Phomai%d.png", 6, false};

private:
    friend class ToppingChooser<ChonHatLayer>;
    ChonHatLayer() = default;
};
