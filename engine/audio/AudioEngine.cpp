#include "engine/audio/AudioEngine.h"

#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/system/Trace.h"

namespace engine {

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    channelOfHandle_.clear();
    handleOnChannel_.clear();
    pausedAll_ = false;
    musicToResume_ = false;
    backend_.reset();   // the old device closes before a new one may open
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingBackend>();
}

AudioBackend& AudioEngine::getBackend() { return *backend_; }

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    int handle = -1;
    int channel = backend_->playEffect(file, loop, pitch, pan, gain);
    if (channel >= 0) {
        handle = nextHandle_++;
        auto previous = handleOnChannel_.find(channel);
        if (previous != handleOnChannel_.end()) channelOfHandle_.erase(previous->second);
        handleOnChannel_[channel] = handle;
        channelOfHandle_[handle] = channel;
        if (pausedAll_) backend_->pauseAllEffects();   // started in the background: held with the rest
    }
    trace::emit("sound", {{"file", file}, {"handle", handle}});
    return handle;
}

void AudioEngine::stopEffect(int handle) {
    auto found = channelOfHandle_.find(handle);
    if (found == channelOfHandle_.end()) return;   // never started, stopped, or its channel reused
    int channel = found->second;
    channelOfHandle_.erase(found);
    handleOnChannel_.erase(channel);
    if (!backend_->isChannelPlaying(channel)) return;   // it played out
    backend_->stopChannel(channel);
    trace::emit("sound-stop", {{"handle", handle}});
}

bool AudioEngine::isEffectPlaying(int handle) {
    auto found = channelOfHandle_.find(handle);
    return found != channelOfHandle_.end() && backend_->isChannelPlaying(found->second);
}

void AudioEngine::stopAllEffects() {
    std::map<int, int> live;
    live.swap(channelOfHandle_);
    handleOnChannel_.clear();
    std::vector<int> stopped;
    for (const auto& [handle, channel] : live)
        if (backend_->isChannelPlaying(channel)) stopped.push_back(handle);
    backend_->stopAllEffects();
    for (int handle : stopped) trace::emit("sound-stop", {{"handle", handle}});
}

void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(file); }

void AudioEngine::preloadBackgroundMusic(const std::string& file) { backend_->preloadMusic(file); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playMusic(file, loop);
    if (pausedAll_) {
        musicToResume_ = backend_->isMusicPlaying();
        if (musicToResume_) backend_->pauseMusic();
    }
    trace::emit("music", {{"op", "play"}, {"file", file}, {"loop", loop}});
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    musicToResume_ = false;
    trace::emit("music", {{"op", "stop"}});
}

void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
    musicToResume_ = false;
    trace::emit("music", {{"op", "pause"}});
}

void AudioEngine::resumeBackgroundMusic() {
    if (pausedAll_) musicToResume_ = true;   // goes on with everything else at resumeAll()
    else backend_->resumeMusic();
    trace::emit("music", {{"op", "resume"}});
}

bool AudioEngine::isBackgroundMusicPlaying() { return backend_->isMusicPlaying(); }

void AudioEngine::pauseAll() {
    if (pausedAll_) return;
    pausedAll_ = true;
    musicToResume_ = backend_->isMusicPlaying();
    backend_->pauseAllEffects();
    if (musicToResume_) backend_->pauseMusic();
    trace::emit("audio", {{"op", "pause-all"}});
}

void AudioEngine::resumeAll() {
    if (!pausedAll_) return;
    pausedAll_ = false;
    backend_->resumeAllEffects();
    if (musicToResume_) backend_->resumeMusic();
    musicToResume_ = false;
    trace::emit("audio", {{"op", "resume-all"}});
}

}  // namespace engine
