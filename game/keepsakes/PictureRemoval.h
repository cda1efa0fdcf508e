// PictureRemoval: taking a picture out of the gallery, for a parent only. A finger held still on
// a page for a second opens the parental gate, then a confirmation; confirmed, the picture's file
// moves into "removed/" in the data folder (never deleted, so a slip loses nothing) and the
// gallery closes the gap. The counter never goes back: a later save takes a number past every
// file, the removed ones included. Where the host can take a picture out of the game (the
// browser's download), the confirmation also offers a copy of the picture as a PNG file.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Vec2.h"

namespace engine {
class Node;
}

class PictureRemoval {
public:
    static constexpr float kLongPressSeconds = 1.0f;
    static constexpr float kStillDistance = 20;   // a finger that moves further is swiping
    static constexpr const char* kRemovedFolder = "removed/";
    // The host call that gives a parent a copy of the picture at its one argument's path.
    static constexpr const char* kCopyOutMethod = "downloadPicture";

    // --- The long press, fed by the gallery's touch handlers ---
    void touchBegan(engine::Vec2 at);
    void touchMoved(engine::Vec2 at);
    // True when this touch became a long press: it then neither swipes nor turns a page.
    bool touchEnded();
    // Advances a finger held down; true once, in the frame the press has lasted long enough.
    bool step(float dt);

    // The gate over `parent`, then the confirmation; once confirmed, onDone hears whether the file
    // moved (false: it could not, and nothing changed).
    static void ask(engine::Node* parent, int number, std::function<void(bool removed)> onDone);
    // Moves the picture's file into the removed folder; false (one log line) when it is not on
    // disk or cannot be moved, and then nothing changed.
    static bool moveToRemoved(int number);
    // The numbers of the pictures in the removed folder, ascending.
    static std::vector<int> numbersRemoved();

private:
    bool pressing_ = false;
    bool tookTouch_ = false;
    float heldSeconds_ = 0;
    engine::Vec2 start_;
};
