#pragma once

#include "features/AdapterFeature.h"

// An integer value in decimal text. The owner reads and writes `value` directly; a host read
// loads it atomically, so an owner may count it atomically on another thread. A host write
// skips leading blanks, takes the longest number prefix and ignores the rest ("12abc" is 12);
// text without a number, out of range for T, or negative for an unsigned T is refused with
// AIKException and `value` stays as it was. Instantiated for int, unsigned int and
// unsigned long long.
template <typename T>
struct NumberFeature : public AdapterFeature {
    NumberFeature();

    T value{};

  protected:
    void doRead(char* buffer) override;
    void doWrite(const char* text) override;
    void doExecute() override;
};

extern template struct NumberFeature<int>;
extern template struct NumberFeature<unsigned int>;
extern template struct NumberFeature<unsigned long long>;
