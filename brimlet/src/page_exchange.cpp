// InitializeImage, XChgImage and TerminateImage: one print job through the
// library. Each sheet is checked, turned when asked, encoded through the
// image encoder into a temporary file, and put with its PJL lines into the
// job stream; at the end the stream is closed and the job digest returned.
#include "page_exchange.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "bk_log.h"
#include "booklet.h"
#include "brimlet/utilities.h"
#include "page_encoder.h"
#include "page_temp_files.h"
#include "pjl_record.h"
#include "pjl_tables.h"
#include "platform/kernel/file_io.h"
#include "secret_wipe.h"

namespace brimlet {
namespace {

ImageExchangeRoot* g_pBkImgXChg = nullptr;

// The encoder's constant for bilevel pages.
constexpr LONG kEncoderQuality = 255;
// Coding 2 (JBIG) asks for blocks of 128 rows' worth of 128 KiB; any other coding for 16 MiB.
constexpr DWORD kJbigBlockBytes = 131072;
constexpr DWORD kBlockBytes = 16777216;

IniJob* CurrentJob() { return g_pBkImgXChg && g_pBkImgXChg->port ? g_pBkImgXChg->port->job : nullptr; }

// Frees the current page's block buffer and closes the rotation file (TerminateImageSub).
void TerminateImageSub(IniJob& job) {
  std::vector<BYTE>().swap(job.bitmap);
  DiscardPageFile(job.temp_file, job.temp_path);
}

void FreeRecords() {
  if (!g_pBkImgXChg) return;
  if (g_pBkImgXChg->port) {
    // The job's copy of the last page holds the job password.
    if (IniJob* job = g_pBkImgXChg->port->job) WipePassword(job->page.Header);
    delete g_pBkImgXChg->port->job;
    delete g_pBkImgXChg->port;
  }
  delete g_pBkImgXChg;
  g_pBkImgXChg = nullptr;
}

}  // namespace

LONG EncoderResolution(SHORT dpi) {
  return (dpi == 200 || dpi == 300 || dpi == 400 || dpi == 600) ? dpi : 600;
}

// Which way a sheet turns: right for BmpRotate 3, and for BmpRotate 1 on A5,
// JISB5 and HALFLETTER; left for every other nonzero value.
bool TurnsRight(const PageRecordPrefix& page) {
  return (page.Info.BmpRotate == 1 && IsRightTurnPaper(page.Header.Paper)) || page.Info.BmpRotate == 3;
}

namespace {

// Checks the lengths of a page record against each other. Only a record
// whose prefix, header length and rows agree is taken.
bool IsConsistentRecord(const PageRecordPrefix& page, DWORD length) {
  const PageHeader& header = page.Header;
  if (header.Width <= 0 || header.Height <= 0 || header.Length < kPageBmpHeaderSize) return false;
  const std::uint64_t rows = std::uint64_t{PageStrideBytes(header.Width)} * static_cast<DWORD>(header.Height);
  return length - kPageRecordPrefixSize == rows && header.Length - kPageBmpHeaderSize == rows;
}

// The rows of the record at the encoder's row length ((Width + 15) / 16 * 2),
// which differs from the stored one (32-bit padding) when Width is not a
// multiple of 32.
std::vector<BYTE> EncoderRows(const BYTE* rows, const PageHeader& header) {
  const DWORD stride = PageStrideBytes(header.Width);
  const DWORD row_bytes = EncoderRowBytes(header.Width);
  const DWORD height = static_cast<DWORD>(header.Height);
  if (stride == row_bytes) return std::vector<BYTE>(rows, rows + std::size_t{stride} * height);
  std::vector<BYTE> packed(std::size_t{row_bytes} * height);
  for (DWORD y = 0; y < height; ++y) std::memcpy(&packed[std::size_t{y} * row_bytes], rows + std::size_t{y} * stride, row_bytes);
  return packed;
}

// One page's encoder: TIFF for fax and TIFF-file output, MMR for printer pages.
class PageEncoding {
 public:
  PageEncoding(IniJob& job, bool tiff) : job_(job), tiff_(tiff), encoder_(CurrentEncoder()) {}
  ~PageEncoding() {
    if (open_) Finish();
  }

