#include "hosts/common/ShutdownSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/system/Log.h"

namespace hosts {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Written to the pipe by the host itself: the watchdog's work is over. Signals write their number.
constexpr unsigned char kStandDown = 0;

// What the handler touches: a lock-free atomic and a pipe, both safe in a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> firstSignal{0};
int wakeRead = -1;
int wakeWrite = -1;
// Never destroyed by the process's exit: a library that calls exit() mid-run (an X server gone)
// must not meet a joinable thread there.
std::thread* watchdog = nullptr;

void onSignal(int number) {
    const int savedErrno = errno;   // the interrupted code may be about to read it
    int none = 0;
    firstSignal.compare_exchange_strong(none, number);
    unsigned char byte = static_cast<unsigned char>(number);
    if (wakeWrite >= 0) (void)!::write(wakeWrite, &byte, 1);   // a full pipe already holds a wake-up
    errno = savedErrno;
}

// The line is made beforehand and written with a bare write: when the wait runs out, the main
// thread may hold any lock (the log's, the allocator's).
[[noreturn]] void endStuckShutdown(const std::string& line, int signal) {
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(ShutdownSignals::exitCode(signal));
}

void watch() {
    using Clock = std::chrono::steady_clock;
    int first = 0;
    Clock::time_point deadline;
    std::string stuckLine;
    for (;;) {
        int timeout = -1;
        if (first) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) endStuckShutdown(stuckLine, first);
            timeout = static_cast<int>(left);
        }
        pollfd wake{wakeRead, POLLIN, 0};
        int ready = ::poll(&wake, 1, timeout);
        if (ready < 0 && errno != EINTR) return;   // cannot happen with a valid pipe; nothing to watch then
        if (ready <= 0) continue;
        unsigned char bytes[64];
        ssize_t count = ::read(wakeRead, bytes, sizeof bytes);
        for (ssize_t at = 0; at < count; ++at) {
            if (bytes[at] == kStandDown) return;
            if (!first) {
                first = bytes[at];
                deadline = Clock::now() + ShutdownSignals::kLimit;
                stuckLine = "[error] host: the game did not finish ending within " +
                            std::to_string(ShutdownSignals::kLimit.count()) + " ms of " +
                            ShutdownSignals::nameOf(first) + "; it stops now\n";
            } else {
                engine::log::info("host: ", ShutdownSignals::nameOf(bytes[at]),
                                  " again: the game is already ending and finishes what it is saving first");
            }
        }
    }
}

}  // namespace

ShutdownSignals::ShutdownSignals() {
    if (wakeRead < 0) {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
            wakeRead = ends[0];
            wakeWrite = ends[1];
        } else {
            engine::log::warn("host: no pipe for the signal watchdog (", std::strerror(errno),
                              "); a stuck shutdown will not be cut short");
        }
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;   // the worker's file calls go on as if nothing happened
    for (int number : kSignals) {
        // A signal ignored from the start stays ignored: `nohup crustaroo` outlives its terminal.
        struct sigaction before {};
        if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(number, &action, nullptr);
    }
    if (wakeRead >= 0) watchdog = new std::thread(watch);
}

ShutdownSignals::~ShutdownSignals() {
    if (!watchdog) return;
    unsigned char byte = kStandDown;
    while (::write(wakeWrite, &byte, 1) < 0 && (errno == EINTR || errno == EAGAIN))
        std::this_thread::yield();   // a pipe full of signals empties as the watchdog reads it
    watchdog->join();
    delete watchdog;
    watchdog = nullptr;
}

int ShutdownSignals::received() { return firstSignal.load(); }

void ShutdownSignals::logEnding(int signal) {
    engine::log::info("host: ", nameOf(signal), ": the game ends; what is being saved is finished first");
}

std::string ShutdownSignals::nameOf(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace hosts
