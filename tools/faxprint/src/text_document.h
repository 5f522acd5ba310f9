// A plain text document (UTF-8; bytes that are not UTF-8 print as U+FFFD)
// printed as a text editor prints it: DejaVu Sans Mono at 10 points of the
// device's resolution, inside margins of the printable page, laid out by
// text_layout.h, each line one run of text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "document.h"
#include "text_layout.h"

namespace faxprint {

inline constexpr std::uintmax_t kLargestTextFileBytes = std::uintmax_t{64} << 20;
inline constexpr char16_t kTextFace[] = u"DejaVu Sans Mono";
inline constexpr int kTextPoints = 10;
// The margins inside the printable page, in 1/100 inch: a text editor's
// three quarters of an inch at the sides, an inch above and below.
inline constexpr std::uint32_t kTextMarginSides = 75;
inline constexpr std::uint32_t kTextMarginTopBottom = 100;

// Where text goes on a device's page.
struct TextFrame {
  LONG size_px = 0;     // the em square
  LONG advance_px = 0;  // one cell
  LONG line_px = 0;     // one row: the face's ascent and descent
  LONG ascent_px = 0;
  LONG left_px = 0;     // the text area inside the margins
  LONG top_px = 0;
  TextGrid grid;
  // The baseline origin of a row's first cell.
  POINTL RowOrigin(std::size_t row) const {
    return POINTL{left_px, top_px + static_cast<LONG>(row) * line_px + ascent_px};
  }
};

// MeasureText answers the frame for a device, from the face's metrics at
// that size; nullopt with `error` set when the face cannot be opened or the
// page leaves no room inside its margins.
std::optional<TextFrame> MeasureText(const DeviceFrame& device, std::string& error);

// MakeTextDocument takes a text file's bytes (a leading byte-order mark is
// dropped).
std::unique_ptr<Document> MakeTextDocument(std::span<const std::uint8_t> bytes);

}  // namespace faxprint
