#pragma once

#include <stdexcept>
#include <string>

#include "errors/AIKException.h"

namespace vaxo::test {

// Runs `call` and names what it threw, so a test can assert exception kind and text in one
// comparison: "AIKException: <text>", "runtime_error: <text>", "other: <text>" or "no exception".
template <typename Call>
std::string failureText(Call call) {
    try {
        call();
    } catch (const AIKException& e) {
        return std::string("AIKException: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no exception";
}

}  // namespace vaxo::test
