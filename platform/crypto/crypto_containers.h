// Key containers: names that exist, kept under the machine root.
//
//   <root>/crypto/                    0700
//     machine/<record>                the machine's containers (CRYPT_MACHINE_KEYSET)
//     users/<account hive>/<record>   the calling account's containers
//
// A record is a file named for the SHA-1 (hex) of the container name folded
// to lower case A-Z in UTF-8, so any name makes a safe file name and names
// that differ only in A-Z case are one container. The file holds the name, for
// people reading the folder. Creation is O_EXCL, so two processes creating the
// same container cannot both succeed.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace platform::internal::crypto {

enum class ContainerStore { kAccount, kMachine };

// ERROR_SUCCESS when the container exists, NTE_BAD_KEYSET when it does not,
// else the Win32 code of the file-system failure.
DWORD OpenKeyContainer(ContainerStore store, std::u16string_view name);

// ERROR_SUCCESS when the container was made, NTE_EXISTS when it was there
// already, else the Win32 code of the file-system failure.
DWORD CreateKeyContainer(ContainerStore store, std::u16string_view name);

}  // namespace platform::internal::crypto
