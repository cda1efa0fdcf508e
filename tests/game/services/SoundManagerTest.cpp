/*
 * Drives the sound manager and checks it from two sides: the trace events for effects and music,
 * and the audio engine's own view of what is playing. A test begins with withSwitches(), which
 * stores the two switches, makes the manager start afresh and clears the events, so counts start
 * from zero. Effects are followed by the handle playSound() returns, with -1 for one not started.
 * Repeats have an id of their own, which leads to the handle of the latest copy. Timed behaviour
 * is checked by advancing the clock in steps that fall between the expected moments.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Scene.h"
#include "engine/system/SettingsStore.h"
#include "game/services/SoundManager.h"
#include "support/GameTestHarness.h"

namespace {

class SoundManagerTest : public GameTestHarness {
protected:
    // The switches are read once, when the manager is made: set them, then start afresh.
    SoundManager* withSwitches(bool music, bool effects) {
        // Both settings must be stored before resetForNewRun(), or the manager would go on with
        // the switches of the previous call.
        engine::SettingsStore::getInstance().setBoolForKey("ninja_music_opt", music);
        engine::SettingsStore::getInstance().setBoolForKey("ninja_sound_opt", effects);
        SoundManager* sound = SoundManager::sharedSoundManager();
        sound->resetForNewRun();
        // Whatever the reset itself reported is dropped, so it does not count towards a test's
        // expectations.
        clearEvents();
        return sound;
    }
    // The music calls so far as "op file" strings.
    std::vector<std::string> musicCalls() const {
        std::vector<std::string> calls;
        for (const auto& event : eventsNamed("music")) {
            const engine::Value* op = event.find("op");
            const engine::Value* file = event.find("file");
            // An event without a file gives the bare operation, such as "pause"; one without an
            // operation shows as "?" and fails the comparison instead of crashing.
            std::string call = op ? op->asString() : "?";
            if (file) call.append(" ").append(file->asString());
            calls.push_back(std::move(call));
        }
        return calls;
    }
    bool musicPlaying() { return engine::AudioEngine::getInstance().isBackgroundMusicPlaying(); }
};

TEST_F(SoundManagerTest, EffectsFollowTheSoundSwitch) {
    SoundManager* sound = withSwitches(true, true);
    EXPECT_GE(sound->playSound("pop.mp3"), 0) << "effects on: the player's handle";
    sound = withSwitches(true, false);
    for (const char* file : {"pop.mp3", "Click.mp3", "cup_oven.wav"})
        EXPECT_EQ(sound->playSound(file), -1) << file << ": effects off never start anything";
    // The switch change cleared the earlier started effect, so only the three refused ones are
    // counted.
    ASSERT_EQ(eventsNamed("sound").size(), 3u) << "still reported, as not started";
    for (const auto& event : eventsNamed("sound")) EXPECT_EQ(event.find("handle")->asInt(), -1);
}

TEST_F(SoundManagerTest, StopSoundStopsTheEffectOfItsHandleAndIgnoresOneNeverStarted) {
    SoundManager* sound = withSwitches(true, true);
    const int pop = sound->playSound("pop.mp3");
    ASSERT_GE(pop, 0);
    sound->stopSound(pop);
    // -1 is what a refused playSound() returns, so callers may pass its result on without checking
    // it.
    sound->stopSound(-1);
    std::vector<engine::trace::Event> stops = eventsNamed("sound-stop");
    ASSERT_EQ(stops.size(), 1u) << "-1 stops nothing";
    EXPECT_EQ(stops[0].find("handle")->asInt(), pop);

    sound = withSwitches(true, false);
    sound->stopSound(sound->playSound("pop.mp3"));   // effects off: nothing started, nothing to stop
    EXPECT_TRUE(eventsNamed("sound-stop").empty());
}

TEST_F(SoundManagerTest, TheSameTrackAskedForAgainIsNotRestarted) {
    SoundManager* sound = withSwitches(true, true);
    sound->playMusic("music.mp3", true);
    sound->playMusic("music.mp3", true);
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"play music.mp3"}));
    EXPECT_TRUE(musicPlaying());

    sound->pauseMusic();
    sound->playMusic("music.mp3", true);   // the same track, paused: continued, not restarted
    sound->playMusic("milk_pour.mp3", false);   // another track replaces it
    std::vector<std::string> calls = musicCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], "pause");
    // Finding "resume" at position 0 is a prefix test, so the event may carry a file name or not.
    EXPECT_EQ(calls[2].rfind("resume", 0), 0u) << calls[2];
    EXPECT_EQ(calls[3], "play milk_pour.mp3");
}

TEST_F(SoundManagerTest, MusicOffLeavesTheTrackPausedAndResumeDoesNothing) {
    SoundManager* sound = withSwitches(false, true);
    sound->playMusic("music.mp3", true);
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(sound->getMusicFile(), "music.mp3");
    // Only the count is noted: what playMusic() reports with music off does not matter here, just
    // that nothing is added later.
    size_t before = musicCalls().size();
    sound->resumeMusic("music.mp3");
    sound->gainFocus();
    EXPECT_EQ(musicCalls().size(), before) << "music stays off for the whole run";
    EXPECT_FALSE(musicPlaying());
}

TEST_F(SoundManagerTest, ResumeRestartsAPlayingTrackAndContinuesAPausedOne) {
    SoundManager* sound = withSwitches(true, true);
    sound->playMusic("music.mp3", false);
    clearEvents();
    // The argument is ignored once a track is known: "music.mp3" is played, not "other.mp3".
    sound->resumeMusic("other.mp3");   // audibly playing: started again from its beginning
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"play music.mp3"}));

    // Losing focus pauses the track; its event is cleared so that only gainFocus() is seen below.
    sound->lostFocus();
    clearEvents();
    sound->gainFocus();   // paused: merely continued
    ASSERT_EQ(musicCalls().size(), 1u);
    EXPECT_EQ(musicCalls()[0].rfind("resume", 0), 0u);
    EXPECT_TRUE(musicPlaying());
}

TEST_F(SoundManagerTest, ResumeBeforeAnyTrackStartsItsArgumentLooping) {
    SoundManager* sound = withSwitches(true, true);
    sound->resumeMusic("music.mp3");
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"play music.mp3"}));
    std::vector<engine::trace::Event> music = eventsNamed("music");
    ASSERT_FALSE(music.empty());
    // Looping is read from the last music event, as the "op file" strings leave it out.
    const engine::Value* loop = music.back().find("loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->asBool());
    EXPECT_EQ(sound->getMusicFile(), "music.mp3") << "remembered for the next resume";
    EXPECT_TRUE(musicPlaying());
}

TEST_F(SoundManagerTest, ARepeatPlaysEveryIntervalOnItsHostAndNotAtAllWithEffectsOff) {
    SoundManager* sound = withSwitches(true, true);
    engine::RefPtr<engine::Scene> scene = engine::Scene::create("Kitchen");
    showScene(scene);
    // The result is a repeat id, not an effect handle; getRepeatHandle() gives the handle of the
    // copy started last.
    const int repeat = sound->startRepeat(scene.get(), "pop.mp3", 0.5f);
    ASSERT_NE(repeat, -1);
    // Copies start at 0, 0.5 and 1.0 s; the next would be due at 1.5 s, well clear of the 1.2 s
    // reached.
    advance(1.2);
    EXPECT_EQ(soundsPlayed().size(), 3u) << "at once, then at 0.5 s and 1 s";
    // Fetched before the repeat is stopped, while the id still leads to its copy.
    const int latest = sound->getRepeatHandle(repeat);
    sound->stopRepeat(repeat);
    EXPECT_FALSE(sound->isRepeating(repeat));
    EXPECT_FALSE(engine::AudioEngine::getInstance().isEffectPlaying(latest)) << "the copy playing is stopped";
    // Takes the clock to 2.2 s, past the starts at 1.5 and 2.0 s that a living repeat would have
    // made.
    advance(1);
    EXPECT_EQ(soundsPlayed().size(), 3u);

    sound = withSwitches(true, false);
    EXPECT_EQ(sound->startRepeat(scene.get(), "pop.mp3", 0.5f), -1);
    // A repeat runs as an action on its host node, so a leftover one would show in this count.
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u) << "nothing runs for a switched-off sound";
    advance(1);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"pop.mp3"}) << "asked for once, as not started";
}

TEST_F(SoundManagerTest, LeavingASceneEndsItsRepeatsAtOnceAndItsEffectsWhenTheNextHasRunAWhile) {
    SoundManager* sound = withSwitches(true, true);
    engine::RefPtr<engine::Scene> leaving = engine::Scene::create("Leaving");
    showScene(leaving);
    const int hum = sound->startRepeat(leaving.get(), "pop.mp3", 1);
    const int humCopy = sound->getRepeatHandle(hum);
    const int click = sound->playSound("Click.mp3");

    // Divides the effects: those started before this call belong to the old scene, those started
    // after it to the next one. Only the former are stopped later.
    sound->leaveScene();
    EXPECT_FALSE(sound->isRepeating(hum));
    EXPECT_FALSE(engine::AudioEngine::getInstance().isEffectPlaying(humCopy)) << "a repeat ends at once";
    EXPECT_TRUE(engine::AudioEngine::getInstance().isEffectPlaying(click)) << "the click is heard out";
    // Asked for through its own method, which exempts it from the later stop.
    const int slide = sound->playSoundBeyondScene("Screen_Slide.mp3");
    engine::RefPtr<engine::Scene> next = engine::Scene::create("Next");
    const int greeting = sound->playSound("cup_oven.wav");   // what the next scene plays while built
    // The wait of 0.3 s runs on the next scene. The checks at 0.2 and 0.4 s lie on either side of
    // it.
    sound->stopLeftSoundsAfter(next.get(), 0.3f);
    showScene(next);
    advance(0.2);
    EXPECT_TRUE(engine::AudioEngine::getInstance().isEffectPlaying(click));
    advance(0.2);
    EXPECT_FALSE(engine::AudioEngine::getInstance().isEffectPlaying(click)) << "stopped once the old scene has gone";
    EXPECT_TRUE(engine::AudioEngine::getInstance().isEffectPlaying(slide)) << "the change's own sound plays on";
    EXPECT_TRUE(engine::AudioEngine::getInstance().isEffectPlaying(greeting)) << "the next scene's sound is its own";
}

}  // namespace
