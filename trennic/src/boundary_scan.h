// Looks for the multipart boundary in bytes that arrive in pieces, so that a
// part whose content holds the boundary is refused: the receiver would take
// the rest of that part for a new part or for the end of the body.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace trennic {

class BoundaryScan {
 public:
  explicit BoundaryScan(std::string_view boundary) : boundary_(boundary) {}

  // TRUE once the boundary has occurred in the bytes fed so far, across the
  // seams between pieces too.
  bool Feed(std::span<const char> bytes);
  bool found() const { return found_; }

 private:
  std::string boundary_;
  std::string carry_;  // the last boundary-length - 1 bytes seen
  bool found_ = false;
};

// Whether `text` holds the boundary.
bool HoldsBoundary(std::string_view text);

}  // namespace trennic
