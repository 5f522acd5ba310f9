// Booklet imposition: storing the sheets of a booklet job as they arrive and,
// at the end of the job, laying them out two to a side, turning the sides that
// ask for it, and putting each side as an MMR page into the stream.
#include "booklet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>

#include "bk_log.h"
#include "page_exchange.h"
#include "page_temp_files.h"
#include "pjl_record.h"
#include "platform/kernel/file_io.h"
#include "secret_wipe.h"

namespace brimlet {
namespace {

constexpr SHORT kBookletLayout = 9;  // MultPagePrint of a booklet job
constexpr DWORD kLastNonPrinterDevId = 10;

constexpr std::array<BYTE, 256> kReversedBits = [] {
  std::array<BYTE, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned reversed = 0;
    for (unsigned bit = 0; bit < 8; ++bit) reversed |= ((value >> bit) & 1u) << (7 - bit);
    table[value] = static_cast<BYTE>(reversed);
  }
  return table;
}();

bool WriteAll(HANDLE file, const void* data, std::size_t size) {
  DWORD written = 0;
  return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// Moves a row `bits` bits towards its start; the bits that come in at the end are white.
void ShiftRowLeft(std::span<BYTE> row, DWORD bits) {
  const std::size_t bytes = bits / 8;
  const unsigned rest = bits % 8;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::size_t from = i + bytes;
    const BYTE high = from < row.size() ? row[from] : 0xFF;
    const BYTE low = from + 1 < row.size() ? row[from + 1] : 0xFF;
    row[i] = rest == 0 ? high : static_cast<BYTE>((high << rest) | (low >> (8 - rest)));
  }
}

const BookletPage* FindPage(const BookletPageList& pages, DWORD number) {
  auto found = std::find_if(pages.begin(), pages.end(), [&](const BookletPage& page) { return page.page_number == number; });
  return found == pages.end() ? nullptr : &*found;
}

// The rows of a stored sheet; its BMP header becomes the job's copy.
std::optional<std::vector<BYTE>> LoadSheetRows(IniJob& job, const BookletPage& page, std::size_t row_bytes_total) {
  auto data = LoadPageFile(page.path.c_str());
  if (!data || data->size() != kPageBmpHeaderSize + row_bytes_total) {
    BkLog(u"      SendBookletData(FALSE) Not CreateFile-OPEN1(%s)\n", page.path);
    return std::nullopt;
  }
  std::memcpy(&job.page.Bmp, data->data(), kPageBmpHeaderSize);
  data->erase(data->begin(), data->begin() + kPageBmpHeaderSize);
  return data;
}

// Leaves no work file and no block buffer behind, however a side ends.
struct SideCleanup {
  IniJob& job;
  ~SideCleanup() {
    DiscardPageFile(job.temp_file, job.temp_path);
    DiscardPageFile(job.mmr_file, job.mmr_path);
    std::vector<BYTE>().swap(job.bitmap);
  }
};

// One side: page `first` with page `second` (or alone) laid over each other,
// encoded and put into the stream. The size of its page data, 0 on failure.
DWORD SendBookletData(IniJob& job, const BookletPage* first, const BookletPage* second, DWORD side) {
  if (!first) {
    BkLog(u"      SendBookletData END pBookList1(0x%08x)=NULL (bRet=%d)\n", DWORD{0}, LONG{0});
    return 0;
  }
  if (second && second->page_size != first->page_size) {
    BkLog(u"      SendBookletData(FALSE) Not Seme PageSize(1=%d,2=%d)\n", static_cast<LONG>(first->page_size),
          static_cast<LONG>(second->page_size));
    return 0;
  }
  SideCleanup cleanup{job};
  const LONG width = first->header.Width, height = first->header.Height;
  const DWORD row_bytes = EncoderRowBytes(width);
  const std::size_t side_bytes = std::size_t{row_bytes} * static_cast<DWORD>(height);
  auto rows = LoadSheetRows(job, *first, side_bytes);
  if (!rows) return 0;
  if (second) {
    auto other = LoadSheetRows(job, *second, side_bytes);
    if (!other) return 0;
    // 0 is black: a pixel is black when it is black on either sheet.
    std::transform(rows->begin(), rows->end(), other->begin(), rows->begin(), [](BYTE a, BYTE b) { return a & b; });
  }
  if (side % 2 == 0 && job.page.Header.Orient == 0) HalfTurnRows(*rows, row_bytes, static_cast<DWORD>(width));

  // The side goes out with the job's current copies (the last sheet's), sized
  // as the side itself and turned as its first page asks, so that the lines
  // announce what the page data holds.
  const bool turned = first->info.BmpRotate != 0;
  job.page.Info.BmpRotate = first->info.BmpRotate;
  job.page.Header.Width = static_cast<SHORT>(turned ? height : width);
  job.page.Header.Height = static_cast<SHORT>(turned ? width : height);
  job.row_bytes = EncoderRowBytes(job.page.Header.Width);
  const DWORD turned_bytes = job.row_bytes * static_cast<DWORD>(job.page.Header.Height);
  job.block_size = std::min(EncoderBlockBytes(job.row_bytes, first->header.Coding), turned_bytes);
  job.page_size = first->page_size;
  job.bitmap.assign(std::max<std::size_t>(rows->size(), job.block_size), 0);
  if (turned) {
    auto source = CreatePageTempFile(u"Tmp");
    if (!source) {
      BkLog(u"      SendBookletData Not Temp CreateFile(%s)\n", std::u16string_view(u"Tmp"));
      return 0;
    }
    job.temp_file = source->handle;
    job.temp_path = source->path;
  }
  auto output = CreatePageTempFile(u"Mmr");
  if (!output) {
    BkLog(u"      SendBookletData(FALSE) Not MMR CreateFile(%s)\n", std::u16string_view(u"Mmr"));
    return 0;
  }
  job.mmr_file = output->handle;
  job.mmr_path = output->path;
  if (!EncodeJobPage(job, job.mmr_file, *rows, false)) {
    BkLog(u"      SendBookletData(FALSE) side %u not encoded (0x%08x)\n", side, GetLastError());
    return 0;
  }
  ClosePageFile(job.mmr_file);
  auto data = LoadPageFile(job.mmr_path.c_str());
  if (!data) return 0;
  SetPjlCmd(&job.page.Info, &job.page.Header, FALSE);
  const DWORD size = AppendPageDataBlock(*data);
  FlushPjlCmd();
  return size;
}

}  // namespace

