/*
 * Hands sounds to a replaceable backend and keeps the bookkeeping the backend lacks: which handle
 * owns which channel, how loud it is, and which fades and ducks are under way. Calls such as
 * stopEffect() with a fade and duckMusicUnder() only record what should happen; update() then
 * moves the gains step by step. A handle counts as live while handleOnChannel_ still lists it, and
 * stopping, ducking and queries all look it up there. pausedAll_ freezes that stepping, and
 * musicToResume_ remembers whether resumeAll() should let the music go on.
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

namespace {
constexpr size_t kFadesAtFirst = 8;
}  // namespace

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingBackend>()) {
    fades_.reserve(kFadesAtFirst);
    ducks_.reserve(kFadesAtFirst);
}

// Everything tied to the old channels is dropped, but nextHandle_ keeps counting, so a handle from
// the old backend can never match a sound on the new one. musicGain_ returns to 1 because a
// backend plays music at full gain until told otherwise.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    handleOnChannel_.clear();
    gainOnChannel_.clear();
    fades_.clear();
    ducks_.clear();
    musicGain_ = 1.0f;
    pausedAll_ = false;
    musicToResume_ = false;
    backend_.reset();   // the old device closes before a new one may open
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingBackend>();
}

// The reference is good only until the next setBackend(), which destroys the backend behind it.
AudioBackend& AudioEngine::getBackend() { return *backend_; }

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    int handle = -1;
    int channel = backend_->playEffect(file, loop, pitch, pan, gain);
    if (channel >= 0) {
        handle = nextHandle_++;
        // Both vectors grow together, so an index valid in one is valid in the other; new slots
        // hold -1, no live handle.
        if (static_cast<size_t>(channel) >= handleOnChannel_.size()) {
            handleOnChannel_.resize(std::max<size_t>(channel + 1, kChannelsAtFirst), -1);
            gainOnChannel_.resize(handleOnChannel_.size(), 1.0f);
        }
        handleOnChannel_[channel] = handle;   // the handle it played before is no longer live
        gainOnChannel_[channel] = gain;
        dropFade(channel);   // a sound fading there gave its channel to this one
        if (pausedAll_) backend_->pauseAllEffects();   // started in the background: held with the rest
    }
    if (trace::isListening()) trace::emit("sound", {{"file", file}, {"handle", handle}});
    return handle;
}

int AudioEngine::channelOfHandle(int handle) const {
    // Free channels are marked -1, so without this check a failed play's handle would match the
    // first free one.
    if (handle < 0) return -1;
    for (size_t channel = 0; channel < handleOnChannel_.size(); ++channel)
        if (handleOnChannel_[channel] == handle) return static_cast<int>(channel);
    return -1;
}

void AudioEngine::stopEffect(int handle, float fadeSeconds) {
    int channel = channelOfHandle(handle);
    if (channel < 0) return;   // never started, stopped, or its channel reused
    // Cleared before the fade begins, so a second stop of the same handle returns early instead of
    // queueing another fade.
    handleOnChannel_[channel] = -1;
    if (!backend_->isChannelPlaying(channel)) return;   // it played out
    if (fadeSeconds > 0) {
        Fade fade;
        fade.channel = channel;
        fade.from = gainOnChannel_[channel];
        fade.seconds = fadeSeconds;
        fades_.push_back(fade);
    } else {
        backend_->stopChannel(channel);
    }
    if (trace::isListening()) trace::emit("sound-stop", {{"handle", handle}});
}

void AudioEngine::dropFade(int channel) {
    std::erase_if(fades_, [channel](const Fade& fade) { return fade.channel == channel; });
}

// Works out each gain from the time elapsed since the fade began. From 0.8 over 0.2 s in steps of
// 0.05 s it sets 0.6, 0.4, 0.2 and 0, and the fifth step stops the channel. The index moves on
// only when nothing was erased.
void AudioEngine::stepFades(float dt) {
    for (size_t i = 0; i < fades_.size();) {
        Fade& fade = fades_[i];
        if (!backend_->isChannelPlaying(fade.channel)) {   // it played out meanwhile
            fades_.erase(fades_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (fade.silent) {   // heard at gain 0 for a step: stopping it now cannot click
            backend_->stopChannel(fade.channel);
            fades_.erase(fades_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        fade.elapsed += dt;
        float gain = fade.from * (1.0f - fade.elapsed / fade.seconds);
        if (gain <= 1e-3f) {   // the last step lands on silence, whatever the rounding of the frames
            gain = 0;
            fade.silent = true;
        }
        gainOnChannel_[fade.channel] = gain;
        backend_->setChannelGain(fade.channel, gain);
        ++i;
    }
}

void AudioEngine::duckMusicUnder(int handle, float level, float holdSeconds, float fadeSeconds, float riseSeconds) {
    if (channelOfHandle(handle) < 0 || holdSeconds <= 0) return;
    Duck duck;
    duck.handle = handle;
    duck.level = std::clamp(level, 0.0f, 1.0f);
    duck.left = holdSeconds;
    duck.fadeSeconds = fadeSeconds;
    duck.riseSeconds = riseSeconds;
    ducks_.push_back(duck);
}

// First retires ducks whose time is up or whose sound has ended, then moves the gain one step
// towards the lowest level left, or 1 if none is. With level 0.3, a fade of 0.15 s and dt 0.05, a
// step is 0.7 * 0.05 / 0.15, about 0.23, so it is down in three steps; a rise over 0.5 s takes
// steps of 0.07.
void AudioEngine::stepMusicGain(float dt) {
    float target = 1.0f, fadeSeconds = 0.0f;
    for (size_t i = 0; i < ducks_.size();) {
        Duck& duck = ducks_[i];
        duck.left -= dt;
        if (duck.left <= 0 || !isEffectPlaying(duck.handle)) {
            riseSeconds_ = duck.riseSeconds;
            riseSwing_ = 1.0f - duck.level;
            ducks_.erase(ducks_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (duck.level < target) {
            target = duck.level;
            fadeSeconds = duck.fadeSeconds;
        }
        ++i;
    }
    // An exact comparison works because the min and max below land on the target itself.
    if (musicGain_ == target) return;
    // Down to the level in the duck's fade time, back up from it in its rise time, in even steps;
    // a duck let go before it was all the way down rises at the same pace.
    const bool down = target < musicGain_;
    const float seconds = down ? fadeSeconds : riseSeconds_;
    // The floor keeps the step above zero: after a duck of level 1 the swing would be 0 and music
    // still below full would never come back.
    const float swing = std::max(0.05f, down ? 1.0f - target : riseSwing_);
    const float step = seconds > 0 ? swing * dt / seconds : 1.0f;
    musicGain_ = target < musicGain_ ? std::max(target, musicGain_ - step) : std::min(target, musicGain_ + step);
    backend_->setMusicGain(musicGain_);
}

void AudioEngine::update(float dt) {
    if (pausedAll_ || dt <= 0) return;
    if (!fades_.empty()) stepFades(dt);
    // The gain test keeps the music rising after the last duck is gone, until it is back at 1.
    if (!ducks_.empty() || musicGain_ != 1.0f) stepMusicGain(dt);
}

bool AudioEngine::isEffectPlaying(int handle) {
    int channel = channelOfHandle(handle);
    // A sound that played out keeps its handle listed until the channel is reused, so the backend
    // has to be asked too.
    return channel >= 0 && backend_->isChannelPlaying(channel);
}

void AudioEngine::stopAllEffects() {
    std::vector<int> stopped;   // reported oldest handle first
    for (size_t channel = 0; channel < handleOnChannel_.size(); ++channel) {
        int handle = handleOnChannel_[channel];
        if (handle >= 0 && backend_->isChannelPlaying(static_cast<int>(channel))) stopped.push_back(handle);
        // Sounds already fading have no handle here, so their stop is not reported twice. Ducks
        // need no clearing: their handles are no longer live, and the next step retires them.
        handleOnChannel_[channel] = -1;
    }
    std::sort(stopped.begin(), stopped.end());
    fades_.clear();
    backend_->stopAllEffects();
    for (int handle : stopped) trace::emit("sound-stop", {{"handle", handle}});
}

void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(file); }

void AudioEngine::preloadBackgroundMusic(const std::string& file) { backend_->preloadMusic(file); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playMusic(file, loop);
    if (pausedAll_) {
        // Asked after starting, so a file that starts nothing leaves nothing to resume.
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
    // A pause or stop made while everything is held thus outlasts resumeAll().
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
    // A second pass would find the music already paused and forget that it has to resume.
    if (pausedAll_) return;
    pausedAll_ = true;
    // Must be read before pausing, since paused music counts as not playing.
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
