/*
 * Mirrors the host's channel descriptor, common parameters and image attributes byte for byte,
 * with each reserved array named by the offset it starts at. The static_asserts pin every field
 * the adapter touches, so any change that moves one fails to compile; they count pointers as 8
 * bytes, so the layout holds for 64-bit builds.
 */
#pragma once
// The host's structures as the adapter reads and writes them. Only the listed fields are touched;
// everything else belongs to the host.

#include <cstddef>
#include <cstdint>

// hostField is at offset 0 and reserved4 fills offsets 4 to 7, which puts handle at 8.
struct ChannelDescriptor {
    std::int32_t hostField;  // read only; > 608 asks for the feature entry points
    std::uint8_t reserved4[4];
    std::uint64_t handle;
    void* setupCommonParams;
    void* getImageAttributes;
    std::uint8_t reserved32[8];
    void* getImage;
    void* startAcquisition;
    void* stopAcquisition;
    void* executeCommand;
    void* readValue;
    void* writeValue;
    char name[256];
    char boardInformation[256];
    std::uint8_t reserved600[24];
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t reserved632[8];
    void* getFeatureName;
    void* getFeatureType;
    void* getValidEnum;
    void* getFeatureAttr;
    void* releaseVideoChannel;
    std::int32_t failed;
};

struct csAIK_CommonParams {
    std::uint8_t reserved0[44];
    std::uint32_t xOffset;
    std::uint32_t yOffset;
    std::uint32_t width;
    std::uint32_t height;
};

struct csAIK_ImageAttributes {
    std::int32_t hostField;  // read only; > 44 asks for the time stamp
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t width2;
    std::int32_t pixelFormat;
    std::uint32_t xOffset;
    std::uint32_t yOffset;
    std::uint32_t width3;
    std::uint32_t height3;
    std::uint32_t xOffset2;
    std::uint32_t yOffset2;
    std::uint32_t reserved44;
    std::uint64_t timestamp;
};

// Example of the arithmetic: name starts at 88 and is 256 bytes, so boardInformation starts at 344
// and reserved600 at 600.
static_assert(offsetof(ChannelDescriptor, handle) == 8);
static_assert(offsetof(ChannelDescriptor, getImage) == 40);
static_assert(offsetof(ChannelDescriptor, writeValue) == 80);
static_assert(offsetof(ChannelDescriptor, name) == 88);
static_assert(offsetof(ChannelDescriptor, boardInformation) == 344);
static_assert(offsetof(ChannelDescriptor, width) == 624);
static_assert(offsetof(ChannelDescriptor, getFeatureName) == 640);
static_assert(offsetof(ChannelDescriptor, releaseVideoChannel) == 672);
static_assert(offsetof(ChannelDescriptor, failed) == 680);
static_assert(offsetof(csAIK_CommonParams, xOffset) == 44);
static_assert(offsetof(csAIK_CommonParams, height) == 56);
static_assert(offsetof(csAIK_ImageAttributes, pixelFormat) == 16);
static_assert(offsetof(csAIK_ImageAttributes, yOffset2) == 40);
static_assert(offsetof(csAIK_ImageAttributes, timestamp) == 48);
