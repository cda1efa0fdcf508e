// SdlMixerBackend: plays effects and music through SDL2_mixer (WAV and MP3). The device opens
// on first use or on open(); decoded sounds are kept per file. When no audio device can be
// opened it logs one line and carries on silently with the recording backend's bookkeeping,
// so the game behaves the same (handles, music state), only without sound.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerBackend final : public AudioBackend {
public:
    explicit SdlMixerBackend(int channelCount = 32);
    ~SdlMixerBackend() override;   // halts everything and closes the device
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    // Opens the device now; false (after one log line) when there is none.
    bool open();
    bool isSilent() const { return silent_ != nullptr; }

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

private:
    struct Channel {
        bool loop = false;
        unsigned long startOrder = 0;
    };
    bool ready();   // opens on first use; false when running silently
    Mix_Chunk* loadChunk(const std::string& file);
    Mix_Music* loadMusic(const std::string& file);
    std::string findFile(const std::string& file);
    int takeChannel();

    int channelCount_;
    bool opened_ = false;
    bool initedAudio_ = false;   // we started SDL's audio subsystem, so we stop it
    std::unique_ptr<RecordingBackend> silent_;   // set when no device could be opened
    std::map<std::string, Mix_Chunk*> chunks_;   // by full path; nullptr: could not be decoded
    std::map<std::string, Mix_Music*> music_;
    std::vector<Channel> channels_;
    unsigned long playCount_ = 0;
    float musicGain_ = 1;   // set again when the device opens after it was asked for
    std::set<std::string> missingReported_;
};

}  // namespace engine
