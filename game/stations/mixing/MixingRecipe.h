// MixingRecipe: what one mixing station is made of: its ingredients with their tray and bowl
// pictures and landing sounds, the stirring frames and the few rules in which the two mixing
// stations differ. MixingStation does the rest the same way for both.
#pragma once

#include <span>

struct MixingIngredient {
    const char* trayPicture;
    const char* bowlPicture;
    const char* landingSound;   // for a poured one: played when the stream starts
    bool poured;                // tipped over the bowl and poured instead of dropped in
};

struct MixingFrame {
    int stirCount;        // the stir count at which the mixture takes this picture
    const char* picture;
};

struct MixingRecipe {
    const char* sceneName;                        // the station's class name, also its scene-flow name
    std::span<const MixingIngredient> ingredients;  // tray item 0 is the lowest on the tray
    const char* pourStreamPicture;                // nullptr when nothing is poured
    float traySpacingDivisor;                     // the tray height is split into this many steps
    float bowlAnchorJitter;                       // the bowl pictures' anchors move by up to this fraction
    const char* firstFramePicture;                // the mixture before the first frame threshold
    std::span<const MixingFrame> frames;
    int finishStirCount;                          // stirring moves that finish the station
    bool stopsOwnActionsAtEveryTouchEnd;          // else only when a stirring touch ends
    bool stopsOwnActionsOnExit;
};
