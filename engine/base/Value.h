#pragma once
#include <string>
#include <unordered_map>
#include <variant>

namespace eng {

// A small variant for parameter maps and plist data.
class Value {
public:
    enum class Type { None, Int, Float, Double, Bool, String };

    Value() = default;
    Value(int v) : m_v(v) {}
    Value(float v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(bool v) : m_v(v) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(const char* v) : m_v(std::string(v)) {}

    Type getType() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return getType() == Type::None; }

    // Conversions between the numeric kinds and from numeric text; None converts to 0 / false / "".
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, int, float, double, bool, std::string> m_v;
};

// Unordered on purpose: callers must not rely on any order of its entries.
using ValueMap = std::unordered_map<std::string, Value>;

}  // namespace eng
