#include "boundary_scan.h"

#include "content_types.h"

namespace trennic {

bool BoundaryScan::Feed(std::span<const char> bytes) {
  if (found_ || boundary_.empty()) return found_;
  std::string window = carry_;
  window.append(bytes.data(), bytes.size());
  found_ = window.find(boundary_) != std::string::npos;
  const std::size_t keep = boundary_.size() - 1;
  carry_ = window.size() > keep ? window.substr(window.size() - keep) : window;
  return found_;
}

bool HoldsBoundary(std::string_view text) { return text.find(kBoundary) != std::string_view::npos; }

}  // namespace trennic
