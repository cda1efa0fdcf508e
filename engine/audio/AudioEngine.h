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
    // Emits "sound-stop" for a live handle, at once. With fadeSeconds the sound does not stop
    // dead (a click) but fades out over that time, frame by frame (update()), then stops; the
    // handle is no longer live from the call on, and its channel is free once the fade is done.
    void stopEffect(int handle, float fadeSeconds = 0.0f);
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

    // The music goes down to `level` (0..1) over fadeSeconds while the effect of `handle` plays,
    // for at most holdSeconds (a backend that cannot tell when a sound ends still lets the music
    // back), then comes back up over riseSeconds. Several at once: the lowest level holds.
    // A handle that is not live ducks nothing.
    void duckMusicUnder(int handle, float level, float holdSeconds, float fadeSeconds = 0.15f,
                        float riseSeconds = 0.5f);
    float getMusicGain() const { return musicGain_; }   // what the music plays at now, 0..1

    // Steps fades and ducking by dt seconds of game time; the frame loop calls it once a frame.
    // Nothing moves while paused all.
    void update(float dt);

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

    // The gain each channel's sound was started at or has been faded to.
    std::vector<float> gainOnChannel_;
    struct Fade {
        int channel = -1;
        float from = 1, seconds = 0, elapsed = 0;
        bool silent = false;   // at gain 0 since the last step: stopped at the next
    };
    std::vector<Fade> fades_;   // room kept: a fade in a steady frame allocates nothing
    void dropFade(int channel);
    void stepFades(float dt);

    struct Duck {
        int handle = -1;
        float level = 1, left = 0, fadeSeconds = 0, riseSeconds = 0;
    };
    std::vector<Duck> ducks_;
    float musicGain_ = 1.0f;
    float riseSeconds_ = 0.5f;   // of the duck that ended last: how the music comes back
    float riseSwing_ = 1.0f;
    void stepMusicGain(float dt);
};

}  // namespace engine
