// DrvEscape on a PDEV: the copy count it stores and the technology name.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_hooks.h"
#include "escape_answers.h"
#include "pdev_registry.h"

namespace harlune {
namespace {

struct PdevSurface {
  PdevSurface() : pdev(NewPdev()) { surface.dhpdev = reinterpret_cast<DHPDEV>(pdev); }
  ~PdevSurface() { FreePdev(pdev); }
  PDEV* pdev;
  SURFOBJ surface{};
};

TEST(EscapeHook, SetCopyCountStoresTheLimitedCount) {
  struct Case {
    DWORD asked;
    DWORD stored;
  };
  constexpr Case kCases[] = {{0, 1}, {1, 1}, {99, 99}, {150, 99}, {0xFFFFFFFF, 99}};
  PdevSurface s;
  ASSERT_NE(s.pdev, nullptr);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.asked);
    DWORD in = c.asked;
    DWORD out = 0;
    EXPECT_EQ(DrvEscape(&s.surface, SETCOPYCOUNT, sizeof(in), &in, sizeof(out), &out), 0u);
    EXPECT_EQ(s.pdev->copy_count, c.stored);
    EXPECT_EQ(out, c.stored);
  }
  EXPECT_EQ(DrvEscape(&s.surface, SETCOPYCOUNT, 0, nullptr, 0, nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(s.pdev->copy_count, 99u);
}

TEST(EscapeHook, GetTechnologyNeedsSevenBytes) {
  PdevSurface s;
  char out[8];
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(DrvEscape(&s.surface, GETTECHNOLOGY, 0, nullptr, 6, out), 0u);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(DrvEscape(&s.surface, GETTECHNOLOGY, 0, nullptr, 7, out), 1u);
  EXPECT_STREQ(out, "Raster");
}

TEST(EscapeHook, AnswersNothingWithoutPdev) {
  SURFOBJ stranger{};
  DWORD in = 5;
  EXPECT_EQ(DrvEscape(&stranger, SETCOPYCOUNT, sizeof(in), &in, 0, nullptr), 0u);
  EXPECT_EQ(DrvEscape(nullptr, QUERYESCSUPPORT, sizeof(in), &in, 0, nullptr), 0u);
}

}  // namespace
}  // namespace harlune
