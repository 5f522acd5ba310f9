// The tables of bitmap and icon objects.
#include "image_objects.h"

namespace platform::user::internal {

UINT_PTR ImageObjects::Add(ImagePixels pixels) {
  std::lock_guard guard(lock_);
  UINT_PTR handle = next_;
  next_ += 2;
  objects_.emplace(handle, std::make_shared<ImagePixels>(std::move(pixels)));
  return handle;
}

std::shared_ptr<const ImagePixels> ImageObjects::Find(const void* handle) const {
  std::lock_guard guard(lock_);
  auto found = objects_.find(reinterpret_cast<UINT_PTR>(handle));
  return found == objects_.end() ? nullptr : found->second;
}

std::shared_ptr<ImagePixels> ImageObjects::FindMutable(const void* handle) const {
  std::lock_guard guard(lock_);
  auto found = objects_.find(reinterpret_cast<UINT_PTR>(handle));
  return found == objects_.end() ? nullptr : found->second;
}

bool ImageObjects::Erase(const void* handle) {
  std::lock_guard guard(lock_);
  return objects_.erase(reinterpret_cast<UINT_PTR>(handle)) != 0;
}

}  // namespace platform::user::internal
