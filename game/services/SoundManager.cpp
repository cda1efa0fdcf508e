#include "game/services/SoundManager.h"

#include <algorithm>
#include <cstring>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneHost.h"
#include "engine/system/SettingsStore.h"
#include "engine/system/Trace.h"

namespace {
constexpr const char* kMusicSwitchKey = "ninja_music_opt";
constexpr const char* kSoundSwitchKey = "ninja_sound_opt";
constexpr size_t kEffectsBeforeForgetting = 64;   // a long visit drops handles that have ended

// The jingles, each with its length in seconds (assets/manifest.tsv): the music steps back while
// one plays, and comes back at its end even where the player cannot tell when a sound ends.
struct Jingle {
    const char* file;
    float seconds;
};
constexpr Jingle kJingles[] = {
    {"magic-chime-06.mp3", 1.4f},
    {"CompletedDishMusic_CF.mp3", 2.6f},
    {"cf_sound_microwaveding.mp3", 1.2f},
};
constexpr float kDuckFadeSeconds = 0.15f;
constexpr float kDuckRiseSeconds = 0.6f;

float jingleSeconds(const char* file) {
    for (const Jingle& jingle : kJingles)
        if (std::strcmp(jingle.file, file) == 0) return jingle.seconds;
    return 0;
}
}  // namespace

SoundManager* SoundManager::sharedSoundManager() {
    static SoundManager* instance = new SoundManager();   // lives as long as the process
    return instance;
}

SoundManager::SoundManager() : audio_(&engine::AudioEngine::getInstance()) { resetForNewRun(); }

void SoundManager::resetForNewRun() {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    musicEnabled_ = settings.getBoolForKey(kMusicSwitchKey, true);
    soundEnabled_ = settings.getBoolForKey(kSoundSwitchKey, true);
    musicFile_.clear();
    musicLoop_ = false;
    musicResumable_ = musicEnabled_;
    // A fresh run starts with a fresh audio engine and scenes: nothing of the last one is stopped.
    sceneEffects_.clear();
    leavingEffects_.clear();
    repeats_.clear();
    // Room for the effects a scene keeps before ended ones are dropped: playing one allocates nothing.
    sceneEffects_.reserve(kEffectsBeforeForgetting);
    leavingEffects_.reserve(kEffectsBeforeForgetting);
}

int SoundManager::startEffect(const char* file) {
    if (!file) return -1;
    if (!soundEnabled_) {
        engine::trace::emit("sound", {{"file", file}, {"handle", -1}});   // asked for, not started
        return -1;
    }
    const int handle = audio_->playEffect(file, false, 1.0f, 0.0f, effectsGain_);
    if (const float seconds = jingleSeconds(file); seconds > 0)
        audio_->duckMusicUnder(handle, kMusicUnderJingle, seconds, kDuckFadeSeconds, kDuckRiseSeconds);
    return handle;
}

void SoundManager::setSoundEnabled(bool enabled) {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.setBoolForKey(kSoundSwitchKey, enabled);
    settings.flushInBackground();
    soundEnabled_ = enabled;
}

void SoundManager::setMusicEnabled(bool enabled) {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.setBoolForKey(kMusicSwitchKey, enabled);
    settings.flushInBackground();
    if (enabled == musicEnabled_) return;
    musicEnabled_ = enabled;
    if (!enabled) audio_->pauseBackgroundMusic();
    else if (!musicFile_.empty()) resumeMusic(musicFile_.c_str());
}

int SoundManager::playSound(const char* file) {
    const int handle = startEffect(file);
    if (handle == -1) return -1;
    if (sceneEffects_.size() >= kEffectsBeforeForgetting) forgetEndedEffects();
    sceneEffects_.push_back(handle);
    return handle;
}

int SoundManager::playSoundBeyondScene(const char* file) { return startEffect(file); }

void SoundManager::stopSound(int handle) {
    if (handle != -1) audio_->stopEffect(handle, kCutFadeSeconds);
}

void SoundManager::forgetEndedEffects() {
    std::erase_if(sceneEffects_, [this](int handle) { return !audio_->isEffectPlaying(handle); });
}

