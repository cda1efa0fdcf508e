// InputRecorder: writes what a host feeds the game (every touch, and the frame it came in) as an
// input script that `crustaroo --headless --script FILE` plays again: header lines with the seed
// and the screen's shape, then wait, down, move, up and cancel lines in design units. Each line
// goes to the file in one write as it happens, so a run that is killed leaves whole lines up to
// then, and a disk that fills leaves at most one cut last line (which a replay leaves out).
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Vec2.h"
#include "engine/input/TouchDispatcher.h"
#include "hosts/common/HostOptions.h"

namespace hosts {

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();   // finish()
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates (or empties) the file; false and a reason when it cannot be written. A pipe with
    // no program reading it is refused here rather than waited on.
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return fd_ >= 0; }

    // Writes the header from the options in force (seed and screen) and starts watching the
    // Director's touch dispatcher; frames are counted from here.
    void start(const HostOptions& options);
    // Writes the wait for the frames run since the last touch, stops watching, syncs and closes
    // the file. False when any part of the recording failed to reach the file (said once in the
    // log when it happened; the game is never stopped for it). Safe to call twice, or without
    // start().
    bool finish();

    // A number as the script writes it: the shortest text that reads back as the same float.
    static std::string formatNumber(float value);
    // Seconds that a script's wait rounds back to exactly this many 1/60 s frames.
    static std::string formatFrames(uint64_t frames);

private:
    void record(engine::TouchDispatcher::Phase phase, int id, engine::Vec2 location);
    void writeWait(uint64_t frameNow);
    void writeLine(const std::string& line);

    void reportFailure(int error);

    int fd_ = -1;
    std::string path_;
    bool watching_ = false;
    bool regularFile_ = false;   // else a pipe or a device: no fsync, and a reader may go away
    bool writeFailed_ = false;
    uint64_t bytesWhole_ = 0;    // the file's length in whole lines
    uint64_t framesWritten_ = 0;   // the Director's frame count the script has reached so far
};

}  // namespace hosts
