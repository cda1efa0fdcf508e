// SavedPizza: the game in progress, kept on disk so that a child who left (window closed, app
// killed, device restarted) finds the pizza waiting: the station they were at and, once the pizza
// is started, its base picture (crust and sauce), its toppings and their places, whether it is
// baked and its cut. Written atomically ("pizza.json" and "pizza-base.png": temp file, rename)
// at each station change and at each background. A file that cannot be read is kept aside as
// "pizza.json.corrupt" and the next Play starts a fresh pizza. Main thread only.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"

namespace engine {
class Node;
}

namespace SavedPizza {

constexpr const char* kFileName = "pizza.json";
constexpr const char* kBasePictureName = "pizza-base.png";
constexpr const char* kCorruptSuffix = ".corrupt";

// Whether a station's pizza is built yet (from the toppings station on), so it is saved with it.
bool carriesThePizza(const std::string& station);

// Keeps the game at `station`, with the current pizza when the station carries one. false (one
// log line) when the folder cannot be written; what was saved before is then left whole.
bool save(const std::string& station);
// The station a saved game waits at; "" when none is saved or the file is unusable (then kept aside).
std::string waitingStation();
// Makes the saved pizza the current one (for a station that carries it); false when there is
// none or its picture cannot be read (logged; the file is kept aside).
bool restorePizza();
// The game was finished or given up: the next Play starts a new pizza.
void forget();

// A node for a station's scene that saves the game again in the frame the pizza changes (a
// topping put on, moved or taken off, the bake, the cut), so a kill loses nothing the child did.
[[nodiscard]] engine::RefPtr<engine::Node> makeKeeper(const std::string& station);

}  // namespace SavedPizza
