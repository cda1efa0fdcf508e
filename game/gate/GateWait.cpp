// The wait of the parental gate. Within a run its end is a moment of the game's clock; the store
// keeps the end as a wall-clock minute (rounded up), which a new run turns back into the time
// left, never more than the round's whole wait (a clock set back cannot make it longer).
#include "game/gate/GateWait.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"

namespace GateWait {

namespace {

// A count no child reaches (years of tries); a damaged store's larger or negative value reads as
// this or 0. A whole number of rounds, so that counting on past it keeps the rounds' rhythm.
constexpr int kMostMisses = 999999;
static_assert(kMostMisses % kTriesPerRound == 0);

struct Run {
    bool loaded = false;
    double endsAt = 0;   // game time
};

Run& run() {
    static Run state;
    return state;
}

WallClock& wallClock() {
    static WallClock clock;
    return clock;
}

double gameNow() { return engine::Director::getInstance()->getTotalTime(); }

int64_t wallNow() {
    if (const WallClock& clock = wallClock()) return clock();
    // A run that must play the same whatever the machine (headless) reads no clock but its own:
    // the stored end is then a moment of the game's clock, and a new run finds the whole wait.
    if (engine::Director::getInstance()->getBackgroundWork() == engine::Director::BackgroundWork::FinishEachFrame)
        return static_cast<int64_t>(std::ceil(gameNow()));
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }

// The first question of a run: is a wait kept from an earlier one still running?
void load() {
    Run& state = run();
    if (state.loaded) return;
    state.loaded = true;
    state.endsAt = 0;
    const int round = misses() / kTriesPerRound;
    const int endsMinute = store().getIntegerForKey(kWaitEndsKey, 0);
    if (round == 0 || endsMinute <= 0) return;
    double left = static_cast<double>(endsMinute) * 60 - static_cast<double>(wallNow());
    state.endsAt = gameNow() + std::clamp(left, 0.0, waitAfterRound(round));
}

}  // namespace

double waitAfterRound(int round) {
    if (round < 1) return 0;
    return std::min(kLongestWaitSeconds, kFirstWaitSeconds * std::ldexp(1.0, std::min(round - 1, 30)));
}

int misses() { return std::clamp(store().getIntegerForKey(kMissesKey, 0), 0, kMostMisses); }

int triesLeftInRound() { return kTriesPerRound - misses() % kTriesPerRound; }

double secondsLeft() {
    load();
    return std::max(0.0, run().endsAt - gameNow());
}

void recordMiss() {
    load();
    int count = misses() + 1;
    if (count > kMostMisses) count -= kTriesPerRound;
    store().setIntegerForKey(kMissesKey, count);
    if (count % kTriesPerRound != 0) return;   // reaches the disk with the next flush
    const double wait = waitAfterRound(count / kTriesPerRound);
    run().endsAt = gameNow() + wait;
    const double endsMinute = std::ceil((static_cast<double>(wallNow()) + wait) / 60);
    store().setIntegerForKey(kWaitEndsKey, static_cast<int>(std::min(endsMinute, 2147483647.0)));
    store().flushInBackground();
}

void recordPass() {
    load();
    run().endsAt = 0;
    if (store().getIntegerForKey(kMissesKey, 0) == 0 && store().getIntegerForKey(kWaitEndsKey, 0) == 0) return;
    store().setIntegerForKey(kMissesKey, 0);
    store().setIntegerForKey(kWaitEndsKey, 0);
    store().flushInBackground();
}

void setWallClock(WallClock clock) { wallClock() = std::move(clock); }

void forgetRun() { run() = Run{}; }

}  // namespace GateWait
