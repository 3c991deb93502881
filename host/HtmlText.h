#pragma once
// Text made safe for an HTML page (element content and quoted attribute values): the adapter's
// texts (channel names, feature values, error messages) may hold markup characters, control
// characters or bytes that are not UTF-8.

#include <string>

class HtmlText {
  public:
    // Escapes & < > " ' as character references; control characters other than tab and line
    // breaks, and bytes that do not form UTF-8, become U+FFFD.
    static std::string escape(const std::string& text);
};
