/*
 * Drives the parents' panel by tapping named nodes and checks the outcome in three places: the
 * word on the switch, the settings file on disk, and the live audio, action or particle state.
 * openPanel() starts from the title, so launchToTitle() has to come before it. A frame is run
 * between a tap and a look at the disk, because the setting is written at the frame's end. Where a
 * setting has to outlive the run, restartHost() begins a second one. The last test needs no
 * running game and checks the shortening of folder paths alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/system/SettingsStore.h"
#include "game/app/SceneFlow.h"
#include "game/gate/ParentalGate.h"
#include "game/keepsakes/PictureStore.h"
#include "game/parents/ParentsPanel.h"
#include "game/services/CalmMode.h"
#include "game/services/SoundManager.h"
#include "support/GameTestHarness.h"

namespace {

class ParentsPanelTest : public GameTestHarness {
protected:
    // From the title: the parents' button, the gate passed, the panel shown.
    void openPanel() {
        tap("parents-button");
        runFrames(1);
        auto* gate = dynamic_cast<ParentalGate*>(node("parental-gate"));
        // A failed ASSERT returns from this helper alone and the calling test goes on; the macro
        // also requires the helper to return void.
        ASSERT_NE(gate, nullptr) << "the parents' button opens the gate first";
        // The digits are read from the gate itself, so the test passes whatever question is asked;
        // a 7, for example, taps key-7.
        for (int digit : gate->getQuestion()) tap("key-" + std::to_string(digit));
        runFrames(1);
        ASSERT_NE(node("parents-panel"), nullptr);
    }
    void launchToTitle() {
        launchGame();
        ASSERT_TRUE(waitForScene("HomeScene"));
    }
    // The stored value of a key as the file on disk has it: "true", "false" or "" when absent.
    std::string onDisk(const std::string& key) const {
        std::string file = readDataFile("settings.json");
        // The quotes are part of the search, so a key that is merely the tail of a longer name
        // does not match.
        size_t at = file.find("\"" + key + "\"");
        if (at == std::string::npos) return "";
        // The + 2 steps over the key's two quotes. With {"ninja_sound_opt": false} the key is
        // found at 1 and has 15 characters, so the search starts at the colon at 18 and stops at
        // the f at 20.
        size_t value = file.find_first_not_of(" :", at + key.size() + 2);
        // Works for booleans alone: four characters when the value begins with true, otherwise
        // five, the length of false.
        return file.substr(value, file.compare(value, 4, "true") == 0 ? 4 : 5);
    }
    // Counts from the start of the recording, so callers compare a count taken before with one
    // taken after. A true comparison adds 1.
    size_t effectsHeard() const {
        size_t count = 0;
        for (const auto& call : recordedAudio().getCalls()) count += call.op == "playEffect";
        return count;
    }
    // A missing node or one that is no label gives an empty word, so the comparison in the test
    // fails instead of a null pointer being followed.
    std::string switchWord(const std::string& name) const {
        auto* label = dynamic_cast<engine::Label*>(node(name + "/label"));
        return label ? label->getString() : "";
    }
};

TEST_F(ParentsPanelTest, TheParentsButtonLeadsThroughTheGateToThePanel) {
    launchToTitle();
    ASSERT_NE(node("parents-button"), nullptr);
    tap("parents-button");
    runFrames(1);
    EXPECT_EQ(node("parents-panel"), nullptr) << "never without the gate";
    // Closing the gate must lead back to a title that still works, since openPanel() below begins
    // there again.
    tap("gate-close");
    runFrames(1);
    EXPECT_EQ(node("parents-panel"), nullptr);
    openPanel();
    for (const char* name : {"sound-switch", "music-switch", "calm-switch", "pictures-row"})
        EXPECT_NE(node(name), nullptr) << name;
    tap("parents-done");
    runFrames(1);
    EXPECT_EQ(node("parents-panel"), nullptr);
}

TEST_F(ParentsPanelTest, TheSoundSwitchIsStoredAndSilencesEffectsAtOnce) {
    launchToTitle();
    openPanel();
    SoundManager* sound = SoundManager::sharedSoundManager();
    EXPECT_EQ(switchWord("sound-switch"), "On");
    tap("sound-switch");
    runFrames(1);
    EXPECT_EQ(onDisk("ninja_sound_opt"), "false") << "on disk at the frame's end";
    EXPECT_EQ(switchWord("sound-switch"), "Off");
    // Taken after the switch was tapped, so a sound made by that tap cannot count. The tap on
    // parents-done below falls inside the measured stretch and has to be silent too.
    size_t before = effectsHeard();
    sound->playSound("pop.mp3");
    tap("parents-done");
    EXPECT_EQ(effectsHeard(), before) << "the recording backend hears no effect with effects off";

    restartHost();
    // Asked of the manager anew rather than through the pointer from before the restart, and
    // before the game is launched again.
    EXPECT_FALSE(SoundManager::sharedSoundManager()->isSoundEnabled()) << "kept for the next run";
    launchToTitle();
    openPanel();
    tap("sound-switch");
    runFrames(1);
    EXPECT_EQ(onDisk("ninja_sound_opt"), "true");
    before = effectsHeard();
    SoundManager::sharedSoundManager()->playSound("pop.mp3");
    EXPECT_EQ(effectsHeard(), before + 1);
}

TEST_F(ParentsPanelTest, TheMusicSwitchIsStoredAndPausesOrContinuesTheTrackAtOnce) {
    launchToTitle();
    openPanel();
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    // Without music playing here, the silence checked after the tap would prove nothing.
    ASSERT_TRUE(audio.isBackgroundMusicPlaying()) << "the title's music";
    tap("music-switch");
    runFrames(1);
    EXPECT_EQ(onDisk("ninja_music_opt"), "false");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(switchWord("music-switch"), "Off");
    tap("music-switch");
    runFrames(1);
    EXPECT_EQ(onDisk("ninja_music_opt"), "true");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "the same track continues";
    // The last call on the track itself (the title's chime ducked the music, whose gain is still
    // coming back meanwhile).
    std::string lastTrackCall;
    // The last matching call wins. That the music plays does not tell a resumed track from one
    // started over, but the name of the call does.
    for (const auto& call : recordedAudio().getCalls())
        if (call.op.find("Music") != std::string::npos && call.op != "setMusicGain") lastTrackCall = call.op;
    EXPECT_EQ(lastTrackCall, "resumeMusic");
}

TEST_F(ParentsPanelTest, CalmModeIsStoredAndSoftensEffectsAndSlowsActions) {
    launchToTitle();
    openPanel();
    tap("calm-switch");
    runFrames(1);
    EXPECT_EQ(onDisk(CalmMode::kKey), "true");
    EXPECT_EQ(switchWord("calm-switch"), "On");
    SoundManager::sharedSoundManager()->playSound("pop.mp3");
    // Looks at the very last call recorded, so no frame may run between playSound() and this line;
    // another sound could take its place.
    EXPECT_FLOAT_EQ(recordedAudio().getCalls().back().gain, CalmMode::kEffectsGain);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getActionManager().getSpeed(), CalmMode::kActionSpeed);

    restartHost();
    launchToTitle();
    // Checked before the panel is opened, so the launch alone must have read the stored switch.
    EXPECT_FALSE(engine::ParticleSystem::isEmissionAllowed()) << "applied at launch from the stored switch";
    openPanel();
    tap("calm-switch");
    runFrames(1);
    EXPECT_EQ(onDisk(CalmMode::kKey), "false");
    EXPECT_TRUE(engine::ParticleSystem::isEmissionAllowed());
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getActionManager().getSpeed(), 1.0f);
}

// Every particle system of a scene's tree.
void collectParticles(engine::Node* node, std::vector<engine::ParticleSystem*>& found) {
    // Looks at the node itself and then goes down through its children, so the node passed in must
    // not be null. The pointers collected stay owned by the tree and last no longer than the
    // scene.
    if (auto* system = dynamic_cast<engine::ParticleSystem*>(node)) found.push_back(system);
    for (const auto& child : node->getChildren()) collectParticles(child.get(), found);
}

TEST_F(ParentsPanelTest, CalmModeRunsNoParticleSystemInAnyScene) {
    engine::SettingsStore::getInstance().setBoolForKey(CalmMode::kKey, true);
    CalmMode::apply();
    launchToTitle();
    std::set<std::string> walked;
    for (const SceneChange& row : SceneFlow::table()) {
        // Several rows can lead to one scene, as the ways back to HomeScene from the first station
        // and from the table do; insert() reports a repeat and the scene is not walked twice.
        if (!walked.insert(row.to).second) continue;
        SCOPED_TRACE(row.to);
        showScene(row.createScene());
        // Time for every effect a station starts by itself, then a touch in the middle (a bite, a stir).
        advance(2.0);
        tap(engine::Vec2(visibleSize().width / 2, visibleSize().height / 2 - 130));
        advance(0.5);
        std::vector<engine::ParticleSystem*> systems;
        collectParticles(scene(), systems);
        for (engine::ParticleSystem* system : systems) {
            // Both checks are needed: a system that has stopped emitting can still have particles
            // alive.
            EXPECT_FALSE(system->isActive()) << system->getName();
            EXPECT_EQ(system->getParticleCount(), 0u) << system->getName();
        }
    }
    // A flow table that came out empty would pass the loop above without a single check.
    EXPECT_GE(walked.size(), 10u) << "every scene of the flow";
}

TEST_F(ParentsPanelTest, ThePicturesRowCountsTheKeptPicturesAndOpensTheirFolder) {
    // Two picture names and one other file, so the count of 2 shows that the text file is left
    // out.
    writeDataFile("IMGE_1.png", "x");
    writeDataFile("IMGE_4.png", "x");
    writeDataFile("notes.txt", "x");
    launchToTitle();
    openPanel();
    auto* words = dynamic_cast<engine::Label*>(node("pictures-row/pictures-text"));
    ASSERT_NE(words, nullptr);
    // The panel works with a trailing slash, which is added here when the harness's path lacks
    // one.
    const std::string folder = dataDir() + (dataDir().back() == '/' ? "" : "/");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(words->getString(),
              "2 pictures kept in\n" + ParentsPanel::shortFolder(folder, home ? home : "", ParentsPanel::kFolderChars));
    // The first and the last line break are the same one, so the text has exactly two lines.
    EXPECT_EQ(words->getString().find('\n'), words->getString().rfind('\n')) << "the folder on one line";
    // Drops what the launch recorded, so that the single host call counted below belongs to the
    // tap.
    clearEvents();
    tap("open-folder");
    std::vector<engine::trace::Event> calls = eventsNamed("host");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].find("call")->asString(), ParentsPanel::kOpenFolderMethod);
    EXPECT_EQ(calls[0].find("args")->asValueVector().at(0).asString(), folder) << "the opener gets the whole path";
}

TEST(ParentsPanelFolder, TheFolderShowsShortAndWholeNeverCutInsideAName) {
    // An empty home means that none is known. The home folder becomes ~ even when the path would
    // fit: the first one has 33 characters against a limit of 34. The long /tmp path has 48, so
    // its first folder stays and the last ones are added while they fit, giving 23 characters.
    struct Case { const char* folder; const char* home; size_t maxChars; const char* shown; const char* why; };
    const Case cases[] = {
        {"/home/ann/.local/share/crustaroo/", "/home/ann", 34, "~/.local/share/crustaroo/", "home becomes ~"},
        {"/home/ann/.local/share/crustaroo/", "/home/ann/", 34, "~/.local/share/crustaroo/", "home given with its slash"},
        {"/home/anna/x/", "/home/ann", 34, "/home/anna/x/", "a longer name that starts like home is not home"},
        {"/tmp/d/", "", 34, "/tmp/d/", "short: whole"},
        {"/tmp/crustaroo-screenshots.11VXXI/tablet/1/data/", "/root", 34, "/tmp/.../tablet/1/data/",
         "too long: the first folder, then the last ones that fit"},
        {"/data/user/0/org.example.crustaroo/files/", "", 24, "/data/.../files/", "only the last folder fits"},
        {"/a/an-extremely-long-last-folder-name-here/", "", 20, "/a/an-extremely-long-last-folder-name-here/",
         "two folders: nothing to leave out, the last stays whole"},
        {"/srv/games/a-long-long-folder-name/crustaroo", "", 24, "/srv/.../crustaroo", "no trailing slash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string shown = ParentsPanel::shortFolder(c.folder, c.home, c.maxChars);
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
