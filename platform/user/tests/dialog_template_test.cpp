// Dialog templates: what the resource compiler wrote, read back, and
// damaged templates refused.
#include <gtest/gtest.h>

#include <span>

#include "platform/base/record.h"
#include "platform/user/control_styles.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resource.h"
#include "platform/user/window_styles.h"
#include "resource_module.h"

namespace {

using platform::user::DialogTemplate;
using platform::user::ReadDialogTemplate;
using user_test::ResourceModule;

std::span<const BYTE> DialogBytes(HMODULE module, LPCWSTR name) {
  HRSRC found = FindResourceW(module, name, RT_DIALOG);
  if (!found) return {};
  return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

TEST(DialogTemplate, TheCommunicationSettingsDialogAsWritten) {
  ResourceModule module;
  auto dialog = ReadDialogTemplate(DialogBytes(module.get(), MAKEINTRESOURCEW(2000)));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->extended);
  EXPECT_EQ(dialog->style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT)
      << "a font statement adds DS_SETFONT";
  EXPECT_EQ(dialog->cx, 178);
  EXPECT_EQ(dialog->cy, 111);
  EXPECT_EQ(dialog->title, u"通信設定");
  EXPECT_TRUE(dialog->has_font);
  EXPECT_EQ(dialog->point_size, 8);
  EXPECT_EQ(dialog->typeface, u"MS Shell Dlg");
  EXPECT_EQ(dialog->menu.ordinal, 0);
  EXPECT_TRUE(dialog->menu.text.empty());

  struct ItemCase {
    DWORD id;
    std::u16string_view class_name;
    std::u16string_view text;
    SHORT x, y, cx, cy;
    DWORD style;
  };
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kPort = ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  constexpr ItemCase kItems[] = {
      {2105, u"Static", u"", 12, 12, 156, 8, kChild},
      {2100, u"Edit", u"", 18, 24, 48, 14, kChild | kPort},
      {2106, u"Static", u"", 72, 24, 96, 14, kChild},
      {2107, u"Static", u"", 12, 42, 156, 8, kChild | WS_DISABLED},
      {2108, u"Edit", u"", 18, 54, 48, 14, kChild | kPort | WS_DISABLED},
      {2109, u"Static", u"", 72, 54, 96, 14, kChild | WS_DISABLED},
      {2102, u"Button", u"", 12, 72, 156, 10, kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
      {1, u"Button", u"OK", 12, 90, 72, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
      {2, u"Button", u"Cancel", 96, 90, 72, 14, kChild | WS_TABSTOP},
  };
  ASSERT_EQ(dialog->items.size(), std::size(kItems));
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    SCOPED_TRACE(kItems[i].id);
    const auto& item = dialog->items[i];
    EXPECT_EQ(item.id, kItems[i].id);
    EXPECT_EQ(item.class_name, kItems[i].class_name);
    EXPECT_EQ(item.text.text, kItems[i].text);
    EXPECT_EQ(item.x, kItems[i].x);
    EXPECT_EQ(item.y, kItems[i].y);
    EXPECT_EQ(item.cx, kItems[i].cx);
    EXPECT_EQ(item.cy, kItems[i].cy);
    EXPECT_EQ(item.style, kItems[i].style);
    EXPECT_EQ(item.ex_style, 0u);
  }
}

TEST(DialogTemplate, OrdinalTextsOtherClassesAndHiddenControls) {
  ResourceModule module;
  auto dialog = ReadDialogTemplate(DialogBytes(module.get(), u"ABOUTBOX"));
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->has_font);
  EXPECT_EQ(dialog->ex_style, WS_EX_CONTROLPARENT);
  EXPECT_EQ(dialog->title, u"Version Infomation");
  ASSERT_EQ(dialog->items.size(), 3u);
  EXPECT_EQ(dialog->items[1].id, 0xFFFFFFFFu) << "-1, the id nobody asks for";
  EXPECT_EQ(dialog->items[1].text.ordinal, 111) << "the icon static names icon 111";
  EXPECT_EQ(dialog->items[1].style, WS_CHILD | WS_VISIBLE | SS_ICON);
  EXPECT_EQ(dialog->items[2].class_name, u"msctls_progress32");
  EXPECT_EQ(dialog->items[2].style, WS_CHILD | PBS_SMOOTH) << "~WS_VISIBLE: hidden at creation";
  EXPECT_EQ(dialog->items[2].ex_style, WS_EX_STATICEDGE);

  auto progress = ReadDialogTemplate(DialogBytes(module.get(), MAKEINTRESOURCEW(2003)));
  ASSERT_TRUE(progress);
  EXPECT_FALSE(progress->style & WS_VISIBLE);
  EXPECT_EQ(progress->point_size, 9);
  EXPECT_EQ(progress->items.at(0).style & SS_TYPEMASK, SS_CENTER);
}

TEST(DialogTemplate, EveryCutTemplateIsRefused) {
  ResourceModule module;
  auto bytes = DialogBytes(module.get(), MAKEINTRESOURCEW(2000));
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(ReadDialogTemplate(bytes));
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(ReadDialogTemplate(bytes.first(size)));
  }
}

TEST(DialogTemplate, TheOlderLayoutIsReadToo) {
  // A DLGTEMPLATE built as Windows lays it out: one OK button.
  platform::ByteWriter out;
  out.U32(WS_POPUP | DS_SETFONT);
  out.U32(0);
  out.U16(1);
  for (SHORT value : {10, 20, 100, 50}) out.I16(value);
  out.U16(0);                    // no menu
  out.U16(0);                    // no class
  for (char16_t c : u"Old") out.U16(c);  // title and its terminator
  out.U16(8);                    // point size
  for (char16_t c : u"MS Shell Dlg") out.U16(c);
  out.Zeros(((out.size() + 3) & ~std::size_t{3}) - out.size());
  out.U32(WS_CHILD | BS_DEFPUSHBUTTON);
  out.U32(0);
  for (SHORT value : {5, 6, 50, 14}) out.I16(value);
  out.U16(1);       // IDOK
  out.U16(0xFFFF);  // class by number: Button
  out.U16(0x0080);
  for (char16_t c : u"OK") out.U16(c);
  out.U16(0);  // no creation data
  std::vector<BYTE> bytes = out.Take();

  auto dialog = ReadDialogTemplate(bytes);
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->extended);
  EXPECT_EQ(dialog->title, u"Old");
  EXPECT_EQ(dialog->typeface, u"MS Shell Dlg");
  ASSERT_EQ(dialog->items.size(), 1u);
  EXPECT_EQ(dialog->items[0].class_name, u"Button");
  EXPECT_EQ(dialog->items[0].text.text, u"OK");
  EXPECT_EQ(dialog->items[0].id, 1u);
}

TEST(DialogTemplate, UnknownClassOrdinalsAndVersionsAreRefused) {
  EXPECT_EQ(platform::user::ClassNameOfOrdinal(0x0085), u"ComboBox");
  EXPECT_FALSE(platform::user::ClassNameOfOrdinal(0x0086));
  std::vector<BYTE> bad_version{2, 0, 0xFF, 0xFF};
  bad_version.resize(64, 0);
  EXPECT_FALSE(ReadDialogTemplate(bad_version));
}

}  // namespace
