// A look at every block the program gives back to operator delete, to catch
// secrets that are freed without being wiped first.
//
// The test program that links freed_memory_scan.cpp replaces the global
// operator new and delete: each block remembers its size, and while a scan is
// open every freed block is searched for the scan's byte patterns. Only
// blocks from operator new are seen (std::string, std::vector, new and
// delete); memory from malloc or the platform's GlobalAlloc is not.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace brimlet::testing {

// Counts the freed blocks that hold any of `patterns` from construction to
// Stop(). One scan at a time; the patterns must outlive it.
class FreedMemoryScan {
 public:
  explicit FreedMemoryScan(std::span<const std::string_view> patterns);
  ~FreedMemoryScan();
  FreedMemoryScan(const FreedMemoryScan&) = delete;
  FreedMemoryScan& operator=(const FreedMemoryScan&) = delete;

  // Ends the scan; the number of freed blocks that held a pattern.
  std::size_t Stop();
};

}  // namespace brimlet::testing
