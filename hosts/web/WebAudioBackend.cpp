/*
 * Passes each audio request from C++ to the page's JavaScript audio object through small EM_JS
 * functions, which do nothing or return a fixed value when that object is absent. Requests that
 * name a file first turn the name into a path in the page's file system, and only a found path
 * goes on to be played or preloaded. The constructor opens the page's side and the destructor
 * closes it. No channel or music state is kept here, so questions about what is playing are put to
 * the page each time.
 */
#include "hosts/web/WebAudioBackend.h"

#include <emscripten.h>

#include <set>
#include <string>

#include "engine/system/FileUtils.h"
#include "engine/system/Log.h"

namespace hosts {
namespace {

// The page's audio object (page/audio.js); absent, every call does nothing.
EM_JS(void, webAudioOpen, (int channels), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.open(channels, FS);
});
EM_JS(void, webAudioClose, (), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.close();
});
// Returns -1 without the page's object, the same answer playEffect gives for a missing file.
// UTF8ToString copies the text into a JavaScript string, so the path's memory need only last for
// this call.
EM_JS(int, webAudioPlay, (const char* path, int loop, float pitch, float pan, float gain), {
    if (typeof crustarooAudio === "undefined") return -1;
    return crustarooAudio.play(UTF8ToString(path), !!loop, pitch, pan, gain);
});
EM_JS(void, webAudioStop, (int channel), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.stop(channel);
});
// The && binds tighter than the ?:, so an absent object gives 0 and isPlaying is not called on it.
EM_JS(int, webAudioIsPlaying, (int channel), {
    return typeof crustarooAudio !== "undefined" && crustarooAudio.isPlaying(channel) ? 1 : 0;
});
EM_JS(void, webAudioSetGain, (int channel, float gain), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.setGain(channel, gain);
});
EM_JS(void, webAudioStopAll, (), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.stopAll();
});
EM_JS(void, webAudioPreload, (const char* path), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.preload(UTF8ToString(path));
});
EM_JS(void, webAudioHoldEffects, (int held), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.holdEffects(!!held);
});
EM_JS(void, webAudioPlayMusic, (const char* path, int loop), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.playMusic(UTF8ToString(path), !!loop);
});
EM_JS(void, webAudioStopMusic, (), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.stopMusic();
});
EM_JS(void, webAudioHoldMusic, (int held), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.holdMusic(!!held);
});
EM_JS(void, webAudioSetMusicGain, (float gain), {
    if (typeof crustarooAudio !== "undefined") crustarooAudio.setMusicGain(gain);
});
EM_JS(int, webAudioIsMusicPlaying, (), {
    return typeof crustarooAudio !== "undefined" && crustarooAudio.isMusicPlaying() ? 1 : 0;
});

// The file's place in the page's file system; "" and one warning a file when it is missing.
std::string locate(const std::string& file) {
    std::string path = engine::FileUtils::getInstance().fullPathForFilename(file);
    // Shared by effects, preloads and music for the whole run: a name reported at preload stays
    // silent when played.
    static std::set<std::string> reported;
    // insert().second is true only the first time a name goes in: three requests for one missing
    // file log once and return "" three times. Found files never enter the set.
    if (path.empty() && reported.insert(file).second)
        engine::log::warn("audio: cannot find '", file, "', playing nothing");
    return path;
}

}  // namespace

WebAudioBackend::WebAudioBackend() { webAudioOpen(kChannels); }

WebAudioBackend::~WebAudioBackend() { webAudioClose(); }

int WebAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::string path = locate(file);
    if (path.empty()) return -1;
    return webAudioPlay(path.c_str(), loop, pitch, pan, gain);
}

void WebAudioBackend::stopChannel(int channel) { webAudioStop(channel); }

bool WebAudioBackend::isChannelPlaying(int channel) { return webAudioIsPlaying(channel) != 0; }

void WebAudioBackend::setChannelGain(int channel, float gain) { webAudioSetGain(channel, gain); }

void WebAudioBackend::stopAllEffects() { webAudioStopAll(); }

void WebAudioBackend::preloadEffect(const std::string& file) {
    std::string path = locate(file);
    if (!path.empty()) webAudioPreload(path.c_str());
}

// Pausing and resuming are one page call with 1 or 0; music has its own, so holding effects sends
// nothing about music.
void WebAudioBackend::pauseAllEffects() { webAudioHoldEffects(1); }

void WebAudioBackend::resumeAllEffects() { webAudioHoldEffects(0); }

// Music is preloaded by the same page call as effects, so the page is not told which of the two
// the file is for.
void WebAudioBackend::preloadMusic(const std::string& file) { preloadEffect(file); }

void WebAudioBackend::playMusic(const std::string& file, bool loop) {
    std::string path = locate(file);
    if (path.empty()) {
        webAudioStopMusic();   // a missing file stops what played and starts nothing
        return;
    }
    webAudioPlayMusic(path.c_str(), loop);
}

void WebAudioBackend::stopMusic() { webAudioStopMusic(); }

void WebAudioBackend::pauseMusic() { webAudioHoldMusic(1); }

void WebAudioBackend::resumeMusic() { webAudioHoldMusic(0); }

bool WebAudioBackend::isMusicPlaying() { return webAudioIsMusicPlaying() != 0; }

void WebAudioBackend::setMusicGain(float gain) { webAudioSetMusicGain(gain); }

}  // namespace hosts
