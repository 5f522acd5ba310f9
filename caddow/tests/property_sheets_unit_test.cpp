// The document and device property sheets as a user meets them: the pages
// opened through the common property-sheet UI, their controls set by the
// headless user, the sheet applied or cancelled, and the caller's DEVMODE
// and the queue's printer data read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/driver_config.h"
#include "driver_common/printer_data.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/propsheet/compstui.h"
#include "platform/registry.h"
#include "platform/propsheet/driver_ui.h"
#include "platform/spooler/spooler.h"
#include "platform/user/dialog_user.h"
#include "platform/user/drawing.h"
#include "platform/user/tooltips.h"
#include "platform/user/window_class.h"
#include "platform/kernel/thread.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "module_state.h"
#include "platform/kernel/module.h"
#include "preview_panels.h"
#include "sheet_context.h"
#include "sheet_pages.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "test_printer.h"

// The driver's exports are declared here with C linkage so the tests can call them directly and
// hand them to CommonPropertySheetUIW.
extern "C" LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
extern "C" LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
extern "C" BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter);

namespace caddow {
LONG DocumentPropertyHeader(DOCUMENTPROPERTYHEADER& header);

namespace {

using platform::propsheet::kSheetFrameTemplate;
using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;
using platform::user::UserChooseLine;
using platform::user::UserClick;
using platform::user::UserSelectTab;
using platform::user::UserType;

constexpr char kTcpPort[] = "IP_127.0.0.1";

// ---- The user's hand on the pages ----

HWND CurrentPage(HWND frame) {
  // The frame answers with the window of the page now shown, so callers ask again after a tab
  // change instead of keeping an older handle.
  return reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Chooses line `index` of a drop-down list as a user does: focus, then the
// arrow keys from the top.
void ChooseLine(HWND page, int combo_id, int index) {
  // An ASSERT in a void helper only leaves this helper; the calling test goes on with the next
  // step.
  HWND combo = GetDlgItem(page, combo_id);
  ASSERT_NE(combo, nullptr);
  UserChooseLine(combo, index);
}

// Reads the item data of the chosen line rather than its index. With no line chosen, CB_GETCURSEL
// gives CB_ERR and CB_GETITEMDATA is asked for that index.
LRESULT ChosenData(HWND page, int combo_id) {
  const LRESULT index = SendDlgItemMessageW(page, combo_id, CB_GETCURSEL, 0, 0);
  return SendDlgItemMessageW(page, combo_id, CB_GETITEMDATA, index, 0);
}

// Selecting all the text first makes the typed text replace the old value. Typing goes through the
// edit like keystrokes, so the page's input filters apply, which is how "4x01" ends up as "401".
void Retype(HWND page, int edit_id, std::u16string_view text) {
  HWND edit = GetDlgItem(page, edit_id);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  UserType(edit, text);
}

// Texts longer than 255 characters come back cut, since the buffer holds 256 including the
// terminator.
std::u16string Text(HWND page, int id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(page, id, text, 256);
  return text;
}

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// ---- The queue ----

class PropertySheetsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh plug-in folder holding a copy of the built Fennor.so, and the module
  // directory points there, so the code under test finds its companion libraries in that folder;
  // TearDown points it away again.
  void SetUp() override {
    std::filesystem::copy_file(REAL_FENNOR, plugin_.path() / "Fennor.so");
    driver_common::testing::SetModuleDirForTesting(platform::FromPath(plugin_.path()));
  }
  void TearDown() override {
    driver_common::testing::SetModuleDirForTesting(u"");
    // The fax tests set these variables for the fake authentication library; unsetting them keeps
    // one test's user or flags from reaching the next test in the same process.
    for (const char* name : {"FAKE_PELLAMY_SUPPORTED", "FAKE_PELLAMY_USER", "FAKE_PELLAMY_PASSWORD",
                             "FAKE_PELLAMY_FLAGS", "FAKE_PELLAMY_LOG"}) {
      unsetenv(name);
    }
  }

  // Registers the port unless it is "FILE:", then replaces any earlier queue with a new "Fax"
  // queue on that port.
  driver_common::test::TestPrinter& Queue(std::u16string port = platform::Utf8ToUtf16(kTcpPort)) {
    if (port != u"FILE:") platform::AddStandardTcpIpPort(port, u"127.0.0.1", 9100);
    printer_.emplace(u"Fax", port);
    return *printer_;
  }
  // std::filesystem::copy_file fails when the target already exists, so this is called at most
  // once per test.
  void UseAuthLibrary() { std::filesystem::copy_file(FAKE_PELLAMY_COMPLETE, plugin_.path() / "Pellamy.so"); }

  // Answers nullopt when the queue holds no printer data. The block handed back is copied and then
  // released with GlobalFree, so the caller owns nothing.
  std::optional<DRVSETTINGS> StoredSettings() {
    DRVSETTINGS* stored = driver_common::GetPrinterDataFromRegistry(printer_->handle());
    if (stored == nullptr) return std::nullopt;
    DRVSETTINGS copy = *stored;
    GlobalFree(stored);
    return copy;
  }
  // Writes the size value before the data, both from the same struct, so the two values always
  // agree.
  void StoreSettings(const DRVSETTINGS& settings) {
    ASSERT_TRUE(printer_->SetDword(u"PrinterDataSize", sizeof settings));
    ASSERT_TRUE(printer_->SetBinary(u"PrinterData",
                                    std::span(reinterpret_cast<const BYTE*>(&settings), sizeof settings)));
  }

  // Opens the document sheet on `in` (the application's DEVMODE) with
  // `mode`, lets `act` work on the frame, and answers compstui's result;
  // `out` receives what the sheet gives back.
  LONG RunDocumentSheet(DRVDEVMODE& in, DRVDEVMODE& out, DWORD mode, std::function<void(HWND frame)> act) {
    // Every field a document sheet reads is filled here: the queue, its name, the input and output
    // DEVMODEs, the output size in bytes and the mode flags.
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer_->handle();
    header.pszPrinterName = const_cast<LPWSTR>(printer_->name().c_str());
    header.pdmIn = &in.dm;
    header.pdmOut = &out.dm;
    header.cbOut = sizeof out;
    header.fMode = mode;
    ScriptedDialogUser user;
    // The handler runs when the sheet frame appears; act must close the sheet itself with OK or
    // Cancel.
    user.On(kSheetFrameTemplate, [&](HWND frame) { act(frame); });
    // The scripted user is in force only while in_force lives, so it has to be constructed after
    // the handlers are registered and before the sheet opens.
    ScopedDialogUser in_force(user);
    // 99 is a starting value, so the check below fails if compstui never writes the result.
    DWORD result = 99;
    const LONG answer = CommonPropertySheetUIW(nullptr, DrvDocumentPropertySheets,
                                               reinterpret_cast<LPARAM>(&header), &result);
    // An unexpected dialog is one that appeared with no handler registered for its template.
    EXPECT_TRUE(user.unexpected().empty());
    EXPECT_EQ(static_cast<LONG>(result), answer);
    return answer;
  }

  // Same pattern as RunDocumentSheet for the device sheet, with optional header flags and no
  // result pointer.
  LONG RunDeviceSheet(std::function<void(HWND frame)> act, WORD flags = 0) {
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.Flags = flags;
    header.hPrinter = printer_->handle();
    ScriptedDialogUser user;
    user.On(kSheetFrameTemplate, [&](HWND frame) { act(frame); });
    ScopedDialogUser in_force(user);
    return CommonPropertySheetUIW(nullptr, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), nullptr);
  }

