// CalmMode: the parents' calmer game: no particles, every animation at half its pace and softer
// effects. Stored beside the two sound switches ("ninja_calm_opt") and applied in the few places
// that make those things for the whole game: the particle systems' emission, the actions' speed
// and the sound manager's loudness, so no station checks it, but for the game's one flash (of a
// picture taken, at the eating station), which calm mode leaves out.
#pragma once

namespace CalmMode {

constexpr const char* kKey = "ninja_calm_opt";
constexpr float kActionSpeed = 0.5f;
constexpr float kEffectsGain = 0.5f;

bool isOn();
// Stores the switch (flushed at once) and applies it.
void set(bool on);
// Applies the stored switch: at launch, and whenever the settings were read afresh.
void apply();

}  // namespace CalmMode
