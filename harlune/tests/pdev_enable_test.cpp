// DrvEnablePDEV on a real queue: the DEVMODE check, the port rules, N-up
// geometry, the job's first DEVMODE, and the check every hook makes.
#include <gtest/gtest.h>

#include <fstream>

#include "driver_common/driver_config.h"
#include "pdev_registry.h"
#include "pdev_settings_load.h"
#include "pdev_test_support.h"
#include "platform/base/unicode.h"
#include "platform/gdi/engine.h"

namespace harlune {
namespace {

using test::DefaultDevMode;

class PdevEnableTest : public test::QueueFixture {};

// The device description of the spooler's A4 page, by resolution.
TEST_F(PdevEnableTest, A4SheetAndLogicalPageByResolution) {
  struct Case {
    SHORT dpi;
    LONG bitmap_width;
    LONG row_bytes;
    LONG page_width;
    LONG page_height;
    LONG offset;
  };
  constexpr Case kCases[] = {{200, 1728, 216, 1582, 2268, 36}, {400, 3456, 432, 3164, 4536, 72},
                             {600, 5184, 648, 4746, 6804, 108}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dpi);
    auto devmode = DefaultDevMode();
    devmode->dm.dmPrintQuality = c.dpi;
    devmode->dm.dmYResolution = c.dpi;
    PDEV* pdev = Enable(tcp_queue_.handle(), devmode.get());
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->page.geometry.bitmap_width_px, c.bitmap_width);
    EXPECT_EQ(pdev->row_bytes, c.row_bytes);
    EXPECT_EQ(pdev->sheet_size.cx, c.bitmap_width);
    EXPECT_EQ(gdi_info_.ulHorzRes, static_cast<ULONG>(c.page_width));
    EXPECT_EQ(gdi_info_.ulVertRes, static_cast<ULONG>(c.page_height));
    EXPECT_EQ(gdi_info_.ptlPhysOffset.x, c.offset);
    EXPECT_EQ(gdi_info_.ulLogPixelsY, static_cast<ULONG>(c.dpi));
    EXPECT_EQ(pdev->zoom, 1000);
    EXPECT_TRUE(pdev->prints_to_port);
    EXPECT_FALSE(pdev->page.composition.scaled);
    EXPECT_EQ(pdev->page.output_paper_code, kOwnCodeA4);
    EXPECT_EQ(std::u16string(pdev->port_name), test::kTcpPort);
    EXPECT_EQ(std::u16string(pdev->printer_name), u"Fax");
    EXPECT_NE(dev_info_.hpalDefault, nullptr);
    EXPECT_EQ(dev_info_.hpalDefault, pdev->default_palette);
    EXPECT_TRUE(patterns_cleared_);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  }
}

TEST_F(PdevEnableTest, RepairsOrRefusesTheDevMode) {
  {
    auto devmode = DefaultDevMode();
    devmode->dm.dmDriverExtra = kDriverExtraSize - 1;
    EXPECT_EQ(Enable(tcp_queue_.handle(), devmode.get()), nullptr) << "dmDriverExtra 4875";
  }
  {
    auto devmode = DefaultDevMode();
    devmode->dm.dmSize = 219;
    EXPECT_EQ(Enable(tcp_queue_.handle(), devmode.get()), nullptr) << "dmSize 219";
  }
  struct Case {
    SHORT quality;
    SHORT expected;
  };
  constexpr Case kQualities[] = {{300, 200}, {-2, 400}, {-3, 600}, {-1, 200}, {600, 600}, {1200, 200}};
  for (const Case& c : kQualities) {
    SCOPED_TRACE(c.quality);
    auto devmode = DefaultDevMode();
    devmode->dm.dmPrintQuality = c.quality;
    devmode->dm.dmYResolution = 300;
    PDEV* pdev = Enable(tcp_queue_.handle(), devmode.get());
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->devmode.dm.dmPrintQuality, c.expected);
    EXPECT_EQ(pdev->devmode.dm.dmYResolution, c.expected);
    EXPECT_EQ(pdev->devmode.dm.dmLogPixels, static_cast<WORD>(c.expected));
    EXPECT_EQ(gdi_info_.ulLogPixelsX, static_cast<ULONG>(c.expected));
    EXPECT_EQ(pdev->page.geometry.dpi, c.expected);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  }
}

// Without a DEVMODE, and with one whose private part is not the driver's,
// the PDEV takes the queue's settings (here: the defaults).
TEST_F(PdevEnableTest, RebuildsAMissingOrForeignDevMode) {
  PDEV* without = Enable(tcp_queue_.handle(), nullptr);
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->devmode.dm.dmPrintQuality, 200);
  EXPECT_EQ(std::u16string(without->devmode.dm.dmDeviceName), driver_common::kDefaultDeviceName);
  EXPECT_EQ(without->page.composition.pages_per_sheet, 1);
  auto foreign = DefaultDevMode();
  foreign->PrivateSize = 0;
  foreign->Blocks.Nup = 3;
  PDEV* rebuilt = Enable(tcp_queue_.handle(), foreign.get());
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->settings.Blocks.Nup, 0) << "the private blocks come from the defaults";
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(without));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(rebuilt));
}

