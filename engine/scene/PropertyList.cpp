/*
 * Turns the bytes of an XML property list into engine Values. readDictionary has pugixml parse
 * them, checks that the root holds a single dict, and passes it to convertDict, which pairs each
 * key with the element after it. Nested containers go through convert, which recurses and counts
 * the depth, while scalars end in scalarValue. The first error stops the whole walk and its reason
 * travels up through the error string; read folds the finished entries into a map.
 */
#include "engine/scene/PropertyList.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <pugixml.hpp>

namespace engine {

namespace {

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Matches the exact, case-sensitive element name and leaves kind untouched when nothing matches.
// The name key is not in the table, so a key element inside an array is reported as unknown.
bool kindFromName(std::string_view name, PropertyList::Kind& kind) {
    using K = PropertyList::Kind;
    static constexpr std::pair<std::string_view, K> kNames[] = {
        {"real", K::Real}, {"integer", K::Integer}, {"string", K::String}, {"true", K::True},
        {"false", K::False}, {"dict", K::Dict}, {"array", K::Array}, {"data", K::Data},
        {"date", K::Date}};
    for (const auto& [n, k] : kNames)
        if (n == name) { kind = k; return true; }
    return false;
}

// Text of an element: all its PCDATA/CDATA children joined (pugixml splits around comments).
std::string elementText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

Value scalarValue(PropertyList::Kind kind, std::string_view text) {
    using K = PropertyList::Kind;
    switch (kind) {
        case K::True: return Value(true);
        case K::False: return Value(false);
        case K::Real:
        case K::Integer: {
            std::string_view t = text;
            // from_chars accepts no leading plus sign, so "+5" is parsed as "5".
            if (!t.empty() && t.front() == '+') t.remove_prefix(1);
            double number = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
            // The whole text must be used up: "12px" stops at the p and gives an empty Value.
            // from_chars also reads inf and nan, which isfinite turns away.
            if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(number))
                return Value();   // empty or unreadable: the caller sees kind and text
            // An integer element becomes an int only when it is whole and fits: 3.0 gives int 3,
            // while 2.5 and 3000000000 stay doubles. A real element stays a double even for 3.
            if (kind == K::Integer && number == std::floor(number) && std::fabs(number) <= 2147483647.0)
                return Value(static_cast<int>(number));
            return Value(number);
        }
        // Strings, dates and data keep their text; the base64 of a data element is not decoded
        // here.
        default: return Value(std::string(text));
    }
}

bool convert(const pugi::xml_node& node, Value& out, std::string& error, int depth);

// Fills whichever of entries and map is not null: the root dictionary asks for the ordered list, a
// nested one for the map. pendingKey holds a key until its value element arrives, so keys and
// values must alternate.
bool convertDict(const pugi::xml_node& dict, std::vector<PropertyList::Entry>* entries, ValueMap* map,
                 std::string& error, int depth) {
    pugi::xml_node pendingKey;
    for (pugi::xml_node child : dict.children()) {
        if (child.type() != pugi::node_element) continue;
        std::string_view name = child.name();
        if (name == "key") {
            if (pendingKey) {
                error = "key '" + std::string(PropertyList::trim(elementText(pendingKey))) + "' has no value";
                return false;
            }
            pendingKey = child;
            continue;
        }
        if (!pendingKey) {
            error = "a <" + std::string(name) + "> value without a key";
            return false;
        }
        PropertyList::Entry entry;
        entry.key = std::string(PropertyList::trim(elementText(pendingKey)));
        // Cleared once its text is copied, so the next value must bring its own key.
        pendingKey = pugi::xml_node();
        if (!kindFromName(name, entry.kind)) {
            error = "unknown element <" + std::string(name) + "> for key '" + entry.key + "'";
            return false;
        }
        if (entry.kind == PropertyList::Kind::Dict || entry.kind == PropertyList::Kind::Array) {
            if (!convert(child, entry.value, error, depth + 1)) return false;
        } else {
            entry.text = std::string(PropertyList::trim(elementText(child)));
            entry.value = scalarValue(entry.kind, entry.text);
        }
        // The map takes its copy first, because the push_back below moves the entry away.
        if (map) (*map)[entry.key] = entry.value;
        if (entries) entries->push_back(std::move(entry));
    }
    // A key at the very end has no later element to expose it, so it is caught here.
    if (pendingKey) {
        error = "key '" + std::string(PropertyList::trim(elementText(pendingKey))) + "' has no value";
        return false;
    }
    return true;
}

bool convert(const pugi::xml_node& node, Value& out, std::string& error, int depth) {
    // The root dictionary is depth 0, and each nested container or array item adds one, so 64 is
    // still accepted and 65 fails.
    if (depth > 64) {   // a hostile file could nest deep enough to exhaust the stack
        error = "nested too deeply";
        return false;
    }
    PropertyList::Kind kind;
    if (!kindFromName(node.name(), kind)) {
        error = "unknown element <" + std::string(node.name()) + ">";
        return false;
    }
    if (kind == PropertyList::Kind::Dict) {
        ValueMap map;
        if (!convertDict(node, nullptr, &map, error, depth)) return false;
        out = Value(std::move(map));
        return true;
    }
    if (kind == PropertyList::Kind::Array) {
        ValueVector items;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            Value item;
            if (!convert(child, item, error, depth + 1)) return false;
            items.push_back(std::move(item));
        }
        out = Value(std::move(items));
        return true;
    }
    // trim returns a view into the temporary string, which lives until this statement ends;
    // scalarValue copies the text it keeps.
    out = scalarValue(kind, PropertyList::trim(elementText(node)));
    return true;
}

}  // namespace

