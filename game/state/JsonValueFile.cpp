/*
 * Turns JSON text into engine values in three steps: read the file, parse it with jansson, convert
 * the node tree recursively. The parsed tree lives just from json_loadb to convertFrom, which
 * copies it into values and then releases it, so no json_t outlasts a load. Failure travels as a
 * none value at each step, and the array loader turns that into an empty vector.
 */
#include "game/state/JsonValueFile.h"

#include <jansson.h>

#include <cstdint>

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

Value getValueFromFile(const std::string& path, size_t maxBytes) {
    std::string text = engine::FileUtils::getInstance().getStringFromFile(path, maxBytes);   // logs one too large
    // Returning here keeps a missing or refused file from also being reported as a parse error.
    if (text.empty()) return Value();
    return parseJsonValue(text, path);
}

Value parseJsonValue(std::string_view text, const std::string& label) {
    json_error_t error;
    // JSON_DECODE_ANY also accepts a bare scalar such as 5 at the top level, not just an object or
    // array.
    json_t* json = json_loadb(text.data(), text.size(), JSON_DECODE_ANY, &error);
    if (!json) {
        engine::log::warn("JSON: cannot read '", label, "' (line ", error.line, ": ", error.text, ")");
        return Value();
    }
    return convertFrom(json);
}

ValueVector getValueVectorFromJson(const std::string& path) {
    Value value = getValueFromFile(path);
    if (value.isNull()) return {};
    return value.asValueVector();   // empty when the top level is not an array
}

Value convertFrom(json_t* json) {
    // Converted before the release, because keys and strings are read out of the node.
    Value value = convertFrom_(json);
    if (json) json_decref(json);
    return value;
}

Value convertFrom_(const json_t* json) {
    if (!json) return Value();
    switch (json_typeof(json)) {
        case JSON_OBJECT: {
            ValueMap map;
            const char* key = nullptr;
            json_t* member = nullptr;
            json_object_foreach(const_cast<json_t*>(json), key, member) map[key] = convertFrom_(member);
            return Value(std::move(map));
        }
        case JSON_ARRAY: {
            ValueVector vector;
            vector.reserve(json_array_size(json));
            for (size_t index = 0; index < json_array_size(json); ++index)
                vector.push_back(convertFrom_(json_array_get(json, index)));
            return Value(std::move(vector));
        }
        case JSON_STRING: return Value(std::string(json_string_value(json), json_string_length(json)));
        case JSON_INTEGER: {
            // Only the low 32 bits are kept, as the catalogue's integers are 32-bit.
            auto low = static_cast<uint32_t>(static_cast<uint64_t>(json_integer_value(json)));
            return Value(static_cast<int>(static_cast<int32_t>(low)));
        }
        case JSON_REAL: return Value(json_real_value(json));
        case JSON_TRUE: return Value(true);
        case JSON_FALSE: return Value(false);
        case JSON_NULL: return Value();
    }
    return Value();
}
