// SoundManager: the one way the game plays sound. It applies the player's two switches (read once,
// at creation), remembers the music track asked for so it can be paused and resumed, and stops a
// long effect by the handle playSound gave. A file that cannot be loaded simply plays nothing.
#pragma once

#include <string>

namespace engine {
class AudioEngine;
}

class SoundManager {
public:
    static SoundManager* sharedSoundManager();

    // The effect's handle, or -1 when effects are off (nothing is played then).
    int playSound(const char* file);
    // Stops the effect of a handle playSound gave; -1 (nothing was started) is ignored, and a
    // handle whose effect has ended is harmless (handles are never reused).
    void stopSound(int handle);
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

    engine::AudioEngine* audio_;   // the engine's shared player, which lives as long as the process

    bool musicEnabled_ = true;
    bool soundEnabled_ = true;
    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicResumable_ = true;
    float effectsGain_ = 1.0f;
};
