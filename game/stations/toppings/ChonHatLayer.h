// ChonHatLayer: the cheese chooser panel of the topping station: six cheeses on big cards, three
// rows of two, that do not scroll. The design is ToppingChooser's; this class gives only its row.
#pragma once

#include "game/stations/toppings/ToppingChooser.h"

class ChonHatLayer final : public ToppingChooser<ChonHatLayer> {
public:
    static constexpr ChooserRow kRow{"ChonHatLayer", "cheese", "D_Phomai%d.png", 6, false, 1.35f, {2, 2, 2}};

private:
    friend class ToppingChooser<ChonHatLayer>;
    ChonHatLayer() = default;
};