  // Members are built in declaration order and destroyed in reverse, so the queue in printer_ goes
  // away before the temporary plug-in folder and machine root it depends on.
  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder plugin_;
  std::optional<driver_common::test::TestPrinter> printer_;
};

// A DEVMODE built from the driver's default settings, the starting point most tests then change a
// few fields of.
DRVDEVMODE DefaultDevMode() {
  DRVSETTINGS defaults;
  driver_common::SetDefaultSettings(defaults);
  DRVDEVMODE devmode;
  driver_common::DevModeFromSettings(devmode, &defaults);
  return devmode;
}

// Take the caller's DEVMODE, show the sheet, and write the result to the output buffer.
constexpr DWORD kPromptMode = DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER;

// ---- The document sheet without a user interface ----

TEST_F(PropertySheetsTest, DocumentPropertiesWithoutSheetSizesMergesAndNeverOverruns) {
  Queue();
  struct Case {
    const char* name;
    DWORD mode;
    DWORD out_bytes;
    LONG answer;
    bool written;
  };
  // sizeof(DRVDEVMODE) is 5096, the 220 standard bytes plus 4876 private bytes. Mode 0 only
  // reports that size, 220 and 5095 bytes are each too small, and only the full 5096 gets the
  // merged DEVMODE with answer 1.
  const Case cases[] = {
      {"mode 0 only sizes", 0, sizeof(DRVDEVMODE), 5096, false},
      {"a buffer of the 220 standard bytes is not overrun", DM_IN_BUFFER | DM_OUT_BUFFER, 220, -1, false},
      {"a buffer one byte short is not overrun", DM_IN_BUFFER | DM_OUT_BUFFER, sizeof(DRVDEVMODE) - 1, -1, false},
      {"a whole buffer takes the merged DEVMODE", DM_IN_BUFFER | DM_OUT_BUFFER, sizeof(DRVDEVMODE), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only DM_ORIENTATION is marked in dmFields, so the merge has to take landscape from the input
    // while the other fields come from the driver.
    DRVDEVMODE in = DefaultDevMode();
    in.dm.dmOrientation = DMORIENT_LANDSCAPE;
    in.dm.dmFields = DM_ORIENTATION;
    // The caller's buffer, with guard bytes behind the size it says it has.
    std::vector<BYTE> buffer(sizeof(DRVDEVMODE) + 64, 0xA5);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer_->handle();
    header.pdmIn = &in.dm;
    header.pdmOut = reinterpret_cast<DEVMODEW*>(buffer.data());
    header.cbOut = c.out_bytes;
    header.fMode = c.mode;
    SetLastError(0);
    // Called without compstui: a null PROPSHEETUI_INFO makes the export work on the header alone.
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), c.answer);
    // Every case, even the refused ones, leaves the needed size in cbOut: 220 + 4876 = 5096.
    EXPECT_EQ(header.cbOut, 5096u);
    if (c.answer < 0) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    const bool untouched = std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0xA5; });
    EXPECT_EQ(untouched, !c.written);
    if (c.written) {
      const auto* out = reinterpret_cast<const DRVDEVMODE*>(buffer.data());
      EXPECT_EQ(out->dm.dmSize, 220);
      EXPECT_EQ(out->dm.dmDriverExtra, 4876);
      EXPECT_EQ(out->dm.dmOrientation, DMORIENT_LANDSCAPE);
      // The 64 guard bytes behind the struct stay untouched even when the full struct is written.
      EXPECT_TRUE(std::all_of(buffer.begin() + sizeof(DRVDEVMODE), buffer.end(), [](BYTE b) { return b == 0xA5; }));
    }
  }
}

