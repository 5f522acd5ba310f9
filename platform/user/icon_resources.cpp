// LoadIconW, DestroyIcon and DescribeIcon: icons of a module's resources,
// one shared handle per icon.
#include <map>
#include <mutex>

#include "dib_reader.h"
#include "image_objects.h"
#include "platform/base/last_error.h"
#include "platform/base/record.h"
#include "platform/user/images.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "resource_layouts.h"
#include "resource_registry.h"

using namespace platform::user::internal;
using platform::user::ImagePixels;

namespace {

struct Icons {
  ImageObjects objects{0x40010};
  // The shared handle of each directory entry loaded so far.
  std::mutex lock;
  std::map<const platform::user::ResourceEntry*, HICON> loaded;
};

Icons& TheIcons() {
  static Icons* icons = new Icons;
  return *icons;
}

struct Choice {
  WORD image_id = 0;
  bool found = false;
};

// The image of the standard size with the most colours, else the first.
Choice ChooseImage(const platform::user::ResourceEntry& directory) {
  platform::ByteReader reader(directory.data, directory.size);
  WORD reserved = reader.U16();
  WORD type = reader.U16();
  WORD count = reader.U16();
  if (!reader.ok() || reserved != 0 || type != 1 || count == 0) return {};
  const int wanted_width = GetSystemMetrics(SM_CXICON);
  const int wanted_height = GetSystemMetrics(SM_CYICON);
  Choice first;
  Choice best;
  WORD best_bits = 0;
  for (WORD i = 0; i < count; ++i) {
    int width = reader.U8();
    int height = reader.U8();
    reader.Skip(4);  // colours, reserved, planes
    WORD bits = reader.U16();
    reader.Skip(4);  // bytes of the image
    WORD id = reader.U16();
    if (!reader.ok()) return {};
    if (width == 0) width = 256;
    if (height == 0) height = 256;
    if (!first.found) first = Choice{id, true};
    if (width == wanted_width && height == wanted_height && (!best.found || bits > best_bits)) {
      best = Choice{id, true};
      best_bits = bits;
    }
  }
  return best.found ? best : first;
}

}  // namespace

namespace platform::user::internal {

void ForgetIconsOfTable(std::span<const ResourceEntry> entries) {
  // The icons stay valid; only a later module at the same address must not
  // find them as its own.
  Icons& icons = TheIcons();
  std::lock_guard guard(icons.lock);
  std::erase_if(icons.loaded, [&entries](const auto& loaded) {
    return loaded.first >= entries.data() && loaded.first < entries.data() + entries.size();
  });
}

}  // namespace platform::user::internal

extern "C" HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  if (!hInstance) {
    // The standard icons are the view's.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto directory = FindModuleResource(hInstance, lpIconName, MAKEINTRESOURCEW(kRtGroupIcon));
  if (!directory.entry) {
    SetLastError(directory.error);
    return nullptr;
  }
  Icons& icons = TheIcons();
  {
    std::lock_guard guard(icons.lock);
    if (auto loaded = icons.loaded.find(directory.entry); loaded != icons.loaded.end()) return loaded->second;
  }
  Choice choice = ChooseImage(*directory.entry);
  auto image = choice.found ? FindModuleResource(hInstance, MAKEINTRESOURCEW(choice.image_id),
                                                 MAKEINTRESOURCEW(kRtIcon))
                            : FoundResource{};
  std::optional<ImagePixels> pixels;
  if (image.entry) pixels = ReadPackedDib({image.entry->data, image.entry->size}, true);
  if (!pixels) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::lock_guard guard(icons.lock);
  if (auto loaded = icons.loaded.find(directory.entry); loaded != icons.loaded.end()) return loaded->second;
  auto handle = reinterpret_cast<HICON>(icons.objects.Add(std::move(*pixels)));
  icons.loaded.emplace(directory.entry, handle);
  return handle;
}

extern "C" BOOL WINAPI DestroyIcon(HICON hIcon) {
  if (!TheIcons().objects.Find(hIcon)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;  // shared: it stays
}

namespace platform::user {

std::optional<ImagePixels> DescribeIcon(HICON icon) {
  auto pixels = TheIcons().objects.Find(icon);
  if (!pixels) return std::nullopt;
  return *pixels;
}

}  // namespace platform::user
