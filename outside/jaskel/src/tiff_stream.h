// The byte streams under libtiff, and the one way this library opens libtiff.
//
// libtiff reaches its file only through the client procs of TIFFClientOpen;
// here they are the virtual calls of a TiffStream. Two streams exist: the
// caller's file through its callbacks (TIFF pages) and a growing memory
// buffer (MMR pages, whose strip is copied out at the end).
//
// Faults. libtiff answers a failed proc with a bare -1 and its own message;
// the stream keeps the first failure as the Win32 code the export reports,
// and fails every later operation at once, so that after a failed write
// nothing further (a directory, a link) reaches the file.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "caller_file.h"
#include "export_boundary.h"

namespace jaskel {

class TiffStream {
 public:
  virtual ~TiffStream() = default;

  // ERROR_SUCCESS while every operation succeeded, else the first failure's code.
  Status fault() const { return fault_; }

  // The client procs' work; -1 (as tmsize_t or toff_t) on failure.
  virtual tmsize_t ReadBytes(void* buffer, tmsize_t size) = 0;
  virtual tmsize_t WriteBytes(const void* buffer, tmsize_t size) = 0;
  virtual toff_t SeekTo(toff_t offset, int whence) = 0;
  virtual toff_t SizeBytes() = 0;

  // Records a failure; only the first one is kept.
  void Fail(Status code) {
    if (fault_ == ERROR_SUCCESS) fault_ = code;
  }

 private:
  Status fault_ = ERROR_SUCCESS;
};

// The caller's file. Reads report ERROR_READ_FAULT; writes, seeks and the
// size report ERROR_WRITE_FAULT, as they only happen while a page is written.
class CallerTiffStream final : public TiffStream {
 public:
  explicit CallerTiffStream(const CallerFile& file) : file_(file) {}

  tmsize_t ReadBytes(void* buffer, tmsize_t size) override;
  tmsize_t WriteBytes(const void* buffer, tmsize_t size) override;
  toff_t SeekTo(toff_t offset, int whence) override;
  toff_t SizeBytes() override;

 private:
  CallerFile file_;
};

// A file in memory; running out of memory is ERROR_NOT_ENOUGH_MEMORY.
class MemoryTiffStream final : public TiffStream {
 public:
  tmsize_t ReadBytes(void* buffer, tmsize_t size) override;
  tmsize_t WriteBytes(const void* buffer, tmsize_t size) override;
  toff_t SeekTo(toff_t offset, int whence) override;
  toff_t SizeBytes() override;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens libtiff on `stream` with `mode` ("w", "a"), its error and warning
// messages kept off the process's stderr. Null when libtiff refuses (the
// stream's fault() then says whether a proc failed). Closing the handle
// leaves the stream's file open: the caller owns it.
TiffHandle OpenTiff(TiffStream& stream, const char* mode);

}  // namespace jaskel
