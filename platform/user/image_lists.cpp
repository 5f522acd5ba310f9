// The image lists of list views and headers (image_lists.h).
#include "platform/user/image_lists.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/last_error.h"

namespace {

struct ImageList {
  int width = 0;
  int height = 0;
  bool masked = false;
  std::vector<platform::user::ImagePixels> images;
};

// Every list by handle. Handles count up from a value no other handle kind
// of the layer uses and are never reused, so a destroyed list's handle stays
// invalid.
class ImageLists {
 public:
  HIMAGELIST Add(ImageList list) {
    std::lock_guard guard(lock_);
    const std::uintptr_t handle = next_++;
    lists_.emplace(handle, std::make_shared<ImageList>(std::move(list)));
    return reinterpret_cast<HIMAGELIST>(handle);
  }
  std::shared_ptr<ImageList> Find(HIMAGELIST himl) {
    std::lock_guard guard(lock_);
    auto found = lists_.find(reinterpret_cast<std::uintptr_t>(himl));
    return found == lists_.end() ? nullptr : found->second;
  }
  bool Erase(HIMAGELIST himl) {
    std::lock_guard guard(lock_);
    return lists_.erase(reinterpret_cast<std::uintptr_t>(himl)) != 0;
  }
  // The lock a list's images are changed and read under.
  std::mutex& Lock() { return images_lock_; }

 private:
  std::mutex lock_;
  std::mutex images_lock_;
  std::map<std::uintptr_t, std::shared_ptr<ImageList>> lists_;
  std::uintptr_t next_ = 0x70010;
};

ImageLists& TheLists() {
  static ImageLists* lists = new ImageLists;
  return *lists;
}

// COLORREF is 0x00BBGGRR, a pixel 0xAARRGGBB.
DWORD PixelOf(COLORREF color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

}  // namespace

extern "C" HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
  if (cx < 1 || cy < 1 || cInitial < 0 || cGrow < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ImageList list;
  list.width = cx;
  list.height = cy;
  list.masked = (flags & ILC_MASK) != 0;
  list.images.reserve(static_cast<std::size_t>(cInitial));
  return TheLists().Add(std::move(list));
}

extern "C" int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  std::shared_ptr<ImageList> list = TheLists().Find(himl);
  std::optional<platform::user::ImagePixels> bitmap = platform::user::DescribeBitmap(hbmImage);
  if (!list || !bitmap || bitmap->width < list->width) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  const DWORD mask_pixel = PixelOf(crMask);
  std::lock_guard guard(TheLists().Lock());
  const int first = static_cast<int>(list->images.size());
  for (int left = 0; left + list->width <= bitmap->width; left += list->width) {
    platform::user::ImagePixels image;
    image.width = list->width;
    image.height = list->height;
    image.argb.assign(static_cast<std::size_t>(list->width) * static_cast<std::size_t>(list->height), 0);
    for (int y = 0; y < list->height && y < bitmap->height; ++y) {
      for (int x = 0; x < list->width; ++x) {
        DWORD pixel = bitmap->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap->width) +
                                   static_cast<std::size_t>(left + x)];
        if (list->masked && (pixel | 0xFF000000u) == mask_pixel) pixel = 0;
        image.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(list->width) + static_cast<std::size_t>(x)] =
            pixel;
      }
    }
    list->images.push_back(std::move(image));
  }
  return first;
}

extern "C" int WINAPI ImageList_GetImageCount(HIMAGELIST himl) {
  std::shared_ptr<ImageList> list = TheLists().Find(himl);
  if (!list) return 0;
  std::lock_guard guard(TheLists().Lock());
  return static_cast<int>(list->images.size());
}

extern "C" BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) {
  if (!TheLists().Erase(himl)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace platform::user {

std::optional<ImagePixels> DescribeImageListImage(HIMAGELIST himl, int index) {
  std::shared_ptr<ImageList> list = TheLists().Find(himl);
  if (!list) return std::nullopt;
  std::lock_guard guard(TheLists().Lock());
  if (index < 0 || index >= static_cast<int>(list->images.size())) return std::nullopt;
  return list->images[static_cast<std::size_t>(index)];
}

}  // namespace platform::user
