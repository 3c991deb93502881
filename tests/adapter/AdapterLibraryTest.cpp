// The export frame through the real adapter library, loaded by a small host from a temporary
// runtime root, with the dispatcher writing the records to a file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/AdapterHost.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::test::AdapterHost;
using vaxo::test::readFile;
using vaxo::test::setEnvironment;
using vaxo::test::TempRuntimeRoot;
using vaxo::test::unsetEnvironment;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// Host memory filled with a marker, so that any write by the adapter shows.
struct HostMemory {
    char errstr[300];
    char text[300];
    ChannelDescriptor descriptor;
    csAIK_CommonParams params;
    csAIK_ImageAttributes attributes;
    std::uint32_t result;
    std::int32_t type;
    HostMemory() { std::memset(static_cast<void*>(this), 0xAB, sizeof(*this)); }
};

bool untouched(const void* memory, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(memory);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0xAB) return false;
    }
    return true;
}

// Every export but GetVideoChannel, called on a handle with otherwise valid host memory.
std::vector<std::pair<const char*, std::function<std::int32_t(char*, std::uint64_t, HostMemory&)>>>
channelExports(AdapterHost& host) {
    return {
        {"SetupCommonParams",
         [&](char* e, std::uint64_t h, HostMemory& m) {
             return host.SetupCommonParams(e, h, &m.params);
         }},
        {"ReleaseVideoChannel",
         [&](char* e, std::uint64_t h, HostMemory&) { return host.ReleaseVideoChannel(e, h); }},
        {"GetImage", [&](char* e, std::uint64_t h,
                         HostMemory& m) { return host.GetImage(e, h, m.text, &m.result); }},
        {"WaitForIntegration",
         [&](char* e, std::uint64_t h, HostMemory& m) {
             return host.WaitForIntegration(e, h, &m.result);
         }},
        {"GetImageAttributes",
         [&](char* e, std::uint64_t h, HostMemory& m) {
             return host.GetImageAttributes(e, h, &m.attributes, &m.result);
         }},
        {"StartAcquisition",
         [&](char* e, std::uint64_t h, HostMemory&) { return host.StartAcquisition(e, h); }},
        {"StopAcquisition",
         [&](char* e, std::uint64_t h, HostMemory&) { return host.StopAcquisition(e, h); }},
        {"ExecuteCommand",
         [&](char* e, std::uint64_t h, HostMemory&) { return host.ExecuteCommand(e, h, "Name"); }},
        {"ReadValue", [&](char* e, std::uint64_t h,
                          HostMemory& m) { return host.ReadValue(e, h, "Name", m.text); }},
        {"WriteValue",
         [&](char* e, std::uint64_t h, HostMemory&) { return host.WriteValue(e, h, "Name", "1"); }},
        {"GetFeatureName", [&](char* e, std::uint64_t h,
                               HostMemory& m) { return host.GetFeatureName(e, h, 0, m.text); }},
        {"GetFeatureType",
         [&](char* e, std::uint64_t h, HostMemory& m) {
             return host.GetFeatureType(e, h, "Name", &m.type);
         }},
        {"GetFeatureAttr",
         [&](char* e, std::uint64_t h, HostMemory& m) {
             return host.GetFeatureAttr(e, h, "Name", 1, m.text);
         }},
        {"GetValidEnum", [&](char* e, std::uint64_t h,
                             HostMemory& m) { return host.GetValidEnum(e, h, "Name", 0, m.text); }},
    };
}

class AdapterLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetEnvironment("VAXODIR5_64");
        unsetEnvironment("VAXODIR5");
        setEnvironment("QUELLOR_LEVELS", "vaxo.Orvex.*=1");
        setEnvironment("QUELLOR_FILE", logPath());
    }

    std::string logPath() const { return root.path("records.log"); }
    std::vector<std::string> records() const { return lines(readFile(logPath())); }

    TempRuntimeRoot root{{/*adapter*/ true, /*quellor*/ true, /*rvlib*/ false, "bin"}};
};

TEST_F(AdapterLibrary, NullErrstrFailsEveryExportWithoutTouchingHostMemory) {
    AdapterHost host(root.adapterPath());
    HostMemory memory;
    EXPECT_EQ(host.GetVideoChannel(nullptr, 0, &memory.descriptor), 1);
    EXPECT_TRUE(untouched(&memory.descriptor, sizeof(memory.descriptor)));
    for (auto& [name, call] : channelExports(host)) {
        HostMemory each;
        EXPECT_EQ(call(nullptr, 1, each), 1) << name;
        const bool takesResult = std::string(name) == "GetImage" ||
                                 std::string(name) == "WaitForIntegration" ||
                                 std::string(name) == "GetImageAttributes";
        if (takesResult) {
            EXPECT_EQ(each.result, 8192u) << name;
            each.result = 0xABABABABu;
        }
        EXPECT_TRUE(untouched(&each, sizeof(each))) << name;
    }
    // The failure is only logged: "errstr is an invalid pointer." with the export's name.
    EXPECT_THAT(records(), ::testing::Contains(::testing::EndsWith(
                               "|GetVideoChannel exception: errstr is an invalid pointer.")));
}

