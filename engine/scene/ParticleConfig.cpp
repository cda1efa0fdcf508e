// Reading a ".plist" particle file into a ParticleConfig. The file's sections, in this order:
//   number forms     the loose number syntax real files use (decimal everywhere, hex in strings)
//   KeyReader        finds a key (exact name, then any letter case) and reads it as one type
//   the key table    one row per known key: type, member, default, rule
//   rules            reading a row, and what its rule does when the key is read, refused, stored
//   cross-key checks value-with-variance limits, blending (the rest sits in parse())
//   parse()          reads every row, refuses, then stores what waited for its checks
#include "engine/scene/ParticleConfig.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/system/Log.h"
#include "engine/scene/PropertyList.h"

namespace engine {

namespace {

using Entry = PropertyList::Entry;
using Kind = PropertyList::Kind;

// ---- number forms ----

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Decimal with optional sign, fraction and exponent ("-1", ".25", "1e-05"); always a '.' point,
// whatever the locale. nan, inf and out-of-range values are refused.
bool parseDecimal(std::string_view text, double& out) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != text.size()) return false;
    std::string_view body = text;
    if (body.front() == '+') body.remove_prefix(1);   // from_chars refuses a leading '+'
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), out);
    return ec == std::errc() && end == body.data() + body.size() && std::isfinite(out);
}

bool isPlainInteger(std::string_view text) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!isDigit(text[i])) return false;
    return true;
}

bool parseHex(std::string_view text, double& out) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    text.remove_prefix(2);
    if (text.size() > 8) return false;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = negative ? -static_cast<double>(value) : static_cast<double>(value);
    return true;
}

