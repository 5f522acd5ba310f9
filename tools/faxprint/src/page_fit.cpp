// The fitting rectangle of an image on the printable page.
#include "page_fit.h"

#include <algorithm>

namespace faxprint {
namespace {

// numerator / denominator rounded to the nearest whole number, at least 1.
std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t denominator) {
  return std::max<std::uint64_t>(1, (numerator + denominator / 2) / denominator);
}

}  // namespace

RECTL FitOnPage(std::uint32_t image_width, std::uint32_t image_height, std::uint32_t page_width,
                std::uint32_t page_height) {
  std::uint64_t width = page_width;
  std::uint64_t height = page_height;
  // Compare the two proportions in whole numbers: the side whose ratio to
  // the page's is smaller binds, the other follows the image's proportion.
  if (std::uint64_t{image_width} * page_height >= std::uint64_t{image_height} * page_width) {
    height = std::min<std::uint64_t>(page_height, RoundedQuotient(std::uint64_t{image_height} * page_width, image_width));
  } else {
    width = std::min<std::uint64_t>(page_width, RoundedQuotient(std::uint64_t{image_width} * page_height, image_height));
  }
  return RECTL{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
}

}  // namespace faxprint
