// AnswerHead: the status line and headers of an answer, put together from
// the lines libcurl hands over one by one.
//
//   status line ─> header lines ─> empty line ─> complete
//        ▲                              │
//        └──── 1xx (interim answer) ────┘
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "header_fields.h"
#include "platform/base/types.h"

namespace platform::inet {

// The most bytes of head an answer may have: a device's is a few hundred.
inline constexpr std::size_t kMaxAnswerHeadBytes = 64 * 1024;

class AnswerHead {
 public:
  enum class Step { kMore, kComplete, kInvalid };

  // AddLine takes one line as received, with its line end. kComplete after
  // the empty line that ends a final (non-1xx) head; kInvalid for a status
  // line that is not "HTTP/x.y NNN ...", a header line without a name, or a
  // head past kMaxAnswerHeadBytes.
  Step AddLine(std::string_view line);

  bool complete() const { return complete_; }
  DWORD status_code() const { return status_code_; }
  const std::string& version() const { return version_; }
  const std::string& status_text() const { return status_text_; }
  const HeaderFields& fields() const { return fields_; }
  // The status line and the header lines, each ended by CR LF, then CR LF.
  std::string RawText() const;

 private:
  void Reset();
  bool ParseStatusLine(std::string_view line);

  bool complete_ = false;
  bool in_head_ = false;  // a status line has been seen, the empty line not yet
  std::size_t total_bytes_ = 0;
  std::string status_line_;
  std::string version_;
  DWORD status_code_ = 0;
  std::string status_text_;
  HeaderFields fields_;
};

}  // namespace platform::inet
