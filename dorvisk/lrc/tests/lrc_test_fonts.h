// The display fonts the reader's tests see: a family with Western and
// Cyrillic characters and none with Japanese ones, whatever the machine has.
#pragma once

#include <gtest/gtest.h>

#include "platform/user/display_fonts.h"

namespace lrc_test {

class WithTestFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::DisplayFontsForTesting list;
    list.fonts = {{u"Western Sans", {"en", "ru"}}};
    platform::testing::SetDisplayFontsForTesting(list);
  }
  void TearDown() override { platform::testing::SetDisplayFontsForTesting(std::nullopt); }

  // The machine without a display: no font check can be made.
  static void WithoutDisplay() {
    platform::testing::DisplayFontsForTesting none;
    none.display_available = false;
    platform::testing::SetDisplayFontsForTesting(none);
  }
};

}  // namespace lrc_test
