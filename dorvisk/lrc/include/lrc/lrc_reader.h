// The language files (.lrc) of the driver package: their reader.
//
// A language file is an optional overlay over a module's own string table:
// a file that is missing or fails validation leaves no reader, and every id
// the file cannot answer is taken from the string table by the caller.
//
// Layout (little-endian; offsets from the start of the structure named):
//
//   file header, 152 bytes
//     0   4  "KVLX"
//     4   4  version: four bytes shown in this order, in decimal, joined by "."
//     136 4  header size, 152: the first section begins here
//     140 4  body size: the file size minus 152
//     144 4  section mask: one bit per section present
//   sections, one after another without gaps, one per mask bit, in any order
//     0   4  type: exactly one bit, the section's bit of the mask (1: strings)
//     4   4  header size, at least 16: the data begins here
//     8   4  data size, greater than 0
//     string table only:
//     16  4  character set in the low byte (a LOGFONT character set code)
//     20  4  format word, 1
//     24  4  number of string records, greater than 0
//   string records, one after another without padding
//     0   4  id
//     4   2  kind (5: the part from the first TAB on is kept out of the
//            access-key search and placed after the decorations unchanged)
//     6   1  decoration flags (kLrc* below)
//     8   2  extra size, at least 2; its first character is the access key
//     10  2  text size: even, at least 2, the NUL included
//     12     extra data, then the UTF-16LE text
//
// Every size, offset and count is checked with 64-bit arithmetic against the
// bytes present before it is used; a text that has no NUL inside its text
// size makes the file invalid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/types.h"

inline constexpr std::uint32_t kLrcHeaderSize = 152;
inline constexpr std::uint32_t kLrcStringSection = 1;
inline constexpr std::uint32_t kLrcStringFormat = 1;
inline constexpr std::uint16_t kLrcKindTabbed = 5;

inline constexpr BYTE kLrcHasAccessKey = 0x01;
inline constexpr BYTE kLrcAppendColon = 0x02;
inline constexpr BYTE kLrcAppendEllipsis = 0x04;
inline constexpr BYTE kLrcAppendSpace = 0x08;
inline constexpr BYTE kLrcKeyAsSuffix = 0x10;

// The record of one loaded file; whoever loads a file allocates it
// zero-filled (AllocateLrcReaderState).
struct LrcReaderState {
  // The whole file, read into one heap block; the header is read through it.
  const BYTE* file_image;
  // The string-table section inside the file image; null when none.
  const BYTE* string_table;
  // The same heap block, owned by the state and freed by ReleaseLrcReader.
  BYTE* owned_buffer;
  DWORD file_size;
  // Bit 0: a lookup found no record for its id (LrcVersionText shows " !").
  DWORD fallback_marker;
  // The settings plug-in's user-interface-lookup flag: while it is non-zero a
  // lookup that finds no record leaves the fallback marker alone.
  DWORD ui_lookup;
};

class CLrcReader {
 public:
  CLrcReader() = default;
  virtual ~CLrcReader() = default;

  // Reads and validates the file at `path` into `state`. FALSE leaves the
  // owned buffer freed and null and the thread's last error set:
  // ERROR_HANDLE_EOF for a file shorter than the header, a short read or a
  // failed section or string check; ERROR_OUTOFMEMORY; the open or read
  // call's own error; a wrong magic, header size, body size or mask sets
  // none of its own.
  static BOOL LoadFile(LrcReaderState* state, const WCHAR* path);
  // The decorated text of the first record with `id` (FormatLrcText), which
  // the caller frees with LocalFree; null when the state has no string table
  // or no record has the id (the fallback marker is then set, unless
  // ui_lookup is set).
  static WCHAR* FindString(LrcReaderState* state, UINT id);
};

// A zero-filled state (LocalAlloc); null when memory runs out.
LrcReaderState* AllocateLrcReaderState();
// Frees the state's owned buffer, then the state, and clears `*holder`
// (the global or pointer that held it). A null holder or state does nothing.
void ReleaseLrcReader(LrcReaderState** holder);

// The header's sections and the string table's records; `header` points at
// a file image whose size the header's body size has been checked against.
BOOL CheckLrcSections(const BYTE* header);
BOOL ValidateLrcStrings(const BYTE* string_table);

// The decorated text of the record at `record`: a new zero-filled block of
// text size plus 18 bytes (LocalAlloc; null with ERROR_OUTOFMEMORY).
WCHAR* FormatLrcText(const BYTE* record);
// The header's version ("1.0.3.12"), followed by " !" when the fallback
// marker is set, in a new block of 18 characters; "-" for a null state.
WCHAR* LrcVersionText(const LrcReaderState* state);

// The folder (with its trailing separator), the name without extension and
// the extension with its dot; any output may be null.
void SplitPathParts(std::u16string_view path, std::u16string* folder, std::u16string* name,
                    std::u16string* extension);
// The folder of `module`'s file, then fileName's name part (or the module's
// own file name when that is empty), then fileName's extension (or ".lrc").
// Empty when the module's path cannot be had.
std::u16string MakeLrcPath(HMODULE module, std::u16string_view file_name);

// The font check of the string table: is a font family with `char_set`
// installed? Asks the display context's font enumeration through
// LrcFontEnumProc; passes when no display context can be made.
bool LrcCharSetHasFont(BYTE char_set);
