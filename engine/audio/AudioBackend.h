// AudioBackend: what the AudioEngine asks of a sound output (SDL2_mixer, or the recording one).
// Effects play on numbered channels; a channel can be reused once its sound ends. Files are
// names as the game gives them, found through the search paths; a missing file starts nothing.
#pragma once

#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The channel the effect plays on, or -1 when nothing started (missing file, no channel).
    // gain 0..1, pan -1 (left) .. 1 (right), pitch 1 = as recorded.
    virtual int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopChannel(int channel) = 0;
    virtual bool isChannelPlaying(int channel) = 0;
    // The loudness of what plays on the channel from now on, 0..1 (the AudioEngine steps it
    // frame by frame for a fade). The next effect on the channel sets its own.
    virtual void setChannelGain(int channel, float gain) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    // Holds every effect channel where it is (the app went to the background) and lets them go
    // on from there. A channel still counts as playing while held.
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;

    // One music channel. Playing a missing file stops what played and starts nothing.
    virtual void preloadMusic(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() = 0;   // false while paused
    // The music channel's loudness, 0..1, kept across tracks; 1 until set.
    virtual void setMusicGain(float gain) = 0;
};

}  // namespace engine
