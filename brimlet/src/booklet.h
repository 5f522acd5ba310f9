// Booklet imposition: the sheets of a printer job with MultPagePrint 9 are
// kept in files as they arrive and laid out two to a side at the end of the
// job (page s with page n - s + 1, n the page count rounded up to four).
#pragma once

#include <forward_list>
#include <span>
#include <string>
#include <vector>

#include "brimlet/page_record.h"
#include "platform/base/types.h"

namespace brimlet {

struct IniJob;

// One stored sheet: its "Tif" file holds the 62-byte BMP header and then the
// rows at the encoder's row length.
struct BookletPage {
  DWORD page_number = 0;  // the job's page count when the sheet arrived
  DWORD page_size = 0;    // Length - 62 of the sheet
  std::u16string path;
  PageInfo info = {};
  PageHeader header = {};  // Coding already 1
};
using BookletPageList = std::forward_list<BookletPage>;

// A printer sheet (DevId above 10) that asks for a booklet. Fax and TIFF-file
// sheets never are one: they go as ordinary pages.
bool IsBookletSheet(const PageRecordPrefix& page);

// Stores the current sheet of the job (job.page, `rows` at the encoder's row
// length) as the next booklet page. False when it could not be stored; then
// every stored page is gone.
bool StoreBookletPage(IniJob& job, std::span<const BYTE> rows);

// Imposes the stored pages of a job of `total_pages` sheets into the stream,
// side by side; stops at the first side that fails. Deletes every stored
// page. The size of the last side's page data, 0 on failure.
DWORD BookletSend(IniJob& job, DWORD total_pages);

// Deletes every stored page file and forgets the pages.
void DeleteBookletPages(BookletPageList& pages);

// Half a turn of a 1-bit image: output byte i is input byte N - 1 - i with its
// bit order reversed.
void Rotate180(std::span<BYTE> bytes);
// Half a turn of `rows` of `row_bytes` bytes whose first `width_px` bits are the picture.
void HalfTurnRows(std::span<BYTE> rows, DWORD row_bytes, DWORD width_px);

}  // namespace brimlet
