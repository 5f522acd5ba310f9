// Plain text laid out in a raster face's cells and drawn line by line.
#include "text_document.h"

#include <cmath>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/gdi/engine_objects.h"

namespace faxprint {
namespace {

constexpr char16_t kByteOrderMark = u'\uFEFF';
constexpr COLORREF kBlack = 0x000000;

class TextDocument final : public Document {
 public:
  explicit TextDocument(std::u16string text) : text_(std::move(text)) {}

  bool ForEachPage(const DeviceFrame& device, const PageSink& sink, std::string& error) const override {
    auto frame = MeasureText(device, error);
    if (!frame) return false;
    for (const TextPage& page : LayOutText(text_, frame->grid)) {
      PageContent content;
      for (const TextLine& line : page.lines) {
        platform::gdi::TextDraw draw;
        draw.face = kTextFace;
        draw.size_px = frame->size_px;
        draw.origin = frame->RowOrigin(line.row);
        draw.text = line.text;
        draw.color = kBlack;
        content.texts.push_back(std::move(draw));
      }
      if (!sink(content)) return false;
    }
    return true;
  }

 private:
  std::u16string text_;
};

}  // namespace

std::optional<TextFrame> MeasureText(const DeviceFrame& device, std::string& error) {
  TextFrame frame;
  frame.size_px = static_cast<LONG>(std::lround(kTextPoints * static_cast<double>(device.dpi_y) / 72.0));
  auto font = platform::gdi::RasterFont::Open(kTextFace, frame.size_px);
  if (!font) {
    error = "the text face cannot be opened (error " + std::to_string(GetLastError()) + ")";
    return std::nullopt;
  }
  // A fixed-pitch face: every cell is the pen's step between two glyphs.
  auto sample = platform::gdi::GlyphString::Layout(*font, u"MM", POINTL{0, 0});
  if (!sample || sample->positions().size() != 2) {
    error = "the text face cannot be laid out";
    return std::nullopt;
  }
  frame.advance_px = sample->positions()[1].ptl.x - sample->positions()[0].ptl.x;
  frame.ascent_px = font->ascent_px();
  frame.line_px = font->ascent_px() + font->descent_px();
  frame.left_px = static_cast<LONG>(kTextMarginSides * device.dpi_x / 100);
  frame.top_px = static_cast<LONG>(kTextMarginTopBottom * device.dpi_y / 100);
  const LONG width = static_cast<LONG>(device.width_px) - 2 * frame.left_px;
  const LONG height = static_cast<LONG>(device.height_px) - 2 * frame.top_px;
  if (frame.advance_px <= 0 || frame.line_px <= 0 || width < frame.advance_px || height < frame.line_px) {
    error = "the page leaves no room for text inside its margins";
    return std::nullopt;
  }
  frame.grid.columns = static_cast<std::size_t>(width / frame.advance_px);
  frame.grid.rows = static_cast<std::size_t>(height / frame.line_px);
  return frame;
}

std::unique_ptr<Document> MakeTextDocument(std::span<const std::uint8_t> bytes) {
  std::u16string text =
      platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!text.empty() && text.front() == kByteOrderMark) text.erase(0, 1);
  return std::make_unique<TextDocument>(std::move(text));
}

}  // namespace faxprint
