// What the driver host keeps: the driver's module and entry table, the
// enabled PDEV with its engine device and surface, and where the job stands.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/gdi/driver_host.h"

namespace platform::gdi {

// One enabled PDEV.
struct HostPdev {
  HDEV hdev = nullptr;
  DHPDEV dhpdev = nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
  std::vector<BYTE> devmode;  // the driver's copy; empty for none
  std::size_t devmode_size = 0;  // what the caller gave (the copy may be padded)
  std::u16string log_address;  // the driver may keep these pointers
  std::u16string device_name;
  HSURF hsurf = nullptr;
  SURFOBJ* surface = nullptr;  // locked while enabled
  Palette palette;             // the device's colours (DEVINFO.hpalDefault)
};

// The palette the engine draws a surface of `format` in, where the driver
// does not take the call.
Palette EnginePalette(ULONG format, const Palette& device);

struct DriverHost::Impl {
  HMODULE module = nullptr;
  std::array<PFN, INDEX_DrvTableSize> table{};
  PFN_DrvDisableDriver disable_driver = nullptr;

  std::optional<HostPdev> pdev;
  std::u16string printer_name;
  std::u16string log_address;
  HANDLE printer = nullptr;
  bool aborting = false;
  bool in_document = false;
  bool in_page = false;
  // A banding page's drawing, played once per band.
  using PageCall = std::variant<BitmapDraw, TextDraw, PathDraw>;
  std::vector<PageCall> page;

  template <typename Hook>
  Hook Find(ULONG index) const {
    return reinterpret_cast<Hook>(table[index]);
  }

  // DrvEnablePDEV and DrvCompletePDEV for a DEVMODE; nullopt with the last
  // error set.
  std::optional<HostPdev> Enable(std::span<const BYTE> devmode);
  // DrvDisableSurface and DrvDisablePDEV of `pdev`, and its engine device.
  void Disable(HostPdev& pdev);
  BOOL EnableSurfaceOf(HostPdev& pdev);
  // One drawing call into the device surface, moved by `band_origin`. The
  // call's brush is made in `brush` the first time and kept there, so a
  // page drawn in bands realizes each brush once.
  BOOL PlayDraw(const BitmapDraw& draw, POINTL band_origin, std::optional<Brush>& brush);
  BOOL PlayText(const TextDraw& text, POINTL band_origin);
  BOOL PlayPath(const PathDraw& path, POINTL band_origin);
  // A drawing call now, or on a banding surface kept for the bands.
  BOOL Record(PageCall call);
  BOOL PlayBands();
};

}  // namespace platform::gdi
