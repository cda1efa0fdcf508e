/*
 * Plays effects and music through a replaceable backend and reports what happens to the trace.
 * Callers get handles, and handleOnChannel_ maps each backend channel to the handle it last
 * played, or -1. While pausedAll_ is set, newly started sounds are held too, and musicToResume_
 * remembers whether resumeAll() should let the music go on.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/system/Trace.h"

namespace engine {

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

// Starting with a RecordingBackend, and falling back to one in setBackend(), lets the other
// methods use backend_ without a null check.
AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Old handles refer to channels of the old backend. nextHandle_ is not reset, so they will not
    // match sounds started on the new one.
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
        // A fresh number rather than the channel, so an old handle cannot reach a later sound: if
        // handle 5 played on channel 2 and handle 6 now does, stopEffect(5) finds nothing.
        handle = nextHandle_++;
        if (static_cast<size_t>(channel) >= handleOnChannel_.size())
            handleOnChannel_.resize(std::max<size_t>(channel + 1, kChannelsAtFirst), -1);
        handleOnChannel_[channel] = handle;   // the handle it played before is no longer live
        if (pausedAll_) backend_->pauseAllEffects();   // started in the background: held with the rest
    }
    // Failed starts are traced as well, with handle -1.
    if (trace::isListening()) trace::emit("sound", {{"file", file}, {"handle", handle}});
    return handle;
}

int AudioEngine::channelOfHandle(int handle) const {
    if (handle < 0) return -1;
    for (size_t channel = 0; channel < handleOnChannel_.size(); ++channel)
        if (handleOnChannel_[channel] == handle) return static_cast<int>(channel);
    return -1;
}

void AudioEngine::stopEffect(int handle) {
    int channel = channelOfHandle(handle);
    if (channel < 0) return;   // never started, stopped, or its channel reused
    handleOnChannel_[channel] = -1;
    if (!backend_->isChannelPlaying(channel)) return;   // it played out
    backend_->stopChannel(channel);
    if (trace::isListening()) trace::emit("sound-stop", {{"handle", handle}});
}

bool AudioEngine::isEffectPlaying(int handle) {
    int channel = channelOfHandle(handle);
    return channel >= 0 && backend_->isChannelPlaying(channel);
}

void AudioEngine::stopAllEffects() {
    std::vector<int> stopped;   // reported oldest handle first
    for (size_t channel = 0; channel < handleOnChannel_.size(); ++channel) {
        int handle = handleOnChannel_[channel];
        // Must be asked before the backend stops everything, or no effect would count as playing
        // and none would be reported.
        if (handle >= 0 && backend_->isChannelPlaying(static_cast<int>(channel))) stopped.push_back(handle);
        handleOnChannel_[channel] = -1;
    }
    // Channels are reused in any order, but handles count up, so sorting gives the order of
    // starting.
    std::sort(stopped.begin(), stopped.end());
    backend_->stopAllEffects();
    for (int handle : stopped) trace::emit("sound-stop", {{"handle", handle}});
}

void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(file); }

void AudioEngine::preloadBackgroundMusic(const std::string& file) { backend_->preloadMusic(file); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playMusic(file, loop);
    if (pausedAll_) {
        // Asked after playMusic(), since a missing file starts nothing and then there is nothing
        // to resume.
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
    // Cleared so that resumeAll() does not restart music paused on purpose during a pauseAll().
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
    // A second call would find the music already paused and overwrite musicToResume_ with false,
    // leaving it silent after resumeAll().
    if (pausedAll_) return;
    pausedAll_ = true;
    // Read before pauseMusic(), because paused music does not count as playing.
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
