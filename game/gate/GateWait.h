// GateWait: the pause the parental gate takes after wrong tries, so that a child tapping at random
// gets a few dozen tries an hour instead of thousands. Tries come in rounds of three; each round
// used up starts a wait (30 s, twice as long after each further round, at most 10 minutes) during
// which the gate shows a sand-timer instead of its keypad. A pass forgets it all. The misses and
// the end of the wait live in the settings store, so neither a reopened gate nor a restarted game
// starts afresh.
#pragma once

#include <cstdint>
#include <functional>

namespace GateWait {

constexpr const char* kMissesKey = "gate_misses";      // wrong tries since the last pass
constexpr const char* kWaitEndsKey = "gate_wait_ends";  // minutes since 1970 when the wait ends; 0 none
constexpr int kTriesPerRound = 3;
constexpr double kFirstWaitSeconds = 30;
constexpr double kLongestWaitSeconds = 600;

// The wait after the given round of wrong tries (1 for the first).
double waitAfterRound(int round);

int misses();
// The tries of this round still to go before a wait (3 after a pass).
int triesLeftInRound();
// What is left of the wait now running; 0 when the keypad may be shown.
double secondsLeft();

// A wrong try: the round's last one starts the next wait, and the store is flushed.
void recordMiss();
// The right answer: misses and wait forgotten.
void recordPass();

// Within a run the wait follows the game's clock, so a headless run plays the same whatever the
// machine's speed. Across runs only the wall clock can tell how long the game was away: this is
// where it is read (seconds since 1970; tests give their own). A headless run reads none.
using WallClock = std::function<int64_t()>;
void setWallClock(WallClock clock);   // empty: the system's
// Forgets what this run knew, as a new process would: the next question is read from the store.
void forgetRun();

}  // namespace GateWait
