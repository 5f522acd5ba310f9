// The tables derived from the halftone matrix, and the dither decision.
#include "raster/halftone_matrix.h"

#include <cstdlib>

#include "raster/raster_types.h"

namespace harlune::raster {
namespace {

constexpr HalftoneMatrix kThresholdTable = MakeThresholdTable();

}  // namespace

const HalftoneMatrix& GetThresholdTable() { return kThresholdTable; }

int GreyOfColour(ULONG colour) { return GreyOfColour(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

bool IsWhiteAt(int grey, LONG x, LONG y) {
  const auto column = static_cast<int>(std::llabs(static_cast<long long>(x)) % kMatrixSize);
  const auto row = static_cast<int>(std::llabs(static_cast<long long>(y)) % kMatrixSize);
  return grey >= kThresholdTable[row][column];
}

}  // namespace harlune::raster
