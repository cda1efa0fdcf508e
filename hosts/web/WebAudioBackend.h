// WebAudioBackend: plays effects and music through the page's Web Audio graph (page/audio.js):
// the browser decodes the game's MP3 and WAV files, music loops on its decoded buffer with no
// gap, and nothing is heard before the page's first touch, as browsers require (music asked for
// before it starts then). Channels are numbered as the other backends number them.
#pragma once

#include "engine/audio/AudioBackend.h"

namespace hosts {

class WebAudioBackend final : public engine::AudioBackend {
public:
    static constexpr int kChannels = 32;   // as many as the desktop's mixer

    WebAudioBackend();
    ~WebAudioBackend() override;

    int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopChannel(int channel) override;
    bool isChannelPlaying(int channel) override;
    void setChannelGain(int channel, float gain) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() override;
    void setMusicGain(float gain) override;
};

}  // namespace hosts
