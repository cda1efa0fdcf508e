// PictureStore: the player's saved pictures, "IMGE_<n>.png" in the writable directory, numbered by
// the counter "image22". A number is never reused and a picture never overwritten: the counter is
// flushed before the file is written, and a new number lies past every picture on disk even when
// the settings were lost. The PNG is encoded on the engine's worker and renamed into place, so a
// file is whole or absent; a failed write is logged once and leaves the other pictures alone.
// Until its file is in place, a picture is "being written": the store keeps its pixels, so a
// gallery opened at once shows it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Size.h"

namespace engine {
class Image;
class Node;
}

class PictureStore {
public:
    static constexpr const char* kCounterKey = "image22";
    static constexpr const char* kFilePattern = "IMGE_%d.png";
    static constexpr const char* kSaveSound = "SoftClick3.mp3";

    // Plays the click, draws the nodes in order, each as it stands on screen, into a transparent
    // picture of `size` (truncated to whole pixels) and saves it under the next number. Returns
    // that number, or 0 when no picture could be started (the reason is logged).
    static int savePicture(engine::Size size, const std::vector<engine::Node*>& nodes);

    static std::string fileName(int number);   // "IMGE_3.png"
    static std::string pathOf(int number);     // in the writable directory
    // The number a file name stands for, or 0 when it is not a picture's name (temporary files,
    // leading zeros and the like are not).
    static int numberOfFileName(const std::string& name);
    // The picture files present, ascending by number.
    static std::vector<int> numbersOnDisk();
    // The number the next save will take: past the counter, every picture on disk and every
    // picture being written.
    static int nextNumber();

    // The pictures saved whose files are not in place yet, ascending by number, and their pixels
    // (premultiplied, top row first; null for a number not being written). Main thread only.
    static std::vector<int> numbersBeingWritten();
    static std::shared_ptr<const engine::Image> pictureBeingWritten(int number);

private:
    PictureStore() = delete;
};
