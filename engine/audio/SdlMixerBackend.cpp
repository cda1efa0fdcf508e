/*
 * Plays sound by passing calls on to SDL_mixer, on a device opened by the first play or preload.
 * Once open() has run, either opened_ or silent_ is set, and the methods choose their path by
 * these two: the silent backend, the mixer, or nothing to act on yet. A file name becomes a full
 * path in findFile(), then a decoded sound in decodeOnce(), whose maps own the sounds until the
 * destructor. channels_ runs parallel to the mixer's own channels and holds what takeChannel()
 * needs to choose which sound gives way.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"

namespace engine {
namespace {
constexpr int kSampleRate = 44100;
constexpr int kChunkFrames = 1024;   // about 23 ms of latency at 44.1 kHz

// Maps 0..1 to 0..MIX_MAX_VOLUME (128), so 0.5 gives 64 and 1.5 gives 128. The clamp matters below
// zero too: SDL_mixer takes a negative volume as a query and would leave the old one in place.
int mixerVolume(float gain) { return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

// channels_ is sized from the clamped member, which works because channelCount_ is declared before
// it.
SdlMixerBackend::SdlMixerBackend(int channelCount)
    : channelCount_(std::max(1, channelCount)), channels_(channelCount_) {}

SdlMixerBackend::~SdlMixerBackend() {
    if (!opened_) return;
    // Playback stops before the sounds are freed, since the mixer reads their memory while they
    // play.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    for (auto& [path, music] : music_)
        if (music) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    // If SDL audio was already running before open(), it is left running for whoever started it.
    if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerBackend::open() {
    if (opened_) return true;
    // A failed open is not tried again: the backend stays silent for the rest of its life.
    if (silent_) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::warn("audio: no sound device (", SDL_GetError(), "); playing silently");
            silent_ = std::make_unique<RecordingBackend>(channelCount_, false);
            return false;
        }
        initedAudio_ = true;
    }
    // Mix_Init returns the formats it has as bits. Without MP3 the device still opens, and WAV
    // files can play.
    if (!(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3))
        log::warn("audio: MP3 decoding unavailable (", Mix_GetError(), ")");
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        log::warn("audio: cannot open the sound device (", Mix_GetError(), "); playing silently");
        // Undone here because the destructor returns early when opened_ is false.
        Mix_Quit();
        if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedAudio_ = false;
        silent_ = std::make_unique<RecordingBackend>(channelCount_, false);
        return false;
    }
    // The mixer must have as many channels as channels_ has entries, as one index is used for
    // both.
    Mix_AllocateChannels(channelCount_);
    Mix_VolumeMusic(mixerVolume(musicGain_));
    opened_ = true;
    return true;
}

// Only calls that start or load something open the device; the others have nothing to act on
// before it is open.
bool SdlMixerBackend::ready() { return opened_ || open(); }

std::string SdlMixerBackend::findFile(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    // A missing file gives an empty path, which decodeOnce() turns into nullptr.
    if (path.empty() && missingReported_.insert(file).second)
        log::warn("audio: cannot find '", file, "', playing nothing");
    return path;
}

namespace {

// Decodes a file once: a failure is kept too (as nullptr), so it is reported once.
template <typename Sound, typename Decode>
Sound* decodeOnce(std::map<std::string, Sound*>& decoded, const std::string& path, Decode decode, const char* what) {
    if (path.empty()) return nullptr;
    // The key is the full path, so two names that resolve to one file share one decoded sound. The
    // map keeps ownership; callers must not free the result.
    auto found = decoded.find(path);
    if (found != decoded.end()) return found->second;
    Sound* sound = decode(path.c_str());
    if (!sound) log::warn("audio: cannot decode ", what, "'", path, "' (", Mix_GetError(), ")");
    decoded[path] = sound;
    return sound;
}

}  // namespace

Mix_Chunk* SdlMixerBackend::loadChunk(const std::string& file) {
    // SDL_mixer converts a chunk to the device's format while loading, so callers go through
    // ready() first.
    return decodeOnce(chunks_, findFile(file), [](const char* path) { return Mix_LoadWAV(path); }, "");
}

Mix_Music* SdlMixerBackend::loadMusic(const std::string& file) {
    return decodeOnce(music_, findFile(file), [](const char* path) { return Mix_LoadMUS(path); }, "music ");
}

// The lowest free channel; when all are busy the oldest one-shot sound gives way, and a loop
// only when every channel loops, so a long sizzle is not cut by a burst of pops.
int SdlMixerBackend::takeChannel() {
    // The mixer itself is asked, so a sound that has played out frees its channel without any
    // bookkeeping here. A paused channel still counts as playing.
    for (int i = 0; i < channelCount_; ++i)
        if (!Mix_Playing(i)) return i;
    int oldest = -1;
    for (int pass = 0; pass < 2 && oldest < 0; ++pass)
        for (int i = 0; i < channelCount_; ++i) {
            if (pass == 0 && channels_[i].loop) continue;
            if (oldest < 0 || channels_[i].startOrder < channels_[oldest].startOrder) oldest = i;
        }
    // Halting a channel also removes its effects, so this has to come before playEffect() sets the
    // panning.
    Mix_HaltChannel(oldest);
    return oldest;
}

int SdlMixerBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // When ready() is false, open() has already created silent_, so the pointer is set.
    if (!ready()) return silent_->playEffect(file, loop, pitch, pan, gain);
    // SDL_mixer cannot change pitch without resampling the chunk; the game only uses 1, so
    // other values play as recorded.
    (void)pitch;
    Mix_Chunk* chunk = loadChunk(file);
    if (!chunk) return -1;
    int channel = takeChannel();
    pan = std::clamp(pan, -1.0f, 1.0f);
    // The nearer side stays at full level and the other fades. A pan of 0.5 gives left 128 and
    // right 255; a pan of -1 gives 255 and 0. The clamp above keeps the level from going negative,
    // which would not fit a Uint8.
    auto side = [](float level) { return static_cast<Uint8>(std::lround(255 * std::min(1.0f, level))); };
    Mix_SetPanning(channel, side(1 - pan), side(1 + pan));   // 255/255 at the centre removes the effect
    // Volume belongs to the channel and outlasts a sound, so it is set for each play, before the
    // first samples are mixed.
    Mix_Volume(channel, mixerVolume(gain));
    // The count here is of extra repeats, so 0 plays once, unlike the count for Mix_PlayMusic.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log::warn("audio: cannot play '", file, "' (", Mix_GetError(), ")");
        return -1;
    }
    channels_[channel] = {loop, ++playCount_};
    return channel;
}

void SdlMixerBackend::stopChannel(int channel) {
    if (silent_) return silent_->stopChannel(channel);
    // The range check does more than guard the array: SDL_mixer reads -1 as all channels, so the
    // handle of a failed play would otherwise silence everything.
    if (opened_ && channel >= 0 && channel < channelCount_) Mix_HaltChannel(channel);
}

bool SdlMixerBackend::isChannelPlaying(int channel) {
    if (silent_) return silent_->isChannelPlaying(channel);
    // Mix_Playing(-1) would return the number of playing channels, so -1 must be ruled out first.
    return opened_ && channel >= 0 && channel < channelCount_ && Mix_Playing(channel);
}

void SdlMixerBackend::setChannelGain(int channel, float gain) {
    if (silent_) return silent_->setChannelGain(channel, gain);
    // Here too, -1 would change the volume of all channels.
    if (opened_ && channel >= 0 && channel < channelCount_) Mix_Volume(channel, mixerVolume(gain));
}

void SdlMixerBackend::stopAllEffects() {
    if (silent_) return silent_->stopAllEffects();
    if (opened_) Mix_HaltChannel(-1);
}

void SdlMixerBackend::preloadEffect(const std::string& file) {
    if (!ready()) return silent_->preloadEffect(file);
    // The chunk stays in chunks_, so a later play of this file needs no decoding.
    loadChunk(file);
}

void SdlMixerBackend::pauseAllEffects() {
    if (silent_) return silent_->pauseAllEffects();
    if (opened_) Mix_Pause(-1);
}

void SdlMixerBackend::resumeAllEffects() {
    if (silent_) return silent_->resumeAllEffects();
    if (opened_) Mix_Resume(-1);
}

void SdlMixerBackend::preloadMusic(const std::string& file) {
    if (!ready()) return silent_->preloadMusic(file);
    loadMusic(file);
}

void SdlMixerBackend::playMusic(const std::string& file, bool loop) {
    if (!ready()) return silent_->playMusic(file, loop);
    Mix_Music* music = loadMusic(file);
    if (!music) {
        // A track that cannot be loaded still ends the previous one, as in RecordingBackend.
        Mix_HaltMusic();
        return;
    }
    // loops: -1 forever; 1 plays once.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        log::warn("audio: cannot play music '", file, "' (", Mix_GetError(), ")");
        return;
    }
    Mix_ResumeMusic();   // a pause before this play must not hold the new track
}

void SdlMixerBackend::stopMusic() {
    if (silent_) return silent_->stopMusic();
    if (opened_) Mix_HaltMusic();
}

void SdlMixerBackend::pauseMusic() {
    if (silent_) return silent_->pauseMusic();
    if (opened_) Mix_PauseMusic();
}

void SdlMixerBackend::resumeMusic() {
    if (silent_) return silent_->resumeMusic();
    if (opened_) Mix_ResumeMusic();
}

bool SdlMixerBackend::isMusicPlaying() {
    if (silent_) return silent_->isMusicPlaying();
    // Mix_PlayingMusic stays true during a pause, hence the second test.
    return opened_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerBackend::setMusicGain(float gain) {
    // Stored before any device check, so that open() can apply a gain set earlier. The value is
    // kept as given; mixerVolume() clamps it on use.
    musicGain_ = gain;
    if (silent_) return silent_->setMusicGain(gain);
    if (opened_) Mix_VolumeMusic(mixerVolume(gain));
}

}  // namespace engine
