// The 16 x 16 halftone threshold matrix, the threshold table made from it,
// and the grey value of a colour with the per-pixel dither decision that
// the scaler makes.
//
// The matrix holds every value from 0 to 254 once, except 254, which it holds
// twice (rows 3 and 11); 255 does not occur. A larger matrix value means a
// pixel that turns white earlier as the grey rises.
#pragma once

#include <array>

#include "platform/base/types.h"

namespace harlune::raster {

inline constexpr int kMatrixSize = 16;

using HalftoneMatrix = std::array<std::array<BYTE, kMatrixSize>, kMatrixSize>;

// kHalftoneMatrix, row by row: kHalftoneMatrix[row][column], as the driver
// has always shipped it.
inline constexpr HalftoneMatrix kHalftoneMatrix = {{
    {144, 206, 78, 14, 46, 190, 169, 217, 157, 197, 69, 5, 37, 181, 166, 214},
    {48, 112, 142, 30, 94, 238, 249, 109, 61, 125, 133, 21, 85, 229, 246, 96},
    {0, 32, 176, 174, 222, 146, 205, 77, 13, 45, 189, 165, 213, 152, 192, 64},
    {16, 80, 224, 254, 98, 50, 114, 141, 29, 93, 237, 245, 104, 56, 120, 128},
    {160, 208, 154, 194, 66, 2, 34, 178, 173, 221, 151, 200, 72, 8, 40, 184},
    {240, 106, 58, 122, 130, 18, 82, 226, 253, 103, 55, 119, 136, 24, 88, 232},
    {202, 74, 10, 42, 186, 162, 210, 159, 199, 71, 7, 39, 183, 168, 216, 147},
    {115, 138, 26, 90, 234, 242, 111, 63, 127, 135, 23, 87, 231, 248, 99, 51},
    {35, 179, 170, 218, 148, 207, 79, 15, 47, 191, 167, 215, 155, 195, 67, 3},
    {83, 227, 250, 100, 52, 116, 143, 31, 95, 239, 247, 107, 59, 123, 131, 19},
    {211, 156, 196, 68, 4, 36, 180, 175, 223, 145, 203, 75, 11, 43, 187, 163},
    {108, 60, 124, 132, 20, 84, 228, 254, 97, 49, 113, 139, 27, 91, 235, 243},
    {76, 12, 44, 188, 164, 212, 153, 193, 65, 1, 33, 177, 171, 219, 150, 204},
    {140, 28, 92, 236, 244, 105, 57, 121, 129, 17, 81, 225, 251, 102, 54, 118},
    {182, 172, 220, 158, 201, 73, 9, 41, 185, 161, 209, 149, 198, 70, 6, 38},
    {230, 252, 110, 62, 126, 137, 25, 89, 233, 241, 101, 53, 117, 134, 22, 86},
}};

// ThresholdOf turns one matrix value into its threshold: 255 - m, limited to
// 1 .. 254, so that grey 0 is black and grey 254 and above white everywhere.
constexpr BYTE ThresholdOf(BYTE matrix_value) {
  const int t = 255 - static_cast<int>(matrix_value);
  return static_cast<BYTE>(t < 1 ? 1 : (t > 254 ? 254 : t));
}

// MakeThresholdTable applies ThresholdOf to every matrix value.
constexpr HalftoneMatrix MakeThresholdTable() {
  HalftoneMatrix table{};
  for (int row = 0; row < kMatrixSize; ++row) {
    for (int column = 0; column < kMatrixSize; ++column) table[row][column] = ThresholdOf(kHalftoneMatrix[row][column]);
  }
  return table;
}

// GetThresholdTable is the threshold table, [row][column], made once from the
// matrix at compile time.
const HalftoneMatrix& GetThresholdTable();

// GreyOfColour is (3 x red + 6 x green + blue) / 10, from 0 to 255.
constexpr int GreyOfColour(BYTE red, BYTE green, BYTE blue) {
  return (3 * static_cast<int>(red) + 6 * static_cast<int>(green) + static_cast<int>(blue)) / 10;
}
int GreyOfColour(ULONG colour);

// IsWhiteAt is the dither decision for one pixel of grey `grey` at device
// column x and row y: white when the grey is at least the threshold at
// (x mod 16, y mod 16). Negative coordinates use their distance from 0, as
// the scaler's dither index does.
bool IsWhiteAt(int grey, LONG x, LONG y);

}  // namespace harlune::raster
