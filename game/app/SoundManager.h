// SoundManager: the one way the game plays sound. It applies the player's two switches (read once,
// at creation), remembers the music track asked for so it can be paused and resumed, and hands
// scenes the engine's audio player to stop a long effect by its handle. A file that cannot be
// loaded simply plays nothing.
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
    const std::string& getMusicFile() const { return musicFile_; }

    // Reads the switches again and forgets the track, as a fresh process would (tests).
    void resetForNewRun();

    // Scenes stop their long effects through it: audioEngine->stopEffect(handle).
    engine::AudioEngine* audioEngine;

private:
    SoundManager();

    bool musicEnabled_ = true;
    bool soundEnabled_ = true;
    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicResumable_ = true;
};
