// The DLL's version resource as Windows reports it (GetFileVersionInfo, VerQueryValue) for the
// module a host loaded: file and product version numbers and strings are the version every
// channel reports in its "OrvAdapterVersion" feature, read through the exports.

#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/HostStructures.h"
#include "tests/support/FreeRunningAdapter.h"

namespace {

using vaxo::test::FreeRunningAdapter;

// The file of the module that holds the given code address.
std::string moduleFileOf(const void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(address), &module)) {
        return {};
    }
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    return std::string(path, length);
}

class VersionResource : public ::testing::Test {
  protected:
    void SetUp() override {
        file = moduleFileOf(adapter.host().symbol("GetVideoChannel"));
        ASSERT_FALSE(file.empty());
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &ignored);
        ASSERT_GT(size, 0u) << file << " has no version resource";
        resource.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoA(file.c_str(), 0, size, resource.data()));
    }

    ~VersionResource() override {
        // The channel a case opened is released: the roots of a process link one frame-grabber
        // library file, which the loader answers with the module it already holds, so a later
        // case's adapter shares that library, and a board still held there refuses its applet.
        char errstr[256] = {};
        for (const auto handle : opened) adapter.host().ReleaseVideoChannel(errstr, handle);
    }

    // "OrvAdapterVersion" of channel 0, through the exports.
    std::string featureVersion() {
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        char errstr[256] = {};
        EXPECT_EQ(adapter.host().GetVideoChannel(errstr, 0, &descriptor), 0) << errstr;
        opened.push_back(descriptor.handle);
        char value[256] = {};
        EXPECT_EQ(adapter.host().ReadValue(errstr, descriptor.handle, "OrvAdapterVersion", value),
                  0)
            << errstr;
        return value;
    }

    // One value of the string table of the resource's first translation; empty when missing.
    std::string stringValue(const char* name) {
        struct Translation {
            WORD language;
            WORD codePage;
        };
        Translation* translations = nullptr;
        UINT bytes = 0;
        if (!::VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation",
                              reinterpret_cast<void**>(&translations), &bytes) ||
            bytes < sizeof(Translation)) {
            return {};
        }
        char key[128];
        std::snprintf(key, sizeof(key), "\\StringFileInfo\\%04x%04x\\%s", translations[0].language,
                      translations[0].codePage, name);
        char* value = nullptr;
        UINT length = 0;
        if (!::VerQueryValueA(resource.data(), key, reinterpret_cast<void**>(&value), &length) ||
            value == nullptr) {
            return {};
        }
        return value;
    }

    FreeRunningAdapter adapter{1};
    std::string file;
    std::vector<char> resource;
    std::vector<std::uint64_t> opened;
};

TEST_F(VersionResource, NumbersAreTheFeatureVersion) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(::VerQueryValueA(resource.data(), "\\", reinterpret_cast<void**>(&fixed), &bytes));
    ASSERT_GE(bytes, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    const std::string feature = featureVersion();
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(feature.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << feature;
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

TEST_F(VersionResource, StringsNameTheAdapterAndItsFeatureVersion) {
    const std::string feature = featureVersion();
    EXPECT_EQ(stringValue("FileVersion"), feature);
    EXPECT_EQ(stringValue("ProductVersion"), feature);
    EXPECT_EQ(stringValue("OriginalFilename"), "VaxoOrvexAdapter.dll");
    EXPECT_FALSE(stringValue("ProductName").empty());
    EXPECT_FALSE(stringValue("FileDescription").empty());
}

}  // namespace