TEST_F(PdevEnableTest, FilePortSwitchesLayoutOff) {
  struct Case {
    const char* name;
    bool file_port;
    int pages_per_sheet;
    LONG zoom;
    bool scaled;
  };
  constexpr Case kCases[] = {{"FILE:", true, 1, 1000, false}, {"TCP/IP port", false, 4, 454, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto devmode = DefaultDevMode();
    devmode->Blocks.Nup = 3;
    devmode->Blocks.NupBorder = 1;
    PDEV* pdev = Enable(c.file_port ? file_queue_.handle() : tcp_queue_.handle(), devmode.get(),
                        c.file_port ? u"FaxFile, Port FILE:" : test::kPortLogAddress);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->page.composition.pages_per_sheet, c.pages_per_sheet);
    EXPECT_EQ(pdev->zoom, c.zoom);
    EXPECT_EQ(pdev->page.composition.scaled, c.scaled);
    EXPECT_EQ(pdev->page.composition.border, !c.file_port);
    EXPECT_EQ(pdev->keeps_page_buffer, c.scaled);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  }
}

// 2 and 8 pages a sheet turn the sheet; the logical page stays the document's.
TEST_F(PdevEnableTest, TwoUpTurnsTheSheet) {
  auto devmode = DefaultDevMode();
  devmode->Blocks.Nup = 1;
  PDEV* pdev = Enable(tcp_queue_.handle(), devmode.get());
  ASSERT_NE(pdev, nullptr);
  EXPECT_TRUE(pdev->page.geometry.landscape);
  EXPECT_EQ(pdev->page.geometry.bitmap_width_px, 2276);
  EXPECT_EQ(pdev->row_bytes, 288);
  EXPECT_FALSE(pdev->page.document.landscape);
  EXPECT_EQ(pdev->page.composition.grid.columns, 2);
  EXPECT_EQ(pdev->zoom, 665);
  EXPECT_EQ(gdi_info_.ulHorzRes, 1582u * 665 / 1000);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// A PDEV made in the middle of a 2-up job whose DEVMODE asks for 4-up takes
// the job's first DEVMODE back, apart from its paper and orientation values.
TEST_F(PdevEnableTest, JobKeepsItsFirstDevModeWhenNupChanges) {
  auto first = DefaultDevMode();
  first->Blocks.Nup = 1;
  first->Blocks.Copies = 5;
  PDEV* first_pdev = Enable(tcp_queue_.handle(), first.get());
  ASSERT_NE(first_pdev, nullptr);
  ASSERT_TRUE(JobState().has_first_devmode);
  JobState().sheet_sent = true;
  JobState().job_page_count = 2;
  auto later = DefaultDevMode();
  later->Blocks.Nup = 3;
  later->Blocks.Copies = 2;
  later->Blocks.Orientation = 2;
  later->Blocks.SecondOrientation = 2;
  later->dm.dmOrientation = DMORIENT_LANDSCAPE;
  PDEV* pdev = Enable(tcp_queue_.handle(), later.get());
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->settings.Blocks.Nup, 1);
  EXPECT_EQ(pdev->settings.Blocks.Copies, 5);
  EXPECT_EQ(pdev->settings.Blocks.Orientation, 2);
  EXPECT_EQ(pdev->settings.Blocks.SecondOrientation, 2);
  EXPECT_EQ(JobState().first_devmode.Blocks.Copies, 5) << "a PDEV during the job does not replace the first DEVMODE";
  // The same N-up choice keeps the later DEVMODE's own values.
  later->Blocks.Nup = 1;
  PDEV* same = Enable(tcp_queue_.handle(), later.get());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->settings.Blocks.Copies, 2);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(first_pdev));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(same));
}

// The job's first PDEV in landscape with second orientation 1 binds on the
// swapped edge and records the edge it was given.
TEST_F(PdevEnableTest, FirstPdevOfAJobRecordsTheBindingEdge) {
  auto devmode = DefaultDevMode();
  devmode->dm.dmOrientation = DMORIENT_LANDSCAPE;
  devmode->Blocks.Orientation = 2;
  devmode->Blocks.SecondOrientation = 1;
  devmode->Blocks.BindingEdge = 1;
  PDEV* pdev = Enable(tcp_queue_.handle(), devmode.get());
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->settings.Blocks.BindingEdge, 0);
  EXPECT_EQ(pdev->page.composition.binding_edge, 0);
  EXPECT_EQ(pdev->page.composition.first_page_binding_edge, 1);
  EXPECT_EQ(JobState().first_page_binding_edge, 1);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// A duplex PDEV's back sides start turned by 180 degrees where the sheet's
