// AudioEngine: sound effects with handles and one background-music channel, over a backend
// (SDL2_mixer, or a recording backend for headless runs and tests that plays nothing).
// Effect handles are never reused, so stopping an old handle is harmless. Files are found
// through the search paths; a missing file plays nothing and play() returns -1.
#pragma once

#include <memory>
#include <vector>
#include <string>

namespace engine {

class AudioBackend;

class AudioEngine {
public:
    static AudioEngine& getInstance();
    // Chooses the backend; the default before any call is the recording one, and nullptr goes
    // back to a fresh recording one. Handles of the old backend become stale.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& getBackend();

    // Effects. gain 0..1, pan -1..1, pitch 1 = as recorded. Emits a "sound" event.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void stopEffect(int handle);   // emits "sound-stop" for a live handle
    // Whether the handle's sound still plays (false once stopped, played out or pushed off).
    bool isEffectPlaying(int handle);
    void stopAllEffects();
    void preloadEffect(const std::string& file);

    // Music: one channel.
    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();   // false while paused

    // The app went to the background: every effect and the music hold where they are, and
    // resumeAll() lets them go on. Music the game had paused or stopped itself stays so; music
    // calls made in between are kept for resumeAll(). Emit "audio" events ("pause-all",
    // "resume-all"); a second pauseAll() or a resumeAll() without one does nothing.
    void pauseAll();
    void resumeAll();
    bool isPausedAll() const { return pausedAll_; }

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
    int nextHandle_ = 1;
    // The live handle on each channel (-1: none); a channel holds the newest handle only. Grows
    // once to the backend's channel count, so starting and stopping sounds allocates nothing.
    static constexpr size_t kChannelsAtFirst = 32;   // the backends' channel count
    std::vector<int> handleOnChannel_;
    int channelOfHandle(int handle) const;   // -1 when the handle is not live
    bool pausedAll_ = false;
    bool musicToResume_ = false;   // while paused all: whether the music goes on at resumeAll()
};

}  // namespace engine
