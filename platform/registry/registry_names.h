// Key paths and names as the registry store keeps them.
//
// A name is kept twice: as written (UTF-16LE, so every code unit survives) and
// folded for matching and ordering. The folded form upper-cases a-z only and
// is stored big-endian, so that SQLite's memcmp order of the blobs is the
// order of the upper-cased code units, which is the order Windows enumerates
// subkeys in.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform::internal::registry {

// Limits Windows documents for registry elements.
inline constexpr std::size_t kMaxKeyNameChars = 255;
inline constexpr std::size_t kMaxValueNameChars = 16383;
inline constexpr std::size_t kMaxPathDepth = 512;
// Windows bounds a value only by memory; the store bounds it so one caller
// cannot bloat a database every process shares.
inline constexpr std::size_t kMaxValueDataBytes = std::size_t{16} << 20;

using Blob = std::vector<BYTE>;

// The name as written, UTF-16LE.
Blob EncodeName(std::u16string_view name);
// The name folded for matching and order: a-z upper-cased, UTF-16BE.
Blob FoldName(std::u16string_view name);
// Back from EncodeName's form; an odd trailing byte is dropped.
std::u16string DecodeName(std::span<const BYTE> bytes);

// Splits a subkey path at its backslashes into `components` (views into
// `path`). An empty path has no components. ERROR_BAD_PATHNAME for a leading
// backslash, ERROR_INVALID_PARAMETER for an empty component, a name longer
// than kMaxKeyNameChars or more than kMaxPathDepth components. One trailing
// backslash is ignored.
LONG SplitKeyPath(std::u16string_view path, std::vector<std::u16string_view>& components);

}  // namespace platform::internal::registry
