// DrvEscape's answers and the fixed-answer entries.
#include "escape_answers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/gdi/winddi.h"

extern "C" BOOL WINAPI DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);

namespace harlune {
namespace {

TEST(EscapeAnswers, QuerySupport) {
  struct Case {
    WORD asked;
    ULONG result;
  };
  constexpr Case kCases[] = {{8, 1}, {17, 1}, {20, 0}, {0, 0}, {9, 0}};
  DWORD copies = 1;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(AnswerEscape(QUERYESCSUPPORT, sizeof(c.asked), &c.asked, 0, nullptr, copies), c.result);
  }
}

TEST(EscapeAnswers, SetCopyCountLimits) {
  struct Case {
    DWORD asked;
    DWORD stored;
  };
  constexpr Case kCases[] = {{0, 1}, {1, 1}, {42, 42}, {99, 99}, {150, 99}, {0xFFFFFFFF, 99}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.asked);
    DWORD copies = 5;
    DWORD out = 0;
    EXPECT_EQ(AnswerEscape(SETCOPYCOUNT, sizeof(c.asked), &c.asked, sizeof(out), &out, copies), 0u);
    EXPECT_EQ(copies, c.stored);
    EXPECT_EQ(out, c.stored);
  }
  DWORD copies = 5;
  EXPECT_EQ(AnswerEscape(SETCOPYCOUNT, 0, nullptr, 0, nullptr, copies), 0xFFFFFFFFu);
  EXPECT_EQ(copies, 5u);
}

TEST(EscapeAnswers, TechnologyNeedsSevenBytes) {
  DWORD copies = 1;
  char out[8];
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(AnswerEscape(GETTECHNOLOGY, 0, nullptr, 6, out, copies), 0u);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(AnswerEscape(GETTECHNOLOGY, 0, nullptr, 7, out, copies), 1u);
  EXPECT_STREQ(out, "Raster");
  EXPECT_EQ(AnswerEscape(3000, 0, nullptr, 7, out, copies), 0u);
}

TEST(FixedAnswers, QueryDriverInfoUserMode) {
  struct Case {
    DWORD mode;
    DWORD size;
    BOOL result;
    DWORD error;
    DWORD needed;
  };
  constexpr Case kCases[] = {{DRVQUERY_USERMODE, 4, TRUE, 0, 4},
                             {DRVQUERY_USERMODE, 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
                             {2, 4, FALSE, ERROR_INVALID_PARAMETER, 77}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.size);
    DWORD buffer = 0;
    DWORD needed = 77;
    SetLastError(0);
    EXPECT_EQ(DrvQueryDriverInfo(c.mode, &buffer, c.size, &needed), c.result);
    EXPECT_EQ(needed, c.needed);
    if (c.result) {
      EXPECT_EQ(buffer, static_cast<DWORD>(TRUE));
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

}  // namespace
}  // namespace harlune
