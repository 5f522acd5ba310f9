// Reading a packed DIB (a bitmap resource, or an icon image) into pixels.
#pragma once

#include <optional>
#include <span>

#include "platform/base/types.h"
#include "platform/user/images.h"

namespace platform::user::internal {

// The pixels of a packed DIB without compression, 1, 4, 8, 24 or 32 bits a
// pixel, rows bottom-up or (negative height) top-down; opaque. With `icon`,
// the DIB is an icon image: half its height is colour rows, then come the
// mask rows, and the alpha is the image's own (32 bits with any alpha set)
// or else 0 where the mask is set. nullopt for anything the bytes do not
// hold in full.
std::optional<ImagePixels> ReadPackedDib(std::span<const BYTE> bytes, bool icon);

}  // namespace platform::user::internal
