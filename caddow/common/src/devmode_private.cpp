#include "driver_common/devmode_private.h"

#include <cstring>

namespace driver_common {

bool HasDriverLayout(const DEVMODEW& devmode) {
  return devmode.dmSize == sizeof(DEVMODEW) && devmode.dmDriverExtra >= kDriverExtraSize;
}

DRVDEVMODE* AsDriverDevMode(DEVMODEW* devmode) {
  return devmode && HasDriverLayout(*devmode) ? reinterpret_cast<DRVDEVMODE*>(devmode) : nullptr;
}

const DRVDEVMODE* AsDriverDevMode(const DEVMODEW* devmode) {
  return devmode && HasDriverLayout(*devmode) ? reinterpret_cast<const DRVDEVMODE*>(devmode) : nullptr;
}

void CopyGroup(DRVBLOCKS& to, const DRVBLOCKS& from, SettingsGroup group) {
  // Group bounds are settings offsets; the blocks start at settings offset 40.
  constexpr std::size_t kBlocksStart = offsetof(DRVSETTINGS, Blocks);
  std::memcpy(reinterpret_cast<BYTE*>(&to) + (group.first - kBlocksStart),
              reinterpret_cast<const BYTE*>(&from) + (group.first - kBlocksStart), group.end - group.first);
}

void CopyCarriedGroups(DRVBLOCKS& to, const DRVBLOCKS& from) {
  for (const SettingsGroup& group : kCarriedGroups) CopyGroup(to, from, group);
}

}  // namespace driver_common
