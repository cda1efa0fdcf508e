#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingBackend.h"
#include <vector>

#include "engine/base/Trace.h"

namespace engine {

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    channelOfHandle_.clear();
    handleOnChannel_.clear();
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
    trace::emit("music", {{"op", "play"}, {"file", file}, {"loop", loop}});
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    trace::emit("music", {{"op", "stop"}});
}

void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
    trace::emit("music", {{"op", "pause"}});
}

void AudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
    trace::emit("music", {{"op", "resume"}});
}

bool AudioEngine::isBackgroundMusicPlaying() { return backend_->isMusicPlaying(); }

}  // namespace engine
