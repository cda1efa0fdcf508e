#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/system/SettingsStore.h"
#include "game/services/SoundManager.h"
#include "support/GameTestHarness.h"

namespace {

class SoundManagerTest : public GameTestHarness {
protected:
    // The switches are read once, when the manager is made: set them, then start afresh.
    SoundManager* withSwitches(bool music, bool effects) {
        engine::SettingsStore::getInstance().setBoolForKey("ninja_music_opt", music);
        engine::SettingsStore::getInstance().setBoolForKey("ninja_sound_opt", effects);
        SoundManager* sound = SoundManager::sharedSoundManager();
        sound->resetForNewRun();
        clearEvents();
        return sound;
    }
    // The music calls so far as "op file" strings.
    std::vector<std::string> musicCalls() const {
        std::vector<std::string> calls;
        for (const auto& event : eventsNamed("music")) {
            const engine::Value* op = event.find("op");
            const engine::Value* file = event.find("file");
            calls.push_back((op ? op->asString() : "?") + (file ? " " + file->asString() : ""));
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
    ASSERT_EQ(eventsNamed("sound").size(), 3u) << "still reported, as not started";
    for (const auto& event : eventsNamed("sound")) EXPECT_EQ(event.find("handle")->asInt(), -1);
}

TEST_F(SoundManagerTest, StopSoundStopsTheEffectOfItsHandleAndIgnoresOneNeverStarted) {
    SoundManager* sound = withSwitches(true, true);
    const int pop = sound->playSound("pop.mp3");
    ASSERT_GE(pop, 0);
    sound->stopSound(pop);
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
    EXPECT_EQ(calls[2].rfind("resume", 0), 0u) << calls[2];
    EXPECT_EQ(calls[3], "play milk_pour.mp3");
}

TEST_F(SoundManagerTest, MusicOffLeavesTheTrackPausedAndResumeDoesNothing) {
    SoundManager* sound = withSwitches(false, true);
    sound->playMusic("music.mp3", true);
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(sound->getMusicFile(), "music.mp3");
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
    sound->resumeMusic("other.mp3");   // audibly playing: started again from its beginning
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"play music.mp3"}));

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
    const engine::Value* loop = music.back().find("loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->asBool());
    EXPECT_EQ(sound->getMusicFile(), "music.mp3") << "remembered for the next resume";
    EXPECT_TRUE(musicPlaying());
}

}  // namespace