TEST_F(PropertySheetsTest, DocumentSheetRefusesAnOldDevModeAndAQueueItCannotRead) {
  Queue();
  DRVDEVMODE in = DefaultDevMode();
  // A dmSize of 188 is below the 220 bytes the driver writes, and the sheet refuses that input.
  in.dm.dmSize = 188;
  DRVDEVMODE out = DefaultDevMode();
  ScriptedDialogUser nobody;
  ScopedDialogUser in_force(nobody);
  // Positional initialisation in the struct's order: size, reserved 0, printer, no name, input,
  // output, output size, mode.
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer_->handle(), nullptr, &in.dm, &out.dm, sizeof out, kPromptMode};
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), nullptr),
            ERR_CPSUI_GETLASTERROR);
  // The second call has neither an input DEVMODE nor a queue, and is refused as well.
  header.pdmIn = nullptr;
  header.hPrinter = nullptr;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), nullptr),
            ERR_CPSUI_GETLASTERROR);
  // Neither refusal may open a dialog; the scripted user saw no window at all.
  EXPECT_TRUE(nobody.visited().empty());
}

// ---- The Paper page ----

struct PaperScenario {
  // Each scenario works on the first page, then closes with OK or Cancel as ok says; check runs
  // only after OK.
  const char* name;
  std::function<void(HWND page)> act;
  bool ok;
  std::function<void(const DRVDEVMODE& out)> check;
};

TEST_F(PropertySheetsTest, PaperPageSettingsReachTheCallersDevMode) {
  Queue();
  const PaperScenario scenarios[] = {
      {"landscape A5 at 400 dpi",
       [](HWND page) {
         ChooseLine(page, 1107, 6);  // A5, in PaperTable's order
         // Clicking control 1110 gives the landscape orientation the check expects.
         UserClick(GetDlgItem(page, 1110));
         ChooseLine(page, 1206, 1);
       },
       true,
       [](const DRVDEVMODE& out) {
         EXPECT_EQ(out.dm.dmOrientation, DMORIENT_LANDSCAPE);
         EXPECT_EQ(out.dm.dmPaperSize, DMPAPER_A5);
         EXPECT_EQ(out.Blocks.DocumentSize, 1);
         EXPECT_EQ(out.dm.dmPrintQuality, 400);
         EXPECT_EQ(out.dm.dmYResolution, 400);
         EXPECT_EQ(out.Blocks.Resolution, 2);
       }},
      {"zoom 24 is held to 25 %",
       [](HWND page) { Retype(page, 1114, u"24"); },
       true, [](const DRVDEVMODE& out) { EXPECT_EQ(out.Blocks.Zoom, 250); }},
      {"zoom 401 is held to 400 %",
       [](HWND page) {
         Retype(page, 1114, u"4x01");
         EXPECT_EQ(Text(page, 1114), u"401") << "only digits are kept";
         Retype(page, 1114, u"4012");
         EXPECT_EQ(Text(page, 1114), u"401") << "the edit takes three digits";
       },
       true, [](const DRVDEVMODE& out) { EXPECT_EQ(out.Blocks.Zoom, 4000); }},
      {"fit to paper turns the zoom edit off",
       [](HWND page) {
         // Control 1113 sets FitToPaper and disables the zoom edit 1114 at once.
         UserClick(GetDlgItem(page, 1113));
         EXPECT_FALSE(Enabled(page, 1114));
       },
       true, [](const DRVDEVMODE& out) { EXPECT_EQ(out.Blocks.FitToPaper, 1); }},
      {"cancel keeps the caller's DEVMODE as it was",
       [](HWND page) {
         // Orientation and paper line both change before Cancel, so an unchanged output shows
         // Cancel drops more than one edit.
         UserClick(GetDlgItem(page, 1110));
         ChooseLine(page, 1107, 4);
       },
       false, nullptr},
  };
  for (const PaperScenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    DRVDEVMODE in = DefaultDevMode();
    DRVDEVMODE out{};
    // Filling the output with 0x5A makes any write visible when the sheet is cancelled, not just
    // writes that differ from the defaults.
    std::memset(&out, 0x5A, sizeof out);
    const DRVDEVMODE before = out;
    const LONG answer = RunDocumentSheet(in, out, kPromptMode, [&](HWND frame) {
      scenario.act(CurrentPage(frame));
      UserClick(GetDlgItem(frame, scenario.ok ? IDOK : IDCANCEL));
    });
    // The answer follows the button: CPSUI_OK after OK, CPSUI_CANCEL after Cancel.
    EXPECT_EQ(answer, scenario.ok ? CPSUI_OK : CPSUI_CANCEL);
    if (scenario.ok) {
      scenario.check(out);
    } else {
      EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    }
    EXPECT_FALSE(StoredSettings()) << "a document's settings are not the queue's";
  }
}

