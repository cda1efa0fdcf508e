// ShutdownSignals: SIGTERM, SIGINT and SIGHUP (a session ending, Ctrl-C, a closed terminal) ask the
// host for its normal end, as a closed window does, so a picture being saved is finished first.
// The handler only notes the first signal and wakes a watchdog thread through a pipe; the host's
// frame loop sees the request between frames. Later signals change nothing; a signal the
// process was started with ignored (nohup) stays ignored. A shutdown still
// running kLimit after the first signal is stuck (a disk that does not answer, a modal dialog):
// the watchdog writes one line and ends the process with exitCode(signal).
#pragma once

#include <chrono>
#include <string>

namespace hosts {

class ShutdownSignals {
public:
    static constexpr std::chrono::milliseconds kLimit{3000};

    // Installs the handlers (kept for the rest of the process) and starts the watchdog. One a
    // process: a host's run.
    ShutdownSignals();
    // The host's end is reached: the watchdog stands down.
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // The first of the signals received since the handlers were installed, or 0.
    static int received();
    // How a run that a signal ended exits: 128 + the signal's number, the shell's convention.
    static int exitCode(int signal) { return 128 + signal; }
    // "SIGTERM", "SIGINT", "SIGHUP", or "signal N".
    static std::string nameOf(int signal);
    // The host's one log line as it starts to end for a signal.
    static void logEnding(int signal);
};

}  // namespace hosts
