// Result codes of the codec's entry points and of its internal stages.
// Every entry point returns 0 or one of these negative values; a caller's own
// non-zero allocator result is passed on unchanged where an allocation fails.
#pragma once

namespace pvc {

inline constexpr int kOk = 0;
inline constexpr int kErrNoMemory = -1;        // a memory request failed (default allocator)
inline constexpr int kErrBadProperty = -2;     // undefined id, or a scheme value not allowed
inline constexpr int kErrBadValue = -3;        // value out of range, bad rotation kind
inline constexpr int kErrBadHandle = -5;       // not a handle of this kind
inline constexpr int kErrBadCallback = -6;     // undefined callback id; push in pull mode
inline constexpr int kErrMissingProperty = -7; // property 7, 8, 13 or 34 unset at the first line
inline constexpr int kErrReadOnly = -8;        // SetProp on a read-only id
inline constexpr int kErrNullPointer = -9;     // null pointer argument
inline constexpr int kErrTooManyLines = -10;   // more lines than still expected
inline constexpr int kErrStarted = -11;        // setting after compression started
inline constexpr int kErrNotReadable = -12;    // compression-only property read on decompression
inline constexpr int kErrBadData = -13;        // data incomplete or not a valid page
inline constexpr int kErrBufferTooSmall = -15; // output buffer smaller than one line
inline constexpr int kErrStrideTooSmall = -16; // line stride too small
inline constexpr int kErrNoThumbnail = -17;    // the page has no thumbnail
inline constexpr int kErrReadFailed = -19;     // short read during a page rewrite
inline constexpr int kErrWriteFailed = -21;    // short write during a page rewrite or commit
inline constexpr int kErrNoWriter = -22;       // compression write callback missing
inline constexpr int kErrNotAppendable = -23;  // the file to append to is not a page file
inline constexpr int kErrNoCommitWriter = -25; // decompression write callback missing
inline constexpr int kErrAborted = -26;        // the abort poll asked to stop
inline constexpr int kErrCoder = -100;         // coder, analysis or temporary-file failure

// IPV_Status values.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusMoreInput = 2;
inline constexpr int kStatusError = 3;

} // namespace pvc
