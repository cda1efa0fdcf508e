#include "engine/scene/ParticleConfig.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/PropertyList.h"

namespace engine {

namespace {

using Entry = PropertyList::Entry;
using Kind = PropertyList::Kind;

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

bool isKnownSourceFactor(int f) { return f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0308); }
bool isKnownDestinationFactor(int f) { return f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0307); }

std::string number(double v) { return log::concat(v); }

}  // namespace

bool ParticleConfig::parse(std::string_view bytes, const std::string& fileLabel, ParticleConfig& out,
                           std::string& error) {
    out = ParticleConfig();
    std::vector<Entry> entries;
    if (!PropertyList::readDictionary(bytes, entries, error)) return false;

    KeyReader reader(entries, "particles: " + fileLabel + ": ");
    bool failed = false;
    // After the first bad value the rest is not read, so the log shows only the reason.
    auto real = [&](const char* name, auto& target) {
        if (failed) return false;
        double value = 0;
        KeyReader::Result r = reader.number(name, value, false);
        if (r == KeyReader::Result::Failed) failed = true;
        if (r == KeyReader::Result::Found) target = static_cast<std::remove_reference_t<decltype(target)>>(value);
        return r == KeyReader::Result::Found;
    };
    // Integer keys round to the nearest whole number (floor when asked), with a warning.
    auto integer = [&](const char* name, double& target, bool roundDown) {
        if (failed) return false;
        double value = 0;
        KeyReader::Result r = reader.number(name, value, true);
        if (r == KeyReader::Result::Failed) failed = true;
        if (r != KeyReader::Result::Found) return false;
        double whole = roundDown ? std::floor(value) : std::round(value);
        if (whole != value) log::warn(reader.prefix(), "'", name, "' is not a whole number (", value, "); using ", whole);
        target = whole;
        return true;
    };
    auto flag = [&](const char* name, bool& target) {
        if (failed) return false;
        KeyReader::Result r = reader.boolean(name, target);
        if (r == KeyReader::Result::Failed) failed = true;
        return r == KeyReader::Result::Found;
    };
    auto text = [&](const char* name, std::string& target) {
        if (failed) return false;
        KeyReader::Result r = reader.string(name, target);
        if (r == KeyReader::Result::Failed) failed = true;
        return r == KeyReader::Result::Found;
    };
    auto stop = [&]() {
        error = reader.error();
        return false;
    };

    if (text("configName", out.configName) && !out.configName.empty())
        reader.setPrefix("particles: " + fileLabel + " (" + out.configName + "): ");
    if (failed) return stop();

    double maxParticles = 0;
    bool hasMax = integer("maxParticles", maxParticles, true);
    bool hasLife = real("particleLifespan", out.lifespan);
    real("particleLifespanVariance", out.lifespanVariance);
    double duration = -1;
    real("duration", duration);
    double emitterType = 0, positionType = 0, yFlipped = 0, blendSource = 1, blendDestination = 771;
    integer("emitterType", emitterType, false);
    integer("positionType", positionType, false);
    integer("yCoordFlipped", yFlipped, false);
    bool hasSource = integer("blendFuncSource", blendSource, false);
    bool hasDestination = integer("blendFuncDestination", blendDestination, false);
    bool additive = false;
    bool hasAdditive = flag("blendAdditive", additive);

    real("sourcePositionx", out.sourcePositionX);
    real("sourcePositiony", out.sourcePositionY);
    real("sourcePositionVariancex", out.sourcePositionVarianceX);
    real("sourcePositionVariancey", out.sourcePositionVarianceY);
    real("angle", out.angle);
    real("angleVariance", out.angleVariance);
    real("speed", out.speed);
    real("speedVariance", out.speedVariance);
    real("gravityx", out.gravityX);
    real("gravityy", out.gravityY);
    real("radialAcceleration", out.radialAcceleration);
    real("radialAccelVariance", out.radialAccelVariance);
    real("tangentialAcceleration", out.tangentialAcceleration);
    real("tangentialAccelVariance", out.tangentialAccelVariance);
    real("maxRadius", out.maxRadius);
    real("maxRadiusVariance", out.maxRadiusVariance);
    real("minRadius", out.minRadius);
    real("minRadiusVariance", out.minRadiusVariance);
    real("rotatePerSecond", out.rotatePerSecond);
    real("rotatePerSecondVariance", out.rotatePerSecondVariance);
    out.hasStartSize = real("startParticleSize", out.startSize);
    real("startParticleSizeVariance", out.startSizeVariance);
    real("finishParticleSize", out.finishSize);
    real("finishParticleSizeVariance", out.finishSizeVariance);
    real("rotationStart", out.rotationStart);
    real("rotationStartVariance", out.rotationStartVariance);
    real("rotationEnd", out.rotationEnd);
    real("rotationEndVariance", out.rotationEndVariance);
    flag("rotationIsDir", out.rotationIsDir);

    static constexpr const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    struct ColourKeys { const char* prefix; float* values; };
    const ColourKeys colours[] = {{"startColor", out.startColor},
                                  {"startColorVariance", out.startColorVariance},
                                  {"finishColor", out.finishColor},
                                  {"finishColorVariance", out.finishColorVariance}};
    for (const ColourKeys& colour : colours)
        for (int c = 0; c < 4; ++c) {
            std::string name = std::string(colour.prefix) + kChannels[c];
            if (real(name.c_str(), colour.values[c]) && (colour.values[c] < -1 || colour.values[c] > 2))
                log::warn(reader.prefix(), "'", name, "' is ", colour.values[c],
                          ", outside 0..1 (written as 0..255?); clamped per particle");
        }

    text("textureFileName", out.textureFileName);
    text("textureImageData", out.textureImageData);
    if (failed) return stop();

    const std::string& prefix = reader.prefix();
    if (!hasMax) { error = "missing key 'maxParticles'"; return false; }
    if (!hasLife) { error = "missing key 'particleLifespan'"; return false; }
    if (out.textureFileName.empty() && out.textureImageData.empty()) {
        error = "missing key: 'textureFileName' or 'textureImageData' must be non-empty";
        return false;
    }
    if (maxParticles < 1 || maxParticles > kMaxParticlesLimit) {
        error = "maxParticles must be 1.." + std::to_string(kMaxParticlesLimit) + " (got " + number(maxParticles) + ")";
        return false;
    }
    out.maxParticles = static_cast<int>(maxParticles);
    if (!(out.lifespan > 0) || out.lifespan > 3600) {
        error = "particleLifespan must be > 0 and <= 3600 (got " + number(out.lifespan) + ")";
        return false;
    }
    if (std::fabs(out.lifespanVariance) > 3600) {
        error = "particleLifespanVariance must be within 3600 (got " + number(out.lifespanVariance) + ")";
        return false;
    }
    if (emitterType != 0 && emitterType != 1) {
        error = "bad emitter type: emitterType must be 0 or 1 (got " + number(emitterType) + ")";
        return false;
    }
    out.emitterType = static_cast<EmitterType>(static_cast<int>(emitterType));
    if (!std::isfinite(duration)) {
        error = "bad duration";
        return false;
    }
    out.duration = duration < 0 ? -1.0 : duration;

    struct Bound { const char* what; float value; float variance; float limit; };
    const Bound bounds[] = {
        {"startParticleSize", out.startSize, out.startSizeVariance, 4096},
        {"finishParticleSize", out.finishSize, out.finishSizeVariance, 4096},
        {"maxRadius", out.maxRadius, out.maxRadiusVariance, 100000},
        {"minRadius", out.minRadius, out.minRadiusVariance, 100000},
        {"speed", out.speed, out.speedVariance, 100000},
        {"gravityx", out.gravityX, 0, 100000},
        {"gravityy", out.gravityY, 0, 100000},
        {"radialAcceleration", out.radialAcceleration, out.radialAccelVariance, 100000},
        {"tangentialAcceleration", out.tangentialAcceleration, out.tangentialAccelVariance, 100000},
    };
    for (const Bound& b : bounds)
        if (std::fabs(b.value) + std::fabs(b.variance) > b.limit) {
            error = std::string("absurd value: '") + b.what + "' " + number(b.value) + " with variance " +
                    number(b.variance) + " is beyond " + number(b.limit);
            return false;
        }
    if ((out.hasStartSize && out.startSize < 0) || (out.finishSize < 0 && out.finishSize != -1))
        log::warn(prefix, "a negative particle size is clamped to 0");

    if (positionType < 0 || positionType > 2) {
        log::warn(prefix, "positionType ", positionType, " is not 0..2; using 0 (free)");
        positionType = 0;
    }
    out.positionType = static_cast<PositionType>(static_cast<int>(positionType));
    out.yCoordFlipped = static_cast<int>(yFlipped);

    // Blending: the factor keys say it all; the older blendAdditive only when both are absent.
    int source = static_cast<int>(blendSource), destination = static_cast<int>(blendDestination);
    if (!hasSource && !hasDestination && hasAdditive && additive) {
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
        if (factorsAdditive != additive)
            log::warn(prefix, "blendAdditive contradicts blendFuncSource/blendFuncDestination; using the factors");
    }
    if (source == static_cast<int>(blend::SRC_ALPHA)) source = 1;   // premultiplied drawing
    out.blend = {static_cast<uint32_t>(source), static_cast<uint32_t>(destination)};

    if (reader.has("emissionRate"))
        log::info(prefix, "emissionRate is ignored; the rate is maxParticles / particleLifespan");
    return true;
}

}  // namespace engine
