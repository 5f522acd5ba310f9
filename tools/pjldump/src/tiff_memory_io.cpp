// MemoryTiff: the client procedures libtiff reads and writes through.
//
// NB: libtiff seeks past the end while writing (it places the directory
// after the strips) and expects the gap to read back as zeros; writes extend
// the buffer to the position first.
#include "tiff_memory_io.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "pjldump/page_image.h"

namespace pjldump::internal {
namespace {

// The most libtiff may allocate in one piece for one of our pages: a strip
// buffer of the largest page we accept, with room to spare.
constexpr tmsize_t kMaxSingleAllocation = static_cast<tmsize_t>(kMaxBitmapBytes) + 1024 * 1024;
// Written TIFF files stay far below this; past it a write is refused.
constexpr std::uint64_t kMaxWrittenBytes = 1ull << 31;

TiffMemoryFile& FileOf(thandle_t handle) { return *static_cast<TiffMemoryFile*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  TiffMemoryFile& file = FileOf(handle);
  const std::span<const std::uint8_t> bytes =
      file.writable ? std::span<const std::uint8_t>(file.written) : file.readable;
  if (size <= 0 || file.position >= bytes.size()) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), bytes.size() - file.position);
  std::memcpy(buffer, bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  TiffMemoryFile& file = FileOf(handle);
  if (!file.writable || size < 0) return -1;
  const auto count = static_cast<std::uint64_t>(size);
  if (file.position > kMaxWrittenBytes || count > kMaxWrittenBytes - file.position) return -1;
  try {
    const std::uint64_t end = file.position + count;
    if (file.written.size() < end) file.written.resize(end);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (count != 0) std::memcpy(file.written.data() + file.position, buffer, count);
  file.position += count;
  return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  TiffMemoryFile& file = FileOf(handle);
  const std::uint64_t size = file.writable ? file.written.size() : file.readable.size();
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file.position;
  if (whence == SEEK_END) base = size;
  if (offset > std::numeric_limits<std::uint64_t>::max() - base) return static_cast<toff_t>(-1);
  file.position = base + offset;
  return file.position;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) {
  TiffMemoryFile& file = FileOf(handle);
  return file.writable ? file.written.size() : file.readable.size();
}

// No mapping: libtiff then reads through ReadProc, which bounds every read.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

std::string FormatMessage(const char* module, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text = module ? std::string(module) + ": " : std::string();
  if (length > 0) {
    std::string body(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(body.data(), body.size(), format, args);
    body.resize(static_cast<std::size_t>(length));
    text += body;
  }
  return text;
}

void Record(void* user_data, const char* module, const char* format, va_list args, bool is_error) {
  auto& diagnostics = *static_cast<TiffDiagnostics*>(user_data);
  if (!is_error && !diagnostics.strict) return;
  if (!diagnostics.first_fault.empty()) return;
  try {
    diagnostics.first_fault = FormatMessage(module, format, args);
    if (diagnostics.first_fault.empty()) diagnostics.first_fault = "libtiff fault";
  } catch (const std::bad_alloc&) {
    diagnostics.first_fault = "libtiff fault";
  }
}

// Returning 1 tells libtiff the message was handled, so it does not go on to
// its process-wide handlers (which print to stderr).
int ErrorHandler(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  Record(user_data, module, format, args, true);
  return 1;
}
int WarningHandler(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  Record(user_data, module, format, args, false);
  return 1;
}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

std::unique_ptr<MemoryTiff> MemoryTiff::OpenForReading(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<MemoryTiff> tiff(new (std::nothrow) MemoryTiff());
  if (!tiff) return nullptr;
  tiff->file_.readable = bytes;
  tiff->Open("rm");
  return tiff;
}

std::unique_ptr<MemoryTiff> MemoryTiff::OpenForWriting() {
  std::unique_ptr<MemoryTiff> tiff(new (std::nothrow) MemoryTiff());
  if (!tiff) return nullptr;
  tiff->file_.writable = true;
  tiff->Open("wm");
  return tiff;
}

bool MemoryTiff::Open(const char* mode) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) {
    diagnostics_.first_fault = "out of memory";
    return false;
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ErrorHandler, &diagnostics_);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), WarningHandler, &diagnostics_);
  tiff_ = TIFFClientOpenExt("page", mode, &file_, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                            UnmapProc, options.get());
  if (!tiff_ && diagnostics_.first_fault.empty()) diagnostics_.first_fault = "not a TIFF file";
  return tiff_ != nullptr;
}

bool MemoryTiff::Close(std::vector<std::uint8_t>& bytes) {
  if (tiff_) {
    TIFFClose(tiff_);
    tiff_ = nullptr;
  }
  bytes = std::move(file_.written);
  file_.written.clear();
  return !diagnostics_.failed();
}

MemoryTiff::~MemoryTiff() {
  if (tiff_) TIFFClose(tiff_);
}

std::string TiffFault(const TiffDiagnostics& diagnostics, const char* fallback) {
  return diagnostics.failed() ? diagnostics.first_fault : std::string(fallback);
}

}  // namespace pjldump::internal
