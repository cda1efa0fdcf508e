// PictureStore: the player's saved pictures, "IMGE_<n>.png" in the writable directory, numbered by
// the counter "image22". A picture is never overwritten: the counter is on disk before the file
// is written, a new number lies past every picture on disk even when the settings were lost, and
// the file goes in place by a rename that never replaces one: a number another game on the same
// folder took meanwhile moves the picture on to the next free number.
// The tap only draws; the pixels are read over the next frames, once the driver has drawn them,
// so no frame waits for it. The counter's flush and the PNG (encoded,
// renamed into place, so a file is whole or absent) follow in that order on the engine's worker.
// A failed save is logged once, gives its number back, leaves the other pictures alone, and is
// reported to the caller so the player can be shown it. One save at a time: a tap while one is on its way is not
// taken, so at most one picture's pixels wait. Past the last number the smallest free one is used.
// Until its file is in place, a picture is "being written": the store keeps its pixels, so a
// gallery opened at once shows it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/render/Image.h"

namespace engine {
class Node;
}

class PictureStore {
public:
    static constexpr const char* kCounterKey = "image22";
    static constexpr const char* kFilePattern = "IMGE_%d.png";
    static constexpr const char* kSaveSound = "SoftClick3.mp3";

    // The game saves the visible size: 768 wide and at most 8192 high (the tallest screen a host
    // takes). The gallery reads nothing larger than twice that, nor a file larger than such a
    // picture can be, so a stray huge file costs neither memory nor a frozen opening.
    static constexpr int kMaxPictureSide = 8192;
    static constexpr size_t kMaxPicturePixels = size_t{2} * 768 * 8192;
    static constexpr engine::Image::Limits kPictureLimits{kMaxPictureSide, kMaxPicturePixels,
                                                          kMaxPicturePixels * 4 + (64u << 10)};

    // How a save ended, on the main thread: true when the file is in place.
    using SaveEnded = std::function<void(bool kept)>;

    // Plays the click, draws the nodes in order, each as it stands on screen, into a transparent
    // picture of `size` (truncated to whole pixels) and saves it under the next number. Returns
    // that number, or 0 when no picture could be started (the reason is logged; ended is not
    // called) or a save is still on its way (nothing is done, not even the click). ended, when
    // given, hears how a started save ended.
    static int savePicture(engine::Size size, const std::vector<engine::Node*>& nodes, SaveEnded ended = {});
    // True from a started save until its file is in place or it failed.
    static bool isSaving();
    // Makes the picture a save of `size` draws into now and keeps it while the returned holder
    // lives, so a tap does not wait for the driver to make one (a screen-sized picture costs
    // milliseconds). Saves of another size, or with no holder, make their own.
    [[nodiscard]] static engine::RefPtr<engine::Ref> keepCanvasReady(engine::Size size);

    static std::string fileName(int number);   // "IMGE_3.png"
    static std::string pathOf(int number);     // in the writable directory
    // The number a file name stands for, or 0 when it is not a picture's name (temporary files,
    // leading zeros and the like are not).
    static int numberOfFileName(std::string_view name);
    // The picture files present, ascending by number (from PictureIndex: no listing of the
    // folder unless it changed).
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