TEST_F(PropertySheetsTest, PrintingPreferencesWriteThePrinterDataOnceOnApply) {
  Queue();
  DRVSETTINGS stored;
  driver_common::SetDefaultSettings(stored);
  // The first store makes sure the printer data exists before any case runs.
  StoreSettings(stored);
  const struct {
    const char* name;
    int button;
    LONG orientation;
  } cases[] = {{"ok writes landscape", IDOK, 2}, {"cancel leaves the queue portrait", IDCANCEL, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the portrait defaults, so the cancel case is not reading the
    // landscape OK wrote before it.
    StoreSettings(stored);
    DRVDEVMODE in = DefaultDevMode();
    DRVDEVMODE out = DefaultDevMode();
    RunDocumentSheet(in, out, kPromptMode | DM_USER_DEFAULT, [&](HWND frame) {
      // Control 1110 on the first page switches to landscape before the button decides whether it
      // is kept.
      UserClick(GetDlgItem(CurrentPage(frame), 1110));
      UserSelectTab(GetDlgItem(frame, IDC_PROPSHEET_TAB), 1);  // both pages made: both apply
      UserClick(GetDlgItem(frame, c.button));
    });
    std::optional<DRVSETTINGS> after = StoredSettings();
    ASSERT_TRUE(after);
    // OK writes both fields: Blocks.Orientation 2 and Landscape 1; after Cancel the stored values
    // stay 1 and 0.
    EXPECT_EQ(after->Blocks.Orientation, c.orientation);
    EXPECT_EQ(after->Landscape, c.orientation == 2 ? 1 : 0);
  }
}

TEST_F(PropertySheetsTest, NetworkPortShowsZoomOffAndFullSize) {
  // An http port name, registered like any other non-FILE: port.
  Queue(u"http://127.0.0.1/fax");
  DRVDEVMODE in = DefaultDevMode();
  // Zoom 500 and Nup 1 go in, but on this port the page disables 1112, 1113 and 1114, shows zoom
  // 100, and the output holds Zoom 1000 and Nup 0.
  in.Blocks.Zoom = 500;
  in.Blocks.Nup = 1;
  DRVDEVMODE out = DefaultDevMode();
  RunDocumentSheet(in, out, kPromptMode, [&](HWND frame) {
    HWND page = CurrentPage(frame);
    EXPECT_FALSE(Enabled(page, 1112));
    EXPECT_FALSE(Enabled(page, 1113));
    EXPECT_FALSE(Enabled(page, 1114));
    EXPECT_EQ(Text(page, 1114), u"100");
    UserClick(GetDlgItem(frame, IDOK));
  });
  EXPECT_EQ(out.Blocks.Zoom, 1000);
  EXPECT_EQ(out.Blocks.Nup, 0);
}

TEST_F(PropertySheetsTest, PaperPageListsShowTheTablesAndTheDefaultsButtonResets) {
  Queue();
  DRVDEVMODE in = DefaultDevMode();
  DRVDEVMODE out = DefaultDevMode();
  RunDocumentSheet(in, out, kPromptMode, [&](HWND frame) {
    HWND page = CurrentPage(frame);
    // List 1107 has 16 lines, matching the 16 choices of option item 1 in the option-items test.
    EXPECT_EQ(SendDlgItemMessageW(page, 1107, CB_GETCOUNT, 0, 0), 16);
    EXPECT_EQ(SendDlgItemMessageW(page, 1118, CB_GETCOUNT, 0, 0), 17);
    // The first of the 17 lines of list 1118 carries item data -1 rather than an index.
    EXPECT_EQ(SendDlgItemMessageW(page, 1118, CB_GETITEMDATA, 0, 0), -1);
    EXPECT_EQ(SendDlgItemMessageW(page, 1206, CB_GETCOUNT, 0, 0), 3);
    // The third of the three lines of 1206 carries 3, the same line the preview test reads as 600
    // dpi.
    EXPECT_EQ(SendDlgItemMessageW(page, 1206, CB_GETITEMDATA, 2, 0), 3);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1120)));
    UserClick(GetDlgItem(page, 1110));
    ChooseLine(page, 1107, 4);
    // Control 1001 resets the page: 1109 checked and list 1107 back to item data 3, which the
    // output then shows as portrait with DocumentSize 3.
    UserClick(GetDlgItem(page, 1001));
    EXPECT_EQ(IsDlgButtonChecked(page, 1109), BST_CHECKED);
    EXPECT_EQ(ChosenData(page, 1107), 3) << "Letter: no regional setting counts as US";
    // OK stays enabled after the reset, so the defaults can be applied directly.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(frame, IDOK)));
    UserClick(GetDlgItem(frame, IDOK));
  });
  EXPECT_EQ(out.dm.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(out.Blocks.DocumentSize, 3);
}

