// JSON value files: read a JSON file found through the search paths and turn it into the
// engine's generic values. A missing, empty or malformed file gives a none value (and one log
// line naming the file when it exists but cannot be parsed); nothing throws.
#pragma once

#include <string>

#include "engine/base/Value.h"

struct json_t;

// The whole file parsed; none when it is missing, empty or not JSON.
engine::Value getValueFromFile(const std::string& path);
// The file's top-level array; empty when the file gives none or holds something else.
engine::ValueVector getValueVectorFromJson(const std::string& path);
// Converts the node and releases one reference to it (freeing it when that was the last).
engine::Value convertFrom(json_t* json);
// Converts the node, keeping it. Objects become maps (a later duplicate key wins), arrays vectors,
// integers 32-bit integers (their low 32 bits), reals doubles; null and a null node give none.
engine::Value convertFrom_(const json_t* json);
