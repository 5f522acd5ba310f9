#include "platform/base/guid.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"

namespace {

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

std::string TextOf(const GUID& guid) {
  WCHAR buffer[kGuidStringSize];
  EXPECT_EQ(StringFromGUID2(guid, buffer, kGuidStringSize), kGuidStringSize);
  return platform::Utf16ToUtf8(platform::WideView(buffer));
}

GUID Filled(BYTE byte) {
  GUID guid;
  std::memset(&guid, byte, sizeof(guid));
  return guid;
}

struct KnownGuid {
  GUID guid;
  const char* text;
};
constexpr KnownGuid kKnownGuids[] = {
    // IUnknown's interface identifier, as COM has always written it.
    {{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
     "{00000000-0000-0000-C000-000000000046}"},
    // Every digit different, so a swapped byte or nibble shows.
    {{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
     "{12345678-9ABC-DEF0-0123-456789ABCDEF}"},
    {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
     "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    {{0x00000001, 0x0002, 0x0003, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}},
     "{00000001-0002-0003-0405-060708090A0B}"},
};

TEST(GuidText, KnownValuesInBothDirectionsAndEitherCase) {
  for (const KnownGuid& c : kKnownGuids) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextOf(c.guid), c.text);

    std::string lower = c.text;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const std::string& text : {std::string(c.text), lower}) {
      GUID parsed = Filled(0xAB);
      EXPECT_EQ(CLSIDFromString(platform::Utf8ToUtf16(text).c_str(), &parsed), S_OK) << text;
      EXPECT_TRUE(SameGuid(parsed, c.guid)) << text;
    }
  }
}

TEST(GuidText, StringFromGUID2NeedsRoomForTheTerminator) {
  const GUID guid = kKnownGuids[1].guid;
  struct SizeCase {
    int cch;
    int result;
  };
  constexpr SizeCase kSizes[] = {{-1, 0}, {0, 0}, {1, 0}, {38, 0}, {39, 39}, {64, 39}};
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.cch);
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(StringFromGUID2(guid, buffer, c.cch), c.result);
    if (c.result == 0) {
      EXPECT_EQ(buffer[0], u'#');  // nothing written
    } else {
      EXPECT_EQ(platform::WideView(buffer), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
      EXPECT_EQ(buffer[39], u'#');  // nothing past the terminator
    }
  }
  EXPECT_EQ(StringFromGUID2(guid, nullptr, 39), 0);
}

TEST(CoCreateGuid, GivesDistinctVersionFourGuidsThatAnIndependentParserReadsBack) {
  // The text is read by a regular expression and strtoul, not by the code
  // under test; the version nibble and the variant bits are checked there.
  const std::regex form("^\\{([0-9A-F]{8})-([0-9A-F]{4})-([0-9A-F]{4})-([0-9A-F]{4})-([0-9A-F]{12})\\}$");
  std::set<std::string> seen;
  constexpr int kCount = 64;
  for (int i = 0; i < kCount; ++i) {
    GUID guid = Filled(0);
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    const std::string text = TextOf(guid);
    SCOPED_TRACE(text);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(text, parts, form));
    EXPECT_EQ(std::strtoul(parts[1].str().c_str(), nullptr, 16), guid.Data1);
    EXPECT_EQ(std::strtoul(parts[2].str().c_str(), nullptr, 16), guid.Data2);
    EXPECT_EQ(std::strtoul(parts[3].str().c_str(), nullptr, 16), guid.Data3);
    const std::string data4 = parts[4].str() + parts[5].str();
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(std::strtoul(data4.substr(2 * b, 2).c_str(), nullptr, 16), guid.Data4[b]) << "Data4[" << b << "]";
    }
    EXPECT_EQ(parts[3].str()[0], '4');                                    // version 4
    EXPECT_NE(std::string("89AB").find(parts[4].str()[0]), std::string::npos);  // variant 10xx

    GUID parsed = Filled(0xAB);
    EXPECT_EQ(CLSIDFromString(platform::Utf8ToUtf16(text).c_str(), &parsed), S_OK);
    EXPECT_TRUE(SameGuid(parsed, guid));
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCount));
}

