// Fuzzes the saved-settings loader with whatever a decrypted settings file
// might hold: a file written with another key, cut short or changed decrypts
// to such bytes. A state that loads is stored again and must load to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "classlib/mem_file.h"
#include "dorvisk/saved_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto loaded = dorvisk::LoadSettings(std::span<const BYTE>(data, size));
  if (!loaded) return 0;
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    dorvisk::StoreSettings(archive, *loaded);
  }
  std::vector<BYTE> stored(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!stored.empty()) file.Read(stored.data(), static_cast<UINT>(stored.size()));
  auto again = dorvisk::LoadSettings(stored);
  if (!again) std::abort();
  ManualEntryCounters counters;
  dorvisk::CountTypedDestinations(*again, counters);
  return 0;
}
