/*
 * Declares the adapter's C entry points with C linkage and exported visibility, so a host can look
 * each one up by its plain name. The host structures are only declared here, so callers pass
 * pointers to their own full definitions. A host drives a channel through GetVideoChannel,
 * SetupCommonParams and StartAcquisition, then, for each image, WaitForIntegration,
 * GetImageAttributes and GetImage, and StopAcquisition at the end.
 */
#pragma once
// The adapter's fifteen entry points as the host calls them. Every one returns 0 (done, or no
// image yet) or 1 (failed, the reason in errstr, a buffer of at least 256 bytes).

#include <stdint.h>

#if defined(_WIN32)
#define VAXO_ADAPTER_API __declspec(dllexport)
#else
#define VAXO_ADAPTER_API __attribute__((visibility("default")))
#endif

struct ChannelDescriptor;
struct csAIK_CommonParams;
struct csAIK_ImageAttributes;

#ifdef __cplusplus
extern "C" {
#endif

// Fills the descriptor for the channel at this index; the descriptor's handle is the value every
// other entry point takes.
VAXO_ADAPTER_API int32_t GetVideoChannel(char* errstr, int32_t index,
                                         struct ChannelDescriptor* descriptor);
VAXO_ADAPTER_API int32_t SetupCommonParams(char* errstr, uint64_t handle,
                                           struct csAIK_CommonParams* params);
VAXO_ADAPTER_API int32_t ReleaseVideoChannel(char* errstr, uint64_t handle);
// The memory must hold a whole frame of width times height times bytes per pixel, and a nonzero
// acqResult means no image was copied.
VAXO_ADAPTER_API int32_t GetImage(char* errstr, uint64_t handle, void* memory, uint32_t* acqResult);
// An acqResult of 4096 means no image is ready yet, and the caller asks again until it changes.
VAXO_ADAPTER_API int32_t WaitForIntegration(char* errstr, uint64_t handle, uint32_t* acqResult);
VAXO_ADAPTER_API int32_t GetImageAttributes(char* errstr, uint64_t handle,
                                            struct csAIK_ImageAttributes* attributes,
                                            uint32_t* acqResult);
VAXO_ADAPTER_API int32_t StartAcquisition(char* errstr, uint64_t handle);
VAXO_ADAPTER_API int32_t StopAcquisition(char* errstr, uint64_t handle);
VAXO_ADAPTER_API int32_t ExecuteCommand(char* errstr, uint64_t handle, const char* name);
VAXO_ADAPTER_API int32_t ReadValue(char* errstr, uint64_t handle, const char* name, char* value);
VAXO_ADAPTER_API int32_t WriteValue(char* errstr, uint64_t handle, const char* name,
                                    const char* value);
VAXO_ADAPTER_API int32_t GetFeatureName(char* errstr, uint64_t handle, uint32_t index, char* name);
VAXO_ADAPTER_API int32_t GetFeatureType(char* errstr, uint64_t handle, const char* name,
                                        int32_t* type);
VAXO_ADAPTER_API int32_t GetFeatureAttr(char* errstr, uint64_t handle, const char* name,
                                        uint32_t attribute, char* result);
VAXO_ADAPTER_API int32_t GetValidEnum(char* errstr, uint64_t handle, const char* name,
                                      uint32_t index, char* value);

#ifdef __cplusplus
}
#endif
