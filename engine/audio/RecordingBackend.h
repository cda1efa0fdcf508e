// RecordingBackend: plays nothing and writes down every call with its game time, for headless
// runs and tests. It keeps the state a real mixer would (channels, music paused or playing), so
// stale handles and music state behave as with sound; a file not found starts nothing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class RecordingBackend final : public AudioBackend {
public:
    struct Call {
        double time = 0;     // game time in seconds
        std::string op;      // "playEffect", "stopChannel", "setChannelGain", "stopAllEffects",
                             // "preloadEffect", "pauseAllEffects", "resumeAllEffects",
                             // "preloadMusic", "playMusic", "stopMusic", "pauseMusic",
                             // "resumeMusic", "setMusicGain"
        std::string file;    // for the calls that take one
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1;   // gain: also of setChannelGain and setMusicGain
        int channel = -1;    // the channel played on, stopped or set; -1 when nothing started
    };

    // As many channels as the SDL backend mixes by default, so channel reuse looks the same.
    // keepCalls false keeps only the state, for a long run that nobody inspects.
    explicit RecordingBackend(int channelCount = 32, bool keepCalls = true);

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

    // The calls so far, oldest first. A long run keeps the latest ones only: when kKeptCalls are
    // held, the older half goes, so an hour of games does not grow the list.
    static constexpr size_t kKeptCalls = 4096;
    const std::vector<Call>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Nothing plays, so an effect lasts until stopped; this ends one as if it had played out.
    void finishChannel(int channel);
    const std::string& getMusicFile() const { return musicFile_; }
    bool areEffectsPaused() const { return effectsPaused_; }
    // What a mixer would play at now: the channel's gain (0 for a free channel), the music's.
    float getChannelGain(int channel) const;
    float getMusicGain() const { return musicGain_; }

private:
    struct Channel {
        bool busy = false;
        bool loop = false;
        unsigned long startOrder = 0;
        float gain = 1;
    };
    Call& record(std::string op, std::string file = {});
    bool findFile(const std::string& file);
    int takeChannel();

    std::vector<Call> calls_;
    bool keepCalls_;
    Call scratch_;   // where calls go when they are not kept
    std::vector<Channel> channels_;
    unsigned long playCount_ = 0;
    std::set<std::string> missingReported_;
    std::set<std::string> foundFiles_;
    std::string musicFile_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool effectsPaused_ = false;
    float musicGain_ = 1;
};

}  // namespace engine
