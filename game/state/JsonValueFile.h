// JSON value files: read a JSON file found through the search paths and turn it into the
// engine's generic values. A missing, empty, malformed or oversized file gives a none value (and
// one log line naming the file when it exists but cannot be used); nothing throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Value.h"

struct json_t;

// The game's JSON files are a few KiB (the catalogue about 5): a file over this is refused unread,
// so ten million items cost neither memory nor a slow start.
constexpr size_t kMaxJsonFileBytes = 1u << 20;

// The whole file parsed; none when it is missing, empty, over maxBytes or not JSON.
engine::Value getValueFromFile(const std::string& path, size_t maxBytes = kMaxJsonFileBytes);
// Text already read; label names it in the log line of a parse error.
engine::Value parseJsonValue(std::string_view text, const std::string& label);
// The file's top-level array; empty when the file gives none or holds something else.
engine::ValueVector getValueVectorFromJson(const std::string& path);
// Converts the node and releases one reference to it (freeing it when that was the last).
engine::Value convertFrom(json_t* json);
// Converts the node, keeping it. Objects become maps (a later duplicate key wins), arrays vectors,
// integers 32-bit integers (their low 32 bits), reals doubles; null and a null node give none.
engine::Value convertFrom_(const json_t* json);