// A whole number that may lie far outside int (a file can say 1e20): the nearest int.
int saturatedInt(double whole) {
    return static_cast<int>(std::clamp(whole, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string number(double v) { return log::concat(v); }

// ---- KeyReader ----

// Reads the known keys out of the dictionary's entries, with the loose rules real files need.
class KeyReader {
public:
    enum class Result { Absent, Found, Failed };

    KeyReader(const std::vector<Entry>& entries, std::string prefix)
        : entries_(entries), prefix_(std::move(prefix)) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            auto [it, inserted] = exact_.emplace(entries_[i].key, i);
            if (!inserted) {
                log::warn(prefix_, "key '", entries_[i].key, "' appears more than once; the later value is used");
                it->second = i;
            }
        }
    }

    void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    const std::string& error() const { return error_; }
    const std::string& prefix() const { return prefix_; }

    bool has(const char* name) { return find(name, false) != nullptr; }

    Result number(const char* name, double& out, bool integerKey) {
        const Entry* entry = find(name, true);
        if (!entry) return Result::Absent;
        switch (entry->kind) {
            case Kind::True: out = 1; break;
            case Kind::False: out = 0; break;
            case Kind::Real:
            case Kind::Integer:
                if (entry->text.empty()) {
                    log::warn(prefix_, "'", name, "' is empty; using the default");
                    return Result::Absent;
                }
                if (!parseDecimal(entry->text, out)) return fail(name, "is not a number ('" + entry->text + "')");
                if (entry->kind == Kind::Integer && !isPlainInteger(entry->text))
                    log::warn(prefix_, "'", name, "' is an <integer> written as '", entry->text, "'");
                break;
            case Kind::String:
                if (!(integerKey && parseHex(entry->text, out)) && !parseDecimal(entry->text, out))
                    return fail(name, "is not a number ('" + entry->text + "')");
                break;
            default:
                return fail(name, std::string("must be a number, not <") + PropertyList::kindName(entry->kind) + ">");
        }
        return Result::Found;
    }

    Result boolean(const char* name, bool& out) {
        const Entry* entry = find(name, true);
        if (!entry) return Result::Absent;
        switch (entry->kind) {
            case Kind::True: out = true; return Result::Found;
            case Kind::False: out = false; return Result::Found;
            case Kind::Real:
            case Kind::Integer: {
                double number = 0;
                if (entry->text.empty()) {
                    log::warn(prefix_, "'", name, "' is empty; using the default");
                    return Result::Absent;
                }
                if (!parseDecimal(entry->text, number)) return fail(name, "is not a number ('" + entry->text + "')");
                out = number != 0;
                return Result::Found;
            }
            case Kind::String: {
                static constexpr std::pair<std::string_view, bool> kWords[] = {
                    {"true", true}, {"yes", true}, {"1", true}, {"false", false}, {"no", false}, {"0", false}};
                for (const auto& [word, value] : kWords)
                    if (equalsIgnoringCase(entry->text, word)) {
                        out = value;
                        return Result::Found;
                    }
                return fail(name, "is not a boolean ('" + entry->text + "')");
            }
            default:
                return fail(name, std::string("must be a boolean, not <") + PropertyList::kindName(entry->kind) + ">");
        }
    }

    Result string(const char* name, std::string& out) {
        const Entry* entry = find(name, true);
        if (!entry) return Result::Absent;
        if (entry->kind != Kind::String)
            return fail(name, std::string("must be a <string>, not <") + PropertyList::kindName(entry->kind) + ">");
        out = entry->text;
        return Result::Found;
    }

private:
    const Entry* find(const char* name, bool warnOnCase) {
        auto it = exact_.find(name);
        if (it != exact_.end()) return &entries_[it->second];
        const Entry* match = nullptr;
        for (const Entry& entry : entries_)
            if (equalsIgnoringCase(entry.key, name)) match = &entry;   // the last one wins
        if (match && warnOnCase)
            log::warn(prefix_, "key '", match->key, "' read as '", name, "' (letter case differs)");
        return match;
    }

    Result fail(const char* name, const std::string& what) {
        if (error_.empty()) error_ = std::string("bad value: '") + name + "' " + what;
        return Result::Failed;
    }

    const std::vector<Entry>& entries_;
    std::string prefix_;
    std::unordered_map<std::string, size_t> exact_;
    std::string error_;
};

// ---- the key table ----

// How a key's value is read (the format page's type column).
enum Type {
    Real,          // any number form, kept as it is
    Integer,       // any number form (hex too, in a string), rounded to the nearest whole number
    IntegerDown,   // the same, rounded down
    Bool,
    String,
};

// Values that need a check, or another key, before they can go into the config.
struct Pending {
    double maxParticles, emitterType, positionType, yCoordFlipped, blendSource, blendDestination;
    bool blendAdditive;
};

struct Channel {
    float (ParticleConfig::*colour)[4];
    int index;   // 0 red, 1 green, 2 blue, 3 alpha
};
constexpr Channel red(float (ParticleConfig::*colour)[4]) { return {colour, 0}; }
constexpr Channel green(float (ParticleConfig::*colour)[4]) { return {colour, 1}; }
constexpr Channel blue(float (ParticleConfig::*colour)[4]) { return {colour, 2}; }
constexpr Channel alpha(float (ParticleConfig::*colour)[4]) { return {colour, 3}; }

using Member = std::variant<float ParticleConfig::*, double ParticleConfig::*, bool ParticleConfig::*,
                            std::string ParticleConfig::*, Channel, double Pending::*, bool Pending::*>;

struct Default {
    enum class Kind { Value, Required, TextureWidth };
    constexpr Default(double v) : value(v) {}
    constexpr Default(Kind k) : kind(k) {}
    Kind kind = Kind::Value;
    double value = 0;
};
constexpr Default required{Default::Kind::Required};          // absent: the file is refused
constexpr Default textureWidth{Default::Kind::TextureWidth};  // absent: the texture's width, when drawn
constexpr Default empty{0.0};                                  // a string key's default: ""

enum class Check {
    None,
    NamesTheFile,        // read: a non-empty value joins the file's name in every later message
    Colour,              // read: outside low..high warns (0..255 by mistake?); clamped per particle
    MustBe,              // refused unless low <= value <= high
    MustBeAbove,         // refused unless low < value <= high
    MustBeWithin,        // refused unless |value| <= high
    MustBeEither,        // refused unless value is low or high; `what` heads the message
    NegativeIsForever,   // stored: any negative value as -1; refused unless finite
    ElseDefault,         // stored: outside low..high warns and takes the default; `what` names it
};

struct Rule {
    Check check = Check::None;
    double low = 0, high = 0;
    const char* what = "";
};
constexpr Rule none{};
constexpr Rule namesTheFile{Check::NamesTheFile};
constexpr Rule colour{Check::Colour, -1, 2};
constexpr Rule negativeIsForever{Check::NegativeIsForever};
constexpr Rule mustBe(double low, double high) { return {Check::MustBe, low, high}; }
constexpr Rule mustBeAbove(double low, double high) { return {Check::MustBeAbove, low, high}; }
constexpr Rule mustBeWithin(double limit) { return {Check::MustBeWithin, -limit, limit}; }
constexpr Rule mustBeEither(double a, double b, const char* what) { return {Check::MustBeEither, a, b, what}; }
constexpr Rule elseDefault(double low, double high, const char* what) { return {Check::ElseDefault, low, high, what}; }

struct Key {
    const char* name;
    Type type;
    Member member;
    Default byDefault;
    Rule rule = none;
};

using C = ParticleConfig;
using P = Pending;

// Every key the engine knows, in reading order: reading stops at the first bad value, so this
// order decides which key a file is refused for. Checks that need two keys come after the table.
constexpr Key kKeys[] = {
    // key                         type         member                          default   rule
    {"configName",                 String,      &C::configName,                 empty,    namesTheFile},
    {"maxParticles",               IntegerDown, &P::maxParticles,               required, mustBe(1, C::kMaxParticlesLimit)},
    {"particleLifespan",           Real,        &C::lifespan,                   required, mustBeAbove(0, 3600)},
    {"particleLifespanVariance",   Real,        &C::lifespanVariance,           0,        mustBeWithin(3600)},
    {"duration",                   Real,        &C::duration,                   -1,       negativeIsForever},
    {"emitterType",                Integer,     &P::emitterType,                0,        mustBeEither(0, 1, "bad emitter type")},
    {"positionType",               Integer,     &P::positionType,               0,        elseDefault(0, 2, "free")},
    {"yCoordFlipped",              Integer,     &P::yCoordFlipped,              0},
    {"blendFuncSource",            Integer,     &P::blendSource,                1},   // all three: blendFor()
    {"blendFuncDestination",       Integer,     &P::blendDestination,           771},
    {"blendAdditive",              Bool,        &P::blendAdditive,              false},

    {"sourcePositionx",            Real,        &C::sourcePositionX,            0},
    {"sourcePositiony",            Real,        &C::sourcePositionY,            0},
    {"sourcePositionVariancex",    Real,        &C::sourcePositionVarianceX,    0},
    {"sourcePositionVariancey",    Real,        &C::sourcePositionVarianceY,    0},
    {"angle",                      Real,        &C::angle,                      0},
    {"angleVariance",              Real,        &C::angleVariance,              0},

    // Gravity mode.
    {"speed",                      Real,        &C::speed,                      0},
    {"speedVariance",              Real,        &C::speedVariance,              0},
    {"gravityx",                   Real,        &C::gravityX,                   0},
    {"gravityy",                   Real,        &C::gravityY,                   0},
    {"radialAcceleration",         Real,        &C::radialAcceleration,         0},
    {"radialAccelVariance",        Real,        &C::radialAccelVariance,        0},
    {"tangentialAcceleration",     Real,        &C::tangentialAcceleration,     0},
    {"tangentialAccelVariance",    Real,        &C::tangentialAccelVariance,    0},

    // Radius mode.
    {"maxRadius",                  Real,        &C::maxRadius,                  0},
    {"maxRadiusVariance",          Real,        &C::maxRadiusVariance,          0},
    {"minRadius",                  Real,        &C::minRadius,                  0},   // -1: the start radius
    {"minRadiusVariance",          Real,        &C::minRadiusVariance,          0},
    {"rotatePerSecond",            Real,        &C::rotatePerSecond,            0},
    {"rotatePerSecondVariance",    Real,        &C::rotatePerSecondVariance,    0},

    // Size and spin.
    {"startParticleSize",          Real,        &C::startSize,                  textureWidth},
    {"startParticleSizeVariance",  Real,        &C::startSizeVariance,          0},
    {"finishParticleSize",         Real,        &C::finishSize,                 -1},   // -1: keep the start size
    {"finishParticleSizeVariance", Real,        &C::finishSizeVariance,         0},
    {"rotationStart",              Real,        &C::rotationStart,              0},
    {"rotationStartVariance",      Real,        &C::rotationStartVariance,      0},
    {"rotationEnd",                Real,        &C::rotationEnd,                0},
    {"rotationEndVariance",        Real,        &C::rotationEndVariance,        0},
    {"rotationIsDir",              Bool,        &C::rotationIsDir,              false},

    // Colour.
    {"startColorRed",              Real,        red(&C::startColor),            1,        colour},
    {"startColorGreen",            Real,        green(&C::startColor),          1,        colour},
    {"startColorBlue",             Real,        blue(&C::startColor),           1,        colour},
    {"startColorAlpha",            Real,        alpha(&C::startColor),          1,        colour},
    {"startColorVarianceRed",      Real,        red(&C::startColorVariance),    0,        colour},
    {"startColorVarianceGreen",    Real,        green(&C::startColorVariance),  0,        colour},
    {"startColorVarianceBlue",     Real,        blue(&C::startColorVariance),   0,        colour},
    {"startColorVarianceAlpha",    Real,        alpha(&C::startColorVariance),  0,        colour},
    {"finishColorRed",             Real,        red(&C::finishColor),           1,        colour},
    {"finishColorGreen",           Real,        green(&C::finishColor),         1,        colour},
    {"finishColorBlue",            Real,        blue(&C::finishColor),          1,        colour},
    {"finishColorAlpha",           Real,        alpha(&C::finishColor),         1,        colour},
    {"finishColorVarianceRed",     Real,        red(&C::finishColorVariance),   0,        colour},
    {"finishColorVarianceGreen",   Real,        green(&C::finishColorVariance), 0,        colour},
    {"finishColorVarianceBlue",    Real,        blue(&C::finishColorVariance),  0,        colour},
    {"finishColorVarianceAlpha",   Real,        alpha(&C::finishColorVariance), 0,        colour},

    // Texture: at least one of the two must be non-empty (a cross-key check).
    {"textureFileName",            String,      &C::textureFileName,            empty},
    {"textureImageData",           String,      &C::textureImageData,           empty},
};
constexpr size_t kKeyCount = std::size(kKeys);

// The row of a key, for the few checks that name one; a name not in the table does not compile.
consteval size_t rowOf(std::string_view name) {
    for (size_t i = 0; i < kKeyCount; ++i)
        if (kKeys[i].name == name) return i;
    throw "not a key of the table";
}

// ---- rules ----

struct Fields {
    ParticleConfig& config;
    Pending& pending;
};

template <typename... F>
struct Overloaded : F... { using F::operator()...; };
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;   // clang before 17 does not deduce an aggregate's arguments

constexpr double numberIn(const Member& member, const ParticleConfig& config, const Pending& pending) {
    return std::visit(Overloaded{
        [&](float ParticleConfig::*m) { return static_cast<double>(config.*m); },
        [&](double ParticleConfig::*m) { return config.*m; },
        [&](bool ParticleConfig::*m) { return config.*m ? 1.0 : 0.0; },
        [&](std::string ParticleConfig::*) { return 0.0; },
        [&](Channel c) { return static_cast<double>((config.*c.colour)[c.index]); },
        [&](double Pending::*m) { return pending.*m; },
        [&](bool Pending::*m) { return pending.*m ? 1.0 : 0.0; },
    }, member);
}

void storeNumber(const Member& member, double value, Fields fields) {
    std::visit(Overloaded{
        [&](float ParticleConfig::*m) { fields.config.*m = static_cast<float>(value); },
        [&](double ParticleConfig::*m) { fields.config.*m = value; },
        [&](Channel c) { (fields.config.*c.colour)[c.index] = static_cast<float>(value); },
        [&](double Pending::*m) { fields.pending.*m = value; },
        [&](auto) {},   // never: the table check below pairs number types with number members
    }, member);
}

void storeBool(const Member& member, bool value, Fields fields) {
    if (auto m = std::get_if<bool ParticleConfig::*>(&member)) fields.config.**m = value;
    if (auto m = std::get_if<bool Pending::*>(&member)) fields.pending.**m = value;
}

#if !defined(__clang__) || __clang_major__ >= 15   // clang 14 cannot make std::string at compile time
// The table pairs each type with a member that can hold it, and its defaults are the struct's own,
// so a config made in code starts out as an empty file would.
consteval bool tableIsConsistent() {
    ParticleConfig config{};   // not const: GCC 12 cannot build a const std::string at compile time
    Pending pending{};
    for (const Key& key : kKeys) {
        const Member& m = key.member;
        bool fits = false;
        switch (key.type) {
            case Real:
                fits = std::holds_alternative<float ParticleConfig::*>(m) ||
                       std::holds_alternative<double ParticleConfig::*>(m) || std::holds_alternative<Channel>(m);
                break;
            case Integer:
            case IntegerDown: fits = std::holds_alternative<double Pending::*>(m); break;
            case Bool:
                fits = std::holds_alternative<bool ParticleConfig::*>(m) || std::holds_alternative<bool Pending::*>(m);
                break;
            case String:
                fits = std::holds_alternative<std::string ParticleConfig::*>(m) && key.byDefault.value == 0 &&
                       (config.*std::get<std::string ParticleConfig::*>(m)).empty();
                break;
        }
        if (!fits) return false;
        bool inConfig = !std::holds_alternative<double Pending::*>(m) && !std::holds_alternative<bool Pending::*>(m);
        if (inConfig && numberIn(m, config, pending) != key.byDefault.value) return false;
    }
    return true;
}
static_assert(tableIsConsistent(), "a row of kKeys has the wrong member type or a default ParticleConfig lacks");
#endif

// Reads one key into its member, the default when it is absent. Failed: reader.error() says why.
KeyReader::Result readKey(const Key& key, KeyReader& reader, Fields fields) {
    using Result = KeyReader::Result;
    Result result = Result::Absent;
    switch (key.type) {
        case String: {
            std::string text;
            result = reader.string(key.name, text);
            fields.config.*std::get<std::string ParticleConfig::*>(key.member) = std::move(text);
            break;
        }
        case Bool: {
            bool value = key.byDefault.value != 0;
            result = reader.boolean(key.name, value);
            storeBool(key.member, value, fields);
            break;
        }
        case Real:
        case Integer:
        case IntegerDown: {
            double value = key.byDefault.value;
            result = reader.number(key.name, value, key.type != Real);
            if (result == Result::Found && key.type != Real) {
                double whole = key.type == IntegerDown ? std::floor(value) : std::round(value);
                if (whole != value)
                    log::warn(reader.prefix(), "'", key.name, "' is not a whole number (", value, "); using ", whole);
                value = whole;
            }
            storeNumber(key.member, value, fields);
            break;
        }
    }
    return result;
}

// What a rule does as soon as its key is found.
void applyOnRead(const Key& key, KeyReader& reader, const std::string& fileLabel, Fields fields) {
    switch (key.rule.check) {
        case Check::NamesTheFile: {
            const std::string& name = fields.config.*std::get<std::string ParticleConfig::*>(key.member);
            if (!name.empty()) reader.setPrefix("particles: " + fileLabel + " (" + name + "): ");
            break;
        }
        case Check::Colour: {
            const Channel c = std::get<Channel>(key.member);
            float value = (fields.config.*c.colour)[c.index];
            if (value < key.rule.low || value > key.rule.high)
                log::warn(reader.prefix(), "'", key.name, "' is ", value,
                          ", outside 0..1 (written as 0..255?); clamped per particle");
            break;
        }
        default: break;
    }
}

// The reason a rule refuses the file for its key's value, or "" when it does not.
std::string refusal(const Key& key, Fields fields) {
    const Rule& rule = key.rule;
    const std::string name = key.name;
    double value = numberIn(key.member, fields.config, fields.pending);
    auto got = [&] { return " (got " + number(value) + ")"; };
    switch (rule.check) {
        case Check::MustBe:
            if (value < rule.low || value > rule.high)
                return name + " must be " + number(rule.low) + ".." + number(rule.high) + got();
            break;
        case Check::MustBeAbove:
            if (!(value > rule.low) || value > rule.high)
                return name + " must be > " + number(rule.low) + " and <= " + number(rule.high) + got();
            break;
        case Check::MustBeWithin:
            if (std::fabs(value) > rule.high) return name + " must be within " + number(rule.high) + got();
            break;
        case Check::MustBeEither:
            if (value != rule.low && value != rule.high)
                return rule.what + (": " + name) + " must be " + number(rule.low) + " or " + number(rule.high) + got();
            break;
        case Check::NegativeIsForever:
            if (!std::isfinite(value)) return "bad duration";
            break;
        default: break;
    }
    return "";
}

// What a rule does once the file is accepted, before the values go into the config.
void applyOnStore(const Key& key, const std::string& prefix, Fields fields) {
    const Rule& rule = key.rule;
    double value = numberIn(key.member, fields.config, fields.pending);
    switch (rule.check) {
        case Check::NegativeIsForever:
            if (value < 0) storeNumber(key.member, -1, fields);
            break;
        case Check::ElseDefault:
            if (value < rule.low || value > rule.high) {
                log::warn(prefix, key.name, " ", value, " is not ", rule.low, "..", rule.high, "; using ",
                          key.byDefault.value, " (", rule.what, ")");
                storeNumber(key.member, key.byDefault.value, fields);
            }
            break;
        default: break;
    }
}

// ---- cross-key checks ----

// A value with its variance must stay within a limit: |value| + |variance|, in float as drawn.
struct SpreadLimit {
    const char* name;
    float ParticleConfig::*value;
    float ParticleConfig::*variance;   // nullptr: the key has none
    float limit;
};
constexpr SpreadLimit kSpreadLimits[] = {
    {"startParticleSize", &C::startSize, &C::startSizeVariance, 4096},
    {"finishParticleSize", &C::finishSize, &C::finishSizeVariance, 4096},
    {"maxRadius", &C::maxRadius, &C::maxRadiusVariance, 100000},
    {"minRadius", &C::minRadius, &C::minRadiusVariance, 100000},
    {"speed", &C::speed, &C::speedVariance, 100000},
    {"gravityx", &C::gravityX, nullptr, 100000},
    {"gravityy", &C::gravityY, nullptr, 100000},
    {"radialAcceleration", &C::radialAcceleration, &C::radialAccelVariance, 100000},
    {"tangentialAcceleration", &C::tangentialAcceleration, &C::tangentialAccelVariance, 100000},
};

std::string spreadRefusal(const ParticleConfig& config) {
    for (const SpreadLimit& s : kSpreadLimits) {
        float value = config.*s.value;
        float variance = s.variance ? config.*s.variance : 0.0f;
        if (std::fabs(value) + std::fabs(variance) > s.limit)
            return std::string("absurd value: '") + s.name + "' " + number(value) + " with variance " +
                   number(variance) + " is beyond " + number(s.limit);
    }
    return "";
}

bool isKnownSourceFactor(int f) { return f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0308); }
bool isKnownDestinationFactor(int f) { return f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0307); }