TEST_F(AdapterLibrary, ChannelExportsBeforeAnyGetVideoChannelAnswerInvalidChannelIdSilently) {
    AdapterHost host(root.adapterPath());
    for (auto& [name, call] : channelExports(host)) {
        HostMemory memory;
        EXPECT_EQ(call(memory.errstr, 1, memory), 1) << name;
        EXPECT_STREQ(memory.errstr, "Invalid channelID") << name;
    }
    EXPECT_TRUE(records().empty());
}

TEST_F(AdapterLibrary, FailingExportWritesEntryCatchAndExitRecords) {
    AdapterHost host(root.adapterPath());
    HostMemory memory;
    EXPECT_EQ(host.GetVideoChannel(memory.errstr, 0, &memory.descriptor), 1);
    EXPECT_STREQ(memory.errstr, "index is not valid");

    const std::vector<std::string> written = records();
    ASSERT_EQ(written.size(), 3u);
    const std::string prefix = R"(^\S+ (\d) vaxo\.Orvex\.Interface )";
    const std::string full = R"(source-file=VaxoOrvexAdapter,source-line=\d+,thread-id=\d+\|)";
    EXPECT_TRUE(std::regex_match(written[0], std::regex(prefix + full + "Enter GetVideoChannel")))
        << written[0];
    EXPECT_TRUE(std::regex_match(
        written[1],
        std::regex(prefix + R"(thread-id=\d+\|GetVideoChannel exception: index is not valid)")))
        << written[1];
    EXPECT_TRUE(
        std::regex_match(written[2], std::regex(prefix + full + "Leave GetVideoChannel: 1")))
        << written[2];
    EXPECT_EQ(written[0].find(" 1 vaxo"), written[0].find(' ')) << "trace level";
    EXPECT_EQ(written[1].find(" 5 vaxo"), written[1].find(' ')) << "error level";
}

TEST_F(AdapterLibrary, LastReleaseTearsDownRegistryAndLogging) {
    AdapterHost host(root.adapterPath());
    HostMemory memory;
    ASSERT_EQ(host.GetVideoChannel(memory.errstr, -1, &memory.descriptor), 1);
    EXPECT_STREQ(memory.errstr, "index is not valid");
    // The failed call left no channel open, so it tore everything down itself after its exit
    // trace: the release finds nothing open and writes no record.
    const std::size_t afterTeardown = records().size();
    EXPECT_EQ(afterTeardown, 3u);
    ASSERT_EQ(host.ReleaseVideoChannel(memory.errstr, 1), 1);
    EXPECT_STREQ(memory.errstr, "Invalid channelID");
    EXPECT_EQ(host.StartAcquisition(memory.errstr, 1), 1);
    EXPECT_EQ(records().size(), afterTeardown) << "no LogWrap, no tracing";
    // A later GetVideoChannel builds logging anew.
    EXPECT_EQ(host.GetVideoChannel(memory.errstr, 0, &memory.descriptor), 1);
    EXPECT_EQ(records().size(), afterTeardown + 3);
}

// Per export, the line of adapter/VaxoOrvexAdapter.cpp that hands __LINE__ to its frame.
std::map<std::string, int> exportLines() {
    std::map<std::string, int> result;
    static const std::regex definition(R"(^int32_t (\w+)\()");
    std::string current;
    int number = 0;
    for (const std::string& line : lines(readFile(VAXO_TEST_ADAPTER_SOURCE))) {
        ++number;
        std::smatch match;
        if (std::regex_search(line, match, definition)) current = match[1];
        if (!current.empty() && line.find("__LINE__") != std::string::npos) {
            result.emplace(current, number);
            current.clear();
        }
    }
    return result;
}

