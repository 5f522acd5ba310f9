// The shell's association query: which program opens a kind of file.
//
// AssocQueryStringW asks, in order:
//
//   1. the registry (registry.h), as Windows keeps associations:
//        HKEY_CLASSES_ROOT\<.ext>              default value: the ProgID
//        HKEY_CLASSES_ROOT\<ProgID>\shell\<verb>\command
//                                              default value: the command
//      The executable is the command's first token, read by the program-name
//      rule of command_line.h (quotes group, a blank ends it); a REG_EXPAND_SZ
//      command has its %VARIABLES% expanded first. A text without a leading
//      dot is taken as a ProgID.
//   2. for the "open" verb of an extension whose MIME type the layer can name
//      (.html, .htm, .txt, .pdf, images ...): the desktop's default
//      application, `xdg-mime query default <type>` (run from an argument
//      list, never through a shell, found on PATH, given a few seconds), and
//      the Exec= line of the desktop entry it names, looked for in
//      $XDG_DATA_HOME/applications and then each $XDG_DATA_DIRS/applications
//      (their defaults when unset). The executable is Exec's first token with
//      its quoting and field codes (%u, %F ...) removed, found on PATH when it
//      is a bare name.
#pragma once

#include "platform/base/types.h"

using ASSOCF = DWORD;
inline constexpr ASSOCF ASSOCF_NONE = 0x00000000;
inline constexpr ASSOCF ASSOCF_NOTRUNCATE = 0x00000020;

enum ASSOCSTR : int {
  ASSOCSTR_COMMAND = 1,
  ASSOCSTR_EXECUTABLE = 2,
};

namespace platform {

// AssocQueryStringW's result when nothing is registered for the text:
// HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION).
inline constexpr HRESULT kNoAssociationResult = static_cast<HRESULT>(0x80070483u);

namespace testing {
// How long the desktop query may take before it counts as no answer
// (5000 ms unless set); 0 restores the default.
void SetAssociationQueryTimeoutForTesting(DWORD timeout_ms);
}  // namespace testing

}  // namespace platform

extern "C" {

// The executable (str ASSOCSTR_EXECUTABLE, the one string kept) for the file
// extension or ProgID pszAssoc and the verb pszExtra (null: the ProgID's
// default verb, else "open"). flags may hold ASSOCF_NOTRUNCATE only.
//
// *pcchOut is the buffer's size in characters. Results:
//   S_OK          the path, and *pcchOut its length with the terminator
//   S_FALSE       pszOut is null; *pcchOut is the size needed
//   E_POINTER     the buffer is too short: with ASSOCF_NOTRUNCATE nothing is
//                 written and *pcchOut is the size needed, without it the
//                 buffer holds as much of the path as fits
//   kNoAssociationResult  nothing is registered
//   E_INVALIDARG  a null pszAssoc or pcchOut, another string or flag
HRESULT WINAPI AssocQueryStringW(ASSOCF flags, ASSOCSTR str, LPCWSTR pszAssoc, LPCWSTR pszExtra, LPWSTR pszOut,
                                 DWORD* pcchOut);

}  // extern "C"
