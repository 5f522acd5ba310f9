// __TAG_COVERPAGE__: one cover page the send dialog offers.
#pragma once

#include <array>
#include <cstddef>

#include "classlib/cstring.h"

struct __TAG_COVERPAGE__ {
  int nID = -1;   // the device's COVERPAGEID; -1: no cover page
  int nType = 1;  // 1: shared cover page, 0: private
  CString strName;
};

// The most cover pages one list holds, and the send dialog offers.
inline constexpr std::size_t kMaxCoverPages = 200;

using CoverPageArray = std::array<__TAG_COVERPAGE__, kMaxCoverPages>;