std::string_view PropertyList::trim(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}

const char* PropertyList::kindName(Kind kind) {
    switch (kind) {
        case Kind::Real: return "real";
        case Kind::Integer: return "integer";
        case Kind::String: return "string";
        case Kind::True: return "true";
        case Kind::False: return "false";
        case Kind::Dict: return "dict";
        case Kind::Array: return "array";
        case Kind::Data: return "data";
        case Kind::Date: return "date";
    }
    return "?";
}

bool PropertyList::readDictionary(std::string_view bytes, std::vector<Entry>& entries, std::string& error) {
    entries.clear();
    // Checked before the XML parse so that a binary file gets its own reason rather than a syntax
    // error.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0) {
        error = "binary plist not supported";
        return false;
    }
    // The nodes used below are handles into this document, so it must outlive the conversion.
    pugi::xml_document document;
    // parse_default without DOCTYPE handling beyond skipping it: pugixml never fetches a DTD.
    pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        error = std::string("not a property list: not well-formed XML (") + result.description() +
                " at byte " + std::to_string(result.offset) + ")";
        return false;
    }
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "plist") {
        error = "not a property list: the root element is <" + std::string(root.name()) + ">, not <plist>";
        return false;
    }
    pugi::xml_node dict;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (dict || std::string_view(child.name()) != "dict") {
            error = "not a property list: <plist> must hold exactly one <dict>";
            return false;
        }
        dict = child;
    }
    if (!dict) {
        error = "not a property list: no <dict>";
        return false;
    }
    std::string reason;
    if (!convertDict(dict, &entries, nullptr, reason, 0)) {
        error = "not a property list: " + reason;
        // Entries read before the error are dropped, so a failure leaves the list empty.
        entries.clear();
        return false;
    }
    return true;
}

Value PropertyList::read(std::string_view bytes, std::string& error) {
    std::vector<Entry> entries;
    if (!readDictionary(bytes, entries, error)) return Value();
    // An empty dictionary still gives an empty map, which differs from the None returned on
    // failure.
    ValueMap map;
    for (Entry& entry : entries) map[entry.key] = std::move(entry.value);
    return Value(std::move(map));
}

}  // namespace engine
