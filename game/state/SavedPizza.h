// SavedPizza: the game in progress, kept on disk so that a child who left (window closed, app
// killed, device restarted) finds the pizza waiting: the station they were at and, once the pizza
// is started, its base picture (crust and sauce), its toppings and their places, whether it is
// baked and its cut, and what the station itself shows of the child's work (its progress, see
// KeptStation). Kept in "pizza.json", "pizza-base.png" and the sauce station's
// "pizza-station.png", each written whole (temp file, rename) through the DiskWriter, off the
// frame: at each station change and each background at once, and while the child works at most
// once a second of game time. A file that cannot be used (too large, not the game's, a picture
// of another size) is kept aside as "pizza.json.corrupt" and the next Play starts a fresh pizza.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"

namespace engine {
class Image;
class Node;
class RenderTexture;
}  // namespace engine

// A station whose own progress (what the child did there that the pizza does not hold) is kept
// with the game. Its signature is compared every frame and the progress saved when it changes
// (at most once a second), so it should change at the pace a child sees it change (a timer's
// whole seconds, not its every frame).
class KeptStation {
public:
    // The station's progress now; an empty map when there is nothing to keep.
    virtual engine::ValueMap keptProgress() const = 0;
    // Asked every frame instead of keptProgress: a number that changes whenever the progress
    // does, folded from the same fields with a ProgressSignature (no allocation).
    virtual size_t progressSignature() const = 0;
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

// Folds numbers into one, for progressSignature. Equal values give equal signatures, NaN too.
class ProgressSignature {
public:
    ProgressSignature& add(int64_t value) { return mix(static_cast<uint64_t>(value)); }
    ProgressSignature& add(bool value) { return mix(value ? 1u : 2u); }
    ProgressSignature& add(float value);
    size_t value() const { return static_cast<size_t>(state_); }

private:
    ProgressSignature& mix(uint64_t bits) {
        state_ = (state_ ^ bits) * 0x100000001b3ull;
        return *this;
    }
    uint64_t state_ = 0xcbf29ce484222325ull;
};

namespace SavedPizza {

constexpr const char* kFileName = "pizza.json";
constexpr const char* kBasePictureName = "pizza-base.png";
constexpr const char* kStationPictureName = "pizza-station.png";
constexpr const char* kCorruptSuffix = ".corrupt";
// What the game writes stays far below these: a file over them is not the game's.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr size_t kMaxKeptNumbers = 4096;   // numbers in a station's progress (the bites' places)
// A change of the pizza or the progress reaches the disk at most this often while the child works.
constexpr float kSecondsBetweenWrites = 1;

// Whether a scene of that name is a station whose game is kept.
bool isStation(const std::string& name);
// Whether a station's pizza is built yet (from the toppings station on), so it is saved with it.
bool carriesThePizza(const std::string& station);

// Keeps the game at `station`, with the current pizza when the station carries one: the files
// are queued to be written (pictures read back first, over the next frames), in that order.
// false when nothing could be queued (not a station, no folder). A write that fails is logged
// and leaves what was saved before whole; the next save tries again.
bool save(const std::string& station);
// The saves asked for that are not on their way to the disk yet (pictures being read back).
bool isSaving();
// The station a saved game waits at; "" when none is saved or the file is unusable (then kept aside).
std::string waitingStation();
// Makes the saved pizza the current one (for a station that carries it); false when there is
// none or its picture cannot be read (logged; the file is kept aside).
bool restorePizza();
// The progress saved with the waiting station; empty when there is none.
engine::ValueMap waitingProgress();
// A number of a station's saved progress, or `otherwise` when the value is not a finite number
// (a word, a list, none): what restoreProgress reads numbers with.
double keptNumber(const engine::Value& value, double otherwise);
// Restores the saved progress into the station's scene (its KeptStation, if it has one).
void restoreProgressInto(engine::Node* scene);
// The station's KeptStation among the scene's children, or null.
KeptStation* keptStationOf(engine::Node* scene);

// The game was finished or given up: the next Play starts a new pizza.
void forget();
// Whether the game is kept at `station`: saved there since it was last forgotten. A plate kept
// as a picture is finished, and saving it again would bring it back at the next Play.
bool isKeptAt(const std::string& station);

// A node for a station's scene that saves the game again when the pizza changes (a topping put
// on, moved or taken off, the bake, the cut) or the station's progress changes: at once when the
// last write is a second of game time old, else a second after it, so a kill loses at most the
// last second of what the child did. While it is in its scene, a save of its station takes the
// station's progress with it.
[[nodiscard]] engine::RefPtr<engine::Node> makeKeeper(const std::string& station);

}  // namespace SavedPizza
