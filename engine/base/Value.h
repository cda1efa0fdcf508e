// Value: the engine's generic value, a tagged union of none, byte, integer, float, double,
// boolean, string, value vector, value map (string keys) and integer-key map.
// Used for JSON data (the item catalogue), particle settings and trace event fields.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type { None, Byte, Integer, Float, Double, Boolean, String, Vector, Map, IntKeyMap };

    Value() = default;
    explicit Value(uint8_t v) : data_(v) {}
    Value(int v) : data_(static_cast<int32_t>(v)) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(bool v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ValueVector v) : data_(std::make_shared<ValueVector>(std::move(v))) {}
    Value(ValueMap v) : data_(std::make_shared<ValueMap>(std::move(v))) {}
    Value(ValueMapIntKey v) : data_(std::make_shared<ValueMapIntKey>(std::move(v))) {}

    Value(const Value& other) { *this = other; }
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other);   // deep copy: containers are never shared
    Value& operator=(Value&&) noexcept = default;

    Type getType() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return getType() == Type::None; }

    // Conversions between the scalar kinds, as a reader of loose data expects; 0/"" when unsuitable.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The containers; an empty one when the value holds something else.
    const ValueVector& asValueVector() const;
    ValueVector& asValueVector();
    const ValueMap& asValueMap() const;
    ValueMap& asValueMap();
    const ValueMapIntKey& asIntKeyMap() const;

    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, uint8_t, int32_t, float, double, bool, std::string,
                 std::shared_ptr<ValueVector>, std::shared_ptr<ValueMap>,
                 std::shared_ptr<ValueMapIntKey>>
        data_;
};

}  // namespace engine
