#include "hosts/common/InputRecorder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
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

// Writes all of text; returns 0 or the errno of the write that failed. On a pipe whose reader has
// gone the write fails with EPIPE instead of raising a SIGPIPE that would end the game: the signal
// is held back on this thread meanwhile, and the one the write raised is taken away.
int writeWhole(int fd, std::string_view text, bool pipeLike) {
    sigset_t pipeSignal, previous, pendingBefore;
    if (pipeLike) {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        sigpending(&pendingBefore);
    }
    int failure = 0;
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failure = written < 0 ? errno : EIO;
            break;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    if (pipeLike) {
        if (failure == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
            timespec now{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    return failure;
}

}  // namespace

InputRecorder::~InputRecorder() { finish(); }

bool InputRecorder::open(const std::string& path, std::string* error) {
    finish();
    // Opening a pipe for writing waits until something reads it, forever if nothing comes;
    // O_NONBLOCK makes that open fail at once (ENXIO) instead.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        int failure = errno;
        struct stat info {};
        if (failure == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
            *error = "--record " + path + ": no program is reading that pipe (start its reader first)";
        else
            *error = "--record " + path + ": cannot write that file (" + std::strerror(failure) + ")";
        return false;
    }
    // Once open, writes wait for a slow reader as any program's output does.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat info {};
    regularFile_ = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    fd_ = fd;
    path_ = path;
    writeFailed_ = false;
    bytesWhole_ = 0;
    return true;
}

void InputRecorder::start(const HostOptions& options) {
    if (fd_ < 0 || watching_) return;
    writeLine("# Input recorded by " + versionText() + "; play it again with: crustaroo --headless --script FILE");
    if (options.seed) writeLine("seed " + std::to_string(*options.seed));
    writeLine("screen " + std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight));
    engine::Director& director = *engine::Director::getInstance();
    framesWritten_ = director.getTotalFrames();
    director.getTouchDispatcher().setObserver(
        [this](Phase phase, int id, engine::Vec2 location) { record(phase, id, location); });
    watching_ = true;
}

bool InputRecorder::finish() {
    if (watching_) {
        engine::Director& director = *engine::Director::getInstance();
        director.getTouchDispatcher().setObserver({});
        writeWait(director.getTotalFrames());   // the frames after the last touch play too
        watching_ = false;
    }
    if (fd_ < 0) return !writeFailed_;
    // A recording is kept like a picture: on the disk, not only in the cache, before the end.
    if (regularFile_ && !writeFailed_ && ::fsync(fd_) != 0) reportFailure(errno);
    // Linux closes the descriptor even when close() reports EINTR, so that is not a failure.
    if (::close(fd_) != 0 && errno != EINTR) reportFailure(errno);
    fd_ = -1;
    return !writeFailed_;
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
    // After a failure nothing more is written: lines after a gap would play a different game.
    if (fd_ < 0 || writeFailed_) return;
    std::string whole = line + '\n';
    if (int failure = writeWhole(fd_, whole, !regularFile_)) {
        // A full disk may have taken part of the line: cut the file back to its whole lines. Should
        // that fail too, a replay leaves the cut last line out.
        if (regularFile_) {
            [[maybe_unused]] int cut = ::ftruncate(fd_, static_cast<off_t>(bytesWhole_));
        }
        reportFailure(failure);
        return;
    }
    bytesWhole_ += whole.size();
}

void InputRecorder::reportFailure(int failure) {
    if (writeFailed_) return;
    writeFailed_ = true;   // said once; the game goes on, and the host's exit code says it at the end
    engine::log::error("--record ", path_, ": cannot write (", std::strerror(failure),
                       "); the recording stops here, the game goes on and will exit with code 2");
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