  bool Start(HANDLE file) {
    const PageHeader& header = job_.page.Header;
    const LONG dpi = EncoderResolution(header.Resolution);
    open_ = tiff_ ? encoder_.tiff_init(&job_.tiff_context, header.Width, header.Height, kEncoderQuality,
                                       kJaskelCodingMmr, dpi, EncoderWrite, EncoderRead, EncoderSeek, file)
                  : encoder_.mmr_init(&job_.mmr_context, header.Width, header.Height, kEncoderQuality,
                                      kJaskelCodingMmr, dpi, EncoderWrite, EncoderRead, EncoderSeek, file);
    return open_;
  }
  bool Encode(const BYTE* rows, DWORD row_count) {
    ok_ = ok_ && (tiff_ ? encoder_.tiff_out(&job_.tiff_context, rows, static_cast<LONG>(row_count))
                        : encoder_.mmr_out(&job_.mmr_context, rows, static_cast<LONG>(row_count)));
    return ok_;
  }
  // Completes the page; false when any step of it failed.
  bool Finish() {
    open_ = false;
    BOOL done = tiff_ ? encoder_.tiff_free(&job_.tiff_context) : encoder_.mmr_free(&job_.mmr_context);
    return ok_ && done;
  }

 private:
  IniJob& job_;
  bool tiff_;
  const PageEncoder& encoder_;
  bool open_ = false;
  bool ok_ = true;
};

// Feeds the page's rows to the encoder, turned a quarter turn when the page asks for it.
bool EncodeRows(IniJob& job, PageEncoding& encoding, std::vector<BYTE>& rows) {
  const PageInfo& info = job.page.Info;
  if (info.BmpRotate == 0) {
    // The rows go to the encoder as they are: a copy in the block buffer
    // would hold the same bytes.
    job.block_size = std::min(job.block_size, job.page_size);
    return encoding.Encode(rows.data(), static_cast<DWORD>(rows.size() / job.row_bytes));
  }

  // The unturned rows go to a file, from which the rotation reads them.
  DWORD written = 0;
  if (!WriteFile(job.temp_file, rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr) ||
      written != rows.size()) {
    BkLog(u"//XChgImage End(FALSE)(0x%08x) Rotate Temp WriteFile(%s)\n", GetLastError(), job.temp_path);
    return false;
  }
  const PageHeader& header = job.page.Header;  // already turned: Width and Height exchanged
  const PageEncoder& encoder = CurrentEncoder();
  JaskelRotateState state{};
  if (!encoder.rotate_init(&state, header.Height, header.Width, EncoderRead, EncoderSeek, job.temp_file)) {
    BkLog(u"//XChgImage End(FALSE)(0x%08x) RotateInit\n", GetLastError());
    return false;
  }
  const bool right = TurnsRight(job.page);
  std::uint64_t remaining = std::uint64_t{job.row_bytes} * static_cast<DWORD>(header.Height);
  while (remaining > 0) {
    DWORD bytes = static_cast<DWORD>(std::min<std::uint64_t>(remaining, job.block_size));
    DWORD row_count = bytes / job.row_bytes;
    if (row_count == 0) break;
    BOOL turned = right ? encoder.rotate_right(&state, job.bitmap.data(), static_cast<LONG>(row_count))
                        : encoder.rotate_left(&state, job.bitmap.data(), static_cast<LONG>(row_count));
    if (!turned || !encoding.Encode(job.bitmap.data(), row_count)) return false;
    remaining -= std::uint64_t{row_count} * job.row_bytes;
  }
  return true;
}

}  // namespace

bool EncodeJobPage(IniJob& job, HANDLE output, std::vector<BYTE>& rows, bool tiff) {
  PageEncoding encoding(job, tiff);
  return encoding.Start(output) && EncodeRows(job, encoding, rows) && encoding.Finish();
}

DWORD EncoderBlockBytes(DWORD row_bytes, SHORT coding) {
  return row_bytes * (coding == 2 ? kJbigBlockBytes / row_bytes * 128 : kBlockBytes / row_bytes);
}

namespace {

// Copies the whole of `from` into `to` (both open for reading and writing).
bool CopyFileContents(HANDLE from, HANDLE to) {
  if (SetFilePointer(from, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  std::vector<BYTE> chunk(1 << 20);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) return false;
    if (read == 0) return true;
    DWORD written = 0;
    if (!WriteFile(to, chunk.data(), read, &written, nullptr) || written != read) return false;
  }
}

// Opens the file the page is encoded into: a new "Fax" or "Mmr" file for a
// fax or printer page; for TIFF-file output a new "Tif" file holding the job's
// pages so far, so that a page that fails never touches the job's file.
bool OpenPageOutput(IniJob& job, HANDLE& file) {
  const LONG dev_id = job.page.Info.DevId;
  const bool tiff = dev_id == PI_DEVID_FAX || dev_id == PI_DEVID_TIF;
  auto made = tiff ? CreatePageTempFile(dev_id == PI_DEVID_FAX ? u"Fax" : u"Tif", dev_id == PI_DEVID_FAX ? u"ttt" : u"tif")
                   : CreatePageTempFile(u"Mmr");
  if (!made) {
    if (tiff) {
      BkLog(u"//XChgImage End(FALSE)(0x%08x) Not Tiff CreateFile(%s)\n", GetLastError(), std::u16string_view(u"Fax"));
    } else {
      BkLog(u"//XChgImage End(FALSE)(0x%08x) Not MMR CreateFile(%s)\n", GetLastError(), std::u16string_view(u"Mmr"));
    }
    return false;
  }
  if (dev_id == PI_DEVID_TIF) {
    job.pending_tiff_file = made->handle;
    job.pending_tiff_path = made->path;
    if (job.tiff_file != INVALID_HANDLE_VALUE && !CopyFileContents(job.tiff_file, made->handle)) {
      BkLog(u"//XChgImage End(FALSE)(0x%08x) TIFF file copy\n", GetLastError());
      return false;
    }
  } else if (tiff) {
    job.tiff_file = made->handle;
    job.tiff_path = made->path;
  } else {
    job.mmr_file = made->handle;
    job.mmr_path = made->path;
  }
  file = made->handle;
  return true;
}

// Drops what a failed page left: its page file, or the copy of the job's TIFF
// file it was being added to (the job's file stays as it was).
void DiscardFailedPage(IniJob& job) {
  TerminateImageSub(job);
  DiscardPageFile(job.mmr_file, job.mmr_path);
  DiscardPageFile(job.pending_tiff_file, job.pending_tiff_path);
  if (job.page.Info.DevId != PI_DEVID_TIF) DiscardPageFile(job.tiff_file, job.tiff_path);
}

// A page record's prefix copied off the caller's buffer; the password in it
// is wiped when the copy goes.
struct PrefixCopy {
  PageRecordPrefix page;
  explicit PrefixCopy(const BYTE* record) { std::memcpy(&page, record, sizeof(page)); }
  ~PrefixCopy() { WipePassword(page.Header); }
};

DWORD ExchangePage(IniJob& job, const BYTE* record, DWORD length) {
  const PrefixCopy copy(record);
  const PageRecordPrefix& page = copy.page;
  if (!IsConsistentRecord(page, length)) {
    BkLog(u"//XChgImage End(FALSE) page record lengths do not agree (length=%u)\n", length);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Refused records leave the job as it was; a taken one becomes the current page.
  job.page = page;
  job.page_size = page.Header.Length - kPageBmpHeaderSize;
  PageHeader& header = job.page.Header;
  std::vector<BYTE> rows = EncoderRows(record + kPageRecordPrefixSize, header);
  if (IsBookletSheet(job.page)) {
    // Kept for the imposition at the end of the job: nothing goes to the stream now.
    job.total_pages += 1;
    header.Coding = 1;
    StoreBookletPage(job, rows);
    return 0;
  }

  if (job.page.Info.BmpRotate != 0) {
    std::swap(header.Width, header.Height);
    auto rot = CreatePageTempFile(u"Rot");
    if (!rot) {
      BkLog(u"//XChgImage End(FALSE)(0x%08x) Not Rotate Temp CreateFile(%s)\n", GetLastError(),
            std::u16string_view(u"Rot"));
      return 0;
    }
    job.temp_file = rot->handle;
    job.temp_path = rot->path;
  }
  job.row_bytes = EncoderRowBytes(header.Width);
  job.block_size = std::max<DWORD>(EncoderBlockBytes(job.row_bytes, header.Coding), job.page_size);
  try {
    // Only a turn reads its rows back through the block buffer.
    if (job.page.Info.BmpRotate != 0) job.bitmap.assign(std::max<std::size_t>(rows.size(), job.block_size), 0);
  } catch (const std::bad_alloc&) {
    BkLog(u"//XChgImage End(FALSE)(0x%08x) Not kMemAlloc(pBlockSize=%d)\n", GetLastError(),
          static_cast<LONG>(job.block_size));
    DiscardFailedPage(job);
    return 0;
  }

  job.total_pages += 1;
  header.Coding = 1;  // the stream always says MMR

  const LONG dev_id = job.page.Info.DevId;
  const bool tiff = dev_id == PI_DEVID_FAX || dev_id == PI_DEVID_TIF;
  HANDLE output = INVALID_HANDLE_VALUE;
  if (!OpenPageOutput(job, output)) {
    DiscardFailedPage(job);
    return 0;
  }
  const bool encoded = EncodeJobPage(job, output, rows, tiff);
  DiscardPageFile(job.temp_file, job.temp_path);
  std::vector<BYTE>().swap(job.bitmap);
  if (!encoded) {
    // A page the encoder could not finish is dropped whole: never a short or empty page.
    BkLog(u"//XChgImage End(FALSE)(0x%08x) page not encoded\n", GetLastError());
    DiscardFailedPage(job);
    return 0;
  }

  if (dev_id == PI_DEVID_TIF) {
    // The complete page makes the copy the job's file. The whole file goes out
    // at the end of the job; nothing of the page goes through the stream.
    DiscardPageFile(job.tiff_file, job.tiff_path);
    job.tiff_file = std::exchange(job.pending_tiff_file, INVALID_HANDLE_VALUE);
    job.tiff_path = std::move(job.pending_tiff_path);
    job.pending_tiff_path.clear();
    ClearPjlCmd();
    return 0;
  }
  HANDLE& page_file = tiff ? job.tiff_file : job.mmr_file;
  std::u16string& page_path = tiff ? job.tiff_path : job.mmr_path;
  ClosePageFile(page_file);
  auto data = LoadPageFile(page_path.c_str());
  DiscardPageFile(page_file, page_path);
  if (!data) return 0;

  SetPjlCmd(&job.page.Info, &job.page.Header, FALSE);
  DWORD size = AppendPageDataBlock(*data);
  DWORD result = 0;
  if (size > 0) {
    // The first page that reaches the stream gives the digest its input, also
    // when an earlier sheet of the job was dropped.
    job.pages_in_stream += 1;
    if (job.pages_in_stream == 1) {
      g_pBkImgXChg->first_page_size = size;
      result = size;
    } else {
      result = TRUE;
    }
  }
  FlushPjlCmd();
  return result;
}

}  // namespace

BOOL InitializeImageWithBufferSize(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev, DWORD spool_size) {
  if (IniJob* job = CurrentJob()) {
    BkLog(u"    Not a null pointer(Not Call TerminateImage)\n");
    TerminateImageSub(*job);
    g_pBkImgXChg->first_page_size = 0;
    return TRUE;
  }
  FreeRecords();
  g_pBkImgXChg = new (std::nothrow) ImageExchangeRoot;
  IniPort* port = g_pBkImgXChg ? new (std::nothrow) IniPort : nullptr;
  IniJob* job = port ? new (std::nothrow) IniJob : nullptr;
  if (!job) {
    delete port;
    delete g_pBkImgXChg;
    g_pBkImgXChg = nullptr;
    return FALSE;
  }
  g_pBkImgXChg->port = port;
  port->job = job;
  job->port = port;
  if (!InitPjlCmdWithBufferSize(document_name, spool, PrtDev, spool_size)) {
    BkLog(u"//InitializeImage End(FALSE) error InitSendPjlData\n");
    FreeRecords();
    return FALSE;
  }
  return TRUE;
}

}  // namespace brimlet

using namespace brimlet;

extern "C" BOOL WINAPI InitializeImage(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev) {
  return InitializeImageWithBufferSize(document_name, spool, PrtDev, kDefaultSpoolBufferSize);
}

extern "C" DWORD WINAPI XChgImage(LPBYTE record, DWORD length) {
  if (!g_pBkImgXChg || !g_pBkImgXChg->port) {
    BkLog(u"//XChgImage END(FALSE) No ports?\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  IniJob* job = CurrentJob();
  if (!job) {
    BkLog(u"//XChgImage END(FALSE) No jobs?\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!record || length < kPageRecordPrefixSize) {
    BkLog(u"//XChgImage End(FALSE) page record shorter than its prefix (length=%u)\n", length);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    return ExchangePage(*job, record, length);
  } catch (const std::bad_alloc&) {
    BkLog(u"//XChgImage End(FALSE) out of memory\n");
    DiscardFailedPage(*job);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

extern "C" BOOL WINAPI TerminateImage(LPWSTR digest) {
  if (!g_pBkImgXChg) {
    BkLog(u"//TerminateImage END(FALSE) No ports?\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IniJob* job = CurrentJob()) {
    TerminateImageSub(*job);
    if (job->total_pages > 0 && job->page.Info.DevId == PI_DEVID_TIF && job->tiff_file != INVALID_HANDLE_VALUE) {
      // The job's TIFF file goes to the callback whole, past the stream buffer.
      ClosePageFile(job->tiff_file);
      if (auto data = LoadPageFile(job->tiff_path.c_str())) SendSpool(*data);
    } else if (job->total_pages > 0 && IsBookletSheet(job->page)) {
      BookletSend(*job, job->total_pages);
    }
    DeleteBookletPages(job->booklet_pages);
    DiscardPageFile(job->tiff_file, job->tiff_path);
    DiscardPageFile(job->mmr_file, job->mmr_path);
    DiscardPageFile(job->pending_tiff_file, job->pending_tiff_path);
  }
  SetPjlCmdEnd();
  FlushPjlCmd();
  if (digest) GetDigest2(digest, 64, g_pBkImgXChg->first_page_size);
  EndPjlCmd();
  FreeRecords();
  return TRUE;
}
