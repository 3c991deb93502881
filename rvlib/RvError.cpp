/*
 * Turns a library status code into an exception; code -5, for example, gives "rv error code: -5".
 */
#include "rvlib/RvError.h"

#include "errors/AIKException.h"

namespace rvlib {

std::string rvErrorText(std::int64_t code) { return "rv error code: " + std::to_string(code); }

void throwRvError(std::int64_t code) { throw AIKException(rvErrorText(code)); }

}  // namespace rvlib
