/* pvcodec: compresses a page image into a layered page (bitonal mask, reduced
 * foreground and background colour layers, optional thumbnail) and decodes,
 * scales, turns and composes such pages again.
 *
 * Every function returns 0 for success or a negative result code (see
 * codec/Result.h). Handles are opaque; every function answers a pointer that
 * is not a handle of its kind with -5. All memory, all file bytes and all
 * decoded pixels pass through the caller's callbacks. */
#ifndef PVCODEC_H
#define PVCODEC_H

#include <stddef.h>
#include <stdint.h>

/* The library is built with hidden symbols; the functions below are the
 * only ones it exports. */
#ifndef PVCODEC_API
#define PVCODEC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IPV_CompressProcess IPV_CompressProcess;
typedef struct IPV_DecompressProcess IPV_DecompressProcess;

/* Memory callbacks. The codec always asks for count 1. They receive the user
 * value given to the start function. A non-zero result is a failure. */
typedef int (*IPV_AllocFn)(void** block, size_t count, size_t size, void* user);
typedef int (*IPV_ReallocFn)(void** block, size_t count, size_t size, void* user);
typedef int (*IPV_FreeFn)(void* block, void* user);

/* File callbacks: byte count placed or written; fewer than asked means the
 * data ends (read) or the write failed. */
typedef int32_t (*IPV_ReadFn)(void* buffer, uint32_t offset, int32_t count, void* user);
typedef int32_t (*IPV_WriteFn)(const void* buffer, uint32_t offset, int32_t count, void* user);
/* Whole output lines; the result is ignored. */
typedef int (*IPV_OutputFn)(const void* buffer, int32_t count, void* user);
/* Non-zero stops the running decode or composition with -26. */
typedef int (*IPV_AbortFn)(void* user);

/* Property ids. */
enum IPV_PropId {
    IPV_Prop_BackgroundCompression = 1,
    IPV_Prop_BackgroundFactor = 2,
    IPV_Prop_BackgroundBytes = 3,
    IPV_Prop_MaskCompression = 4,
    IPV_Prop_MaskBytes = 5,
    IPV_Prop_BitsPerSample = 6,
    IPV_Prop_BufferSize = 7,
    IPV_Prop_ColourType = 8,
    IPV_Prop_ForegroundCompression = 9,
    IPV_Prop_ForegroundFactor = 10,
    IPV_Prop_ForegroundBytes = 11,
    IPV_Prop_HeaderBytes = 12,
    IPV_Prop_Lines = 13,
    IPV_Prop_ForegroundLevels = 14,
    IPV_Prop_BackgroundLevels = 15,
    IPV_Prop_Started = 17,
    IPV_Prop_BackgroundQuality = 18,
    IPV_Prop_ForegroundQuality = 19,
    IPV_Prop_ThumbnailQuality = 20,
    IPV_Prop_AdaptiveSegmentation = 21,
    IPV_Prop_CompressionRatio = 22,
    IPV_Prop_Resolution = 23,
    IPV_Prop_LinesRemaining = 24,
    IPV_Prop_LineStride = 25,
    IPV_Prop_SegmentationMode = 26,
    IPV_Prop_Sensitivity = 28,
    IPV_Prop_Threshold = 29,
    IPV_Prop_ThumbnailHeight = 30,
    IPV_Prop_ThumbnailCompression = 31,
    IPV_Prop_ThumbnailBytes = 32,
    IPV_Prop_ThumbnailWidth = 33,
    IPV_Prop_Width = 34
};

/* Callback ids; the value of a user-value id is handed back unchanged. */
enum IPV_CallbackId {
    IPV_Callback_Realloc = 1,
    IPV_Callback_Free = 2,
    IPV_Callback_Read = 3,
    IPV_Callback_ReadUser = 4,
    IPV_Callback_Write = 5,
    IPV_Callback_WriteUser = 6,
    IPV_Callback_Output = 7,
    IPV_Callback_OutputUser = 8,
    IPV_Callback_Abort = 9,
    IPV_Callback_AbortUser = 10
};

/* Colour types (property 8). */
enum IPV_ColourType {
    IPV_Colour_Bitonal = 100,
    IPV_Colour_Grey = 101,
    IPV_Colour_LumaChroma = 102,
    IPV_Colour_RGB = 103,
    IPV_Colour_BGR = 104
};

