// The writer side of the queue's printer data: the binary pairs, the queue's
// identity, and the outside programs the property sheets touch.
#pragma once

#include "platform/base/types.h"

namespace caddow {

// Writes the REG_DWORD size companion, then the REG_BINARY value, of blob
// kind `kind`; TRUE when both writes worked.
BOOL SetPrinterDataBlob(HANDLE printer, const void* data, DWORD byte_count, int kind);

// PrinterGUID: written with full access inside the module lock; read with
// use access into `buffer` (520 bytes). Both answer the spooler's code.
DWORD WritePrinterGUID(LPCWSTR printer_name, LPCWSTR text, DWORD byte_count);
DWORD ReadPrinterGUID(LPCWSTR printer_name, LPWSTR buffer);

// Gives the queue an identity unless it has one.
void EnsurePrinterGUID(LPCWSTR printer_name);

// Ends the port monitor's browser process (its id is in the monitor's key);
// TRUE when a process was ended.
BOOL EndPortMonitorBrowser();

// Starts the helper program Lindrey hidden, unless the caller is the system
// account.
void StartLindrey();

}  // namespace caddow
