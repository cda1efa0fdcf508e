/*
 * Delivers events to the subscribed listeners and turns them into JSON text. emit stamps an event
 * with the installed clock's time and hands it to the listeners in the order of their ids; toJson
 * builds the line through jsonQuote and the recursive appendJson. The listener table, the next id
 * and the clock are shared by all callers without a lock.
 */
#include "engine/system/Trace.h"

#include <cstdio>
#include <map>

namespace engine::trace {
namespace {
// Built on first use, so a listener can be added even during another file's static initialization.
std::map<int, Listener>& listeners() {
    static std::map<int, Listener> all;
    return all;
}
int nextId = 1;
std::function<double()> gameClock;

void appendJson(std::string& out, const Value& value) {
    switch (value.getType()) {
        case Value::Type::None: out += "null"; break;
        case Value::Type::Boolean: out += value.asBool() ? "true" : "false"; break;
        case Value::Type::Byte:
        case Value::Type::Integer: out += std::to_string(value.asInt()); break;
        case Value::Type::Float:
        case Value::Type::Double: {
            char number[32];
            // At most six significant digits: 0.1 prints as 0.1, 1234567.0 as 1.23457e+06.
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
            // The sorted copy fixes the key order, so equal maps print the same text.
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

// When a name is repeated the first field wins. The pointer holds only while the event lives and
// its fields are unchanged.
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
    // Unsigned, so UTF-8 bytes from 0x80 up pass through unchanged; as negative chars they would
    // count as control characters below 0x20.
    for (unsigned char ch : text) {
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (ch < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
                    out += escaped;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    return out + "\"";
}

// Ids count up from 1 and are not reused, so removing an old id can't drop a later listener.
int addListener(Listener listener) {
    listeners()[nextId] = std::move(listener);
    return nextId++;
}

void removeListener(int id) { listeners().erase(id); }

void setClock(std::function<double()> clock) { gameClock = std::move(clock); }

double now() { return gameClock ? gameClock() : 0.0; }

bool isListening() { return !listeners().empty(); }

// Listeners added during delivery first hear the next event; one removed by an earlier listener
// still gets this one.
void emit(std::string event, std::vector<std::pair<std::string, Value>> fields) {
    if (listeners().empty()) return;
    Event e{now(), std::move(event), std::move(fields)};
    // Copy: a listener may remove itself.
    auto current = listeners();
    for (auto& [id, listener] : current) listener(e);
}

}  // namespace engine::trace
