// CVersionInformation: the version resource of an executable file.
//
// On this platform a file has version information only when it is a module
// of this system that is loaded (platform/user/version.h); any other file,
// such as a browser of the distribution, has none, and GetMajorMinor
// answers 0 for it.
#pragma once

#include <vector>

#include "platform/base/types.h"

class CVersionInformation {
 public:
  CVersionInformation() = default;
  virtual ~CVersionInformation();
  CVersionInformation(const CVersionInformation&) = delete;
  CVersionInformation& operator=(const CVersionInformation&) = delete;

  // Reads the version block of `file_name` and the first language and code
  // page of its translation list; FALSE (and no block) when it has none.
  BOOL Read(LPCWSTR file_name);

  // The FileVersion text of the block's string table for the language and
  // code page, or null when there is no block or no such value.
  LPCWSTR GetFileVersionText() const { return GetStringValue(u"FileVersion"); }
  // Any text value (FileDescription, LegalCopyright ...) of that string
  // table, or null when there is no block or no such value.
  LPCWSTR GetStringValue(LPCWSTR key) const;
  // (major << 8) | minor of the FileVersion text, each read in base 16 and
  // kept to 8 bits; 0 without a FileVersion.
  WORD GetMajorMinor() const;

  WORD m_wLanguage = 0;
  WORD m_wCodePage = 0;

 private:
  std::vector<BYTE> m_block;  // empty: the file has no version block
};

// (major << 8) | minor of a version text such as "8.00.6001.18702" (0x0800),
// by the rule of GetMajorMinor; at most its first 63 characters are read.
WORD MajorMinorOfVersionText(LPCWSTR version);