TEST(CLSIDFromString, RefusesEveryOtherForm) {
  constexpr const char16_t* kBad[] = {
      u"",
      u"12345678-9ABC-DEF0-0123-456789ABCDEF",      // no braces
      u"{12345678-9ABC-DEF0-0123-456789ABCDEF",     // no closing brace
      u"{12345678-9ABC-DEF0-0123-456789ABCDEF}x",   // more after the brace
      u"{12345678-9ABC-DEF0-0123-456789ABCDEF} ",   // even a blank
      u" {12345678-9ABC-DEF0-0123-456789ABCDEF}",   // or before
      u"{12345678-9ABC-DEF0-0123-456789ABCDEG}",    // not a hex digit
      u"{12345678-9ABC-DEF0-0123-456789ABCDE}",     // a digit short
      u"{12345678-9ABC-DEF0-0123-456789ABCDEF0}",   // a digit over
      u"{123456789-ABC-DEF0-0123-456789ABCDEF}",    // dash out of place
      u"{12345678_9ABC-DEF0-0123-456789ABCDEF}",    // not a dash
      u"{12345678-9ABC-DEF0-0123456789ABCDEF}",     // dash missing
      u"(12345678-9ABC-DEF0-0123-456789ABCDEF)",    // other brackets
      u"{+2345678-9ABC-DEF0-0123-456789ABCDEF}",    // sign
      u"{１2345678-9ABC-DEF0-0123-456789ABCDEF}",   // a full-width digit
      u"Norvane.Fax.1",                             // a ProgID
  };
  for (const char16_t* text : kBad) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    GUID parsed = Filled(0xAB);
    EXPECT_EQ(CLSIDFromString(text, &parsed), CO_E_CLASSSTRING);
    EXPECT_TRUE(SameGuid(parsed, GUID{}));
  }
}

TEST(CLSIDFromString, NeverReadsPastTheTerminator) {
  // Every prefix of a good text, and every prefix with one wrong character
  // at its end, is placed so that its terminator is the last character
  // before a page that cannot be read: a read past it faults.
  const long page = ::sysconf(_SC_PAGESIZE);
  void* memory = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* base = static_cast<char*>(memory);
  ASSERT_EQ(::mprotect(base + page, page, PROT_NONE), 0);
  auto* page_end = reinterpret_cast<WCHAR*>(base + page);

  const std::u16string good = u"{12345678-9abc-DEF0-0123-456789ABCDEF}";
  for (std::size_t length = 0; length <= good.size(); ++length) {
    for (bool spoil : {false, true}) {
      if (spoil && length == 0) continue;
      std::u16string text = good.substr(0, length);
      if (spoil) text.back() = u'z';
      SCOPED_TRACE(platform::Utf16ToUtf8(text));
      WCHAR* start = page_end - (text.size() + 1);
      std::copy(text.begin(), text.end(), start);
      start[text.size()] = 0;
      GUID parsed = Filled(0xAB);
      const bool whole = length == good.size() && !spoil;
      EXPECT_EQ(CLSIDFromString(start, &parsed), whole ? S_OK : CO_E_CLASSSTRING);
      EXPECT_EQ(SameGuid(parsed, kKnownGuids[1].guid), whole);
    }
  }
  ::munmap(memory, 2 * page);
}

TEST(CLSIDFromString, NullArguments) {
  GUID parsed = Filled(0xAB);
  EXPECT_EQ(CLSIDFromString(nullptr, &parsed), S_OK);  // CLSID_NULL
  EXPECT_TRUE(SameGuid(parsed, GUID{}));
  EXPECT_EQ(CLSIDFromString(u"{12345678-9ABC-DEF0-0123-456789ABCDEF}", nullptr), E_INVALIDARG);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

}  // namespace