TEST_F(AdapterLibrary, TraceRecordsCarryTheLineOfTheirExport) {
    const std::map<std::string, int> expected = exportLines();
    ASSERT_EQ(expected.size(), 15u);
    // The simulated boards without applets: the channel opened is a failed one, so every export
    // after the open runs traced, and fails.
    TempRuntimeRoot withBoards{{/*adapter*/ true, /*quellor*/ true, /*rvlib*/ true, "bin"}};
    withBoards.copyIn(TempRuntimeRoot::simDataDir() + "/share/rvsim/boards.json",
                      "share/rvsim/boards.json");
    setEnvironment("RVSIM_CONFIG", withBoards.path("share/rvsim/boards.json"));
    for (int board = 0; board < 8; ++board) {
        unsetEnvironment("VAXO_ORVEX_APPLET_" + std::to_string(board));
    }
    AdapterHost host(withBoards.adapterPath());
    HostMemory memory;
    ASSERT_EQ(host.GetVideoChannel(memory.errstr, 0, &memory.descriptor), 0) << memory.errstr;
    host.SetupCommonParams(memory.errstr, 1, &memory.params);
    host.GetImage(memory.errstr, 1, memory.text, &memory.result);
    host.ReleaseVideoChannel(memory.errstr, 1);

    static const std::regex trace(
        R"(source-file=VaxoOrvexAdapter,source-line=(\d+),thread-id=\d+\|(?:Enter|Leave) (\w+))");
    std::map<std::string, int> traced;  // export name to the number of its trace records
    for (const std::string& record : records()) {
        std::smatch match;
        if (!std::regex_search(record, match, trace)) continue;
        ++traced[match[2]];
        EXPECT_EQ(std::stoi(match[1]), expected.at(match[2])) << record;
    }
    EXPECT_EQ(traced, (std::map<std::string, int>{{"GetImage", 2},
                                                  {"GetVideoChannel", 2},
                                                  {"ReleaseVideoChannel", 2},
                                                  {"SetupCommonParams", 2}}));
}

TEST_F(AdapterLibrary, NullDescriptorIsRefused) {
    AdapterHost host(root.adapterPath());
    HostMemory memory;
    EXPECT_EQ(host.GetVideoChannel(memory.errstr, 0, nullptr), 1);
    EXPECT_STREQ(memory.errstr, "Video channel pointer is invalid");
}

TEST_F(AdapterLibrary, UnusableLevelSettingsAreSkippedAndExportsStillReturnTheirStatus) {
    // A level that does not fit 32 bits, one that would wrap to 1, and one that is no number.
    setEnvironment("QUELLOR_LEVELS",
                   "vaxo.Orvex.*=1,vaxo.Orvex.Interface=99999999999999999999,"
                   "vaxo.Orvex.Feature=4294967297,vaxo.Orvex.DmaPort=-1");
    AdapterHost host(root.adapterPath());
    HostMemory memory;
    EXPECT_EQ(host.GetVideoChannel(memory.errstr, 0, &memory.descriptor), 1);
    EXPECT_STREQ(memory.errstr, "index is not valid");
    const std::vector<std::string> written = records();
    for (const char* entry :
         {"'vaxo.Orvex.Interface=99999999999999999999' skipped: the level is "
          "out of range",
          "'vaxo.Orvex.Feature=4294967297' skipped: the level is out of range",
          "'vaxo.Orvex.DmaPort=-1' skipped: the level is not a decimal number"}) {
        EXPECT_THAT(written, ::testing::Contains(::testing::HasSubstr(entry)));
    }
    // The skipped entry leaves the interface at the prefix's level: every trace is written.
    EXPECT_THAT(written, ::testing::Contains(::testing::EndsWith("|Leave GetVideoChannel: 1")));
}

// A dispatcher that throws from one of its entries, with a std::exception or anything else.
struct ThrowingCase {
    const char* step;
    const char* kind;
};

std::ostream& operator<<(std::ostream& out, const ThrowingCase& c) {
    return out << c.step << "_" << c.kind;
}

class ThrowingDispatcher : public ::testing::TestWithParam<ThrowingCase> {};

