// The send dialog's saved settings: what the user last chose, per Windows
// user and printer, kept in an RC4-encrypted archive file.
//
// Archive layout (classlib's CArchive: "text" is its string form, "int" 32
// bits little-endian):
//
//    1 typed fax number        text    8 cover page attached (0/1)   int
//    2 typed e-mail address    text    9 cover-page list index       int
//    3 typed name              text   10 subject                     text
//    4 typed company name      text   11 body                        text
//    5 book (0 personal, 1 shared) int  12 file format (0 TIFF-S, 1 TIFF, 2 PDF) int
//    6 name (0) or company (1)  int   13 report (0 Off, 1 On)        int
//    7 search text             text   14 five list blocks: FAX, TO, CC, BCC, GROUP
//
// A list block is the row count N and N rows of twelve texts, one per column
// in the list's column order (destination_lists.h).
//
// File: the archive encrypted as one RC4 stream (file length = archive
// length). The key is the first 16 bytes of the SHA-1 of the pass phrase's
// first N bytes of UTF-16LE, N its length in characters, as the enhanced
// CryptoAPI provider derives a 128-bit RC4 key without salt.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "classlib/archive.h"
#include "classlib/cstring.h"
#include "dorvisk/address_item.h"
#include "dorvisk/destination_lists.h"

namespace dorvisk {

// The choices the windows show at their start and after Clear.
struct SavedSendSettings {
  CString typed_fax_number;
  CString typed_mail_address;
  CString typed_name;
  CString typed_company;
  int book_choice = 0;
  int name_or_company_choice = 0;
  CString search_text;
  int cover_page_attach = 0;
  int cover_page_index = 0;
  CString subject;
  CString body;
  int file_format_index = 1;
  int report_index = 0;
  std::array<std::vector<__TAG_AI__>, kDestinationListCount> lists;
};

// The pass phrase used when Vantor.ini gives none: [SendDialog]
// SettingsPassPhrase beside the program.
inline constexpr char16_t kDefaultSettingsPassPhrase[] = u"%K47vod58!mib61Trz%";
std::u16string SettingsPassPhrase();

// Stores the settings into an archive made for storing.
void StoreSettings(CArchive& archive, const SavedSendSettings& settings);

// Loads a whole archive. nullopt when the bytes are not exactly one archive:
// a length or count past the end, a choice outside its values, or bytes left
// over behind the last list; the caller keeps its own values then.
std::optional<SavedSendSettings> LoadSettings(std::span<const BYTE> archive);

// Encrypts or decrypts `data` in place with the pass phrase's key through
// CryptoAPI; FALSE, the data unchanged, when no provider can be had.
BOOL CryptSettings(std::span<BYTE> data, std::u16string_view pass_phrase);

// The settings file of this Windows user for the printer `driver_name`:
// <local application data>/Norvane/<printer>/Dorvisk/<user>/DWENK<PrinterGUID>.DAT.
// Makes the folders on the way; the last one is the user's alone (0700).
std::u16string SettingsFilePath(const CString& driver_name);

// Writes the settings to `path`: a new file (0600) renamed over the old, so
// that a failure leaves the old file. FALSE when nothing was saved.
BOOL WriteSettingsFile(const std::u16string& path, const SavedSendSettings& settings, std::u16string_view pass_phrase);

// Reads the settings back; nullopt (with a log line) when the file is missing,
// cannot be read or is damaged.
std::optional<SavedSendSettings> ReadSettingsFile(const std::u16string& path, std::u16string_view pass_phrase);

// Counts the typed rows that loaded settings bring along, as the address-book
// page keeps them: FAX rows on the fax counter, TO, CC and BCC rows on the
// e-mail counter.
void CountTypedDestinations(const SavedSendSettings& settings, ManualEntryCounters& counters);

}  // namespace dorvisk