// Blending: the factor keys say it all; the older blendAdditive only when both are absent.
BlendFunc blendFor(const Pending& pending, const std::array<bool, kKeyCount>& found, const std::string& prefix) {
    const bool hasSource = found[rowOf("blendFuncSource")];
    const bool hasDestination = found[rowOf("blendFuncDestination")];
    const bool hasAdditive = found[rowOf("blendAdditive")];
    int source = saturatedInt(pending.blendSource), destination = saturatedInt(pending.blendDestination);
    if (!hasSource && !hasDestination && hasAdditive && pending.blendAdditive) {
        source = static_cast<int>(blend::SRC_ALPHA);
        destination = static_cast<int>(blend::ONE);
    }
    if (!isKnownSourceFactor(source) || !isKnownDestinationFactor(destination)) {
        log::warn(prefix, "blend factors (", source, ", ", destination, ") are not usable; using (1, 771)");
        source = 1;
        destination = 771;
    }
    if (hasAdditive && (hasSource || hasDestination)) {
        bool factorsAdditive = (source == 1 || source == static_cast<int>(blend::SRC_ALPHA)) && destination == 1;
        if (factorsAdditive != pending.blendAdditive)
            log::warn(prefix, "blendAdditive contradicts blendFuncSource/blendFuncDestination; using the factors");
    }
    if (source == static_cast<int>(blend::SRC_ALPHA)) source = 1;   // premultiplied drawing
    return {static_cast<uint32_t>(source), static_cast<uint32_t>(destination)};
}

}  // namespace

