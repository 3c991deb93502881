#pragma once

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace rvsim {

// An integer field of a JSON file as T: a float, or a number outside T's range, is refused with
// std::runtime_error naming the field instead of being converted (which is undefined).
template <typename T>
T jsonInteger(const nlohmann::json& value, const char* field) {
    const bool fits =
        (value.is_number_unsigned() &&
         value.get<unsigned long long>() <=
             static_cast<unsigned long long>(std::numeric_limits<T>::max())) ||
        (value.is_number_integer() && !value.is_number_unsigned() &&
         value.get<long long>() >= static_cast<long long>(std::numeric_limits<T>::min()) &&
         (value.get<long long>() < 0 ||
          static_cast<unsigned long long>(value.get<long long>()) <=
              static_cast<unsigned long long>(std::numeric_limits<T>::max())));
    if (!fits) throw std::runtime_error(std::string(field) + " must be an integer in range");
    return value.get<T>();
}

// An optional integer field of a JSON object, `fallback` when absent.
template <typename T>
T jsonInteger(const nlohmann::json& object, const char* field, T fallback) {
    if (!object.is_object() || !object.contains(field)) return fallback;
    return jsonInteger<T>(object.at(field), field);
}

}  // namespace rvsim
