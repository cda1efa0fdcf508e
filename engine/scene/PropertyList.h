// PropertyList: reads Apple XML property lists (the particle files' format) through pugixml.
// The root dictionary comes back as an ordered list of entries that keep each value's element
// kind and trimmed text, so a loader can apply its own number rules; toValue() gives engine::Value.
// Errors (binary plist, bad XML, no dictionary, a key without a value) give false and a reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class PropertyList {
public:
    enum class Kind { Real, Integer, String, True, False, Dict, Array, Data, Date };

    struct Entry {
        std::string key;    // trimmed
        Kind kind = Kind::String;
        std::string text;   // trimmed text of a scalar element; empty for containers
        Value value;        // the element as a Value (nested containers converted too)
    };

    // Parses the bytes of a whole file; entries keep the file's order, duplicates included.
    static bool readDictionary(std::string_view bytes, std::vector<Entry>& entries, std::string& error);
    // The root dictionary as a ValueMap value (a later duplicate key wins); None on error.
    static Value read(std::string_view bytes, std::string& error);

    static const char* kindName(Kind kind);
    static std::string_view trim(std::string_view text);   // ASCII whitespace
};

}  // namespace engine