// The summary panel as the page paints it (WM_PAINT, WM_DRAWITEM) is the
// panel of the settings the page holds.
TEST_F(PropertySheetsTest, PaperPagePreviewFollowsTheChoices) {
  Queue();
  SetModuleHandle(GetModuleHandleW(nullptr));  // the pictures are the test program's
  DRVDEVMODE in = DefaultDevMode();
  DRVDEVMODE out = DefaultDevMode();
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer_->handle(), nullptr, &in.dm, &out.dm, sizeof out, kPromptMode};
  // Both images are taken inside handlers; they stay empty if a handler never runs, which the
  // asserts after the sheet detect.
  std::optional<platform::user::ImagePixels> before, after;
  ScriptedDialogUser user;
  // First frame handler: capture the summary panel, then pick the third resolution line without
  // closing the sheet.
  user.On(kSheetFrameTemplate, [&](HWND frame) {
    before = platform::user::DescribeWindowImage(GetDlgItem(CurrentPage(frame), kSummaryPanel));
    ChooseLine(CurrentPage(frame), 1206, 2);  // 600 dpi
  });
  // Second handler on the same template: capture the panel again after the change, then close with
  // OK.
  user.On(kSheetFrameTemplate, [&](HWND frame) {
    after = platform::user::DescribeWindowImage(GetDlgItem(CurrentPage(frame), kSummaryPanel));
    UserClick(GetDlgItem(frame, IDOK));
  });
  ScopedDialogUser in_force(user);
  CommonPropertySheetUIW(nullptr, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), nullptr);
  // The module handle goes back to nullptr so later tests do not read the test program's pictures.
  SetModuleHandle(nullptr);
  ASSERT_TRUE(before);
  ASSERT_TRUE(after);
  // A different image shows the page repainted its panel after the resolution choice.
  EXPECT_NE(before->argb, after->argb) << "the resolution line changed";

  // The same panel drawn off the page from the settings the sheet gave back.
  DRVSETTINGS applied;
  driver_common::SetDefaultSettings(applied);
  // Defaults with the returned Blocks are the settings the page held at OK, so painting them off
  // the page must give the same image.
  applied.Blocks = out.Blocks;
  HDC dc = CreateCompatibleDC(nullptr);
  // A 32-bit, one-plane bitmap of the captured panel's size, so pixels compare one to one.
  HBITMAP bitmap = CreateBitmap(after->width, after->height, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH face = CreateSolidBrush(0xF0F0F0);
  RECT all{0, 0, after->width, after->height};
  // CreateBitmap with no bits leaves the contents undefined; filling it first gives pixels the
  // panel leaves unpainted a known colour.
  FillRect(dc, &all, face);
  DeleteObject(face);
  PaintPanel(nullptr, dc, SIZE{after->width, after->height}, PanelKind::kSummary, applied, std::nullopt,
             GetModuleHandleW(nullptr));
  std::size_t differing = 0;
  for (int y = 0; y < after->height; ++y) {
    for (int x = 0; x < after->width; ++x) {
      const DWORD pixel = after->argb[static_cast<std::size_t>(y) * after->width + x];
      // argb is 0xAARRGGBB while GetPixel answers 0x00BBGGRR, so red and blue swap and alpha is
      // dropped: 0xFF102030 compares as 0x00302010.
      differing += GetPixel(dc, x, y) != (((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
    }
  }
  EXPECT_EQ(differing, 0u);
  // The old object goes back into the DC before the bitmap is deleted, since GDI does not delete a
  // bitmap still selected into a DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The tools the pages' tooltip windows hold for a control: (window, text) each.
std::vector<std::pair<HWND, std::u16string>> ToolsFor(HWND control) {
  // The lambda passed to EnumThreadWindows has no captures so it converts to a plain callback; the
  // control and the result travel through this struct and the LPARAM.
  struct Walk {
    HWND control;
    std::vector<std::pair<HWND, std::u16string>> tools;
  } walk{control, {}};
  EnumThreadWindows(GetCurrentThreadId(), [](HWND window, LPARAM param) -> BOOL {
    auto& w = *reinterpret_cast<Walk*>(param);
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    // Windows of other classes on the thread are skipped; only tooltip windows hold tools.
    if (platform::WideView(name) != TOOLTIPS_CLASSW) return TRUE;
    // Tool index i goes from 0 to the count the tooltip window reports, each enumerated into a
    // fresh TOOLINFOW.
    for (WPARAM i = 0; i < static_cast<WPARAM>(SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0)); ++i) {
      WCHAR text[80] = {};
      TOOLINFOW info{};
      info.cbSize = sizeof info;
      info.lpszText = text;
      SendMessageW(window, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info));
      // A tool counts for the control when its uId is the control's handle, whatever window the
      // tool is attached to.
      if (info.uId == reinterpret_cast<UINT_PTR>(w.control)) w.tools.emplace_back(info.hwnd, text);
    }
    return TRUE;
  }, reinterpret_cast<LPARAM>(&walk));
  return walk.tools;
}

TEST_F(PropertySheetsTest, PaperPageTooltipsCoverEachControlInBothStates) {
  Queue();
  DRVDEVMODE in = DefaultDevMode();
  DRVDEVMODE out = DefaultDevMode();
  RunDocumentSheet(in, out, kPromptMode, [&](HWND frame) {
    HWND page = CurrentPage(frame);
    HWND size = GetDlgItem(page, 1107);
    // Control 1107 has two tools: one on itself, one on the page, with the same text start.
    const auto tools = ToolsFor(size);
    ASSERT_EQ(tools.size(), 2u) << "one tool for each enabled state";
    EXPECT_EQ(tools[0].first, size) << "enabled: the control's own window";
    EXPECT_EQ(tools[1].first, page) << "disabled: the page over the control";
    EXPECT_EQ(tools[0].second.substr(0, 20), u"Choose the size of t");
    // Control 1108 also has two tools, but its first one already sits on the page.
    const auto group = ToolsFor(GetDlgItem(page, 1108));
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0].first, page) << "a group box's tool is the page's";
    EXPECT_TRUE(ToolsFor(GetDlgItem(page, 1101)).empty()) << "a control the page lacks has none";
    EXPECT_TRUE(IsWindowEnabled(size)) << "the control is enabled again";
    UserClick(GetDlgItem(frame, IDCANCEL));
  });
}

