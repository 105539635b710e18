/*
 * Converts the held variant to a requested type without changing it. asDouble is the shared
 * numeric path: asFloat narrows its result, while asInt and asBool turn to it after handling text
 * themselves. Text with no leading number reads as 0 rather than reporting an error.
 */
#include "engine/base/Value.h"

#include <cstdlib>
#include <sstream>

namespace eng {

double Value::asDouble() const {
    switch (getType()) {
        case Type::Int:
            return std::get<int>(m_v);
        case Type::Float:
            return std::get<float>(m_v);
        case Type::Double:
            return std::get<double>(m_v);
        case Type::Bool:
            return std::get<bool>(m_v) ? 1 : 0;
        case Type::String:
            return std::strtod(std::get<std::string>(m_v).c_str(), nullptr);
        case Type::None:
            break;
    }
    return 0;
}

int Value::asInt() const {
    if (getType() == Type::Int) return std::get<int>(m_v);
    // Parsed as a whole number, not through asDouble: "1e3" gives 1 here but 1000 there.
    if (getType() == Type::String)
        return static_cast<int>(std::strtol(std::get<std::string>(m_v).c_str(), nullptr, 10));
    const double d = asDouble();
    // Out-of-range doubles would be undefined behaviour in a plain cast.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return 0;
    // Truncates toward zero, so -2.9 gives -2; NaN fails the range test above and has already
    // returned 0.
    return static_cast<int>(d);
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    // Text is compared, not parsed, so "0.0" is true.
    if (getType() == Type::String) {
        const auto& s = std::get<std::string>(m_v);
        return !(s.empty() || s == "0" || s == "false");
    }
    return asDouble() != 0;
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::String:
            return std::get<std::string>(m_v);
        case Type::Bool:
            return std::get<bool>(m_v) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int>(m_v));
        case Type::Float:
        case Type::Double: {
            std::ostringstream os;
            // Default stream precision keeps six significant digits: 1234567.0 becomes
            // "1.23457e+06".
            os << asDouble();
            return os.str();
        }
        case Type::None:
            break;
    }
    return {};
}

}  // namespace eng
