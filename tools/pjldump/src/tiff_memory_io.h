// libtiff over memory: a TIFF opened on a byte range (read) or on a growing
// buffer (write), with libtiff's messages kept per file instead of printed.
//
// Each open TIFF gets its own diagnostics through libtiff's per-open handlers,
// so decoding in several threads at once never mixes messages and nothing
// process-wide is touched.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pjldump::internal {

// What libtiff said about one file. `strict` turns warnings into faults, for
// the phase in which a warning means a page did not decode cleanly.
struct TiffDiagnostics {
  std::string first_fault;
  bool strict = false;

  bool failed() const { return !first_fault.empty(); }
};

// The bytes behind one open TIFF. Reading views the caller's bytes; writing
// fills `written`.
struct TiffMemoryFile {
  std::span<const std::uint8_t> readable;
  std::vector<std::uint8_t> written;
  bool writable = false;
  std::uint64_t position = 0;
};

// An open TIFF with the memory and diagnostics it works on. Closing (on
// destruction, or Close()) flushes a written file into `file.written`.
class MemoryTiff {
 public:
  // Opens `bytes` for reading; null tiff() (and diagnostics saying why) on failure.
  static std::unique_ptr<MemoryTiff> OpenForReading(std::span<const std::uint8_t> bytes);
  // Opens an empty file for writing.
  static std::unique_ptr<MemoryTiff> OpenForWriting();

  ~MemoryTiff();
  MemoryTiff(const MemoryTiff&) = delete;
  MemoryTiff& operator=(const MemoryTiff&) = delete;

  TIFF* tiff() const { return tiff_; }
  TiffDiagnostics& diagnostics() { return diagnostics_; }
  // Closes the TIFF (writing its directory) and gives the file's bytes; false
  // when libtiff reported a fault at any point.
  bool Close(std::vector<std::uint8_t>& bytes);

 private:
  MemoryTiff() = default;
  bool Open(const char* mode);

  TiffMemoryFile file_;
  TiffDiagnostics diagnostics_;
  TIFF* tiff_ = nullptr;
};

// The message to give for a failed TIFF operation: libtiff's own when it said
// one, else `fallback`.
std::string TiffFault(const TiffDiagnostics& diagnostics, const char* fallback);

}  // namespace pjldump::internal
