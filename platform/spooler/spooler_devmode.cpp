#include "spooler_devmode.h"

#include <cstring>

namespace platform::internal::spooler {

std::optional<std::vector<BYTE>> CopyDevMode(const DEVMODEW* devmode) {
  if (!devmode) return std::vector<BYTE>();
  WORD size = 0;
  WORD extra = 0;
  std::memcpy(&size, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmSize), sizeof(size));
  std::memcpy(&extra, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmDriverExtra), sizeof(extra));
  if (size < kMinDevModeSize) return std::nullopt;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + std::size_t{size} + extra);
}

}  // namespace platform::internal::spooler
