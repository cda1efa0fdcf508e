/*
 * Records touches as script lines by observing the Director's touch dispatcher. The calls go open,
 * start, finish: start writes the header and takes the current frame count as zero point, then
 * each touch first writes a wait for the frames passed since the last one. Numbers are printed and
 * read back before use, so that replay gets the same floats and frame counts. A failed write is
 * logged once and does not stop the game.
 */
#include "hosts/common/InputRecorder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/system/Log.h"
#include "engine/director/Director.h"
#include "hosts/common/CommandLine.h"

namespace hosts {
namespace {

using Phase = engine::TouchDispatcher::Phase;

constexpr double kFrameSeconds = 1.0 / 60;      // as the script reads its waits
constexpr uint64_t kMaxFramesPerWait = 216000;  // an hour a line: a script refuses waits over a day

// Reads text back as the script parser does: a double, then the float a touch carries.
bool readsBackAs(const std::string& text, float value) {
    double parsed = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    float back = static_cast<float>(parsed);
    // Compares the bits because == would treat -0.0 and 0.0 as equal.
    return std::memcmp(&back, &value, sizeof value) == 0;
}

std::string printed(const char* format, int precision, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, precision, value);
    return buffer;
}

const char* commandFor(Phase phase) {
    switch (phase) {
        case Phase::Began: return "down";
        case Phase::Moved: return "move";
        case Phase::Ended: return "up";
        case Phase::Cancelled: return "cancel";
    }
    return "cancel";
}

}  // namespace

InputRecorder::~InputRecorder() { finish(); }

bool InputRecorder::open(const std::string& path, std::string* error) {
    // Ends any earlier recording first, so its file is closed and its observer removed before
    // file_ is replaced.
    finish();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        *error = "--record " + path + ": cannot write that file (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    writeFailed_ = false;
    return true;
}

void InputRecorder::start(const HostOptions& options) {
    // Does nothing without an open file, and a second call cannot write the header twice.
    if (!file_ || watching_) return;
    writeLine("# Input recorded by " + versionText() + "; play it again with: crustaroo --headless --script FILE");
    if (options.seed) writeLine("seed " + std::to_string(*options.seed));
    writeLine("screen " + std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight));
    engine::Director& director = *engine::Director::getInstance();
    framesWritten_ = director.getTotalFrames();
    // The observer holds this, so it must be removed before the recorder goes; the destructor does
    // so through finish().
    director.getTouchDispatcher().setObserver(
        [this](Phase phase, int id, engine::Vec2 location) { record(phase, id, location); });
    watching_ = true;
}

void InputRecorder::finish() {
    if (watching_) {
        engine::Director& director = *engine::Director::getInstance();
        director.getTouchDispatcher().setObserver({});
        // Has to come before fclose, because writeLine drops lines once file_ is null.
        writeWait(director.getTotalFrames());   // the frames after the last touch play too
        watching_ = false;
    }
    if (!file_) return;
    if (std::fclose(file_) != 0 && !writeFailed_)
        engine::log::warn("record: could not finish writing '", path_, "' (", std::strerror(errno), ")");
    file_ = nullptr;
}

void InputRecorder::record(Phase phase, int id, engine::Vec2 location) {
    writeWait(engine::Director::getInstance()->getTotalFrames());
    writeLine(std::string(commandFor(phase)) + " " + std::to_string(id) + " " + formatNumber(location.x) + " " +
              formatNumber(location.y));
}

void InputRecorder::writeWait(uint64_t frameNow) {
    // Touches in the same frame share one wait, as the second finds nothing left to write. A long
    // gap is split: 500000 frames become waits of 216000, 216000 and 68000.
    while (frameNow > framesWritten_) {
        uint64_t frames = std::min(frameNow - framesWritten_, kMaxFramesPerWait);
        writeLine("wait " + formatFrames(frames));
        framesWritten_ += frames;
    }
}

void InputRecorder::writeLine(const std::string& line) {
    if (!file_) return;
    bool written = std::fputs(line.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
    if (!written && !writeFailed_) {
        writeFailed_ = true;   // said once; the game goes on
        engine::log::warn("record: cannot write to '", path_, "' (", std::strerror(errno), "); the recording is cut short");
    }
}

std::string InputRecorder::formatNumber(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);   // the shortest exact text
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // The shortest text is exact when read directly as a float, but the script reads a double and
    // then narrows it, so the result is checked along that route.
    if (!text.empty() && readsBackAs(text, value)) return text;
    return printed("%.*g", 9, value);   // nine digits always bring a float back
}

std::string InputRecorder::formatFrames(uint64_t frames) {
    double seconds = static_cast<double>(frames) * kFrameSeconds;
    // Tries more digits until the frame count survives: 1000 frames print as 16.7, which reads
    // back as 1002, then as 16.67, which gives 1000.
    for (int precision = 3; precision <= 17; ++precision) {   // 3: one frame reads as 0.0167 s
        std::string text = printed("%.*g", precision, seconds);
        double parsed = 0;
        std::from_chars(text.data(), text.data() + text.size(), parsed);
        // Exactly how the script turns seconds into frames.
        if (static_cast<uint64_t>(std::llround(parsed / kFrameSeconds)) == frames) return text;
    }
    return printed("%.*g", 17, seconds);
}

}  // namespace hosts
