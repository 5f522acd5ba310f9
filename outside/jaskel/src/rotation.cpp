// Rotation: RotateInit, RotateOut (right) and LeftRotateOut (left).
//
// There is no call that frees a rotation, so the caller's 48-byte state owns
// no memory: it holds the geometry, the position and the callbacks, and each
// Out call reads what its block needs, turns it and frees it before it returns.
#include <cstring>

#include "caller_file.h"
#include "export_boundary.h"
#include "jaskel/jaskel.h"
#include "page_geometry.h"
#include "quarter_turn.h"
#include "rotation_source.h"

namespace jaskel {

namespace {

constexpr std::uint32_t kRotationMagic = 0x4A4B5254;  // "JKRT"

// The state block's contents, copied in and out (the block has no alignment).
struct RotationRecord {
  std::uint32_t magic;
  std::uint32_t source_width_px;  // the turned page's height
  std::uint32_t source_rows;      // the turned page's width
  std::uint32_t next_row;         // the first turned row the next call hands out
  JaskelReadProc read;
  JaskelSeekProc seek;
  HANDLE file;
};
static_assert(sizeof(RotationRecord) <= sizeof(JaskelRotateState));

Status StartRotation(JaskelRotateState* state, LONG height, LONG width, JaskelReadProc read, JaskelSeekProc seek,
                     HANDLE file) {
  if (state == nullptr || read == nullptr || seek == nullptr) return ERROR_INVALID_PARAMETER;
  if (!IsValidDimension(height) || !IsValidDimension(width)) return ERROR_INVALID_PARAMETER;
  const RotationRecord record{kRotationMagic,
                              static_cast<std::uint32_t>(height),
                              static_cast<std::uint32_t>(width),
                              0,
                              read,
                              seek,
                              file};
  std::memset(state->opaque, 0, sizeof(state->opaque));
  std::memcpy(state->opaque, &record, sizeof(record));
  return ERROR_SUCCESS;
}

// Hands out the next `row_count` turned rows. The position moves only when
// the rows were written, so a failed call can be repeated.
Status TurnNextRows(JaskelRotateState* state, BYTE* destination, LONG row_count, QuarterTurn turn) {
  if (state == nullptr || row_count < 0) return ERROR_INVALID_PARAMETER;
  RotationRecord record;
  std::memcpy(&record, state->opaque, sizeof(record));
  if (record.magic != kRotationMagic) return ERROR_INVALID_PARAMETER;
  if (row_count == 0) return ERROR_SUCCESS;
  const auto count = static_cast<std::uint32_t>(row_count);
  if (destination == nullptr || count > record.source_width_px - record.next_row) return ERROR_INVALID_PARAMETER;

  const TurnGeometry geometry{record.source_width_px, record.source_rows};
  SourceSlice slice = EmptySliceFor(SourceColumnsOf(turn, geometry, record.next_row, count));
  const CallerFile file(nullptr, record.read, record.seek, record.file);
  if (Status status = ReadSourceSlice(file, geometry, slice); status != ERROR_SUCCESS) return status;
  WriteTurnedRows(turn, geometry, slice, record.next_row, count, destination);

  record.next_row += count;
  std::memcpy(state->opaque, &record, sizeof(record));
  return ERROR_SUCCESS;
}

}  // namespace

}  // namespace jaskel

extern "C" {

JASKEL_EXPORT BOOL RotateInit(JaskelRotateState* state, LONG height, LONG width, JaskelReadProc read,
                              JaskelSeekProc seek, HANDLE file) {
  return jaskel::RunExport([&] { return jaskel::StartRotation(state, height, width, read, seek, file); });
}

JASKEL_EXPORT BOOL RotateOut(JaskelRotateState* state, BYTE* destination, LONG row_count) {
  return jaskel::RunExport(
      [&] { return jaskel::TurnNextRows(state, destination, row_count, jaskel::QuarterTurn::kRight); });
}

JASKEL_EXPORT BOOL LeftRotateOut(JaskelRotateState* state, BYTE* destination, LONG row_count) {
  return jaskel::RunExport(
      [&] { return jaskel::TurnNextRows(state, destination, row_count, jaskel::QuarterTurn::kLeft); });
}

}  // extern "C"