TEST_P(ThrowingDispatcher, ExportsStillReturnTheirStatusAndText) {
    unsetEnvironment("VAXODIR5_64");
    unsetEnvironment("VAXODIR5");
    setEnvironment("THROWING_DISPATCHER_STEP", GetParam().step);
    setEnvironment("THROWING_DISPATCHER_KIND", GetParam().kind);
    TempRuntimeRoot root{{/*adapter*/ true, /*quellor*/ false, /*rvlib*/ false, "bin"}};
    root.copyLibrary(VAXO_TEST_THROWING_DISPATCHER_PATH, "quellor");
    AdapterHost host(root.adapterPath());
    HostMemory memory;
    // Two lives of the logging library: the second binds the dispatcher anew.
    for (int life = 0; life < 2; ++life) {
        EXPECT_EQ(host.GetVideoChannel(memory.errstr, 0, &memory.descriptor), 1);
        EXPECT_STREQ(memory.errstr, "index is not valid");
        EXPECT_EQ(host.GetImage(memory.errstr, 1, memory.text, &memory.result), 1);
        EXPECT_STREQ(memory.errstr, "Invalid channelID");
        EXPECT_EQ(memory.result, 8192u);
        EXPECT_EQ(host.ReleaseVideoChannel(memory.errstr, 1), 1);
        EXPECT_STREQ(memory.errstr, "Invalid channelID");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ThrowingDispatcher,
    ::testing::Values(ThrowingCase{"attach", "std"}, ThrowingCase{"attach", "int"},
                      ThrowingCase{"register", "std"}, ThrowingCase{"register", "int"},
                      ThrowingCase{"write", "std"}, ThrowingCase{"write", "int"},
                      ThrowingCase{"detach", "std"}, ThrowingCase{"detach", "int"}),
    [](const ::testing::TestParamInfo<ThrowingCase>& info) {
        return std::string(info.param.step) + "_" + info.param.kind;
    });

// Where the adapter finds its runtime root decides whether the dispatcher is found at all.
struct RootCase {
    const char* name;
    const char* adapterFolder;  // below the adapter's own temporary root
    int vaxodir64;  // 0 unset, 1 the root with the dispatcher, 2 a root without it, 3 empty
    int vaxodir;
    int separators;  // the system's separators appended to the variables' values
    bool dispatcherFound;
};

std::ostream& operator<<(std::ostream& out, const RootCase& c) { return out << c.name; }

class RuntimeRootLookup : public ::testing::TestWithParam<RootCase> {};

TEST_P(RuntimeRootLookup, FindsTheDispatcher) {
    const RootCase& c = GetParam();
    unsetEnvironment("VAXODIR5_64");
    unsetEnvironment("VAXODIR5");
    // A module path without a root folder must not find the adapter's own root by accident, so
    // that root has no dispatcher. (Not made and removed again: under Wine a link to a library
    // that a test running beside this one has loaded cannot be removed.)
    const bool inRootFolder = std::string(c.adapterFolder) != "elsewhere";
    TempRuntimeRoot adapterRoot{{true, inRootFolder, false, c.adapterFolder}};
    TempRuntimeRoot withDispatcher{{false, true, false, "bin"}};
    TempRuntimeRoot withoutDispatcher{{false, false, false, "bin"}};
    const std::string suffix(c.separators, std::filesystem::path::preferred_separator);
    const std::string roots[] = {"", withDispatcher.root() + suffix,
                                 withoutDispatcher.root() + suffix, ""};
    if (c.vaxodir64 != 0) setEnvironment("VAXODIR5_64", roots[c.vaxodir64]);
    if (c.vaxodir != 0) setEnvironment("VAXODIR5", roots[c.vaxodir]);
    const std::string log = adapterRoot.path("records.log");
    setEnvironment("QUELLOR_LEVELS", "vaxo.Orvex.*=1");
    setEnvironment("QUELLOR_FILE", log);

    AdapterHost host(adapterRoot.adapterPath());
    char errstr[256];
    ChannelDescriptor descriptor{};
    host.GetVideoChannel(errstr, 0, &descriptor);
    EXPECT_EQ(!readFile(log).empty(), c.dispatcherFound);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RuntimeRootLookup,
    ::testing::Values(RootCase{"ModuleInUpperCaseBin", "BIN", 0, 0, 0, true},
                      RootCase{"ModuleInHardwareAppletsSubfolder", "Hardware Applets/X", 0, 0, 0,
                               true},
                      RootCase{"NoAncestorNoVariable", "elsewhere", 0, 0, 0, false},
                      RootCase{"Vaxodir64WithTrailingSeparators", "elsewhere", 1, 2, 3, true},
                      RootCase{"Vaxodir64WinsOverVaxodir", "elsewhere", 2, 1, 0, false},
                      RootCase{"VaxodirAlone", "elsewhere", 0, 1, 1, true},
                      RootCase{"EmptyVaxodir64CountsAsUnset", "elsewhere", 3, 1, 0, true}),
    [](const ::testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

// The host may name the adapter by a path relative to its current directory.
TEST(AdapterLoadedByRelativePath, FindsItsRootBelowTheCurrentDirectory) {
    unsetEnvironment("VAXODIR5_64");
    unsetEnvironment("VAXODIR5");
    TempRuntimeRoot root{{/*adapter*/ true, /*quellor*/ true, /*rvlib*/ false, "bin"}};
    const std::string log = root.path("records.log");
    setEnvironment("QUELLOR_LEVELS", "vaxo.Orvex.*=1");
    setEnvironment("QUELLOR_FILE", log);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root.root());
    std::int32_t status = -1;
    {
        AdapterHost host(
            (std::filesystem::path("bin") / TempRuntimeRoot::libraryFile("VaxoOrvexAdapter"))
                .string());
        HostMemory memory;
        status = host.GetVideoChannel(memory.errstr, 0, &memory.descriptor);
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(lines(readFile(log)),
                ::testing::Contains(::testing::EndsWith("|Enter GetVideoChannel")));
}

}  // namespace
