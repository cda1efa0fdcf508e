#include "game/services/SoundManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/system/Trace.h"
#include "engine/system/SettingsStore.h"

namespace {
constexpr const char* kMusicSwitchKey = "ninja_music_opt";
constexpr const char* kSoundSwitchKey = "ninja_sound_opt";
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
}

int SoundManager::playSound(const char* file) {
    if (!file) return -1;
    if (!soundEnabled_) {
        engine::trace::emit("sound", {{"file", file}, {"handle", -1}});   // asked for, not started
        return -1;
    }
    return audio_->playEffect(file, false, 1.0f, 0.0f, effectsGain_);
}

void SoundManager::setSoundEnabled(bool enabled) {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.setBoolForKey(kSoundSwitchKey, enabled);
    settings.flush();
    soundEnabled_ = enabled;
}

void SoundManager::setMusicEnabled(bool enabled) {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.setBoolForKey(kMusicSwitchKey, enabled);
    settings.flush();
    if (enabled == musicEnabled_) return;
    musicEnabled_ = enabled;
    if (!enabled) audio_->pauseBackgroundMusic();
    else if (!musicFile_.empty()) resumeMusic(musicFile_.c_str());
}

void SoundManager::stopSound(int handle) {
    if (handle != -1) audio_->stopEffect(handle);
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
