/*
 * Implements parameters as one tagged record. The factories fill only the fields of their own
 * kind. Every setter checks the kind, then writability, then the kind's limit before storing, and
 * returns the first failure as an Access. Getters check only the kind, so a read-only parameter
 * can still be read. valueText renders whatever the current value is.
 */
#include "sim/cameras/CameraParameter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace camsim {

CameraParameter CameraParameter::integer(std::string name, std::int64_t value, std::int64_t minimum,
                                         std::int64_t maximum) {
    CameraParameter parameter(std::move(name), Kind::Integer);
    parameter.integer_ = value;
    parameter.integerMin_ = minimum;
    parameter.integerMax_ = maximum;
    return parameter;
}

CameraParameter CameraParameter::floating(std::string name, double value, double minimum,
                                          double maximum) {
    CameraParameter parameter(std::move(name), Kind::Float);
    parameter.float_ = value;
    parameter.floatMin_ = minimum;
    parameter.floatMax_ = maximum;
    return parameter;
}

CameraParameter CameraParameter::boolean(std::string name, bool value) {
    CameraParameter parameter(std::move(name), Kind::Boolean);
    parameter.boolean_ = value;
    return parameter;
}

CameraParameter CameraParameter::string(std::string name, std::string value,
                                        std::size_t maxLength) {
    CameraParameter parameter(std::move(name), Kind::String);
    parameter.text_ = std::move(value);
    parameter.maxLength_ = maxLength;
    return parameter;
}

CameraParameter CameraParameter::enumeration(std::string name, std::vector<std::string> entries,
                                             std::string value) {
    CameraParameter parameter(std::move(name), Kind::Enumeration);
    parameter.entries_ = std::move(entries);
    parameter.text_ = std::move(value);
    return parameter;
}

CameraParameter CameraParameter::command(std::string name) {
    return CameraParameter(std::move(name), Kind::Command);
}

CameraParameter::Kind CameraParameter::kindFromText(const std::string& text) {
    if (text == "integer") return Kind::Integer;
    if (text == "float") return Kind::Float;
    if (text == "boolean") return Kind::Boolean;
    if (text == "string") return Kind::String;
    if (text == "enumeration") return Kind::Enumeration;
    if (text == "command") return Kind::Command;
    throw std::runtime_error("unknown parameter type \"" + text + "\"");
}

Access CameraParameter::writable(Kind kind) const {
    // Kind is checked before writability, so writing an integer to a read-only float parameter
    // reports WrongType, not AccessDenied.
    if (kind_ != kind) return Access::WrongType;
    return writable_ ? Access::Ok : Access::AccessDenied;
}

Access CameraParameter::setInteger(std::int64_t value) {
    const Access access = writable(Kind::Integer);
    if (access != Access::Ok) return access;
    // Both bounds are inclusive. With min 0 and max 10, the value 10 is stored and 11 gives
    // OutOfRange, leaving the old value.
    if (value < integerMin_ || value > integerMax_) return Access::OutOfRange;
    integer_ = value;
    return Access::Ok;
}

Access CameraParameter::setFloat(double value) {
    const Access access = writable(Kind::Float);
    if (access != Access::Ok) return access;
    if (!(value >= floatMin_ && value <= floatMax_)) return Access::OutOfRange;  // NaN too
    float_ = value;
    return Access::Ok;
}

Access CameraParameter::setBoolean(bool value) {
    const Access access = writable(Kind::Boolean);
    if (access == Access::Ok) boolean_ = value;
    return access;
}

Access CameraParameter::setString(const std::string& value) {
    const Access access = writable(Kind::String);
    if (access != Access::Ok) return access;
    // The limit compares std::string::size, so with maxLength 3 the text "abc" is stored and
    // "abcd" is refused.
    if (value.size() > maxLength_) return Access::OutOfRange;
    text_ = value;
    return Access::Ok;
}

Access CameraParameter::setEntry(const std::string& entry) {
    const Access access = writable(Kind::Enumeration);
    if (access != Access::Ok) return access;
    // Entries must match exactly, case included. On InvalidEntry the current entry stays.
    if (std::find(entries_.begin(), entries_.end(), entry) == entries_.end()) {
        return Access::InvalidEntry;
    }
    text_ = entry;
    return Access::Ok;
}

Access CameraParameter::execute() {
    // Commands check only their kind, not writability. Every call is counted, and valueText
    // reports the count.
    if (kind_ != Kind::Command) return Access::WrongType;
    ++executions_;
    return Access::Ok;
}

Access CameraParameter::getInteger(std::int64_t& value) const {
    if (kind_ != Kind::Integer) return Access::WrongType;
    value = integer_;
    return Access::Ok;
}

Access CameraParameter::getFloat(double& value) const {
    if (kind_ != Kind::Float) return Access::WrongType;
    value = float_;
    return Access::Ok;
}

Access CameraParameter::getBoolean(bool& value) const {
    if (kind_ != Kind::Boolean) return Access::WrongType;
    value = boolean_;
    return Access::Ok;
}

Access CameraParameter::getText(const std::string*& value) const {
    if (kind_ != Kind::String && kind_ != Kind::Enumeration) return Access::WrongType;
    // Hands out the address of the stored text itself, which a later setString or setEntry on this
    // parameter overwrites.
    value = &text_;
    return Access::Ok;
}

std::string CameraParameter::valueText() const {
    switch (kind_) {
        case Kind::Integer:
            return std::to_string(integer_);
        case Kind::Float: {
            char text[32];
            // Tries precisions 1 to 17 and stops at the first text that parses back to the same
            // double, since 17 significant digits suffice for any finite double. For example, 0.1
            // stops at precision 1 as "0.1", while 1.0/3 needs 16 digits.
            for (int precision = 1; precision <= 17; ++precision) {
                std::snprintf(text, sizeof text, "%.*g", precision, float_);
                if (std::strtod(text, nullptr) == float_) break;
            }
            return text;
        }
        case Kind::Boolean:
            return boolean_ ? "true" : "false";
        case Kind::String:
        case Kind::Enumeration:
            return text_;
        case Kind::Command:
            return std::to_string(executions_);
    }
    // Reached only if kind_ holds a value outside Kind.
    return std::string();
}

}  // namespace camsim