TEST_F(PropertySheetsTest, OptionsDialogKeepsGraphicEnhancedOnlyWithOk) {
  Queue();
  // The same script runs twice, once per button of the options dialog, each time with fresh
  // DEVMODEs.
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button == IDOK ? "ok" : "cancel");
    DRVDEVMODE in = DefaultDevMode();
    DRVDEVMODE out = DefaultDevMode();
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer_->handle(), nullptr, &in.dm, &out.dm, sizeof out,
                                  kPromptMode};
    ScriptedDialogUser user;
    user.On(kSheetFrameTemplate, [&](HWND frame) {
      // Clicking 1229 opens the options dialog; this handler goes on with OK on the sheet only
      // after that dialog has closed.
      UserClick(GetDlgItem(CurrentPage(frame), 1229));
      UserClick(GetDlgItem(frame, IDOK));
    });
    user.On(kOptionsDialogTemplate, [&](HWND dialog) {
      // Control 1701 is changed in the options dialog, and the button decides whether that change
      // reaches GraphicEnhanced.
      UserClick(GetDlgItem(dialog, 1701));
      UserClick(GetDlgItem(dialog, button));
    });
    ScopedDialogUser in_force(user);
    CommonPropertySheetUIW(nullptr, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), nullptr);
    EXPECT_EQ(out.Blocks.GraphicEnhanced, button == IDOK ? 1 : 0);
  }
}

// ---- The FAX page ----

