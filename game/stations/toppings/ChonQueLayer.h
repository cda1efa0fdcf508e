// ChonQueLayer: the meat chooser panel of the topping station: ten meats in rows of three and two,
// set like bricks, that do not scroll. The design is ToppingChooser's; this class gives only its row.
#pragma once

#include "game/stations/toppings/ToppingChooser.h"

class ChonQueLayer final : public ToppingChooser<ChonQueLayer> {
public:
    static constexpr ChooserRow kRow{"ChonQueLayer", "meat", "D_Meat%d.png", 10, false, 1.0f, {3, 2, 3, 2}};

private:
    friend class ToppingChooser<ChonQueLayer>;
    ChonQueLayer() = default;
};
