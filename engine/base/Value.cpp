/*
 * Copies, converts and compares a variant that holds a scalar, a string or a container behind a
 * shared_ptr. Numeric conversions mostly pass through asDouble(), which then decides what other
 * types yield. The const container getters never change the value, while the mutable ones may
 * replace it.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace engine {

// Copying the pointer alone would let an edit through one Value show up in the other, so
// containers are duplicated. The copy is built before data_ changes, so a failed allocation leaves
// this value as it was.
Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    switch (other.getType()) {
        case Type::Vector:
            data_ = std::make_shared<ValueVector>(*std::get<std::shared_ptr<ValueVector>>(other.data_));
            break;
        case Type::Map:
            data_ = std::make_shared<ValueMap>(*std::get<std::shared_ptr<ValueMap>>(other.data_));
            break;
        case Type::IntKeyMap:
            data_ = std::make_shared<ValueMapIntKey>(
                *std::get<std::shared_ptr<ValueMapIntKey>>(other.data_));
            break;
        default:
            data_ = other.data_;
    }
    return *this;
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::Byte: return std::get<uint8_t>(data_);
        case Type::Integer: return std::get<int32_t>(data_);
        case Type::Float: return std::get<float>(data_);
        case Type::Double: return std::get<double>(data_);
        case Type::Boolean: return std::get<bool>(data_) ? 1 : 0;
        // strtod reads the leading number and ignores the rest: "12px" gives 12, "abc" gives 0.
        case Type::String: return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
        default: return 0;
    }
}

int Value::asInt() const {
    if (getType() == Type::Integer) return std::get<int32_t>(data_);
    if (getType() == Type::String) {
        // Strings are parsed as whole numbers here, not through asDouble(): "1e3" gives 1, while
        // asDouble() gives 1000.
        long number = std::strtol(std::get<std::string>(data_).c_str(), nullptr, 10);
        return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
    }
    // Out of range (1e99 in a file) is clamped, NaN is 0: converting either as it is is undefined.
    double number = asDouble();
    if (std::isnan(number)) return 0;
    // The cast drops the fraction towards zero, so -2.7 becomes -2.
    return static_cast<int>(std::clamp<double>(number, INT_MIN, INT_MAX));
}

float Value::asFloat() const {
    double number = asDouble();
    if (std::isnan(number)) return std::numeric_limits<float>::quiet_NaN();
    // Values beyond the float range become infinite, since casting them is undefined: 1e39 gives
    // infinity.
    if (std::abs(number) > std::numeric_limits<float>::max())
        return number > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}

bool Value::asBool() const {
    if (getType() == Type::String) {
        const std::string& s = std::get<std::string>(data_);
        // Only these exact spellings are false; "0.0" and "False" are true.
        return !(s.empty() || s == "0" || s == "false");
    }
    // Containers are false even when filled, because asDouble() gives 0 for them. NaN is true.
    return asDouble() != 0;
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::String: return std::get<std::string>(data_);
        case Type::Boolean: return std::get<bool>(data_) ? "true" : "false";
        case Type::Byte:
        case Type::Integer: return std::to_string(asInt());
        case Type::Float:
        case Type::Double: {
            std::ostringstream out;
            // The stream's default of six significant digits applies, so 1234567.0 becomes
            // "1.23457e+06" and does not convert back exactly.
            out << asDouble();
            return out.str();
        }
        default: return {};
    }
}

namespace {
template <typename Container, typename Variant>
const Container& containerOr(const Variant& data) {
    // One shared empty container per type lets a mismatch return a reference that stays valid.
    static const Container empty;
    if (auto* p = std::get_if<std::shared_ptr<Container>>(&data)) return **p;
    return empty;
}
}  // namespace

const ValueVector& Value::asValueVector() const { return containerOr<ValueVector>(data_); }
const ValueMap& Value::asValueMap() const { return containerOr<ValueMap>(data_); }
const ValueMapIntKey& Value::asIntKeyMap() const { return containerOr<ValueMapIntKey>(data_); }

ValueVector& Value::asValueVector() {
    // Calling this on another type discards the old content: an integer 5 becomes an empty vector.
    // Read through a const Value to avoid that.
    if (getType() != Type::Vector) data_ = std::make_shared<ValueVector>();
    return *std::get<std::shared_ptr<ValueVector>>(data_);
}

ValueMap& Value::asValueMap() {
    if (getType() != Type::Map) data_ = std::make_shared<ValueMap>();
    return *std::get<std::shared_ptr<ValueMap>>(data_);
}

bool Value::operator==(const Value& other) const {
    // There is no numeric conversion, so integer 1 and double 1.0 differ.
    if (getType() != other.getType()) return false;
    switch (getType()) {
        // Containers compare by content; comparing data_ would only compare the pointers.
        case Type::Vector: return asValueVector() == other.asValueVector();
        case Type::Map: return asValueMap() == other.asValueMap();
        case Type::IntKeyMap: return asIntKeyMap() == other.asIntKeyMap();
        default: return data_ == other.data_;
    }
}

}  // namespace engine
