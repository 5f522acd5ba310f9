#include "page_record_builder.h"

#include <algorithm>
#include <cstring>

namespace brimlet::testing {

Bitmap BlankBitmap(int width, int height) {
  return Bitmap{width, height, std::vector<bool>(static_cast<std::size_t>(width) * height, false)};
}

Bitmap AsymmetricBitmap(int width, int height) {
  Bitmap page = BlankBitmap(width, height);
  const int top = std::max(1, height / 40), left = std::max(1, width / 40), thin = std::max(1, width / 100);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool frame = y < top || x < left || y >= height - thin || x >= width - thin;
      bool diagonal = x == y * width / height;
      page.Set(x, y, frame || diagonal);
    }
  }
  // An "F": a stem and two arms to the right, the upper arm longer.
  const int fx = width / 8, fy = height / 8, fh = std::max(4, height / 4), fw = std::max(3, width / 6);
  const int stroke = std::max(1, width / 60);
  for (int y = fy; y < fy + fh && y < height; ++y) {
    for (int x = fx; x < fx + stroke && x < width; ++x) page.Set(x, y, true);
  }
  for (int y = fy; y < fy + stroke && y < height; ++y) {
    for (int x = fx; x < fx + fw && x < width; ++x) page.Set(x, y, true);
  }
  for (int y = fy + fh / 2; y < fy + fh / 2 + stroke && y < height; ++y) {
    for (int x = fx; x < fx + fw * 2 / 3 && x < width; ++x) page.Set(x, y, true);
  }
  // A block near the bottom-right corner.
  for (int y = height * 3 / 4; y < height * 3 / 4 + height / 10 && y < height; ++y) {
    for (int x = width * 3 / 4; x < width * 3 / 4 + width / 10 && x < width; ++x) page.Set(x, y, true);
  }
  return page;
}

Bitmap TurnedRight(const Bitmap& page) {
  // Clockwise: the old last row becomes the new first column.
  Bitmap turned = BlankBitmap(page.height, page.width);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) turned.Set(page.height - 1 - y, x, page.At(x, y));
  }
  return turned;
}

Bitmap TurnedLeft(const Bitmap& page) {
  Bitmap turned = BlankBitmap(page.height, page.width);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) turned.Set(y, page.width - 1 - x, page.At(x, y));
  }
  return turned;
}

PageRecordBuilder::PageRecordBuilder(const Bitmap& page) : page_(page) {
  PageInfo& info = prefix_.Info;
  PageHeader& header = prefix_.Header;
  const DWORD rows = PageStrideBytes(page.width) * static_cast<DWORD>(page.height);
  info.DevId = PI_DEVID_FAX;
  info.LogPixels = 200;
  std::u16string_view driver = u"Norvane Fax";
  driver.copy(info.DriverName, driver.size());
  header.Length = rows + kPageBmpHeaderSize;
  header.Resolution = 200;
  header.Width = static_cast<SHORT>(page.width);
  header.Height = static_cast<SHORT>(page.height);
  header.CopyNum = 1;
  header.IsSupportedPrinter = 1;

  PageBmpHeader& bmp = prefix_.Bmp;
  bmp.Signature[0] = 'B';
  bmp.Signature[1] = 'M';
  bmp.FileSize = kPageBmpHeaderSize + rows;
  bmp.BitsOffset = kPageBmpHeaderSize;
  bmp.InfoSize = 40;
  bmp.Width = page.width;
  bmp.Height = page.height;
  bmp.Planes = 1;
  bmp.BitCount = 1;
  bmp.ImageSize = rows;
  bmp.XPelsPerMeter = 7874;
  bmp.YPelsPerMeter = 7874;
  std::memset(bmp.Palette[1], 255, 3);
}

PageRecordBuilder& PageRecordBuilder::DevId(LONG dev_id) {
  prefix_.Info.DevId = dev_id;
  return *this;
}
PageRecordBuilder& PageRecordBuilder::Rotate(SHORT bmp_rotate) {
  prefix_.Info.BmpRotate = bmp_rotate;
  return *this;
}
PageRecordBuilder& PageRecordBuilder::Resolution(SHORT dpi) {
  prefix_.Header.Resolution = dpi;
  prefix_.Info.LogPixels = dpi;
  return *this;
}
PageRecordBuilder& PageRecordBuilder::Paper(SHORT paper) {
  prefix_.Header.Paper = paper;
  return *this;
}
PageRecordBuilder& PageRecordBuilder::UserName(const std::u16string& name) {
  std::memset(prefix_.Header.FaxUserName, 0, sizeof(prefix_.Header.FaxUserName));
  name.copy(prefix_.Header.FaxUserName, std::size(prefix_.Header.FaxUserName) - 1);
  return *this;
}
PageRecordBuilder& PageRecordBuilder::Password(const std::u16string& password) {
  std::memset(prefix_.Header.UserPassword, 0, sizeof(prefix_.Header.UserPassword));
  password.copy(prefix_.Header.UserPassword, std::size(prefix_.Header.UserPassword) - 1);
  return *this;
}

std::vector<BYTE> PageRecordBuilder::Build() const {
  const DWORD stride = PageStrideBytes(page_.width);
  std::vector<BYTE> record(kPageRecordPrefixSize + std::size_t{stride} * page_.height, 0xFF);
  std::memcpy(record.data(), &prefix_, sizeof(prefix_));
  for (int y = 0; y < page_.height; ++y) {
    BYTE* row = record.data() + kPageRecordPrefixSize + std::size_t{stride} * y;
    for (int x = 0; x < page_.width; ++x) {
      if (page_.At(x, y)) row[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));  // 0 = black
    }
  }
  return record;
}

Bitmap BitmapOfRecord(const std::vector<BYTE>& record) {
  PageRecordPrefix prefix;
  std::memcpy(&prefix, record.data(), sizeof(prefix));
  Bitmap page = BlankBitmap(prefix.Header.Width, prefix.Header.Height);
  const DWORD stride = PageStrideBytes(page.width);
  for (int y = 0; y < page.height; ++y) {
    const BYTE* row = record.data() + kPageRecordPrefixSize + std::size_t{stride} * y;
    for (int x = 0; x < page.width; ++x) page.Set(x, y, !(row[x / 8] & (0x80 >> (x % 8))));
  }
  return page;
}

}  // namespace brimlet::testing
