// The one place where an entry point's body meets its C-shaped caller.
//
// RunCodec checks the output pointers, clears them, runs the body on a
// std::basic_string, and hands the result out as a codec-allocated,
// zero-terminated buffer. No exception leaves the library: running out of
// memory becomes FENNOR_ERROR_ALLOCATE_FAILURE, anything else FENNOR_ERROR.
// The working string is wiped afterwards, since it may hold a password.
#pragma once

#include <climits>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "fennor/fennor.h"

namespace fennor {

// A codec-allocated copy of `bytes` bytes followed by `terminator_bytes`
// zero bytes; null when memory runs out. QelCodecFree releases it.
void* AllocateOutput(const void* data, std::size_t bytes, std::size_t terminator_bytes);

// Overwrites memory the compiler may not optimise away.
void Wipe(void* data, std::size_t bytes);

// The caller's input as a view: nullopt for a null pointer or a negative length.
template <typename Char>
std::optional<std::basic_string_view<Char>> InputView(const Char* data, int length) {
  if (!data || length < 0) return std::nullopt;
  return std::basic_string_view<Char>(data, static_cast<std::size_t>(length));
}

template <typename Char, typename Body>
int RunCodec(Char** out, int* out_length, Body&& body) noexcept {
  if (!out || !out_length) return FENNOR_ERROR;
  *out = nullptr;
  *out_length = 0;
  std::basic_string<Char> result;
  int status = FENNOR_ERROR;
  try {
    status = body(result);
  } catch (const std::bad_alloc&) {
    status = FENNOR_ERROR_ALLOCATE_FAILURE;
  } catch (...) {
    status = FENNOR_ERROR;
  }
  if (status == FENNOR_SUCCESS) {
    if (result.size() > static_cast<std::size_t>(INT_MAX)) {
      status = FENNOR_ERROR;
    } else if (void* copy = AllocateOutput(result.data(), result.size() * sizeof(Char), sizeof(Char))) {
      *out = static_cast<Char*>(copy);
      *out_length = static_cast<int>(result.size());
    } else {
      status = FENNOR_ERROR_ALLOCATE_FAILURE;
    }
  }
  Wipe(result.data(), result.size() * sizeof(Char));
  return status;
}

}  // namespace fennor