/* Segmentation modes (property 26). */
enum IPV_SegmentationMode {
    IPV_Segment_Full = 200,
    IPV_Segment_FullColumnLimited = 201,
    IPV_Segment_Light = 202,
    IPV_Segment_None = 203
};

/* Layer schemes. */
enum IPV_Scheme {
    IPV_Scheme_None = 0,
    IPV_Scheme_Group4 = 4,
    IPV_Scheme_Jbig = 34690,
    IPV_Scheme_JbigProgressive = 34691,
    IPV_Scheme_Embedded = 34692,
    IPV_Scheme_Baseline = 34693
};

/* Status out-parameter of the decompression calls. */
enum IPV_Status { IPV_Status_Done = 0, IPV_Status_MoreInput = 2, IPV_Status_Error = 3 };

/* Result of IPV_Decompress_GetLayers and the layer flags of a merge. */
enum IPV_LayerFlags {
    IPV_Layer_Thumbnail = 1,
    IPV_Layer_Mask = 2,
    IPV_Layer_Foreground = 4,
    IPV_Layer_Background = 8,
    IPV_Layer_PageComplete = 0x10
};

/* Output rectangle of a merge, in output coordinates; four zeros ask for
 * the whole page and are replaced by its extent. */
typedef struct IPV_Rect {
    int32_t top;
    int32_t left;
    int32_t right;
    int32_t bottom;
} IPV_Rect;

/* Compression. */
PVCODEC_API int IPV_Compress_StartProcess(IPV_CompressProcess** handle, IPV_AllocFn alloc,
                                          void* allocUser);
PVCODEC_API int IPV_Compress_AppendPage(IPV_CompressProcess* handle);
PVCODEC_API int IPV_Compress_SetProp(IPV_CompressProcess* handle, int id, int32_t value);
PVCODEC_API int IPV_Compress_GetProp(IPV_CompressProcess* handle, int id, int32_t* value);
PVCODEC_API int IPV_Compress_SetCallback(IPV_CompressProcess* handle, int id, void* value);
PVCODEC_API int IPV_Compress_Compress(IPV_CompressProcess* handle, const void* lines,
                                      const uint8_t* overridePlane, int32_t count);
PVCODEC_API int IPV_Compress_EndProcess(IPV_CompressProcess* handle);

/* Decompression. */
PVCODEC_API int IPV_Decompress_StartProcess(IPV_DecompressProcess** handle, IPV_AllocFn alloc,
                                            void* allocUser);
PVCODEC_API int IPV_Decompress_SetProp(IPV_DecompressProcess* handle, int id, int32_t value,
                                       int* status);
PVCODEC_API int IPV_Decompress_GetProp(IPV_DecompressProcess* handle, int id, int32_t* value,
                                       int* status);
PVCODEC_API int IPV_Decompress_SetCallback(IPV_DecompressProcess* handle, int id, void* value);
PVCODEC_API int IPV_Decompress_Decompress(IPV_DecompressProcess* handle, const void* buffer,
                                          int32_t length);
PVCODEC_API int IPV_Decompress_GetNumberPages(IPV_DecompressProcess* handle, int32_t* pages,
                                              int* status);
PVCODEC_API int IPV_Decompress_SetPage(IPV_DecompressProcess* handle, int32_t page, int* status);
PVCODEC_API int IPV_Decompress_GetLayers(IPV_DecompressProcess* handle, int32_t* layerFlags);
PVCODEC_API int IPV_Decompress_Merge(IPV_DecompressProcess* handle, int useMask, int useForeground,
                                     int useBackground, int32_t num, int32_t den, IPV_Rect* rect,
                                     int* status, int32_t* layerFlags);
PVCODEC_API int IPV_Decompress_Rotation(IPV_DecompressProcess* handle, int kind, int* status);
PVCODEC_API int IPV_Decompress_CommitChanges(IPV_DecompressProcess* handle, int* status);
PVCODEC_API int IPV_Decompress_Thumbnail(IPV_DecompressProcess* handle, int* status);
PVCODEC_API int IPV_Decompress_NoTempFile(IPV_DecompressProcess* handle);
PVCODEC_API int IPV_Decompress_EndProcess(IPV_DecompressProcess* handle);

#ifdef __cplusplus
}
#endif

#endif /* PVCODEC_H */
