// The machine's identifier numbers, read from the spooler's database, which
// makes them when it is first set up.
#include "machine_numbers.h"

#include "spooler_store.h"

namespace platform::internal::security {

DWORD ReadMachineNumbers(std::array<DWORD, 3>* numbers) {
  spooler::Store* store = nullptr;
  if (DWORD code = spooler::Store::ForCurrentMachine(&store); code != ERROR_SUCCESS) return code;
  *numbers = store->machine_numbers();
  return ERROR_SUCCESS;
}

}  // namespace platform::internal::security
