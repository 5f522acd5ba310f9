// The bitmap and icon objects the image calls make, each kind in a table of
// its own, by handle. Handles count up from a first value that no other
// handle kind of the layer uses, and are never reused.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/user/images.h"

namespace platform::user::internal {

class ImageObjects {
 public:
  explicit ImageObjects(UINT_PTR first_handle) : next_(first_handle) {}

  UINT_PTR Add(ImagePixels pixels);
  std::shared_ptr<const ImagePixels> Find(const void* handle) const;
  // The pixels to draw on (bitmaps selected into a memory DC).
  std::shared_ptr<ImagePixels> FindMutable(const void* handle) const;
  bool Erase(const void* handle);

 private:
  mutable std::mutex lock_;
  std::unordered_map<UINT_PTR, std::shared_ptr<ImagePixels>> objects_;
  UINT_PTR next_;
};

}  // namespace platform::user::internal
