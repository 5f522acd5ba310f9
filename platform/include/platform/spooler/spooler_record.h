// A spooler record (PRINTER_INFO_2W, DRIVER_INFO_3W, JOB_INFO_2W ...) read
// with the spooler's two-call protocol: the first call learns the size, the
// second fills a buffer that the record's strings and DEVMODE point into.
// The buffer is 8-byte aligned for the record's pointers and moves with the
// object, so the pointers stay valid.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/types.h"

namespace platform {

template <typename Record>
class SpoolerRecord {
 public:
  explicit SpoolerRecord(std::vector<std::uint64_t> storage) : storage_(std::move(storage)) {}
  Record& info() { return *reinterpret_cast<Record*>(storage_.data()); }
  const Record& info() const { return *reinterpret_cast<const Record*>(storage_.data()); }
  Record* get() { return &info(); }

 private:
  std::vector<std::uint64_t> storage_;
};

// `read(buffer, size, needed)` makes one spooler call and answers its BOOL.
template <typename Record, typename Read>
std::optional<SpoolerRecord<Record>> ReadSpoolerRecord(Read read) {
  DWORD needed = 0;
  if (read(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(Record)) {
    return std::nullopt;
  }
  std::vector<std::uint64_t> storage((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
  if (!read(reinterpret_cast<LPBYTE>(storage.data()), needed, &needed)) return std::nullopt;
  return SpoolerRecord<Record>(std::move(storage));
}

}  // namespace platform
