// The language-file glue of the modules written on classlib: the send-dialog
// program and the authentication library.
//
// Two independent readers live in each module that links this library:
//
//   the current language file   OpenLrcForModule .. ReleaseLrcReader(&CurrentLrcFile())
//                               the start-up strings, read with LrcLookupString
//   the dialog reader           OpenLrcFile .. ReleaseLrcReader(&DialogLrcReader())
//                               a dialog's texts while it initialises, read
//                               with GetLrcString
//
// Every text the file cannot answer comes from the module's own string table,
// so a module works unchanged without a language file. All calls come from
// the user-interface thread; nothing here is guarded.
#pragma once

#include <string_view>

#include "classlib/cstring.h"
#include "lrc/lrc_reader.h"

// The current language file of this module; null when none is loaded. The
// start-up code reads it directly (CLrcReader::FindString, LrcVersionText)
// and ends with ReleaseLrcReader(&CurrentLrcFile()).
LrcReaderState*& CurrentLrcFile();

// Releases the current file, then loads MakeLrcPath(module, file_name) into a
// fresh state and makes it current when it loads. TRUE when a file is now
// current. The send-dialog program reads "Caddow.lrc" beside itself; the
// authentication library passes an empty name for the file named like itself.
BOOL OpenLrcForModule(HMODULE module, std::u16string_view file_name = u"Caddow.lrc");

// Text `id` from the current file into `text` (TRUE). Otherwise (with
// ERROR_INVALID_PARAMETER when no file is current) `text` is loaded from the
// string table of the module state's resource handle (CString::LoadString),
// and that load's result is returned: FALSE leaves `text` as the load left it.
BOOL LrcLookupString(CString& text, UINT id);

// The dialog reader of this module; null when none is open.
LrcReaderState*& DialogLrcReader();

// Opens "Caddow.lrc" in the folder of the program's own file (or, when that
// path cannot be had, in the system folder) as the dialog reader, which is
// cleared first without being freed: every open is followed by its release.
// The reader stays null when the file does not load. Callers ignore the result.
BOOL OpenLrcFile();

// Text `id` in one buffer of 1000 characters that every call overwrites: from
// the dialog reader (cut to 999 characters), else from the program's string
// table through the module state's resource handle; empty when neither has
// it. The buffer stays valid until the next call.
LPCWSTR GetLrcString(UINT id);
