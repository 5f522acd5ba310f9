// Building the fax parameter block in the caller's FaxPool.
#include "brimlet/fax_block.h"

#include <cstring>
#include <string>

#include "bk_log.h"
#include "brimlet/utilities.h"
#include "pjl_text.h"
#include "platform/base/format.h"
#include "platform/base/unicode.h"

namespace brimlet {
namespace {

constexpr std::size_t kSubjectChars = 80;
constexpr std::size_t kCommentChars = 1024;
constexpr std::size_t kGroupListChars = 141;

// Which of TO, CC and BCC still wait for their marker on the current line.
struct GroupState {
  bool to = true, cc = true, bcc = true;
};
GroupState g_group;

// Appends one formatted line to the pool (when it has a buffer) and returns
// its bytes. An append that would pass the buffer's end is not made: the
// counting pass and the writing pass must agree, and a pool that does not
// hold the text never gets half of it.
DWORD AppendToPool(FaxPool* pool, std::u16string_view text) {
  const std::string utf8 = platform::Utf16ToUtf8(text);
  if (pool && pool->lpData) {
    if (utf8.size() > pool->size - pool->used) {
      BkLog(u"//out_text_calc End Error buffer full (used=%u, size=%u, need=%u)\n", pool->used, pool->size,
            static_cast<DWORD>(utf8.size()));
    } else {
      std::memcpy(pool->lpData + pool->used, utf8.data(), utf8.size());
      pool->used += static_cast<DWORD>(utf8.size());
    }
  }
  return static_cast<DWORD>(utf8.size());
}

template <class... Args>
DWORD OutTextCalc(FaxPool* pool, platform::WideFormatString<Args...> format, const Args&... args) {
  return AppendToPool(pool, platform::FormatWide(format, args...));
}

// Free text of a line (subject, comment): one line, no control characters.
std::u16string LineText(LPCWSTR text, std::size_t max_chars) {
  const std::u16string_view source = platform::WideView(text);
  std::u16string value;
  value.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    // A line break (CR LF) becomes one blank; other control characters become blanks below.
    if (source[i] == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
    value.push_back(source[i] == u'\n' ? u' ' : source[i]);
  }
  value = PjlLineValue(value);
  if (value.size() > max_chars) value.resize(max_chars);
  return value;
}

// A typed entry is "address:company/name", and the device reads it from left
// to right: the address runs to the first ':' (so an address cannot pose as a
// mail line's "CC:" either), the company from there to the first '/', the name
// to the ',' that ends the entry. So each field loses only the characters that
// would end it early; everything else the send dialog lets through stays, such
// as the "/P" dial letters of a fax number or a ':' in a company's name.
constexpr std::u16string_view kAddressEnds = u",:";
constexpr std::u16string_view kCompanyEnds = u",/";
constexpr std::u16string_view kNameEnds = u",";

// A value inside a destination line: control characters and the characters
// that would end the value's field become blanks, so no value can add an
// entry or a field.
std::u16string DestinationText(std::u16string_view text, std::u16string_view field_ends) {
  std::u16string value = PjlLineValue(text);
  for (char16_t& c : value) {
    if (field_ends.find(c) != std::u16string_view::npos) c = u' ';
  }
  return value;
}

std::u16string_view Field(const WCHAR* field, std::size_t chars) {
  std::u16string_view all(field, chars);
  return all.substr(0, all.find(u'\0'));
}

// The text at the record's start: an entry's ID, or a group's member-ID list.
std::u16string_view RecordId(const __TAG_ADDRESSTABLE& record) {
  return Field(reinterpret_cast<const WCHAR*>(&record), kGroupListChars);
}

std::u16string EntryText(int type, const __TAG_ADDRESSTABLE& record, BOOL names) {
  if (type >= FAXPARAM_FAX && type <= FAXPARAM_BCC) {
    std::u16string text = DestinationText(FieldText(record.Address), kAddressEnds);
    const std::u16string company = DestinationText(FieldText(record.Company), kCompanyEnds);
    const std::u16string name = DestinationText(FieldText(record.Name), kNameEnds);
    if (names && (!company.empty() || !name.empty())) text += platform::FormatWide(u":%s/%s", company, name);
    return text;
  }
  if (type >= FAXPARAM_BOOK_FAX && type <= FAXPARAM_BOOK_BCC) {
    // A group's member-ID list is the device's own text: entries joined by ','; keep it as it is.
    return PjlLineValue(RecordId(record));
  }
  return {};
}

}  // namespace
}  // namespace brimlet

using namespace brimlet;

extern "C" BOOL WINAPI CreatePjlCmdFAXBuffer(FaxPool* pool, DWORD size) {
  if (!pool) {
    BkLog(u"//CreatePjlCmdFAXBuffer End Error\n");
    return FALSE;
  }
  FreePjlCmdFAXBuffer(pool);
  pool->lpData = static_cast<LPBYTE>(kMemAlloc(size));
  if (!pool->lpData) {
    BkLog(u"//CreatePjlCmdFAXBuffer End Error\n");
    return FALSE;
  }
  pool->size = size;
  return TRUE;
}

