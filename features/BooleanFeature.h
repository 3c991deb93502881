#pragma once

#include "features/AdapterFeature.h"

// A boolean value with the texts "True" and "False". The owner reads and writes `value`
// directly; a host write stores true only for the exact text "True".
struct BooleanFeature : public AdapterFeature {
    BooleanFeature();

    bool value = false;

  protected:
    void doRead(char* buffer) override;
    void doWrite(const char* text) override;
    void doExecute() override;
};
