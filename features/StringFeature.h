#pragma once

#include <string>

#include "features/AdapterFeature.h"

// A text value. The owner reads and writes `value` directly; a host write stores the whole text,
// a host read gets at most its first 255 characters.
struct StringFeature : public AdapterFeature {
    StringFeature();

    std::string value;

  protected:
    void doRead(char* buffer) override;
    void doWrite(const char* text) override;
    void doExecute() override;
};