extern "C" void WINAPI FreePjlCmdFAXBuffer(FaxPool* pool) {
  if (!pool) {
    BkLog(u"//FreePjlCmdFAXBuffer End Error lpFaxpool==nul\n");
    return;
  }
  kMemFree(reinterpret_cast<LPVOID*>(&pool->lpData));
  pool->used = 0;
  pool->size = 0;
}

extern "C" void WINAPI ClearPjlCmdFAXBuffer(FaxPool* pool) {
  if (!pool || !pool->lpData) {
    BkLog(u"//ClearPjlCmdFAXBuffer End Error lpFaxpool==nul\n");
    return;
  }
  std::memset(pool->lpData, 0, pool->size);
  pool->used = 0;
}

extern "C" DWORD WINAPI SetPjlCmdFAX(FaxPool* pool, int report, int format, BOOL cover, int cover_number,
                                     LPCWSTR subject, LPCWSTR comment) {
  static constexpr const char16_t* kReport[] = {u"ON", u"OFF"};
  static constexpr const char16_t* kFormat[] = {u"TIFF", u"TIFF-S", u"PDF"};
  // Indexes the send dialog never passes fall back to the first word.
  const std::u16string_view report_word = kReport[report == 1 ? 1 : 0];
  const std::u16string_view format_word = kFormat[format >= 0 && format <= 2 ? format : 0];
  DWORD total = OutTextCalc(pool, u"@PJL SET FAXTXREPORT = %s\r\n", report_word);
  total += OutTextCalc(pool, u"@PJL SET FAXFILEFORMAT = %s\r\n", format_word);
  if (!cover) return total + OutTextCalc(pool, u"@PJL SET COVERPAGE = OFF\r\n");
  total += OutTextCalc(pool, u"@PJL SET COVERPAGE = ON\r\n");
  const unsigned number = static_cast<WORD>(cover_number);
  total += OutTextCalc(pool, u"@PJL SET COVERPAGENO = %d\r\n", static_cast<int>(number >= 1000 ? 0 : number));
  total += OutTextCalc(pool, u"@PJL SET COVERSUBJECT = %s\r\n", LineText(subject, kSubjectChars));
  total += OutTextCalc(pool, u"@PJL SET COVERCOMMENT = %s\r\n", LineText(comment, kCommentChars));
  return total;
}

extern "C" DWORD WINAPI SetPjlCmdFAXParam(FaxPool* pool, int type, const __TAG_ADDRESSTABLE* records, int count,
                                          LONG* index, DWORD flags, BOOL names) {
  if (count <= 0) return 0;
  if (!records || !index) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD total = 0;
  const bool first = flags & FAXPARAM_FIRST_CALL;
  if (first) {
    switch (type) {
      case FAXPARAM_FAX: total += OutTextCalc(pool, u"@PJL SET FAXNUMBER="); break;
      case FAXPARAM_BOOK_FAX: total += OutTextCalc(pool, u"@PJL SET AFAXNUMBER="); break;
      case FAXPARAM_TO:
      case FAXPARAM_CC:
      case FAXPARAM_BCC: total += OutTextCalc(pool, u"@PJL SET MAILADDRESS="); break;
      case FAXPARAM_BOOK_TO:
      case FAXPARAM_BOOK_CC:
      case FAXPARAM_BOOK_BCC: total += OutTextCalc(pool, u"@PJL SET AMAILADDRESS="); break;
      default: break;
    }
    g_group = {};
  }
  switch (type) {
    case FAXPARAM_FAX:
    case FAXPARAM_BOOK_FAX:
      if (!first) total += OutTextCalc(pool, u",");
      break;
    case FAXPARAM_TO:
    case FAXPARAM_BOOK_TO:
      total += g_group.to ? OutTextCalc(pool, u"TO:") : OutTextCalc(pool, u",");
      g_group.to = false;
      break;
    case FAXPARAM_CC:
    case FAXPARAM_BOOK_CC:
      if (g_group.cc) {
        if (!g_group.to) total += OutTextCalc(pool, u",");
        total += OutTextCalc(pool, u"CC:");
        g_group.cc = false;
      } else {
        total += OutTextCalc(pool, u",");
      }
      break;
    case FAXPARAM_BCC:
    case FAXPARAM_BOOK_BCC:
      if (g_group.bcc) {
        if (!g_group.to || !g_group.cc) total += OutTextCalc(pool, u",");
        total += OutTextCalc(pool, u"BCC:");
        g_group.bcc = false;
      } else {
        total += OutTextCalc(pool, u",");
      }
      break;
    default: break;
  }
  for (LONG i = *index < 0 ? 0 : *index; i < count; ++i) {
    std::u16string entry = EntryText(type, records[i], names);
    if (i != count - 1) entry += u",";
    total += AppendToPool(pool, entry);
    *index = i + 1;
  }
  if (flags & FAXPARAM_LAST_CALL) total += OutTextCalc(pool, u"\r\n");
  return total;
}
