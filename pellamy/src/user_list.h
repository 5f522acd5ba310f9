// The device's users as an array of records (GetUserInfoListFrom...): the
// wide work behind the list exports.
#pragma once

#include <string_view>

#include "pellamy/pellamy.h"

namespace pellamy {

// An array of `count` wide records, or null. The array is the caller's until
// ReleaseUserList.
PUSERINFOW UserListFromPrinterName(std::u16string_view printer_name, WORD port, BOOL ssl, DWORD& count);
PUSERINFOW UserListFromAddress(std::u16string_view address, WORD port, BOOL ssl, DWORD& count);

// The arrays of both character sets come from these.
PUSERINFOW AllocateWideList(std::size_t count);
PUSERINFOA AllocateAnsiList(std::size_t count);
void FreeWideList(PUSERINFOW list);
void FreeAnsiList(PUSERINFOA list);

}  // namespace pellamy