// paper row and the binding edge put the short edge, unless the settings'
// second orientation is not the DEVMODE's.
TEST_F(PdevEnableTest, BackSidesStartTurnedWhereTheBindingEdgeSaysSo) {
  struct Case {
    const char* what;
    bool remote_session;  // Vantor.ini [Citrix] FCitrix=1
    SHORT dm_duplex;
    LONG edge;
    SHORT orientation;
    LONG second_orientation;
    LONG expected_edge;
    bool reverse;
  };
  constexpr Case kCases[] = {
      {"portrait bound at the top", false, DMDUP_SIMPLEX, 0, 1, 1, 0, true},
      {"portrait bound at the bottom", false, DMDUP_SIMPLEX, 3, 1, 1, 3, true},
      {"portrait bound on the left", false, DMDUP_SIMPLEX, 1, 1, 1, 1, false},
      {"remote session, dmDuplex 3 turns edge 1 into 0", true, 3, 1, 1, 1, 0, true},
      {"remote session, dmDuplex 2 keeps edge 1", true, 2, 1, 1, 1, 1, false},
      {"landscape on a portrait second orientation", false, DMDUP_SIMPLEX, 1, 2, 1, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ResetJobStateForDriver();
    JobState().has_first_devmode = false;
    driver_common::testing::SetModuleDirForTesting(platform::FromPath(root_.path()));
    std::ofstream(root_.path() / "Vantor.ini", std::ios::trunc) << (c.remote_session ? "[Citrix]\r\nFCitrix=1\r\n" : "");
    auto devmode = DefaultDevMode();
    devmode->Blocks.OptDuplexUnit = 1;
    devmode->Blocks.Duplex = 1;
    devmode->dm.dmDuplex = c.dm_duplex;
    devmode->Blocks.BindingEdge = c.edge;
    devmode->dm.dmOrientation = c.orientation;
    devmode->Blocks.Orientation = c.orientation;
    devmode->Blocks.SecondOrientation = c.second_orientation;
    PDEV* pdev = Enable(tcp_queue_.handle(), devmode.get());
    driver_common::testing::SetModuleDirForTesting(u"");
    ASSERT_NE(pdev, nullptr);
    EXPECT_TRUE(pdev->page.composition.duplex);
    EXPECT_EQ(pdev->page.composition.binding_edge, c.expected_edge);
    EXPECT_EQ(pdev->page.composition.reverse, c.reverse);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  }
}

TEST_F(PdevEnableTest, ValidatePdevRefusesWhatIsNotALivePdev) {
  PDEV* pdev = Enable(tcp_queue_.handle(), DefaultDevMode().get());
  ASSERT_NE(pdev, nullptr);
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
  EXPECT_EQ(ValidatePdev(&surface), pdev);
  struct Case {
    const char* name;
    void (*spoil)(PDEV&);
  };
  const Case kCases[] = {
      {"wrong size", [](PDEV& p) { p.size -= 1; }},
      {"wrong opening tag", [](PDEV& p) { p.tag_slot = kTagPdev; }},
      {"wrong closing tag", [](PDEV& p) { p.tag_sdev = 0; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DWORD size = pdev->size;
    const DWORD tag_slot = pdev->tag_slot;
    const DWORD tag_sdev = pdev->tag_sdev;
    c.spoil(*pdev);
    EXPECT_EQ(ValidatePdev(&surface), nullptr);
    EXPECT_EQ(DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev)), nullptr);
    pdev->size = size;
    pdev->tag_slot = tag_slot;
    pdev->tag_sdev = tag_sdev;
  }
  // A record with the right tags that the driver did not make.
  auto foreign = std::make_unique<PDEV>();
  foreign->size = sizeof(PDEV);
  surface.dhpdev = reinterpret_cast<DHPDEV>(foreign.get());
  EXPECT_EQ(ValidatePdev(&surface), nullptr);
  EXPECT_EQ(DrvEnableSurface(reinterpret_cast<DHPDEV>(foreign.get())), nullptr);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST(PdevOutputPaper, BookletPaperChosenPaperOrTheDocuments) {
  struct Case {
    LONG booklet;
    LONG flag;
    LONG paper;
    LONG expected;
  };
  constexpr Case kCases[] = {
      {1, 0, -1, 3},  {5, 0, -1, 6},  {6, 1, 9, 0},   {13, 0, -1, 18}, {14, 0, -1, 7},
      {16, 0, -1, 21}, {17, 0, -1, 7}, {0, 1, 4, 4},  {0, 1, -1, 7},   {0, 0, 4, 7},
  };
  constexpr LONG kDocument = 7;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.booklet * 100 + c.paper);
    DRVSETTINGS settings{};
    settings.Blocks.BookletPaper = c.booklet;
    settings.Blocks.PaperSizeFlag = c.flag;
    settings.Blocks.PaperSize = c.paper;
    EXPECT_EQ(OutputPaperCode(settings, kDocument), c.expected);
  }
}

}  // namespace
}  // namespace harlune
