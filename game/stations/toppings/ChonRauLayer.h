// ChonRauLayer: the vegetable chooser panel of the topping station: eighteen vegetables in a grid that
// scrolls. The design is ToppingChooser's; this class gives only its row.
#pragma once

#include "game/stations/toppings/ToppingChooser.h"

class ChonRauLayer final : public ToppingChooser<ChonRauLayer> {
public:
    static constexpr ChooserRow kRow{"ChonRauLayer", "vegetables", "D_Rau%d.png", 18, true};

private:
    friend class ToppingChooser<ChonRauLayer>;
    ChonRauLayer() = default;
};
