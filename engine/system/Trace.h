// Trace: the events a player would notice (scene entered, sound played, setting written, picture
// saved, host dialog asked), reported by the engine for tests and tools. The headless host prints
// them as JSON lines; tests subscribe and read them. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

namespace engine::trace {

struct Event {
    double t = 0;        // game time in seconds
    std::string event;   // "scene", "sound", "sound-stop", "music", "setting", "flush", "picture", "host",
                         // and the application's own (the game's gallery: "page")
    std::vector<std::pair<std::string, Value>> fields;   // in the order they are printed

    const Value* find(const std::string& key) const;
    std::string toJson() const;   // one line, no newline: {"t":0.00,"event":"scene","name":"TitleScene"}
};

using Listener = std::function<void(const Event&)>;
int addListener(Listener listener);   // returns an id for removeListener
void removeListener(int id);

// Game time source; the Director installs its clock.
void setClock(std::function<double()> clock);
// The game time now, in seconds (0 before a clock is installed).
double now();

void emit(std::string event, std::vector<std::pair<std::string, Value>> fields = {});
// Whether anyone listens: a caller on a steady path checks it before building an event's fields.
bool isListening();

// A JSON string literal with quotes and escapes, for writers of JSON: valid whatever the bytes.
// Well-formed UTF-8 is kept as it is, control characters and U+2028/U+2029 are \u escapes, and
// each byte that belongs to no character (a path in another encoding) becomes \ufffd.
std::string jsonQuote(const std::string& text);

}  // namespace engine::trace
