// Where an image goes on the printable page: scaled to fit it whole, its
// aspect ratio kept, at the page's top left. The driver host does the
// scaling; this only says the rectangle.
#pragma once

#include <cstdint>

#include "platform/gdi/ddi_types.h"

namespace faxprint {

// FitOnPage answers the rectangle (right and bottom exclusive) of an image
// of `image_width` x `image_height` pixels on a printable page of
// `page_width` x `page_height`: the largest one of the image's proportions
// (rounded to the nearest pixel, at least one) inside the page, at (0, 0).
// Every size must be positive.
RECTL FitOnPage(std::uint32_t image_width, std::uint32_t image_height, std::uint32_t page_width,
                std::uint32_t page_height);

}  // namespace faxprint
