/*
 * Hands out timed events to subscribed listeners and turns an event into one line of JSON. A
 * caller's emit stamps the fields with the game clock, then calls the listeners one after another
 * before it returns. Listeners, the id counter and the clock are process-wide state without a
 * lock, so calls must stay on one thread. Text output runs from toJson through appendJson, which
 * recurses into nested values, and strings go through jsonQuote, which relies on utf8Sequence to
 * tell characters from broken bytes.
 */
#include "engine/system/Trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

namespace engine::trace {
namespace {
// Built on first use, so a listener can be added even while other globals are still being
// initialised. The map is ordered by id, which makes listeners run in the order they were added.
std::map<int, Listener>& listeners() {
    static std::map<int, Listener> all;
    return all;
}
int nextId = 1;
std::function<double()> gameClock;

// The length of the well-formed UTF-8 sequence starting at text[at] and its code point, or 0 when
// the byte there starts none: a stray continuation byte, an overlong form, a surrogate, a code
// point past U+10FFFF or a sequence cut short.
size_t utf8Sequence(const std::string& text, size_t at, uint32_t* codePoint) {
    // Reading past the end gives 0, which is below the range of a continuation byte, so a sequence
    // cut short fails the check in the loop.
    auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    unsigned lead = byte(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;   // the range of the second byte; later ones are 80..BF
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;        // overlong below U+0800
        else if (lead == 0xED) high = 0x9F;  // U+D800..U+DFFF are surrogates, not characters
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;        // overlong below U+10000
        else if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // Keeps only the payload bits of the lead byte, and each later byte adds six. For E2 82 AC the
    // mask is 0x0F: 2, then 0x82, then 0x20AC.
    uint32_t value = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        unsigned next = byte(i);
        // Only the second byte has the narrowed range: ED A0 80 stops here because A0 is above 9F.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
        value = value << 6 | (next & 0x3F);
    }
    *codePoint = value;
    return length;
}

void appendJson(std::string& out, const Value& value) {
    switch (value.getType()) {
        case Value::Type::None: out += "null"; break;
        case Value::Type::Boolean: out += value.asBool() ? "true" : "false"; break;
        case Value::Type::Byte:
        case Value::Type::Integer: out += std::to_string(value.asInt()); break;
        case Value::Type::Float:
        case Value::Type::Double: {
            if (!std::isfinite(value.asDouble())) {   // JSON has no nan or inf
                out += "null";
                break;
            }
            char number[32];
            // Six significant digits hide the noise of a float widened to double: 0.1f prints as
            // 0.1.
            std::snprintf(number, sizeof number, "%.6g", value.asDouble());
            out += number;
            break;
        }
        case Value::Type::String: out += jsonQuote(value.asString()); break;
        case Value::Type::Vector: {
            out += '[';
            bool first = true;
            for (const Value& element : value.asValueVector()) {
                if (!first) out += ',';
                first = false;
                appendJson(out, element);
            }
            out += ']';
            break;
        }
        case Value::Type::Map: {
            out += '{';
            bool first = true;
            // Copied into a sorted map so that equal maps print the same text.
            for (const auto& [key, element] : std::map(value.asValueMap().begin(),
                                                       value.asValueMap().end())) {
                if (!first) out += ',';
                first = false;
                out += jsonQuote(key) + ':';
                appendJson(out, element);
            }
            out += '}';
            break;
        }
        case Value::Type::IntKeyMap: out += "{}"; break;
    }
}
}  // namespace

// The first field of that name wins. The pointer is into this event's own fields, so it must not
// outlive them.
const Value* Event::find(const std::string& key) const {
    for (const auto& [name, value] : fields)
        if (name == key) return &value;
    return nullptr;
}

std::string Event::toJson() const {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", t);
    std::string out = std::string("{\"t\":") + time + ",\"event\":" + jsonQuote(event);
    for (const auto& [name, value] : fields) {
        out += ',' + jsonQuote(name) + ':';
        appendJson(out, value);
    }
    out += '}';
    return out;
}

std::string jsonQuote(const std::string& text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    auto escape = [&out](uint32_t codePoint) {
        char escaped[16];
        // Four digits are enough: the callers pass nothing above U+FFFD, so no surrogate pair is
        // needed.
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codePoint));
        out += escaped;
    };
    for (size_t i = 0; i < text.size();) {
        auto ch = static_cast<unsigned char>(text[i]);
        // Each continue here moves on the outer loop, past the UTF-8 handling below.
        switch (ch) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            default: break;
        }
        uint32_t codePoint = 0;
        size_t length = utf8Sequence(text, i, &codePoint);
        if (length == 0) {
            escape(0xFFFD);   // a byte of no character: the replacement character, one per byte
            ++i;
        } else if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
                   codePoint == 0x2029) {
            escape(codePoint);   // controls and line separators: a trace line stays one line anywhere
            i += length;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out + "\"";
}

int addListener(Listener listener) {
    // Ids count up and are not handed out again after a removal.
    listeners()[nextId] = std::move(listener);
    return nextId++;
}

void removeListener(int id) { listeners().erase(id); }

void setClock(std::function<double()> clock) { gameClock = std::move(clock); }

double now() { return gameClock ? gameClock() : 0.0; }

bool isListening() { return !listeners().empty(); }

void emit(std::string event, std::vector<std::pair<std::string, Value>> fields) {
    // With no listener the clock is not even read.
    if (listeners().empty()) return;
    Event e{now(), std::move(event), std::move(fields)};
    // Copy: a listener may remove itself.
    auto current = listeners();
    for (auto& [id, listener] : current) listener(e);
}

}  // namespace engine::trace
