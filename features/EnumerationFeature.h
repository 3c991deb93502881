#pragma once

#include <map>
#include <string>

#include "features/AdapterFeature.h"

// A value chosen from named entries; the host reads and writes the entry name, the owner works
// with the entry number in `value`. Entry names are matched exactly, case included.
struct EnumerationFeature : public AdapterFeature {
    EnumerationFeature();

    // Files `name` under `number` in both directions; a repeated name or number overwrites.
    void addEntry(const std::string& name, int number);
    // Stores a number without checking it against the entries and without notifying observers;
    // used by owners to set the default before publishing.
    void setValue(int number);

    // `index` is an entry number, not a position.
    void getValidEnum(std::string& entry, int index) override;

    std::map<std::string, int> nameToValue;
    std::map<int, std::string> valueToName;
    int value = 0;

  protected:
    void doRead(char* buffer) override;
    void doWrite(const char* text) override;
    void doExecute() override;
};
