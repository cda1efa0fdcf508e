// ToppingPictures: the game's catalogue of topping pieces. A pick of item i from a chooser panel
// puts pieces of the picture "<pattern>" with i on the pizza (i from 0 to count - 1); no other
// picture is ever a topping, so a kept pizza naming one is not the game's.
#pragma once

#include <string_view>

struct ToppingKind {
    const char* piecePattern;   // "%d" takes the item's index
    int count;
};

namespace ToppingPictures {

constexpr ToppingKind kCheese{"phomai%d.png", 6};
constexpr ToppingKind kMeat{"meat%d.png", 10};
constexpr ToppingKind kVegetables{"rau%d.png", 18};
constexpr ToppingKind kSeasonings{"seasoning%d.png", 5};
constexpr ToppingKind kKinds[] = {kCheese, kMeat, kVegetables, kSeasonings};

// Whether name is the picture of a piece of the catalogue ("rau7.png"; not "rau07.png").
bool isToppingPicture(std::string_view name);

}  // namespace ToppingPictures
