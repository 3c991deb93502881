#include "features/NumberFeature.h"

#include <locale>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "errors/AIKException.h"

template <typename T>
NumberFeature<T>::NumberFeature() {
    setType(kTypeInteger);
}

template <typename T>
void NumberFeature<T>::doRead(char* buffer) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // Owners may count on another thread (a frame counter on the library's callback thread).
    text << __atomic_load_n(&value, __ATOMIC_RELAXED);
    copyToHostBuffer(buffer, text.str());
}

template <typename T>
void NumberFeature<T>::doWrite(const char* text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> std::ws;
    // Stream extraction would turn "-1" into the largest unsigned value; refuse it instead.
    if (std::is_unsigned<T>::value && in.peek() == '-') {
        throw AIKException("Cannot parse char array to a number value");
    }
    T parsed{};
    in >> parsed;
    if (in.fail()) throw AIKException("Cannot parse char array to a number value");
    value = parsed;
}

template <typename T>
void NumberFeature<T>::doExecute() {
    throw std::runtime_error("Execute function is not implemented for int feature.");
}

template struct NumberFeature<int>;
template struct NumberFeature<unsigned int>;
template struct NumberFeature<unsigned long long>;
