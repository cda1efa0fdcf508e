// SoundManager: the one way the game plays sound. It applies the player's two switches (read once,
// at creation), remembers the music track asked for so it can be paused and resumed, and stops a
// long effect by the handle playSound gave. A file that cannot be loaded simply plays nothing.
// Every effect and repeat belongs to the scene being shown: leaveScene() ends them all, so
// nothing a station started sounds on into the next one. A sound it ends is faded out over
// kCutFadeSeconds, never cut dead, and the music steps back under the jingles (the title's
// chime, the finished dish, the oven's bell) while they play.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {
class Action;
class AudioEngine;
class Node;
}

class SoundManager {
public:
    static SoundManager* sharedSoundManager();

    static constexpr float kCutFadeSeconds = 0.05f;   // a stopped effect fades out over this
    static constexpr float kMusicUnderJingle = 0.35f;   // the music's gain while a jingle plays (-9 dB)

    // The effect's handle, or -1 when effects are off (nothing is played then).
    int playSound(const char* file);
    // Stops (fades out) the effect of a handle playSound gave; -1 (nothing was started) is ignored, and a
    // handle whose effect has ended is harmless (handles are never reused).
    void stopSound(int handle);
    // For the sound of a scene change itself (the slide): it is heard over the next scene and is
    // not ended when the scene that asked for it goes.
    int playSoundBeyondScene(const char* file);

    // A sound played now and again every everySeconds (its own length, so the copies butt
    // together) by an action on host, while host runs, until stopRepeat or leaveScene. Returns
    // the repeat's id, or -1 when effects are off: then nothing is played and nothing runs.
    int startRepeat(engine::Node* host, const char* file, float everySeconds);
    // Ends the repeat and the copy it is playing; -1 and ended repeats are ignored.
    void stopRepeat(int repeat);
    // False once stopped, left, or ended with its host's actions.
    bool isRepeating(int repeat) const;
    // The handle of the copy the repeat played last; -1 when there is none.
    int getRepeatHandle(int repeat) const;

    // The scene asked to move on: its repeats end now, and its effects are set aside to be stopped
    // once it has gone (whatever an earlier leave set aside is stopped now). Call before the next
    // scene is built: what that one plays while being built is its own.
    void leaveScene();
    // Stops what leaveScene set aside afterSeconds into the incoming scene's run (the transition's
    // length: the click of the control that left is heard out); with no incoming scene, at once.
    void stopLeftSoundsAfter(engine::Node* incoming, float afterSeconds);

    void playMusic(const char* file, bool loop);
    void pauseMusic();
    // file is used when no track has been asked for yet.
    void resumeMusic(const char* file);
    void preloadSound(const char* file);
    void preloadMusic(const char* file);
    void gainFocus();
    void lostFocus();

    bool isMusicEnabled() const { return musicEnabled_; }
    bool isSoundEnabled() const { return soundEnabled_; }
    // The parents' switches: stored (and flushed) under the same two keys, and applied at once:
    // effects off plays none from now on; music off pauses the track, on continues it.
    void setSoundEnabled(bool enabled);
    void setMusicEnabled(bool enabled);
    // The loudness of every effect from now on, 0..1 (softer in calm mode).
    void setEffectsGain(float gain01) { effectsGain_ = gain01; }
    float getEffectsGain() const { return effectsGain_; }
    const std::string& getMusicFile() const { return musicFile_; }

    // Reads the switches again and forgets the track, as a fresh process would (tests).
    void resetForNewRun();

private:
    SoundManager();
    int startEffect(const char* file);
    void stopEffects(std::vector<int>& handles);
    void forgetEndedEffects();

    struct Repeat {
        engine::RefPtr<engine::Action> action;   // on its host; its target is null once it ended
        int handle = -1;                         // the copy played last
    };

    engine::AudioEngine* audio_;   // the engine's shared player, which lives as long as the process

    bool musicEnabled_ = true;
    bool soundEnabled_ = true;
    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicResumable_ = true;

    std::vector<int> sceneEffects_;     // started since the scene being shown came
    std::vector<int> leavingEffects_;   // of the scene being left, stopped once it has gone
    std::map<int, Repeat> repeats_;
    int nextRepeat_ = 1;
    float effectsGain_ = 1.0f;
};
