// Reading BMP and ICO files through a bounded reader, each image checked by
// the same DIB reader that LoadBitmapW and LoadIconW use.
#include "image_files.h"

#include <fstream>
#include <iterator>

#include "dib_reader.h"
#include "platform/base/record.h"
#include "resource_layouts.h"
#include "resource_script.h"

namespace rescomp {
namespace {

using platform::user::internal::DibHeader;

std::vector<BYTE> ReadWholeFile(const std::filesystem::path& file, const std::string& where) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ScriptError(where + ": " + file.string() + " cannot be read");
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

[[noreturn]] void Fail(const std::string& where, const std::filesystem::path& file, const std::string& message) {
  throw ScriptError(where + ": " + file.filename().string() + ": " + message);
}

// Bytes of the colour table that follows a DIB header.
std::size_t PaletteBytes(const DibHeader& header) {
  std::size_t colours = header.biClrUsed;
  if (colours == 0 && header.biBitCount <= 8) colours = std::size_t{1} << header.biBitCount;
  return colours * 4;
}

std::size_t RowBytes(LONG width, WORD bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

}  // namespace

std::vector<BYTE> ReadBitmapFile(const std::filesystem::path& file, const std::string& where) {
  std::vector<BYTE> bytes = ReadWholeFile(file, where);
  platform::ByteReader reader(bytes);
  WORD magic = reader.U16();
  reader.Skip(8);  // file size and reserved words: not trusted
  DWORD bits_offset = reader.U32();
  DibHeader header{};
  if (!reader.ok() || magic != 0x4D42 || !reader.ReadRecord(header) || header.biSize < sizeof(DibHeader)) {
    Fail(where, file, "is no BMP file");
  }
  if (header.biCompression != platform::user::internal::kBiRgb) {
    Fail(where, file, "is compressed or has bit fields; write it without (convert ... BMP3:name.bmp)");
  }
  if (header.biWidth <= 0 || header.biWidth > platform::user::internal::kLargestImageSide || header.biHeight == 0) {
    Fail(where, file, "has a size the loader does not take");
  }
  // The packed DIB: header and colour table as stored, then the rows.
  const std::size_t header_bytes = 14 + header.biSize + PaletteBytes(header);
  const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const std::size_t row_bytes = RowBytes(header.biWidth, header.biBitCount) * static_cast<std::size_t>(height);
  if (header_bytes > bytes.size() || bits_offset < header_bytes || bits_offset > bytes.size() ||
      row_bytes > bytes.size() - bits_offset) {
    Fail(where, file, "is shorter than its header says");
  }
  std::vector<BYTE> dib(bytes.begin() + 14, bytes.begin() + static_cast<std::ptrdiff_t>(header_bytes));
  dib.insert(dib.end(), bytes.begin() + bits_offset, bytes.begin() + static_cast<std::ptrdiff_t>(bits_offset + row_bytes));
  if (!platform::user::internal::ReadPackedDib(dib, false)) {
    Fail(where, file, "has a pixel format the loader does not take (1, 4, 8, 24 or 32 bits a pixel)");
  }
  return dib;
}

std::vector<IconImage> ReadIconFile(const std::filesystem::path& file, const std::string& where) {
  std::vector<BYTE> bytes = ReadWholeFile(file, where);
  platform::ByteReader reader(bytes);
  WORD reserved = reader.U16();
  WORD type = reader.U16();
  WORD count = reader.U16();
  if (!reader.ok() || reserved != 0 || type != 1 || count == 0) Fail(where, file, "is no ICO file");
  std::vector<IconImage> images;
  for (WORD i = 0; i < count; ++i) {
    IconImage image{};
    image.width = reader.U8();
    image.height = reader.U8();
    image.colours = reader.U8();
    reader.Skip(1);
    image.planes = reader.U16();
    image.bits = reader.U16();
    DWORD size = reader.U32();
    DWORD offset = reader.U32();
    if (!reader.ok() || offset > bytes.size() || size > bytes.size() - offset) {
      Fail(where, file, "has an image outside the file");
    }
    image.dib.assign(bytes.begin() + offset, bytes.begin() + offset + size);
    if (image.dib.size() >= 4 && image.dib[0] == 0x89 && image.dib[1] == 'P') {
      Fail(where, file, "has a PNG image; icons here hold DIB images only");
    }
    if (!platform::user::internal::ReadPackedDib(image.dib, true)) {
      Fail(where, file, "has an image the loader does not take");
    }
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace rescomp