void SoundManager::stopEffects(std::vector<int>& handles) {
    std::vector<int> stopping;
    stopping.swap(handles);
    for (int handle : stopping) audio_->stopEffect(handle, kCutFadeSeconds);   // an ended one stops nothing
    stopping.clear();
    if (handles.empty()) handles.swap(stopping);   // the list keeps its room
}

// --- Repeats ---

int SoundManager::startRepeat(engine::Node* host, const char* file, float everySeconds) {
    if (!host || !file) return -1;
    if (!soundEnabled_) {
        startEffect(file);   // reported as asked for; no repeat runs for a switched-off sound
        return -1;
    }
    const int id = nextRepeat_++;
    const std::string name = file;
    // Every copy belongs to the scene, like any effect; stopRepeat stops the one playing last.
    Repeat& repeat = repeats_[id];
    repeat.handle = playSound(file);
    repeat.action = engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(everySeconds), engine::CallFunc::create([this, id, name] {
            auto it = repeats_.find(id);
            if (it != repeats_.end()) it->second.handle = playSound(name.c_str());
        })).get());
    host->runAction(repeat.action.get());
    return id;
}

void SoundManager::stopRepeat(int repeat) {
    auto it = repeats_.find(repeat);
    if (it == repeats_.end()) return;
    Repeat ended = std::move(it->second);
    repeats_.erase(it);
    if (ended.action && ended.action->getTarget() && engine::SceneHost::get())
        engine::SceneHost::get()->removeAction(ended.action.get());
    stopSound(ended.handle);
}

bool SoundManager::isRepeating(int repeat) const {
    auto it = repeats_.find(repeat);
    return it != repeats_.end() && it->second.action && it->second.action->getTarget();
}

int SoundManager::getRepeatHandle(int repeat) const {
    auto it = repeats_.find(repeat);
    return it == repeats_.end() ? -1 : it->second.handle;
}

// --- Leaving a scene ---

void SoundManager::leaveScene() {
    while (!repeats_.empty()) stopRepeat(repeats_.begin()->first);
    stopEffects(leavingEffects_);
    leavingEffects_.swap(sceneEffects_);
}

void SoundManager::stopLeftSoundsAfter(engine::Node* incoming, float afterSeconds) {
    if (!incoming) {
        stopEffects(leavingEffects_);
        return;
    }
    // On the incoming scene, so it waits until that scene runs and ends with it.
    incoming->runAction(engine::Sequence::create(engine::DelayTime::create(afterSeconds),
                                                 engine::CallFunc::create([this] { stopEffects(leavingEffects_); }))
                            .get());
}

void SoundManager::playMusic(const char* file, bool loop) {
    if (!file) return;
    if (musicFile_ != file) {
        audio_->playBackgroundMusic(file, loop);
    } else if (!audio_->isBackgroundMusicPlaying()) {
        audio_->resumeBackgroundMusic();
    }
    musicFile_ = file;
    musicLoop_ = loop;
    // Loaded and positioned but silent, so that a later resume continues it.
    if (!musicEnabled_) audio_->pauseBackgroundMusic();
}

void SoundManager::pauseMusic() { audio_->pauseBackgroundMusic(); }

void SoundManager::resumeMusic(const char* file) {
    if (!musicEnabled_) return;
    // Only a track that was started can be continued; before the first one there is nothing to
    // resume, so the asked-for file starts instead.
    if (!audio_->isBackgroundMusicPlaying() && musicResumable_ && !musicFile_.empty()) {
        audio_->resumeBackgroundMusic();
    } else if (!musicFile_.empty()) {
        audio_->playBackgroundMusic(musicFile_, musicLoop_);
    } else if (file && *file) {
        audio_->playBackgroundMusic(file, true);
        musicFile_ = file;
        musicLoop_ = true;
    }
    musicResumable_ = true;
}

void SoundManager::preloadSound(const char* file) {
    if (file) audio_->preloadEffect(file);
}

void SoundManager::preloadMusic(const char* file) {
    if (file) audio_->preloadBackgroundMusic(file);
}

void SoundManager::gainFocus() { resumeMusic(musicFile_.c_str()); }

void SoundManager::lostFocus() { pauseMusic(); }
