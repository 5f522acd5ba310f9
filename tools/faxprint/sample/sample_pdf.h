// The sample PDF document: US Letter pages, each with a black box at the
// top left, a ramp of grey rectangles from light to dark below it and a
// line of Helvetica naming the page. Its geometry is here so that the tests
// know where each part must land on the printed sheet.
//
// Boxes are in points (1/72 inch) from the page's top-left corner; the PDF
// content stream turns them to its bottom-up coordinates.
#pragma once

#include <array>
#include <string>

namespace faxprint::sample {

struct BoxPt {
  double left, top, right, bottom;
};

inline constexpr double kPageWidthPt = 612;   // 8.5 inches
inline constexpr double kPageHeightPt = 792;  // 11 inches
inline constexpr BoxPt kBlackBox{72, 72, 216, 216};
// The ramp's fill greys (PDF "g": 0 black, 1 white), light to dark.
inline constexpr std::array<double, 6> kRampGreys{0.9, 0.75, 0.6, 0.45, 0.3, 0.15};
inline constexpr BoxPt RampStep(std::size_t i) {
  return BoxPt{72 + 72.0 * static_cast<double>(i), 288, 144 + 72.0 * static_cast<double>(i), 360};
}
inline constexpr double kTextLeftPt = 72;
inline constexpr double kTextBaselinePt = 450;  // from the top
inline constexpr double kTextSizePt = 24;
// Parts of the page where nothing is drawn: the ground, white on the sheet.
inline constexpr std::array<BoxPt, 3> kEmptyGround{{
    {240, 72, 540, 216},  // right of the box
    {72, 228, 540, 276},  // between the box and the ramp
    {72, 480, 540, 720},  // below the text
}};

// MakeSamplePdf answers the whole file of `pages` pages (at least 1).
std::string MakeSamplePdf(int pages);

}  // namespace faxprint::sample
