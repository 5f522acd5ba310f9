// Fitting a recorded page to the page of the device that plays it, as the
// spooler's playback of a spooled job fits each recorded page into the
// printable page of the device context it plays on: the application drew
// on its own device's page, the spooler side's device may describe another
// (a driver that scales its page for N-up does so only where it prints to
// the port), and every drawing call is mapped from the one onto the other.
#pragma once

#include <optional>

#include "platform/gdi/driver_host.h"

namespace platform::gdi::internal {

class PageFit {
 public:
  // `recorded` is the page the application drew on, `playing` the page the
  // call is played on (both ulHorzRes x ulVertRes). A recorded page with a
  // side that is not positive (a journal whose pages carry no size) plays
  // as drawn, and so does one the size of the playing page.
  PageFit(SIZEL recorded, SIZEL playing);
  bool identity() const { return identity_; }

  // The call mapped onto the playing page; nullopt for a bitmap whose
  // rectangle shrinks to nothing (it covers no pixel there). Each edge of a
  // rectangle and each point maps on its own, rounded to the nearest pixel
  // (28.4 unit for paths), so calls that met on the recorded page meet on
  // the playing one. A text's size follows the vertical ratio (at least one
  // pixel), a geometric line's width the mean of both; cosmetic lines,
  // colours and brush patterns stay as they are.
  std::optional<BitmapDraw> Fit(const BitmapDraw& draw) const;
  // A bitmap's rectangle alone mapped as Fit maps it, so that a player can
  // move its own draw without copying the bitmap.
  std::optional<RECTL> FitDestination(const RECTL& destination) const;
  TextDraw Fit(const TextDraw& text) const;
  PathDraw Fit(const PathDraw& path) const;

 private:
  LONG MapX(LONG x) const;
  LONG MapY(LONG y) const;
  SIZEL recorded_;
  SIZEL playing_;
  bool identity_;
};

}  // namespace platform::gdi::internal
