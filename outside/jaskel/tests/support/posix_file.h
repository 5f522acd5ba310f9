// A real temporary file behind the encoder's callbacks, with faults on demand.
//
// The HANDLE the tests pass is a PosixFile*; the three callbacks do plain
// POSIX I/O on its descriptor, as the caller's file access does in the driver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "jaskel/jaskel.h"

namespace jaskel::testing {

class PosixFile {
 public:
  // Creates (truncating) the file at `path`, open for reading and writing.
  explicit PosixFile(const std::filesystem::path& path);
  ~PosixFile();
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  HANDLE handle() { return this; }
  const std::filesystem::path& path() const { return path_; }

  // Faults: writes fail once this many more bytes have been written (a write
  // that would pass it fails and writes nothing); reads and seeks fail while set.
  std::uint64_t write_budget = std::numeric_limits<std::uint64_t>::max();
  bool fail_reads = false;
  bool fail_seeks = false;

  // What the callbacks did.
  std::uint64_t bytes_written = 0;
  std::uint64_t write_calls = 0;
  std::uint64_t read_calls = 0;

  static BOOL Write(HANDLE file, const void* buffer, DWORD count, DWORD* done);
  static BOOL Read(HANDLE file, void* buffer, DWORD count, DWORD* done);
  static DWORD Seek(HANDLE file, LONG distance, DWORD method);

  // The file's whole content, and a replacement of it (position at the end).
  std::vector<std::uint8_t> Contents() const;
  void Replace(const std::vector<std::uint8_t>& bytes);
  void Rewind();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace jaskel::testing