TEST_F(PropertySheetsTest, FaxPageFollowsTheUserAndTheDevice) {
  // The fake authentication library is copied in before any queue or sheet is opened.
  UseAuthLibrary();
  struct Case {
    const char* name;
    const char* supported;
    const char* user;
    const char* flags;
    LONG simple_before;
    // supported, user and flags become the FAKE_PELLAMY_* variables, nullptr unsetting one;
    // simple_before goes into the input SimpleMode so the first case can show a stored 1 saved as
    // 0.
    std::function<void(HWND page)> act;
    std::function<void(const DRVBLOCKS& b)> check;
  };
  const Case cases[] = {
      {"without a stored user Simple Mode is off and saved as 0", "1", nullptr, nullptr, 1,
       [](HWND page) {
         EXPECT_FALSE(Enabled(page, 1602));
         EXPECT_EQ(IsDlgButtonChecked(page, 1603), BST_CHECKED);
         EXPECT_FALSE(Enabled(page, 1655));
         EXPECT_EQ(Text(page, 1653), u"No user selected");
       },
       [](const DRVBLOCKS& b) { EXPECT_EQ(b.SimpleMode, 0); }},
      {"a stored user allows Simple Mode", "1", "Bob B.|bob|Sales", nullptr, 0,
       [](HWND page) {
         EXPECT_EQ(Text(page, 1653), u"Bob B.");
         UserClick(GetDlgItem(page, 1602));
         EXPECT_FALSE(Enabled(page, 1606));
       },
       [](const DRVBLOCKS& b) { EXPECT_EQ(b.SimpleMode, 1); }},
      {"a device in network mode has no user box and no sent-documents list", "1", "Bob B.|bob|Sales", "1", 0,
       [](HWND page) {
         EXPECT_FALSE(Enabled(page, 1607));
         EXPECT_FALSE(Enabled(page, 1610));
         UserClick(GetDlgItem(page, 1608));
       },
       [](const DRVBLOCKS& b) { EXPECT_EQ(b.JobType, 2); }},
      {"user box and the sent-documents list choice", "1", "Bob B.|bob|Sales", "0", 0,
       [](HWND page) {
         UserClick(GetDlgItem(page, 1607));
         EXPECT_FALSE(Enabled(page, 1610)) << "the list belongs to sending";
         UserClick(GetDlgItem(page, 1606));
         UserClick(GetDlgItem(page, 1610));
       },
       [](const DRVBLOCKS& b) {
         EXPECT_EQ(b.JobType, 0);
         EXPECT_EQ(b.SubmitDocList, 1);
       }},
      {"defaults empty the fax block and keep the user", "1", "Bob B.|bob|Sales", "0", 0,
       [](HWND page) {
         UserClick(GetDlgItem(page, 1608));
         UserClick(GetDlgItem(page, 1003));
         EXPECT_EQ(IsDlgButtonChecked(page, 1606), BST_CHECKED);
         EXPECT_EQ(Text(page, 1653), u"Bob B.");
       },
       [](const DRVBLOCKS& b) {
         EXPECT_EQ(b.JobType, 0);
         EXPECT_EQ(std::u16string(b.UserInfo.User.UserName), u"bob");
       }},
      {"an unsupported printer keeps no user", nullptr, "Bob B.|bob|Sales", nullptr, 1,
       [](HWND page) {
         EXPECT_FALSE(Enabled(page, 1654));
         EXPECT_EQ(Text(page, 1653), u"No user selected");
       },
       [](const DRVBLOCKS& b) { EXPECT_EQ(b.SimpleMode, 0); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_.reset();
    // Each case gets its own FILE: queue, "Fax 0", "Fax 1" and so on, so no case reads printer
    // data an earlier case wrote.
    printer_.emplace(u"Fax " + platform::Utf8ToUtf16(std::to_string(n++)), u"FILE:");
    // Setting or removing each variable every time keeps a value from an earlier case from
    // reaching this one.
    auto set = [](const char* name, const char* value) {
      if (value) setenv(name, value, 1); else unsetenv(name);
    };
    set("FAKE_PELLAMY_SUPPORTED", c.supported);
    set("FAKE_PELLAMY_USER", c.user);
    set("FAKE_PELLAMY_PASSWORD", c.user ? "pw" : nullptr);
    set("FAKE_PELLAMY_FLAGS", c.flags);
    DRVDEVMODE in = DefaultDevMode();
    in.Blocks.SimpleMode = c.simple_before;
    DRVDEVMODE out = DefaultDevMode();
    RunDocumentSheet(in, out, kPromptMode, [&](HWND frame) {
      // Tab 1 is the second page, where the case's controls live.
      UserSelectTab(GetDlgItem(frame, IDC_PROPSHEET_TAB), 1);
      c.act(CurrentPage(frame));
      UserClick(GetDlgItem(frame, IDOK));
    });
    c.check(out.Blocks);
  }
}

TEST_F(PropertySheetsTest, CancelSelectionAnsweredNoChangesNothing) {
  UseAuthLibrary();
  Queue(u"FILE:");
  setenv("FAKE_PELLAMY_SUPPORTED", "1", 1);
  setenv("FAKE_PELLAMY_USER", "Bob B.|bob|Sales", 1);
  setenv("FAKE_PELLAMY_PASSWORD", "pw", 1);
  const std::filesystem::path log = plugin_.path() / "pellamy.log";
  // The fake library logs the calls it receives to this file, which the test searches afterwards.
  setenv("FAKE_PELLAMY_LOG", log.c_str(), 1);
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    // The log is removed before each answer so the search sees only this run's calls.
    std::filesystem::remove(log);
    platform::user::ScriptedMessageBoxes boxes;
    // The scripted message box answers the user-cancel question with IDNO or IDYES.
    boxes.Answer(answer, u"Do you want to cancel the selection of this user?");
    platform::user::ScopedMessageBoxProvider provider(boxes);
    DRVDEVMODE in = DefaultDevMode();
    DRVDEVMODE out = DefaultDevMode();
    RunDocumentSheet(in, out, kPromptMode, [&](HWND frame) {
      UserSelectTab(GetDlgItem(frame, IDC_PROPSHEET_TAB), 1);
      UserClick(GetDlgItem(CurrentPage(frame), 1655));
      // The sheet is cancelled in both runs, so a deletion seen after IDYES happens when the
      // question is answered, not on apply.
      UserClick(GetDlgItem(frame, IDCANCEL));
    });
    // Zero unanswered boxes means the question was asked and its answer used.
    EXPECT_EQ(boxes.unanswered(), 0u);
    std::string calls;
    // A missing log leaves calls empty, the same as a log without the call.
    if (std::FILE* file = std::fopen(log.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, file)) calls += line;
      std::fclose(file);
    }
    // The user's stored record is deleted exactly when the answer was IDYES.
    EXPECT_EQ(calls.find("DeleteAuthenticationUserInfoW") != std::string::npos, answer == IDYES);
  }
}

