// SavedPizza: the game in progress, kept on disk so that a child who left (window closed, app
// killed, device restarted) finds the pizza waiting: the station they were at and, once the pizza
// is started, its base picture (crust and sauce), its toppings and their places, whether it is
// baked and its cut, and what the station itself shows of the child's work (its progress, see
// KeptStation). Written atomically ("pizza.json", "pizza-base.png" and the sauce station's
// "pizza-station.png": temp file, rename) at each station change, each change of the pizza or
// the station's progress, and at each background. A file that cannot be read is kept aside as
// "pizza.json.corrupt" and the next Play starts a fresh pizza. Main thread only.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"

namespace engine {
class Image;
class Node;
class RenderTexture;
}  // namespace engine

// A station whose own progress (what the child did there that the pizza does not hold) is kept
// with the game. The progress is compared every frame and saved when it changes, so it should
// change at the pace a child sees it change (a timer's whole seconds, not its every frame).
class KeptStation {
public:
    // The station's progress now; an empty map when there is nothing to keep.
    virtual engine::ValueMap keptProgress() const = 0;
    // A resumed station shows the progress kept before; called once, before its first frame.
    virtual void restoreProgress(const engine::ValueMap& progress) = 0;
    // A picture of the child's work kept beside the saved game (kStationPictureName), written
    // again whenever the progress changes; null for a station that keeps none.
    virtual engine::RenderTexture* keptPicture() const { return nullptr; }
    // The kept picture, unpremultiplied, before restoreProgress; not called when it is missing.
    virtual void restorePicture(const engine::Image&) {}

protected:
    ~KeptStation() = default;
};

namespace SavedPizza {

constexpr const char* kFileName = "pizza.json";
constexpr const char* kBasePictureName = "pizza-base.png";
constexpr const char* kStationPictureName = "pizza-station.png";
constexpr const char* kCorruptSuffix = ".corrupt";

// Whether a scene of that name is a station whose game is kept.
bool isStation(const std::string& name);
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
// The progress saved with the waiting station; empty when there is none.
engine::ValueMap waitingProgress();
// Restores the saved progress into the station's scene (its KeptStation, if it has one).
void restoreProgressInto(engine::Node* scene);
// The station's KeptStation among the scene's children, or null.
KeptStation* keptStationOf(engine::Node* scene);

// The game was finished or given up: the next Play starts a new pizza.
void forget();
// Whether the game is kept at `station`: saved there since it was last forgotten. A plate kept
// as a picture is finished, and saving it again would bring it back at the next Play.
bool isKeptAt(const std::string& station);

// A node for a station's scene that saves the game again in the frame the pizza changes (a
// topping put on, moved or taken off, the bake, the cut) or the station's progress changes, so a
// kill loses nothing the child did. While it is in its scene, a save of its station takes the
// station's progress with it.
[[nodiscard]] engine::RefPtr<engine::Node> makeKeeper(const std::string& station);

}  // namespace SavedPizza
