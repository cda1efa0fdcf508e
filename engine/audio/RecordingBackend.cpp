/*
 * Keeps the bookkeeping of a sound mixer without producing sound. Requests go through record()
 * before anything else, so the log also holds those that start nothing; queries and
 * finishChannel() leave no entry. An effect then passes findFile() and takeChannel(), and its
 * handle is a plain index into channels_. That channel stays busy until it is stopped, finished or
 * taken over by a newer sound. Music uses no channel: a file name and two flags hold its state.
 */
#include "engine/audio/RecordingBackend.h"

#include <algorithm>

#include "engine/system/Log.h"
#include "engine/system/Trace.h"
#include "engine/system/FileUtils.h"

namespace engine {

// At least one channel exists even for a count of 0 or less, so takeChannel() has an index to
// return.
RecordingBackend::RecordingBackend(int channelCount, bool keepCalls)
    : keepCalls_(keepCalls), channels_(std::max(1, channelCount)) {
    // Room for every call kept: a sound in a steady frame never grows the list.
    if (keepCalls_) calls_.reserve(kKeptCalls);
}

RecordingBackend::Call& RecordingBackend::record(std::string op, std::string file) {
    // Dropping 2048 entries at once makes the shift of the rest rare, instead of one shift per
    // call when full. The reference from an earlier record() is invalid after this.
    if (keepCalls_ && calls_.size() == kKeptCalls)
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(kKeptCalls / 2));
    // Resetting scratch_ keeps fields of the previous call, such as its channel, out of this one.
    Call& call = keepCalls_ ? calls_.emplace_back() : (scratch_ = Call{});
    call.time = trace::now();   // game time, from the Director's clock
    call.op = std::move(op);
    call.file = std::move(file);
    return call;
}

bool RecordingBackend::findFile(const std::string& file) {
    // Found once, found for good: a sound played again looks nothing up.
    if (foundFiles_.find(file) != foundFiles_.end()) return true;
    if (FileUtils::getInstance().isFileExist(file)) {
        foundFiles_.insert(file);
        return true;
    }
    // A miss silences later warnings but not later lookups, so a file that turns up afterwards is
    // found.
    if (missingReported_.insert(file).second) log::warn("audio: cannot find '", file, "', playing nothing");
    return false;
}

// The lowest free channel; when all are busy, the oldest one-shot sound gives way (a loop
// only when every channel loops), as the SDL backend does.
int RecordingBackend::takeChannel() {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (!channels_[i].busy) return static_cast<int>(i);
    int oldest = -1;
    // The second pass runs when the first found no one-shot. With start orders 5 (loop), 7 and 6,
    // the first pass picks the third channel, though the loop is older.
    for (int pass = 0; pass < 2 && oldest < 0; ++pass)
        for (size_t i = 0; i < channels_.size(); ++i) {
            if (pass == 0 && channels_[i].loop) continue;
            if (oldest < 0 || channels_[i].startOrder < channels_[oldest].startOrder)
                oldest = static_cast<int>(i);
        }
    return oldest;
}

int RecordingBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Call& call = record("playEffect", file);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    // The entry keeps its default channel of -1, which marks a play that started nothing.
    if (!findFile(file)) return -1;
    int channel = takeChannel();
    channels_[channel] = {true, loop, ++playCount_, gain};
    call.channel = channel;
    return channel;
}

void RecordingBackend::stopChannel(int channel) {
    record("stopChannel").channel = channel;
    // A handle of -1 from a failed play is logged but changes nothing.
    if (channel >= 0 && channel < static_cast<int>(channels_.size())) channels_[channel].busy = false;
}

bool RecordingBackend::isChannelPlaying(int channel) {
    return channel >= 0 && channel < static_cast<int>(channels_.size()) && channels_[channel].busy;
}

void RecordingBackend::setChannelGain(int channel, float gain) {
    Call& call = record("setChannelGain");
    call.channel = channel;
    call.gain = gain;
    if (channel >= 0 && channel < static_cast<int>(channels_.size())) channels_[channel].gain = gain;
}

float RecordingBackend::getChannelGain(int channel) const {
    // A gain set on a free channel stays hidden here, and the next playEffect() overwrites it.
    if (channel < 0 || channel >= static_cast<int>(channels_.size()) || !channels_[channel].busy) return 0;
    return channels_[channel].gain;
}

void RecordingBackend::finishChannel(int channel) {
    if (channel >= 0 && channel < static_cast<int>(channels_.size())) channels_[channel].busy = false;
}

void RecordingBackend::stopAllEffects() {
    record("stopAllEffects");
    for (Channel& channel : channels_) channel.busy = false;
}

void RecordingBackend::preloadEffect(const std::string& file) {
    record("preloadEffect", file);
    // Looking the file up now gives the warning for a missing one at preload time.
    findFile(file);
}

void RecordingBackend::pauseAllEffects() {
    record("pauseAllEffects");
    // Channels stay busy while paused, so isChannelPlaying() still returns true for them.
    effectsPaused_ = true;
}

void RecordingBackend::resumeAllEffects() {
    record("resumeAllEffects");
    effectsPaused_ = false;
}

void RecordingBackend::preloadMusic(const std::string& file) {
    record("preloadMusic", file);
    findFile(file);
}

void RecordingBackend::playMusic(const std::string& file, bool loop) {
    record("playMusic", file).loop = loop;
    bool found = findFile(file);
    // A missing file also ends the track that was playing.
    musicFile_ = found ? file : std::string();
    musicPlaying_ = found;
    musicPaused_ = false;
}

void RecordingBackend::stopMusic() {
    record("stopMusic");
    // musicFile_ stays, so getMusicFile() still names the last track after a stop.
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingBackend::pauseMusic() {
    record("pauseMusic");
    if (musicPlaying_) musicPaused_ = true;
}

void RecordingBackend::resumeMusic() {
    record("resumeMusic");
    musicPaused_ = false;
}

bool RecordingBackend::isMusicPlaying() { return musicPlaying_ && !musicPaused_; }

void RecordingBackend::setMusicGain(float gain) {
    record("setMusicGain").gain = gain;
    musicGain_ = gain;
}

}  // namespace engine
