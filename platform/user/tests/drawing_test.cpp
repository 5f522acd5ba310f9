// Drawing on the display side: the raster operations of the block
// transfers and the colour conversions between formats, the transparent
// bitmap they make, stretching and mirroring, lines, fills and text, and
// the painting of owner-drawn controls through WM_PAINT and WM_DRAWITEM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/control_messages.h"
#include "platform/user/control_styles.h"
#include "platform/user/drawing.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "window_recorder.h"

namespace {

// A memory DC with a colour bitmap of its own, freed with it.
class Canvas {
 public:
  Canvas(int width, int height, bool monochrome = false) {
    dc_ = CreateCompatibleDC(nullptr);
    HDC colour = CreateCompatibleDC(nullptr);
    bitmap_ = monochrome ? CreateBitmap(width, height, 1, 1, nullptr) : CreateBitmap(width, height, 1, 32, nullptr);
    DeleteDC(colour);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  void Fill(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, 1000, 1000};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST(Drawing, BlockTransfersCombinePatternSourceAndTargetByTheRop) {
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF expected;
  };
  // P = 0x00F0F0 (the brush), S = 0x0000FF, D = 0x00FF00 (COLORREF values).
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, 0x0000FF},         {"SRCAND", SRCAND, 0x000000},
      {"SRCPAINT", SRCPAINT, 0x00FFFF},       {"SRCINVERT", SRCINVERT, 0x00FFFF},
      {"NOTSRCCOPY", NOTSRCCOPY, 0xFFFF00},   {"DSTINVERT", DSTINVERT, 0xFF00FF},
      {"PATCOPY", PATCOPY, 0x00F0F0},         {"BLACKNESS", BLACKNESS, 0x000000},
      {"WHITENESS", WHITENESS, 0xFFFFFF},     {"SRCERASE", SRCERASE, 0x0000FF},
      {"MERGEPAINT", MERGEPAINT, 0xFFFF00},   {"PATINVERT", PATINVERT, 0x000FF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas source(4, 4), target(4, 4);
    source.Fill(0x0000FF);
    target.Fill(0x00FF00);
    HBRUSH brush = CreateSolidBrush(0x00F0F0);
    HGDIOBJ old = SelectObject(target.dc(), brush);
    ASSERT_TRUE(BitBlt(target.dc(), 1, 1, 2, 2, source.dc(), 0, 0, c.rop));
    EXPECT_EQ(GetPixel(target.dc(), 1, 1), c.expected);
    EXPECT_EQ(GetPixel(target.dc(), 2, 2), c.expected);
    EXPECT_EQ(GetPixel(target.dc(), 0, 0), 0x00FF00u) << "outside the rectangle nothing changes";
    EXPECT_EQ(GetPixel(target.dc(), 3, 3), 0x00FF00u);
    SelectObject(target.dc(), old);
    DeleteObject(brush);
  }
}

TEST(Drawing, ColourAndMonochromeConvertByTheBackgroundAndTextColours) {
  Canvas colour(2, 1), mask(2, 1, true);
  SetPixel(colour.dc(), 0, 0, 0x808000);
  SetPixel(colour.dc(), 1, 0, 0x123456);
  // Colour onto monochrome: the source's background colour is white.
  SetBkColor(colour.dc(), 0x808000);
  ASSERT_TRUE(BitBlt(mask.dc(), 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(mask.dc(), 0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(mask.dc(), 1, 0), 0x000000u);
  // Monochrome onto colour: white takes the target's background, black its text colour.
  Canvas target(2, 1);
  SetBkColor(target.dc(), 0x0000FF);
  SetTextColor(target.dc(), 0x00FF00);
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), 0x0000FFu);
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), 0x00FF00u);
  // A bitmap made compatible with a fresh memory DC is monochrome, as on Win32.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP made = CreateCompatibleBitmap(fresh, 3, 3);
  BITMAP description{};
  ASSERT_EQ(GetObjectW(made, sizeof description, &description), static_cast<int>(sizeof description));
  EXPECT_EQ(description.bmBitsPixel, 1);
  DeleteObject(made);
  DeleteDC(fresh);
}

TEST(Drawing, MaskSequenceDrawsABitmapWithATransparentColour) {
  // The picture: a transparent left pixel and a red right one, onto blue.
  Canvas picture(2, 1), mask(2, 1, true), target(2, 1);
  SetPixel(picture.dc(), 0, 0, 0x808000);
  SetPixel(picture.dc(), 1, 0, 0x0000FF);
  target.Fill(0xFF0000);
  SetBkColor(picture.dc(), 0x808000);
  BitBlt(mask.dc(), 0, 0, 2, 1, picture.dc(), 0, 0, SRCCOPY);
  SetBkColor(target.dc(), 0xFFFFFF);
  SetTextColor(target.dc(), 0x000000);
  BitBlt(target.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, SRCAND);
  SetBkColor(picture.dc(), 0x000000);
  SetTextColor(picture.dc(), 0xFFFFFF);
  BitBlt(picture.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, SRCAND);
  BitBlt(target.dc(), 0, 0, 2, 1, picture.dc(), 0, 0, SRCPAINT);
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), 0xFF0000u);
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), 0x0000FFu);
}

