// Memory that a layer call hands to its caller to free with LocalFree
// (CommandLineToArgvW's array, FormatMessage-style buffers). Implemented by
// the Local* family in memory.cpp, so LocalFree accepts every such block.
#pragma once

#include <cstddef>

namespace platform::internal {

// A fixed, zero-filled block of `size` bytes, or null with ERROR_NOT_ENOUGH_MEMORY.
void* AllocateLocalBlock(std::size_t size);

}  // namespace platform::internal