bool IsBookletSheet(const PageRecordPrefix& page) {
  return page.Header.MultPagePrint == kBookletLayout && static_cast<DWORD>(page.Info.DevId) > kLastNonPrinterDevId;
}

bool StoreBookletPage(IniJob& job, std::span<const BYTE> rows) {
  auto made = CreatePageTempFile(u"Tif");
  if (!made) {
    BkLog(u"//XChgImage End(FALSE)(0x%08x) Not BookLet CreateFile(%s)\n", GetLastError(), std::u16string_view(u"Tif"));
    DeleteBookletPages(job.booklet_pages);
    return false;
  }
  const bool written = WriteAll(made->handle, &job.page.Bmp, kPageBmpHeaderSize) &&
                       WriteAll(made->handle, rows.data(), rows.size());
  const DWORD error = GetLastError();
  ClosePageFile(made->handle);
  if (written) {
    try {
      // Filled in place: a temporary would be one more copy of the password to wipe.
      BookletPage& stored = job.booklet_pages.emplace_front();
      stored.page_number = job.total_pages;
      stored.page_size = job.page_size;
      stored.info = job.page.Info;
      stored.header = job.page.Header;
      stored.path = made->path;
      return true;
    } catch (const std::bad_alloc&) {
      BkLog(u"//XChgImage End(FALSE)(0x%08x) BookFileList Not kMemAlloc\n", DWORD{ERROR_NOT_ENOUGH_MEMORY});
    }
  } else {
    BkLog(u"//XChgImage End(FALSE)(0x%08x) BookLet WriteFile(%s)\n", error, made->path);
  }
  DiscardPageFile(made->handle, made->path);
  DeleteBookletPages(job.booklet_pages);
  return false;
}

DWORD BookletSend(IniJob& job, DWORD total_pages) {
  // Page s shares its side with page n - s + 1, n rounded up to a whole number of
  // folded sheets; pages past the last one are blank.
  const DWORD rounded = (total_pages + 3) / 4 * 4;
  const DWORD sides = total_pages == 1 ? 1 : rounded / 2;
  DWORD result = 0;
  for (DWORD side = 1; side <= sides; ++side) {
    const DWORD second = rounded - side + 1;
    try {
      result = SendBookletData(job, FindPage(job.booklet_pages, side),
                               second <= total_pages ? FindPage(job.booklet_pages, second) : nullptr, side);
    } catch (const std::bad_alloc&) {
      BkLog(u"      SendBookletData kMemAlloc ERROR!!\n");
      result = 0;
    }
    if (result == 0) break;
  }
  DeleteBookletPages(job.booklet_pages);
  return result;
}

void DeleteBookletPages(BookletPageList& pages) {
  for (BookletPage& page : pages) {
    DeleteFileW(page.path.c_str());
    WipePassword(page.header);
  }
  pages.clear();
}

void Rotate180(std::span<BYTE> bytes) {
  std::reverse(bytes.begin(), bytes.end());
  for (BYTE& byte : bytes) byte = kReversedBits[byte];
}

void HalfTurnRows(std::span<BYTE> rows, DWORD row_bytes, DWORD width_px) {
  Rotate180(rows);
  // Reversing whole rows also moves their padding bits (those past the width)
  // from the end of each row to its start, which would shift the picture right
  // by that many pixels: each row is moved back to the left edge, so the
  // picture itself is turned.
  const DWORD padding = row_bytes * 8 - width_px;
  if (padding == 0 || row_bytes == 0) return;
  for (std::size_t start = 0; start + row_bytes <= rows.size(); start += row_bytes) {
    ShiftRowLeft(rows.subspan(start, row_bytes), padding);
  }
}

}  // namespace brimlet