bool ParticleConfig::parse(std::string_view bytes, const std::string& fileLabel, ParticleConfig& out,
                           std::string& error) {
    out = ParticleConfig();
    std::vector<Entry> entries;
    if (!PropertyList::readDictionary(bytes, entries, error)) return false;

    KeyReader reader(entries, "particles: " + fileLabel + ": ");
    Pending pending{};
    const Fields fields{out, pending};
    std::array<bool, kKeyCount> found{};

    // Reading. The first bad value stops it, so the log shows only the reason.
    for (size_t i = 0; i < kKeyCount; ++i) {
        KeyReader::Result result = readKey(kKeys[i], reader, fields);
        if (result == KeyReader::Result::Failed) {
            error = reader.error();
            return false;
        }
        found[i] = result == KeyReader::Result::Found;
        if (found[i]) applyOnRead(kKeys[i], reader, fileLabel, fields);
    }
    out.hasStartSize = found[rowOf("startParticleSize")];

    // Refusals: missing keys first, then each row's rule, then the limits of two keys.
    for (size_t i = 0; i < kKeyCount; ++i)
        if (kKeys[i].byDefault.kind == Default::Kind::Required && !found[i]) {
            error = std::string("missing key '") + kKeys[i].name + "'";
            return false;
        }
    if (out.textureFileName.empty() && out.textureImageData.empty()) {
        error = "missing key: 'textureFileName' or 'textureImageData' must be non-empty";
        return false;
    }
    std::string reason;
    for (size_t i = 0; i < kKeyCount && reason.empty(); ++i) reason = refusal(kKeys[i], fields);
    if (reason.empty()) reason = spreadRefusal(out);
    if (!reason.empty()) {
        error = reason;
        return false;
    }

    // Accepted: warnings, and the values that waited for their checks.
    const std::string& prefix = reader.prefix();
    if ((out.hasStartSize && out.startSize < 0) || (out.finishSize < 0 && out.finishSize != -1))
        log::warn(prefix, "a negative particle size is clamped to 0");
    for (const Key& key : kKeys) applyOnStore(key, prefix, fields);
    out.maxParticles = static_cast<int>(pending.maxParticles);
    out.emitterType = static_cast<EmitterType>(static_cast<int>(pending.emitterType));
    out.positionType = static_cast<PositionType>(static_cast<int>(pending.positionType));
    out.yCoordFlipped = saturatedInt(pending.yCoordFlipped);
    out.blend = blendFor(pending, found, prefix);

    if (reader.has("emissionRate"))
        log::info(prefix, "emissionRate is ignored; the rate is maxParticles / particleLifespan");
    return true;
}

}  // namespace engine