TEST(Drawing, StretchScalesByNearestPixelAndMirrorsWithNegativeExtents) {
  Canvas source(2, 2), target(4, 4);
  SetPixel(source.dc(), 0, 0, 0x000001);
  SetPixel(source.dc(), 1, 0, 0x000002);
  SetPixel(source.dc(), 0, 1, 0x000003);
  SetPixel(source.dc(), 1, 1, 0x000004);
  ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(GetPixel(target.dc(), 1, 1), 1u);
  EXPECT_EQ(GetPixel(target.dc(), 2, 1), 2u);
  EXPECT_EQ(GetPixel(target.dc(), 3, 3), 4u);
  // Turned by 180 degrees: both axes mirrored.
  Canvas turned(2, 2);
  ASSERT_TRUE(StretchBlt(turned.dc(), 1, 1, -2, -2, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(GetPixel(turned.dc(), 0, 0), 4u);
  EXPECT_EQ(GetPixel(turned.dc(), 1, 0), 3u);
  EXPECT_EQ(GetPixel(turned.dc(), 0, 1), 2u);
  EXPECT_EQ(GetPixel(turned.dc(), 1, 1), 1u);
}

TEST(Drawing, LinesStopBeforeTheirEndAndPixelsOutsideAreInvalid) {
  Canvas canvas(5, 5);
  canvas.Fill(0xFFFFFF);
  HPEN pen = CreatePen(PS_SOLID, 1, 0x0000FF);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 0, 2, nullptr);
  LineTo(canvas.dc(), 4, 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(canvas.dc(), x, 2), 0x0000FFu) << x;
  EXPECT_EQ(GetPixel(canvas.dc(), 4, 2), 0xFFFFFFu) << "the end point is not drawn";
  EXPECT_EQ(GetPixel(canvas.dc(), 5, 2), CLR_INVALID);
  EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(Drawing, TextIsDrawnInItsRectangleAndCutWithAnEllipsis) {
  Canvas canvas(200, 40);
  canvas.Fill(0x000000);
  SelectObject(canvas.dc(), GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextColor(canvas.dc(), 0xFFFFFF);
  auto ink_columns = [&](int top, int bottom) {
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x) {
      for (int y = top; y < bottom; ++y) {
        if (GetPixel(canvas.dc(), x, y) == 0xFFFFFFu) {
          if (first < 0) first = x;
          last = x;
        }
      }
    }
    return std::pair{first, last};
  };
  RECT centred{50, 0, 150, 20};
  EXPECT_GT(DrawTextW(canvas.dc(), u"Summary", -1, &centred, DT_CENTER | DT_SINGLELINE), 0);
  auto [first, last] = ink_columns(0, 20);
  ASSERT_GE(first, 0);
  EXPECT_GE(first, 50);
  EXPECT_LT(last, 150);
  EXPECT_LE(std::abs((first + last) / 2 - 100), 3) << "centred in its rectangle";

  RECT narrow{0, 20, 40, 40};
  SIZE whole{};
  GetTextExtentPoint32W(canvas.dc(), u"A long paper name", 17, &whole);
  ASSERT_GT(whole.cx, 40);
  DrawTextW(canvas.dc(), u"A long paper name", -1, &narrow, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
  auto [cut_first, cut_last] = ink_columns(20, 40);
  EXPECT_GE(cut_first, 0);
  EXPECT_LT(cut_last, 40);
}

TEST(Drawing, OwnerDrawnStaticPaintsThroughItsParentOnceInvalidated) {
  HWND parent = user_test::MakeWindow("parent", WS_OVERLAPPEDWINDOW);
  HWND panel = CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 5, 5, 30, 20, parent,
                               reinterpret_cast<HMENU>(1053), nullptr, nullptr);
  ASSERT_NE(panel, nullptr);
  int drawn = 0;
  user_test::Recorder::Get().React(parent, WM_DRAWITEM, [&](HWND, UINT, WPARAM id, LPARAM lparam) -> std::optional<LRESULT> {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    EXPECT_EQ(id, 1053u);
    EXPECT_EQ(item->CtlType, ODT_STATIC);
    EXPECT_EQ(item->hwndItem, panel);
    EXPECT_EQ(item->rcItem.right, 30);
    HBRUSH brush = CreateSolidBrush(0x4D1C12);
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
    ++drawn;
    return TRUE;
  });
  auto pump = [] {
    MSG message{};
    int count = 0;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) && count++ < 100) DispatchMessageW(&message);
    return count;
  };
  pump();
  EXPECT_EQ(drawn, 0) << "nothing paints before it is invalidated";
  ASSERT_TRUE(InvalidateRect(panel, nullptr, FALSE));
  ASSERT_TRUE(InvalidateRect(panel, nullptr, FALSE));
  EXPECT_LT(pump(), 100) << "painting validates: WM_PAINT stops";
  EXPECT_EQ(drawn, 1) << "two marks, one paint";
  auto image = platform::user::DescribeWindowImage(panel);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 30);
  EXPECT_EQ(image->argb[0], 0xFF121C4Du) << "the parent's colour on the control's surface";
  // A window whose procedure leaves WM_PAINT to DefWindowProcW is validated too.
  InvalidateRect(parent, nullptr, FALSE);
  EXPECT_LT(pump(), 100);
  DestroyWindow(parent);
}

}  // namespace
