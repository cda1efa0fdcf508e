/*
 * Drives the engine's one shared AudioEngine through its public calls and checks what reaches the
 * backend below it, the trace events and the log. The fixture writes two short WAV files, puts
 * their folder on the search paths and captures events and log lines. Each test installs its own
 * backend, because the engine outlives the tests. RecordingBackend gives exact checks: a test
 * steps update() in 1/60 s frames and reads gains and calls back. SdlMixerBackend runs the same
 * kind of story through SDL_mixer itself, where a sound plays out in real time and the test has to
 * wait for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <SDL_mixer.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/system/Log.h"
#include "engine/system/Trace.h"
#include "engine/system/FileUtils.h"

using engine::AudioEngine;
using engine::RecordingBackend;
using engine::SdlMixerBackend;

namespace {

// A mono 16-bit WAV of silence lasting the given time.
void writeWav(const std::string& path, double seconds) {
    // The frame count is cut to a whole number: 0.05 s gives 1102 frames (1102.5 cut) and 2204
    // bytes, 1 s gives 22050 frames and 44100 bytes. Two bytes per frame hold for mono 16-bit
    // sound only.
    const uint32_t rate = 22050, frames = static_cast<uint32_t>(rate * seconds), dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the integer's bytes as they lie in memory, so the header matches WAV's
    // little-endian fields on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data chunk's header, which makes 36, then the samples.
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    // The format chunk in order: its length 16, plain PCM, one channel, the rate, bytes per
    // second, bytes per frame, bits per sample. The two byte figures follow from mono 16-bit and
    // must change with it.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out << "data";
    u32(dataBytes);
    out << std::string(dataBytes, '\0');
}

// Sounds in a fresh folder on the search paths; trace events and log lines captured.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a string
        // that can be changed, and it holds the real folder afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "crustaroo-audio-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        writeWav(folder_ + "pop.wav", 0.05);
        writeWav(folder_ + "sizzle.wav", 1.0);
        // The search paths belong to a shared object, so they are kept here for TearDown to put
        // back. Just the test folder stays on them meanwhile, which is why "missing.wav" is not
        // found.
        savedSearchPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({folder_});
        // The sink and the listener below both hold this fixture's address, so TearDown has to
        // unhook them before the fixture is destroyed.
        engine::log::setSink([this](engine::log::Level, std::string_view line) { logLines_.emplace_back(line); });
        listener_ = engine::trace::addListener([this](const engine::trace::Event& e) { events_.push_back(e); });
    }
    void TearDown() override {
        // The backend goes first, while the listener, the sink and the sound folder are still in
        // place for anything the engine does as it lets go.
        audio().setBackend(nullptr);
        engine::trace::removeListener(listener_);
        engine::log::setSink({});
        engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths_);
        std::filesystem::remove_all(folder_);
    }
    static AudioEngine& audio() { return AudioEngine::getInstance(); }

    RecordingBackend& useRecording(int channels) {
        auto backend = std::make_unique<RecordingBackend>(channels);
        // The engine takes the pointer, not the test. Moving a unique_ptr does not move the object
        // it points to, so the reference taken beforehand stays good while the engine keeps this
        // backend.
        RecordingBackend& kept = *backend;
        audio().setBackend(std::move(backend));
        return kept;
    }
    // The handles of the "sound-stop" events since the last call.
    std::vector<int> takeStops() {
        std::vector<int> stops;
        for (const auto& event : events_)
            if (event.event == "sound-stop") stops.push_back(event.find("handle")->asInt());
        // Everything captured is dropped, not just the stops, so musicOps() called after this no
        // longer sees earlier music events.
        events_.clear();
        return stops;
    }
    std::vector<std::string> musicOps() const {
        // Unlike takeStops() this leaves the events in place, so it lists the operations since
        // they were last cleared.
        std::vector<std::string> ops;
        for (const auto& event : events_)
            if (event.event == "music") ops.push_back(event.find("op")->asString());
        return ops;
    }

    // Ends with a slash, so a file name can be added directly.
    std::string folder_;
    std::vector<std::string> savedSearchPaths_;
    std::vector<std::string> logLines_;
    std::vector<engine::trace::Event> events_;
    // The number addListener gave, needed to remove the same listener again.
    int listener_ = 0;
};

using Stops = std::vector<int>;

// The same story on any backend with two channels: handles grow, and an old handle whose sound
// was stopped, played out or pushed off its channel stops nothing.
void checkStaleHandles(AudioEngine& audio, const std::function<Stops()>& takeStops,
                       const std::function<void(int handle)>& letPlayOut) {
    // The loop holds one of the two channels through the whole story, so the one-shots that follow
    // must share the other. That is what puts new sounds on channels old handles once had.
    int sizzle = audio.playEffect("sizzle.wav", true);
    int pop = audio.playEffect("pop.wav");
    ASSERT_GT(sizzle, 0);
    ASSERT_GT(pop, sizzle);
    // Throws away what starting the sounds reported, so the next check sees just the stop it asks
    // for.
    takeStops();

    audio.stopEffect(pop);
    EXPECT_EQ(takeStops(), Stops{pop}) << "a live handle stops";
    audio.stopEffect(pop);
    EXPECT_EQ(takeStops(), Stops{}) << "stopped twice: the second does nothing";

    int again = audio.playEffect("pop.wav");   // takes the freed channel
    EXPECT_GT(again, pop) << "handles are never reused, even on the same channel";
    // How a sound ends is the backend's matter: the recording one is told so, the SDL one is
    // waited for. The caller passes the way in.
    letPlayOut(again);
    EXPECT_FALSE(audio.isEffectPlaying(again));
    audio.stopEffect(again);
    EXPECT_EQ(takeStops(), Stops{}) << "a sound that played out stops nothing";

    // With the loop still going, this one-shot fills the second channel. It lasts 1 s, so on a
    // real mixer it is still playing when the next sound needs room.
    int oneShot = audio.playEffect("sizzle.wav");
    int pushing = audio.playEffect("pop.wav");   // both channels busy: the one-shot gives way
    ASSERT_GT(pushing, oneShot);
    EXPECT_FALSE(audio.isEffectPlaying(oneShot));
    takeStops();
    audio.stopEffect(oneShot);
    EXPECT_EQ(takeStops(), Stops{}) << "its channel went to a newer sound, which must not be cut";
    // The loop is older than the one-shot that was pushed off, so its live handle shows that a
    // one-shot gives way before a loop, whatever their age.
    audio.stopEffect(sizzle);
    EXPECT_EQ(takeStops(), Stops{sizzle}) << "the loop was not pushed off by the burst";
    audio.stopEffect(-1);
    audio.stopEffect(12345);
    EXPECT_EQ(takeStops(), Stops{}) << "never-started handles";
}

TEST_F(AudioTest, RecordingBackendHandlesAreNeverReusedAndStaleHandlesStopNothing) {
    RecordingBackend& backend = useRecording(2);
    // The last recorded call is the one that started the sound, because checkStaleHandles lets a
    // sound play out right after playing it. An engine call recorded in between would finish the
    // wrong channel.
    checkStaleHandles(audio(), [this] { return takeStops(); },
                      [&](int) { backend.finishChannel(backend.getCalls().back().channel); });
    EXPECT_TRUE(logLines_.empty());
}
// A failed start still leaves a trace event and a recorded call, both with -1, so a run's record
// shows what was asked for. The log is kept short instead: three attempts on two files give two
// lines.
TEST_F(AudioTest, MissingSoundStartsNothingAndIsReportedOnce) {
    RecordingBackend& backend = useRecording(4);
    EXPECT_EQ(audio().playEffect("missing.wav"), -1);
    EXPECT_EQ(audio().playEffect("missing.wav"), -1);
    audio().playBackgroundMusic("missing.mp3");
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    // Stops the test here if events are missing, since the lines below index into the list.
    ASSERT_GE(events_.size(), 2u);
    EXPECT_EQ(events_[0].event, "sound");
    EXPECT_EQ(events_[0].find("file")->asString(), "missing.wav");
    EXPECT_EQ(events_[0].find("handle")->asInt(), -1);
    EXPECT_EQ(logLines_.size(), 2u) << "one line per missing file";
    EXPECT_NE(logLines_[0].find("missing.wav"), std::string::npos);
    ASSERT_EQ(backend.getCalls().size(), 3u) << "the attempts are still recorded";
    EXPECT_EQ(backend.getCalls()[0].channel, -1);
}

TEST_F(AudioTest, RecordingBackendLogsEveryCallAndTracksMusic) {
    RecordingBackend& backend = useRecording(4);
    audio().preloadBackgroundMusic("sizzle.wav");
    audio().playBackgroundMusic("sizzle.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "paused is not playing";
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playEffect("pop.wav", false, 1.5f, -0.5f, 0.25f);

    // The trace has four music operations where the backend has five music calls: the preload
    // reaches the backend but is not a "music" event. Asking whether music plays is recorded in
    // neither.
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play", "pause", "resume", "stop"}));
    EXPECT_EQ(events_[0].find("file")->asString(), "sizzle.wav");
    EXPECT_TRUE(events_[0].find("loop")->asBool());
    std::vector<std::string> ops;
    for (const auto& call : backend.getCalls()) ops.push_back(call.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"preloadMusic", "playMusic", "pauseMusic", "resumeMusic",
                                             "stopMusic", "playEffect"}));
    const RecordingBackend::Call& effect = backend.getCalls().back();
    EXPECT_EQ(effect.file, "pop.wav");
    EXPECT_FLOAT_EQ(effect.pitch, 1.5f);
    EXPECT_FLOAT_EQ(effect.pan, -0.5f);
    EXPECT_FLOAT_EQ(effect.gain, 0.25f);
}

TEST_F(AudioTest, RecordingBackendKeepsTheLatestCallsOfALongRunInTheRoomItStartedWith) {
    RecordingBackend& backend = useRecording(4);
    // Read before any sound is played, so the comparison at the end shows a list that had to
    // reallocate on the way.
    const size_t room = backend.getCalls().capacity();
    // Three times over the limit makes the list drop old calls more than once, and the odd 5 keeps
    // the run from ending just on a multiple of the limit.
    const size_t played = 3 * RecordingBackend::kKeptCalls + 5;   // an hour of games' sounds
    // The pitch climbs with i from 1 to just under 2 and so serves as a serial number: it tells
    // below which calls were kept and in what order.
    for (size_t i = 0; i < played; ++i) audio().playEffect("pop.wav", false, 1.0f + static_cast<float>(i) / played);
    const std::vector<RecordingBackend::Call>& calls = backend.getCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_LE(calls.size(), RecordingBackend::kKeptCalls);
    EXPECT_GE(calls.size(), RecordingBackend::kKeptCalls / 2) << "the latest half at least stays";
    EXPECT_EQ(calls.capacity(), room) << "the list never grew";
    EXPECT_FLOAT_EQ(calls.back().pitch, 1.0f + static_cast<float>(played - 1) / played) << "the last call is kept";
    for (size_t i = 1; i < calls.size(); ++i) ASSERT_LT(calls[i - 1].pitch, calls[i].pitch) << "oldest first";
}

// The gains a recording backend was given for a channel, frame by frame (1/60 s), until the
// channel is free; at most `frames` of them.
std::vector<float> channelGainsUntilFree(AudioEngine& audio, RecordingBackend& backend, int channel, int frames) {
    std::vector<float> gains;
    // The channel is checked before the update and the gain read after it, so the last entry can
    // come from the frame that freed the channel. Callers leave that entry out when they check the
    // steps. The frame limit ends the loop if a channel is never freed.
    for (int frame = 0; frame < frames && backend.isChannelPlaying(channel); ++frame) {
        audio.update(1.0f / 60);
        gains.push_back(backend.getChannelGain(channel));
    }
    return gains;
}

// A stopped effect is not cut dead: it is over for the game at once, and fades out over the time
// asked for, in even steps down to silence, before its channel goes.
TEST_F(AudioTest, AStopWithAFadeStepsTheGainDownToSilenceThenFreesTheChannel) {
    struct Case {
        float startGain, fadeSeconds;
        size_t framesAtLeast, framesAtMost;   // until the channel is free
    };
    // A fade of 0.05 s is 3 frames and the stop comes one frame after silence, so 4; 0.2 s is 12
    // frames and so 13. The upper bound leaves one frame for float rounding. The 0.3 case shows
    // that the length does not depend on the starting gain.
    const Case cases[] = {{1.0f, 0.05f, 4, 5}, {0.3f, 0.05f, 4, 5}, {1.0f, 0.2f, 13, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.startGain << ", fade " << c.fadeSeconds << " s");
        RecordingBackend& backend = useRecording(4);
        const int sizzle = audio().playEffect("sizzle.wav", true, 1, 0, c.startGain);
        // Taken right after the play, while that is still the last call recorded. The handle means
        // nothing to the backend, which knows channels.
        const int channel = backend.getCalls().back().channel;
        takeStops();
        audio().stopEffect(sizzle, c.fadeSeconds);
        EXPECT_EQ(takeStops(), Stops{sizzle}) << "reported stopped when asked";
        EXPECT_FALSE(audio().isEffectPlaying(sizzle));
        EXPECT_TRUE(backend.isChannelPlaying(channel)) << "still heard, fading";
        EXPECT_FLOAT_EQ(backend.getChannelGain(channel), c.startGain) << "nothing moves before a frame";

        const std::vector<float> gains = channelGainsUntilFree(audio(), backend, channel, 60);
        EXPECT_FALSE(backend.isChannelPlaying(channel));
        ASSERT_GE(gains.size(), c.framesAtLeast);
        EXPECT_LE(gains.size(), c.framesAtMost);
        float last = c.startGain;
        // The last gain was read after the channel was freed and is no step of the fade, so the
        // loop ends one short.
        for (size_t i = 0; i + 1 < gains.size(); ++i) {
            EXPECT_LT(gains[i], last) << "frame " << i;
            // The largest step allowed is the starting gain shared over the fade's frames: 1 / 3
            // for the first case, 0.3 / 3 = 0.1 for the second, 1 / 12 for the third.
            EXPECT_LE(last - gains[i], c.startGain / (c.fadeSeconds * 60) + 1e-4f) << "even steps, frame " << i;
            last = gains[i];
        }
        // The stop comes only after a frame at gain 0: the call before the stop set it silent.
        const std::vector<RecordingBackend::Call>& calls = backend.getCalls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.back().op, "stopChannel");
        EXPECT_EQ(calls[calls.size() - 2].op, "setChannelGain");
        EXPECT_FLOAT_EQ(calls[calls.size() - 2].gain, 0.0f);
    }
}

TEST_F(AudioTest, AFadingChannelTakenByANewSoundOrAllStoppedIsNoLongerFaded) {
    RecordingBackend& backend = useRecording(1);
    const int sizzle = audio().playEffect("sizzle.wav", true);
    audio().stopEffect(sizzle, 0.1f);
    // One frame puts the fade under way, so the next sound takes a channel whose gain is already
    // moving.
    audio().update(1.0f / 60);
    const int pop = audio().playEffect("pop.wav", false, 1, 0, 0.8f);   // the only channel is taken over
    ASSERT_GT(pop, 0);
    // 12 frames are twice the 0.1 s fade, so a fade left behind on the channel would have reached
    // silence and stopped the new sound by now.
    for (int frame = 0; frame < 12; ++frame) audio().update(1.0f / 60);
    EXPECT_TRUE(audio().isEffectPlaying(pop)) << "the new sound is not stopped by the old one's fade";
    EXPECT_FLOAT_EQ(backend.getChannelGain(0), 0.8f) << "nor turned down";

    audio().stopEffect(pop, 0.1f);
    audio().stopAllEffects();
    // Cleared after the stops, so a call in the list below can come from update() alone.
    backend.clearCalls();
    for (int frame = 0; frame < 12; ++frame) audio().update(1.0f / 60);
    EXPECT_TRUE(backend.getCalls().empty()) << "nothing left to fade";
}

// The music steps back while an effect it is ducked under plays, and comes back after, in small
// steps each way, however the effect ends.
TEST_F(AudioTest, MusicDuckedUnderAnEffectGoesDownWhileItPlaysAndComesBackSmoothly) {
    struct Case {
        const char* how;
        std::function<void(AudioEngine&, RecordingBackend&, int handle, int channel)> end;
        int endAtFrame;        // when `end` is called; -1: never (the hold time lets go)
        int backByFrame;       // the music is at 1 again by then
    };
    // The rise of 0.5 s is 30 frames, and one more is allowed for rounding, hence 31. It counts
    // from frame 40 where the effect ends, or from frame 60 when the 1 s hold runs out. The last
    // case has no function to call, and its -1 matches no frame.
    const Case cases[] = {
        {"stopped by the game", [](AudioEngine& a, RecordingBackend&, int h, int) { a.stopEffect(h, 0.05f); }, 40, 40 + 31},
        {"played out", [](AudioEngine&, RecordingBackend& b, int, int ch) { b.finishChannel(ch); }, 40, 40 + 31},
        {"held as long as it lasts", nullptr, -1, 60 + 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RecordingBackend& backend = useRecording(4);
        audio().playBackgroundMusic("sizzle.wav", true);
        const int jingle = audio().playEffect("sizzle.wav");
        const int channel = backend.getCalls().back().channel;
        // Down to 0.25 over 0.15 s, held for at most 1 s, back up over 0.5 s.
        audio().duckMusicUnder(jingle, 0.25f, 1.0f, 0.15f, 0.5f);   // lasts 1 s: 60 frames
        std::vector<float> gains;
        for (int frame = 0; frame < 120; ++frame) {
            // The effect ends before this frame's update, so gains[39] is the last one taken while
            // it still plays.
            if (frame == c.endAtFrame) c.end(audio(), backend, jingle, channel);
            audio().update(1.0f / 60);
            gains.push_back(backend.getMusicGain());
            EXPECT_FLOAT_EQ(audio().getMusicGain(), gains.back());
        }
        // 0.15 s is 9 frames, so the level is due at gains[8]; one frame later leaves room for
        // rounding.
        EXPECT_NEAR(gains[9], 0.25f, 1e-4f) << "down in the fade's 0.15 s";
        // Without an early end, frame 58 is the 59th update, just before the 60 frames of the hold
        // are used up.
        EXPECT_NEAR(gains[c.endAtFrame < 0 ? 58 : c.endAtFrame - 1], 0.25f, 1e-4f) << "and held while it plays";
        EXPECT_FLOAT_EQ(gains[static_cast<size_t>(c.backByFrame)], 1.0f) << "back in the rise's 0.5 s";
        // The fall is the steeper way, 0.75 in 9 frames or about 0.083 a frame, and the rise takes
        // just 0.025, so one bound serves both.
        for (size_t i = 1; i < gains.size(); ++i)
            EXPECT_LE(std::abs(gains[i] - gains[i - 1]), 0.75f / 9 + 1e-4f) << "no jump at frame " << i;
        EXPECT_FLOAT_EQ(gains.back(), 1.0f);
    }
}

TEST_F(AudioTest, DuckingHoldsWhilePausedAllAndTheLowestOfTwoWins) {
    RecordingBackend& backend = useRecording(4);
    audio().playBackgroundMusic("sizzle.wav", true);
    const int chime = audio().playEffect("pop.wav");
    const int bell = audio().playEffect("pop.wav");
    // The holds differ on purpose: 60 frames at 0.5 for the chime, 30 frames at 0.2 for the bell.
    // The checks below fall where both, one or neither still counts.
    audio().duckMusicUnder(chime, 0.5f, 1.0f, 0.1f, 0.2f);
    audio().duckMusicUnder(bell, 0.2f, 0.5f, 0.1f, 0.2f);
    audio().duckMusicUnder(-1, 0.0f, 5.0f);   // nothing playing: ducks nothing
    for (int frame = 0; frame < 12; ++frame) audio().update(1.0f / 60);
    EXPECT_NEAR(backend.getMusicGain(), 0.2f, 1e-4f) << "under both: the lower level";
    audio().pauseAll();
    // 2 s is longer than either hold, so the music would be back at 1 if paused time counted.
    for (int frame = 0; frame < 120; ++frame) audio().update(1.0f / 60);
    EXPECT_NEAR(backend.getMusicGain(), 0.2f, 1e-4f) << "nothing moves in the background";
    audio().resumeAll();
    // Frame 52 of unpaused time: the bell let go at 30 and the rise of at most 12 frames is done,
    // while the chime holds until 60.
    for (int frame = 0; frame < 40; ++frame) audio().update(1.0f / 60);
    EXPECT_NEAR(backend.getMusicGain(), 0.5f, 1e-4f) << "the bell is over, the chime still holds it";
    // Frame 92: the chime let go at 60 and its rise was over by about 72.
    for (int frame = 0; frame < 40; ++frame) audio().update(1.0f / 60);
    EXPECT_FLOAT_EQ(backend.getMusicGain(), 1.0f);
}

// The app in the background: everything holds, and what played goes on from where it was.
TEST_F(AudioTest, PauseAllHoldsEverythingAndResumeAllLetsGoOnlyWhatPlayed) {
    struct Case {
        std::function<void(AudioEngine&)> before;   // what the game did before it went away
        std::function<void(AudioEngine&)> away;     // and while it was away
        bool musicAfter;
        const char* why;
    };
    // The cases below refer to this lambda instead of copying it, so it has to stay in scope as
    // long as they are used.
    auto playMusic = [](AudioEngine& a) { a.playBackgroundMusic("sizzle.wav", true); };
    auto nothing = [](AudioEngine&) {};
    const Case cases[] = {
        {playMusic, nothing, true, "music that played goes on"},
        {[&](AudioEngine& a) { playMusic(a); a.pauseBackgroundMusic(); }, nothing, false,
         "music the game had paused stays paused"},
        {nothing, nothing, false, "no music, none afterwards"},
        {playMusic, [](AudioEngine& a) { a.pauseBackgroundMusic(); }, false, "paused by the game while away"},
        {[&](AudioEngine& a) { playMusic(a); a.pauseBackgroundMusic(); },
         [](AudioEngine& a) { a.resumeBackgroundMusic(); }, true, "resumed by the game while away: at the return"},
        {nothing, playMusic, true, "started while away: plays at the return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RecordingBackend& backend = useRecording(4);
        c.before(audio());
        int sizzle = audio().playEffect("sizzle.wav", true);
        // The events add up over the cases of one test. Without this the second case would find
        // the first one's pause-all and resume-all too.
        events_.clear();

        audio().pauseAll();
        audio().pauseAll();   // a second notice changes nothing
        EXPECT_TRUE(backend.areEffectsPaused());
        EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "nothing is heard in the background";
        EXPECT_TRUE(audio().isEffectPlaying(sizzle)) << "a held effect is not over";
        c.away(audio());
        // Checked for each case, even where the game started or resumed music while away: the wish
        // is remembered, but nothing is heard before resumeAll().
        EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "nor after what the game did meanwhile";

        audio().resumeAll();
        audio().resumeAll();
        EXPECT_FALSE(backend.areEffectsPaused());
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.musicAfter);
        std::vector<std::string> ops;
        for (const auto& event : events_)
            if (event.event == "audio") ops.push_back(event.find("op")->asString());
        EXPECT_EQ(ops, (std::vector<std::string>{"pause-all", "resume-all"}));
    }
}

// SDL_mixer on SDL's dummy driver: real mixing, no device.
class SdlAudioTest : public AudioTest {
protected:
    // The driver is chosen by an environment variable that SDL reads when its audio starts, so it
    // has to be set before a test opens its backend.
    void SetUp() override {
        AudioTest::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        AudioTest::TearDown();
        ::unsetenv("SDL_AUDIODRIVER");
    }
    // The backend is installed but not opened here, so each test calls open() itself and can skip,
    // or check the failure, by the result.
    SdlMixerBackend& useSdl(int channels) {
        auto backend = std::make_unique<SdlMixerBackend>(channels);
        SdlMixerBackend& kept = *backend;
        audio().setBackend(std::move(backend));
        return kept;
    }
};

TEST_F(SdlAudioTest, HandlesAreNeverReusedAndStaleHandlesStopNothing) {
    SdlMixerBackend& backend = useSdl(2);
    if (!backend.open()) GTEST_SKIP() << "SDL's dummy audio driver is unavailable";
    // Nothing can end a mixer's sound from here as the recording backend does, so this polls every
    // 10 ms, for 5 s at most, and leaves the verdict to the check that follows.
    checkStaleHandles(audio(), [this] { return takeStops(); }, [this](int handle) {
        // The dummy driver mixes in real time; 50 ms of sound is over long before this gives up.
        for (int wait = 0; wait < 500 && audio().isEffectPlaying(handle); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    EXPECT_EQ(audio().playEffect("missing.wav"), -1);
}

TEST_F(SdlAudioTest, MusicIsNotPlayingWhilePaused) {
    SdlMixerBackend& backend = useSdl(2);
    if (!backend.open()) GTEST_SKIP() << "SDL's dummy audio driver is unavailable";
    audio().playBackgroundMusic("sizzle.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Played while the earlier music is still paused, so a pause that outlived its music would
    // show here as silence.
    audio().playBackgroundMusic("sizzle.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying()) << "a new play is not held by an old pause";
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("missing.mp3");
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(logLines_.size() == 1u && logLines_[0].find("missing.mp3") != std::string::npos)
        << logLines_.size();
}

TEST_F(SdlAudioTest, PauseAllHoldsTheMixerUntilResumeAll) {
    SdlMixerBackend& backend = useSdl(2);
    if (!backend.open()) GTEST_SKIP() << "SDL's dummy audio driver is unavailable";
    audio().playBackgroundMusic("sizzle.wav", true);
    int sizzle = audio().playEffect("sizzle.wav", true);   // a loop never plays out by itself
    audio().pauseAll();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    // Given -1, Mix_Paused returns how many channels are paused, so the 1 here and the 2 below are
    // counts, not yes or no.
    EXPECT_EQ(Mix_Paused(-1), 1) << "the effect's channel holds";
    int pop = audio().playEffect("pop.wav");
    EXPECT_EQ(Mix_Paused(-1), 2) << "a sound started while away holds with the rest";
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(audio().isEffectPlaying(sizzle));

    audio().resumeAll();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(audio().isEffectPlaying(sizzle));
    for (int wait = 0; wait < 500 && audio().isEffectPlaying(pop); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio().isEffectPlaying(pop)) << "let go, it plays out";
}

// The mixer's own volumes follow the engine's fade and duck: a stopped loop turns down to 0 and
// halts, the music steps back and comes up again.
TEST_F(SdlAudioTest, AFadeAndADuckReachTheMixersVolumes) {
    SdlMixerBackend& backend = useSdl(2);
    if (!backend.open()) GTEST_SKIP() << "SDL's dummy audio driver is unavailable";
    audio().playBackgroundMusic("sizzle.wav", true);
    const int sizzle = audio().playEffect("sizzle.wav", true);   // a loop never plays out by itself
    const int jingle = audio().playEffect("sizzle.wav", true);
    ASSERT_GT(sizzle, 0);
    ASSERT_GT(jingle, sizzle);
    // A volume of -1 asks without changing anything. The checks on channel 0 rely on the first
    // effect having taken that channel, which leaves channel 1 to the jingle.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    // The duck's fall and the loop's fade both take 0.1 s, or 6 frames, so the music is down by
    // the time the loop has halted. The 5 s hold is far longer than the test and cannot let go
    // early.
    audio().duckMusicUnder(jingle, 0.25f, 5.0f, 0.1f, 0.1f);
    audio().stopEffect(sizzle, 0.1f);
    std::vector<int> volumes;
    for (int frame = 0; frame < 12 && Mix_Playing(0); ++frame) {
        audio().update(1.0f / 60);
        volumes.push_back(Mix_Volume(0, -1));
    }
    EXPECT_EQ(Mix_Playing(0), 0) << "halted once silent";
    ASSERT_GE(volumes.size(), 6u);
    // Sorted when read from the back means never rising from the front; equal neighbours pass, as
    // the mixer's volumes are whole numbers.
    EXPECT_TRUE(std::is_sorted(volumes.rbegin(), volumes.rend())) << "turned down step by step";
    EXPECT_EQ(volumes.back(), 0);
    // A quarter of the mixer's full volume of 128 is 32.
    EXPECT_EQ(Mix_VolumeMusic(-1), static_cast<int>(std::lround(0.25 * MIX_MAX_VOLUME))) << "the music under the jingle";
    audio().stopEffect(jingle);
    // 12 frames are twice the 0.1 s rise asked for in duckMusicUnder, so the music has time to
    // come all the way back.
    for (int frame = 0; frame < 12; ++frame) audio().update(1.0f / 60);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME) << "and back";
}

TEST_F(SdlAudioTest, WithoutADeviceItLogsOnceAndCarriesOnSilently) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The driver name set above replaces the fixture's "dummy" and has to be in place before
    // open() is called.
    SdlMixerBackend& backend = useSdl(2);
    EXPECT_FALSE(backend.open());
    EXPECT_TRUE(backend.isSilent());
    int pop = audio().playEffect("pop.wav");
    EXPECT_GT(pop, 0) << "the game goes on as if it heard it";
    // Silence does not hide a missing file: it still gives -1 and a log line, as it does with a
    // working device.
    EXPECT_EQ(audio().playEffect("missing.wav"), -1);
    audio().playBackgroundMusic("sizzle.wav");
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // One line for the device although several sounds were asked for, and it comes first because
    // open() failed before the missing file was tried.
    ASSERT_EQ(logLines_.size(), 2u) << "the device and the missing file";
    EXPECT_NE(logLines_[0].find("silently"), std::string::npos) << logLines_[0];
}

}  // namespace
