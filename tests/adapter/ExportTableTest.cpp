// The DLL's export table as a Windows host sees it: the fifteen entry points by name and at
// their fixed ordinals, nothing at the other ordinals, and no further export. Also its import
// table: the C and C++ runtimes are linked in, so only the system's own DLLs are needed.

#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/SharedLibrary.h"

namespace {

using vaxo::templates::platform::SharedLibrary;

// Names with their ordinals, in groups with gaps between them; the highest ordinal, 33, with an
// export base of 1 gives the 33 slots checked below (33 - 1 + 1).
const std::vector<std::pair<const char*, std::uint16_t>> kEntryPoints = {
    {"GetVideoChannel", 1},   {"SetupCommonParams", 2},   {"ReleaseVideoChannel", 3},
    {"GetImage", 10},         {"WaitForIntegration", 11}, {"GetImageAttributes", 12},
    {"StartAcquisition", 20}, {"StopAcquisition", 21},    {"ExecuteCommand", 22},
    {"ReadValue", 23},        {"WriteValue", 24},         {"GetFeatureName", 30},
    {"GetFeatureType", 31},   {"GetFeatureAttr", 32},     {"GetValidEnum", 33},
};

class ExportTable : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, which would otherwise use the missing
        // handle.
        library_ = std::make_unique<SharedLibrary>(VAXO_TEST_ADAPTER_PATH, true, true);
        ASSERT_NE(library_->handle(), nullptr) << library_->errorText();
    }

    const std::uint8_t* base() const {
        // The handle is used as the loaded image's base address, to which every relative address
        // in the headers is added.
        return static_cast<const std::uint8_t*>(library_->handle());
    }

    // One data directory of the loaded image.
    const IMAGE_DATA_DIRECTORY& dataDirectory(int which) const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base());
        // e_lfanew is the offset of the NT headers, which are read with the 64-bit layout, so the
        // DataDirectory index lands correctly only for a 64-bit image.
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base() + dos->e_lfanew);
        return nt->OptionalHeader.DataDirectory[which];
    }

    const IMAGE_EXPORT_DIRECTORY& directory() const {
        return *reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
            base() + dataDirectory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
    }

    std::unique_ptr<SharedLibrary> library_;
};

TEST_F(ExportTable, EveryEntryPointResolvesByNameAndByItsOrdinal) {
    for (const auto& [name, ordinal] : kEntryPoints) {
        void* byName = library_->symbol(name);
        EXPECT_NE(byName, nullptr) << name;
        // Lookup by ordinal must give the very address found by name, not merely some function.
        EXPECT_EQ(library_->ordinal(ordinal), byName) << name << " at ordinal " << ordinal;
    }
}

TEST_F(ExportTable, TheOtherOrdinalsCarryNoFunction) {
    std::set<std::uint16_t> used;
    for (const auto& entry : kEntryPoints) used.insert(entry.second);
    // Going up to 40 runs past the last slot, 33, so both the gaps inside the table and the
    // ordinals beyond its end are checked.
    for (std::uint16_t ordinal = 1; ordinal <= 40; ++ordinal) {
        if (used.count(ordinal) != 0) continue;
        EXPECT_EQ(library_->ordinal(ordinal), nullptr) << "ordinal " << ordinal;
    }
}

TEST_F(ExportTable, HoldsThirtyThreeSlotsAndOnlyTheFifteenNames) {
    const IMAGE_EXPORT_DIRECTORY& exports = directory();
    EXPECT_EQ(exports.Base, 1u);
    // The gaps between the groups count as slots without a function, so there are more slots than
    // names.
    EXPECT_EQ(exports.NumberOfFunctions, 33u);
    ASSERT_EQ(exports.NumberOfNames, kEntryPoints.size());

    // AddressOfNames is the relative address of an array that holds one relative address per name
    // string.
    const auto* names = reinterpret_cast<const DWORD*>(base() + exports.AddressOfNames);
    std::set<std::string> exported;
    for (DWORD index = 0; index < exports.NumberOfNames; ++index) {
        exported.insert(reinterpret_cast<const char*>(base() + names[index]));
    }
    std::set<std::string> expected;
    for (const auto& entry : kEntryPoints) expected.insert(entry.first);
    // Set equality catches a missing, extra or misspelt name.
    EXPECT_EQ(exported, expected);
}

TEST_F(ExportTable, ImportsOnlyTheSystemsOwnLibraries) {
    // Names are lowered before comparing, since the case an import is recorded in can vary.
    const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll"};
    const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
        base() + dataDirectory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
    std::set<std::string> imported;
    // The descriptor array ends with an all-zero entry, found here by its Name of 0.
    for (; import->Name != 0; ++import) {
        std::string name = reinterpret_cast<const char*>(base() + import->Name);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        imported.insert(name);
    }
    // An empty import set would pass the loop below without checking anything.
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported) {
        EXPECT_EQ(system.count(name), 1u) << name << " is not one of the system's own DLLs";
    }
}

}  // namespace
