// How a connection moves bodies and answers: the chunk sizes, and the
// reading of an answer's Content-Length.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/types.h"

namespace trennic {

// Bodies and answers move in chunks of at most 512 KiB, and of 64 KiB when
// the length is not known.
inline constexpr DWORD kLargestChunkBytes = 524288;
inline constexpr DWORD kUnknownLengthChunkBytes = 65536;

// The chunk for a transfer of `length` bytes: the whole length up to
// kLargestChunkBytes, kLargestChunkBytes above it, kUnknownLengthChunkBytes
// for 0 (unknown).
DWORD ChunkSizeFor(ULONGLONG length);

// Above this, a transfer is logged as one count line per chunk instead of
// its bytes.
inline constexpr DWORD kLargestLoggedBytes = 65535;

// A Content-Length value: an optional sign and decimal digits, nothing else,
// not negative and within the signed 32-bit length the connection keeps;
// nullopt for anything else.
std::optional<int> ParseContentLength(std::string_view value);

}  // namespace trennic