// The option items compstui keeps: applied, their choices become the
// settings, and the printer's own settings are written.
TEST_F(PropertySheetsTest, OptionItemsAppliedTakesTheChoicesOnlyOnApply) {
  Queue();
  // The option items are built straight on a sheet context, without opening any window.
  SheetContext* context = CreateSheetContext(printer_->name().c_str(), printer_->handle());
  ASSERT_NE(context, nullptr);
  BuildSheetOptionItems(*context);
  std::vector<SheetOptionItem>& items = context->option_items.items;
  // Five items; item 1 has name id 390 and 16 choices, item 4 has three.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1].name_id, 390u);
  EXPECT_EQ(items[1].option_ids.size(), 16u);
  EXPECT_EQ(items[4].option_ids, (std::vector<UINT>{11900, 11902, 11903}));
  items[2].selection = 1;  // landscape
  items[4].selection = 2;  // 600 dpi
  // Reason 0 is not CPSUICB_REASON_APPLYNOW: nothing is written and the callback answers
  // CPSUICB_ACTION_NONE.
  OptionItemsCallbackParam other{0, &items, context};
  EXPECT_EQ(OptionItemsApplied(other), CPSUICB_ACTION_NONE);
  EXPECT_FALSE(StoredSettings()) << "nothing written before an apply";
  OptionItemsCallbackParam apply{CPSUICB_REASON_APPLYNOW, &items, context};
  // On APPLYNOW the selections become settings: item 2's choice 1 gives Landscape 1 and item 4's
  // choice 2 gives ResolutionIndex 2.
  EXPECT_EQ(OptionItemsApplied(apply), CPSUICB_ACTION_ITEMS_APPLIED);
  std::optional<DRVSETTINGS> stored = StoredSettings();
  ASSERT_TRUE(stored) << "a device sheet's items are the printer's settings";
  EXPECT_EQ(stored->Landscape, 1);
  EXPECT_EQ(stored->ResolutionIndex, 2);
  FreeSheetContext(context);
}

// ---- The device sheet ----

TEST_F(PropertySheetsTest, CommunicationPageBoundsThePortAndWritesItOnApply) {
  Queue();
  DRVSETTINGS stored;
  driver_common::SetDefaultSettings(stored);
  const struct {
    const char* name;
    std::u16string_view typed;
    std::u16string_view shown;
    int button;
    // 80 is the default HTTP port the defaults write, so Cancel leaves 80 in place.
    LONG written;
  } cases[] = {
      {"0 becomes 1", u"0", u"1", IDOK, 1},
      {"99999 becomes 65535", u"99999", u"65535", IDOK, 65535},
      {"8080 is kept", u"8080", u"8080", IDOK, 8080},
      {"cancel writes nothing", u"8080", u"8080", IDCANCEL, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Storing the defaults before each case makes every sheet open with 80 in edit 1803.
    StoreSettings(stored);
    const LONG answer = RunDeviceSheet([&](HWND frame) {
      HWND page = CurrentPage(frame);
      EXPECT_EQ(Text(page, 1803), u"80");
      Retype(page, 1803, c.typed);
      // The edit corrects its value while typed: 0 shows as 1 and 99999 as 65535, and what is
      // shown is what OK writes.
      EXPECT_EQ(Text(page, 1803), c.shown);
      UserClick(GetDlgItem(frame, c.button));
    });
    EXPECT_EQ(answer, c.button == IDOK ? CPSUI_OK : CPSUI_CANCEL);
    EXPECT_EQ(StoredSettings()->Blocks.HttpPort, c.written);
  }
}

TEST_F(PropertySheetsTest, AboutPageNamesTheDriverAndPrinterPropertiesRunsTheSheet) {
  Queue();
  ScriptedDialogUser user;
  std::u16string product;
  user.On(kSheetFrameTemplate, [&](HWND frame) {
    UserSelectTab(GetDlgItem(frame, IDC_PROPSHEET_TAB), 1);
    // Text 1351 on the second tab is read while the sheet is open, before OK closes it.
    product = Text(CurrentPage(frame), 1351);
    UserClick(GetDlgItem(frame, IDOK));
  });
  ScopedDialogUser in_force(user);
  // PrinterProperties opens the device sheet through compstui and answers TRUE when the scripted
  // user closes it with OK.
  EXPECT_TRUE(PrinterProperties(nullptr, printer_->handle()));
  EXPECT_EQ(product, u"Test Fax Driver");
  std::optional<driver_common::PrinterDataValue> permission =
      driver_common::ReadPrinterDataValue(printer_->handle(), u"Permission");
  ASSERT_TRUE(permission);
  EXPECT_EQ(permission->type, REG_DWORD);
  // Permission is a REG_DWORD holding 1, stored little-endian as the bytes 1, 0, 0, 0.
  EXPECT_EQ(permission->bytes, (std::vector<BYTE>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace caddow
