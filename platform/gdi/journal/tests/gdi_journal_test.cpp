// The print journal: recorded on the application side, played on the
// spooler side into the test driver, whose document log comes out of the
// printer's port. A journal's bytes are also built here from the documented
// layout, with a CRC of our own, to check the reader's refusals.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

#include "gdi_test_support.h"
#include "platform/gdi/journal.h"
#include "platform/kernel/account.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

extern char** environ;

namespace {

using gdi_test::DriverModule;
using gdi_test::Lines;
using gdi_test::MakeDevmode;
using gdi_test::PageLines;
using platform::gdi::Bitmap;
using platform::gdi::BitmapDraw;
using platform::gdi::CheckJournal;
using platform::gdi::DriverHost;
using platform::gdi::Fill;
using platform::gdi::JournalRecorder;
using platform::gdi::PlayJournal;
namespace tgd = test_graphics_driver;

constexpr DWORD kBothHooks = tgd::kHookBitBlt | tgd::kHookCopyBits;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Job ids differ from one run to the next; the rest must not.
std::string WithoutJobIds(const std::string& log) {
  static const std::regex job("job=[1-9][0-9]*");
  return std::regex_replace(log, job, "job=N");
}

// A machine with the test driver installed and a queue "Fax" whose port is
// a file.
class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.WriteMachineIni("ComputerName=THIS-PC\n");
    port_ = root_.path() / "fax-port.prn";
    journal_ = root_.path() / "job.journal";
    std::u16string name = u"Test Fax Driver";
    std::u16string environment = platform::kDriverEnvironment;
    std::u16string driver = gdi_test::DriverPath();
    std::u16string data = u"Vantor.ini";
    std::u16string config = u"NoSuchConfig.dll";
    std::u16string datatype = u"RAW";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    info.pDefaultDataType = datatype.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    ASSERT_TRUE(platform::AddLocalPort(platform::FromPath(port_))) << GetLastError();
    std::u16string printer = u"Fax";
    std::u16string port = platform::FromPath(port_);
    std::vector<BYTE> devmode = MakeDevmode(kBothHooks);
    PRINTER_INFO_2W queue{};
    queue.pPrinterName = printer.data();
    queue.pPortName = port.data();
    queue.pDriverName = name.data();
    queue.pDevMode = reinterpret_cast<LPDEVMODEW>(devmode.data());
    queue.Attributes = PRINTER_ATTRIBUTE_QUEUED;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&queue));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
  }

  // The document: two pages with a ResetDC between them.
  struct Step {
    enum Kind { kPage, kReset } kind;
    std::vector<BitmapDraw> draws;
    std::vector<BYTE> devmode;
  };
  std::vector<Step> Document() {
    std::mt19937 random(5);
    BitmapDraw ink;
    ink.destination = {3, 2, 23, 14};
    ink.source = gdi_test::RandomBitmap(random, BMF_1BPP, 20, 12);
    BitmapDraw photo;
    photo.destination = {60, 40, 20, 10};  // reduced and mirrored
    photo.source = gdi_test::RandomBitmap(random, BMF_24BPP, 30, 25);
    BitmapDraw patterned;
    patterned.destination = {0, 20, 64, 48};
    patterned.source = gdi_test::RandomBitmap(random, BMF_8BPP, 16, 7);
    patterned.rop3 = 0xB8;
    patterned.brush.kind = Fill::Kind::kPattern;
    patterned.brush.pattern = gdi_test::RandomBitmap(random, BMF_1BPP, 8, 8);
    BitmapDraw solid = ink;
    solid.rop3 = 0x5A;
    solid.brush.kind = Fill::Kind::kSolid;
    solid.brush.color = RGB(10, 10, 10);
    return {
        {Step::kPage, {ink, photo}, {}},
        {Step::kReset, {}, MakeDevmode(kBothHooks | tgd::kBanding, 64, 48, 20)},
        {Step::kPage, {patterned, solid}, {}},
    };
  }

  // The document played straight into a host on the printer's port, as the
  // spooler side plays it: the log the journal's play must match.
  std::string PlayDirectly(const std::vector<Step>& steps) {
    driver_.Clear();
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Fax"), &printer, nullptr));
    auto host = DriverHost::Load(gdi_test::DriverPath());
    EXPECT_TRUE(host->EnablePdev(MakeDevmode(kBothHooks), u"Fax", platform::FromPath(port_) + u", Port", printer));
    EXPECT_TRUE(host->EnableSurface());
    EXPECT_TRUE(host->StartDoc(u"Report.pdf", 1));
    for (const Step& step : steps) {
      if (step.kind == Step::kReset) {
        EXPECT_TRUE(host->ResetDevice(step.devmode));
        continue;
      }
      EXPECT_TRUE(host->StartPage());
      for (const BitmapDraw& draw : step.draws) EXPECT_TRUE(host->Draw(draw));
      EXPECT_TRUE(host->EndPage());
    }
    EXPECT_TRUE(host->EndDoc(false));
    host.reset();
    ClosePrinter(printer);
    // What the driver writes at DrvEndDoc: its lines from DrvStartDoc on.
    std::string log = driver_.Log();
    std::size_t start = log.find("StartDoc");
    std::size_t end = log.find('\n', log.find("EndDoc flags="));
    return log.substr(start, end + 1 - start);
  }

  // Records the document into the journal with an application-side DC,
  // which stays open (its PDEV enabled) until the object goes.
  std::unique_ptr<JournalRecorder> Record(const std::vector<Step>& steps) {
    auto dc = JournalRecorder::Open(u"Fax", {});
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return nullptr;
    EXPECT_EQ(dc->gdi_info().ulHorzRes, 64u);
    EXPECT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Report.pdf")) << GetLastError();
    for (const Step& step : steps) {
      if (step.kind == Step::kReset) {
        EXPECT_TRUE(dc->ResetDevice(step.devmode)) << GetLastError();
        continue;
      }
      EXPECT_TRUE(dc->BeginPage());
      for (const BitmapDraw& draw : step.draws) EXPECT_TRUE(dc->DrawBitmap(draw)) << GetLastError();
      EXPECT_TRUE(dc->EndPage());
    }
    EXPECT_FALSE(std::filesystem::exists(journal_)) << "an unfinished journal is not at its path";
    EXPECT_TRUE(dc->EndDocument()) << GetLastError();
    return dc;
  }

  platform::testing::TempMachineRoot root_;
  DriverModule driver_;
  std::filesystem::path port_;
  std::filesystem::path journal_;
};

TEST_F(JournalTest, RecordAndPlayGiveTheSameHookCallsAndPixels) {
  std::vector<Step> steps = Document();
  std::string direct = PlayDirectly(steps);
  ASSERT_EQ(PageLines(Lines(direct)).size(), 2u);

  driver_.Clear();
  auto dc = Record(steps);
  ASSERT_NE(dc, nullptr);
  std::vector<std::string> application = Lines(driver_.Log());
  ASSERT_GE(application.size(), 2u);
  EXPECT_EQ(application[1], "EnablePDEV log=Fax device=Fax printer=1 devmode=240 flags=6 caps=320,312")
      << "the application side enables its PDEV with the printer's DEVMODE and handle";
  EXPECT_TRUE(CheckJournal(platform::FromPath(journal_)));

  DWORD job = 0;
  ASSERT_TRUE(PlayJournal(platform::FromPath(journal_), u"Fax", &job)) << GetLastError();
  EXPECT_NE(job, 0u);
  EXPECT_EQ(WithoutJobIds(ReadFile(port_)), WithoutJobIds(direct))
      << "the driver wrote through the spooler the same calls, pixels and all";
}

// A run of text in DejaVu Sans.
platform::gdi::TextDraw TextRun(LONG size_px, POINTL origin, std::u16string text) {
  platform::gdi::TextDraw run;
  run.face = u"DejaVu Sans";
  run.size_px = size_px;
  run.origin = origin;
  run.text = std::move(text);
  return run;
}

TEST_F(JournalTest, RecordsAndPlaysTextAndPaths) {
  platform::gdi::TextDraw text = TextRun(16, {3, 30}, u"Fax");
  platform::gdi::PathDraw path;
  path.path.MoveTo({16, 16});
  path.path.LineTo({800, 600});
  path.path.LineTo({100, 700});
  path.path.CloseFigure();
  path.operation = platform::gdi::PathDraw::Operation::kStrokeAndFill;
  path.brush.kind = Fill::Kind::kSolid;
  path.brush.color = RGB(255, 255, 255);

  // Straight into a host, then recorded and played: the same page.
  driver_.Clear();
  {
    auto host = DriverHost::Load(gdi_test::DriverPath());
    ASSERT_TRUE(host->EnablePdev(MakeDevmode(kBothHooks), u"Fax", u"Fax", nullptr));
    ASSERT_TRUE(host->EnableSurface());
    ASSERT_TRUE(host->StartDoc(u"Report.pdf", 1));
    ASSERT_TRUE(host->StartPage());
    ASSERT_TRUE(host->DrawPath(path)) << GetLastError();
    ASSERT_TRUE(host->DrawText(text)) << GetLastError();
    ASSERT_TRUE(host->EndPage());
    ASSERT_TRUE(host->EndDoc(false));
  }
  std::vector<std::string> direct = PageLines(Lines(driver_.Log()));
  ASSERT_EQ(direct.size(), 1u);

  auto dc = JournalRecorder::Open(u"Fax", {});
  ASSERT_NE(dc, nullptr) << GetLastError();
  ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Report.pdf"));
  ASSERT_TRUE(dc->BeginPage());
  ASSERT_TRUE(dc->DrawPath(path)) << GetLastError();
  ASSERT_TRUE(dc->DrawText(text)) << GetLastError();
  platform::gdi::TextDraw unknown = text;
  unknown.face = u"Nothing Sans";
  SetLastError(0);
  EXPECT_FALSE(dc->DrawText(unknown));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(dc->EndPage());
  ASSERT_TRUE(dc->EndDocument());
  ASSERT_TRUE(PlayJournal(platform::FromPath(journal_), u"Fax")) << GetLastError();
  EXPECT_EQ(PageLines(Lines(ReadFile(port_))), direct);
}

TEST_F(JournalTest, PlaysEachRecordedPageFittedIntoThePortsPage) {
  // A driver that halves its page where it prints to the port: the
  // application draws on 64 x 48, the spooler side plays on 32 x 24.
  const DWORD flags = kBothHooks | tgd::kHalfPageOnPort;
  BitmapDraw quarter;
  quarter.destination = {0, 0, 32, 24};
  quarter.source = Bitmap{BMF_1BPP, 1, 1, {0x000000, 0xFFFFFF}, std::vector<BYTE>(4, 0x00)};
  platform::gdi::TextDraw text = TextRun(20, {34, 44}, u"Fx");
  platform::gdi::PathDraw path;
  path.path.MoveTo({36 * 16, 4 * 16});
  path.path.LineTo({60 * 16, 4 * 16});
  path.path.LineTo({48 * 16, 20 * 16});
  path.path.CloseFigure();
  path.operation = platform::gdi::PathDraw::Operation::kFill;
  path.brush.kind = Fill::Kind::kSolid;

  // The same page drawn straight on the port's page with every call halved.
  driver_.Clear();
  {
    auto host = DriverHost::Load(gdi_test::DriverPath());
    ASSERT_TRUE(host->EnablePdev(MakeDevmode(flags), u"Fax", u"Somewhere, Port", nullptr));
    ASSERT_EQ(host->gdi_info().ulHorzRes, 32u);
    ASSERT_TRUE(host->EnableSurface());
    ASSERT_TRUE(host->StartDoc(u"Report.pdf", 1));
    ASSERT_TRUE(host->StartPage());
    BitmapDraw halved = quarter;
    halved.destination = {0, 0, 16, 12};
    ASSERT_TRUE(host->Draw(halved));
    ASSERT_TRUE(host->DrawText(TextRun(10, {17, 22}, u"Fx")));
    platform::gdi::PathDraw narrow = path;
    narrow.path = {};
    narrow.path.MoveTo({18 * 16, 2 * 16});
    narrow.path.LineTo({30 * 16, 2 * 16});
    narrow.path.LineTo({24 * 16, 10 * 16});
    narrow.path.CloseFigure();
    ASSERT_TRUE(host->DrawPath(narrow));
    ASSERT_TRUE(host->EndPage());
    ASSERT_TRUE(host->EndDoc(false));
  }
  std::vector<std::string> direct = PageLines(Lines(driver_.Log()));
  ASSERT_EQ(direct.size(), 1u);

  {
    auto dc = JournalRecorder::Open(u"Fax", MakeDevmode(flags));
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(dc->gdi_info().ulHorzRes, 64u) << "the application's device context names the printer";
    ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Report.pdf"));
    ASSERT_TRUE(dc->BeginPage());
    ASSERT_TRUE(dc->DrawBitmap(quarter));
    ASSERT_TRUE(dc->DrawText(text));
    ASSERT_TRUE(dc->DrawPath(path));
    ASSERT_TRUE(dc->EndPage());
    ASSERT_TRUE(dc->EndDocument());
  }
  driver_.Clear();
  ASSERT_TRUE(PlayJournal(platform::FromPath(journal_), u"Fax")) << GetLastError();
  const std::string port_address = "EnablePDEV log=" + port_.string() + ", Port device=Fax printer=1";
  EXPECT_NE(driver_.Log().find(port_address), std::string::npos)
      << "the spooler side's device context prints to the port\n" << driver_.Log();
  EXPECT_EQ(PageLines(Lines(ReadFile(port_))), direct);
  LONG width = 0, height = 0, stride = 0;
  std::vector<BYTE> page = driver_.LastPage(&width, &height, &stride);
  ASSERT_EQ(width, 32);
  ASSERT_EQ(height, 24);
  EXPECT_EQ(page[0], 0x00) << "the recorded top-left quarter covers the played one";
  EXPECT_EQ(page[static_cast<std::size_t>(11) * stride + 1] & 0x80, 0x00);
  EXPECT_EQ(page[static_cast<std::size_t>(12) * stride] & 0x80, 0x80) << "and no more";
}

// The spooler side in a process of its own: this test program again, as
// the local system account.
int PlayInChild(const std::vector<std::string>& args) {
  if (!platform::IsLocalSystemAccount()) return 10;
  std::vector<std::u16string> arguments;
  for (const std::string& arg : args) arguments.push_back(platform::Utf8ToUtf16(arg));
  return platform::gdi::JournalPlaybackMain(arguments);
}

constexpr platform::testing::ChildRole kChildRoles[] = {{"journal-play", PlayInChild}};
[[maybe_unused]] const bool kRolesHooked = platform::testing::RunChildRoleIfAsked(kChildRoles);

TEST_F(JournalTest, PlaysInAnotherProcessOfTheSystemAccount) {
  std::vector<Step> steps = Document();
  std::string direct = PlayDirectly(steps);
  auto dc = Record(steps);
  ASSERT_NE(dc, nullptr);

  ::setenv(platform::kAccountEnvironment, "SYSTEM", 1);
  platform::testing::TestChild child("journal-play", {journal_.string(), "Fax"});
  ::unsetenv(platform::kAccountEnvironment);
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(WithoutJobIds(ReadFile(port_)), WithoutJobIds(direct));

  // Wrong arguments are refused without playing anything.
  std::filesystem::remove(port_);
  ::setenv(platform::kAccountEnvironment, "SYSTEM", 1);
  platform::testing::TestChild lonely("journal-play", {journal_.string()});
  ::unsetenv(platform::kAccountEnvironment);
  EXPECT_EQ(lonely.Wait(), 1);
  EXPECT_FALSE(std::filesystem::exists(port_));
}

// The platform's print processor, the program the spooler side runs.
TEST_F(JournalTest, ThePrintProcessorPlaysAJournalAndRefusesWhatItCannotPlay) {
  std::vector<Step> steps = Document();
  std::string direct = PlayDirectly(steps);
  auto dc = Record(steps);
  ASSERT_NE(dc, nullptr);
  const std::string journal = journal_.string();
  const std::string bad = (root_.path() / "bad.journal").string();
  std::ofstream(bad) << "NVJL but not a journal";
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string message;
  };
  const Case cases[] = {
      {{}, 1, "usage:"},
      {{journal}, 1, "usage:"},
      {{journal, "Fax", "more"}, 1, "usage:"},
      {{"--commits", "x", journal, "Fax"}, 1, "usage:"},
      {{bad, "Fax"}, 2, "error 13"},
      {{journal, "Nowhere"}, 2, "was not printed on Nowhere"},
      {{journal, "Fax"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.size() < 2 ? "few" : c.arguments[0] + " " + c.arguments[1]);
    std::filesystem::remove(port_);
    std::vector<std::string> argv{PRINT_PROCESSOR_PROGRAM};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    auto result = platform::testing::RunProgram(argv);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.errors;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    if (c.exit_code == 0) {
      EXPECT_EQ(WithoutJobIds(ReadFile(port_)), WithoutJobIds(direct));
    } else {
      EXPECT_FALSE(std::filesystem::exists(port_)) << "nothing is delivered";
    }
  }
}

TEST(PrintProcessor, LoadsNoDocumentLibraryOrToolkit) {
  auto result = platform::testing::RunProgram({"ldd", PRINT_PROCESSOR_PROGRAM});
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_NE(result.output.find("libplatform.so"), std::string::npos) << result.output;
  // Library names, not bare words: the build's own folder may hold one.
  for (const char* heavy : {"libpoppler", "libfontconfig", "libgtk", "libcurl"}) {
    SCOPED_TRACE(heavy);
    EXPECT_EQ(result.output.find(heavy), std::string::npos) << result.output;
  }
}

TEST_F(JournalTest, EndsACancelledOrRefusedJobWithoutDeliveringIt) {
  struct Case {
    const char* what;
    DWORD flags;
    DWORD error;
    std::string last_line;
  };
  const Case cases[] = {
      {"cancelled while it plays", kBothHooks | tgd::kCancelJob, ERROR_PRINT_CANCELLED, "EndDoc flags=1 abort=1"},
      {"refused by DrvStartDoc", kBothHooks | tgd::kFailStartDoc, ERROR_ACCESS_DENIED, "StartDoc doc=Report.pdf job=N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto dc = JournalRecorder::Open(u"Fax", MakeDevmode(c.flags));
      ASSERT_NE(dc, nullptr);
      ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Report.pdf"));
      for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(dc->BeginPage());
        ASSERT_TRUE(dc->EndPage());
      }
      ASSERT_TRUE(dc->EndDocument());
    }
    driver_.Clear();
    std::filesystem::remove(port_);
    EXPECT_FALSE(PlayJournal(platform::FromPath(journal_), u"Fax"));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(std::filesystem::exists(port_)) << "nothing is delivered";
    std::vector<std::string> lines = Lines(WithoutJobIds(driver_.Log()));
    auto end = std::find(lines.begin(), lines.end(), "DisableSurface");
    ASSERT_NE(end, lines.begin());
    ASSERT_NE(end, lines.end());
    EXPECT_EQ(*(end - 1), c.last_line);
    // The job is gone from the queue.
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Fax"), &printer, nullptr));
    DWORD needed = 0, count = 0;
    EnumJobsW(printer, 0, 10, 1, nullptr, 0, &needed, &count);
    EXPECT_EQ(count, 0u);
    ClosePrinter(printer);
  }
}

TEST_F(JournalTest, DiscardsAnAbortedDocument) {
  auto dc = JournalRecorder::Open(u"Fax", {});
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Report.pdf"));
  ASSERT_TRUE(dc->BeginPage());
  EXPECT_FALSE(dc->EndDocument()) << "not inside a page";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  dc->AbortDocument();
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
    if (entry.path().filename().string().starts_with("job.journal")) left.push_back(entry.path());
  }
  EXPECT_TRUE(left.empty()) << "neither the journal nor its partial file stays";
}

// ---- The layout, built by hand ----

// CRC-32 (IEEE, reflected), bit by bit.
DWORD ReferenceCrc(const std::vector<BYTE>& bytes) {
  DWORD crc = 0xFFFFFFFFu;
  for (BYTE b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

void Put(std::vector<BYTE>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

struct RawRecord {
  RawRecord(WORD t, std::vector<BYTE> p = {}, WORD r = 0, std::optional<DWORD> l = std::nullopt, bool bad = false)
      : type(t), payload(std::move(p)), reserved(r), length(l), bad_crc(bad) {}
  WORD type;
  std::vector<BYTE> payload;
  WORD reserved;
  std::optional<DWORD> length;  // else the payload's
  bool bad_crc;
};

std::vector<BYTE> Build(const std::vector<RawRecord>& records, const std::string& magic = "NVJL", WORD version = 1) {
  std::vector<BYTE> out(magic.begin(), magic.end());
  Put(out, version, 2);
  Put(out, 0, 2);
  for (const RawRecord& r : records) {
    std::vector<BYTE> framed;
    Put(framed, r.type, 2);
    Put(framed, r.reserved, 2);
    Put(framed, r.length.value_or(static_cast<DWORD>(r.payload.size())), 4);
    framed.insert(framed.end(), r.payload.begin(), r.payload.end());
    DWORD crc = ReferenceCrc(framed) ^ (r.bad_crc ? 1u : 0u);
    Put(framed, crc, 4);
    out.insert(out.end(), framed.begin(), framed.end());
  }
  return out;
}

std::vector<BYTE> DocumentPayload(const std::u16string& name, const std::vector<BYTE>& devmode) {
  std::vector<BYTE> out;
  Put(out, name.size(), 4);
  for (char16_t unit : name) Put(out, unit, 2);
  Put(out, devmode.size(), 4);
  out.insert(out.end(), devmode.begin(), devmode.end());
  return out;
}

struct RawImage {
  RawImage(DWORD f = BMF_1BPP, LONG w = 8, LONG h = 2, std::vector<DWORD> p = {0x000000, 0xFFFFFF},
           std::optional<DWORD> b = std::nullopt)
      : format(f), width(w), height(h), palette(std::move(p)), bits_length(b) {}
  DWORD format;
  LONG width, height;
  std::vector<DWORD> palette;
  std::optional<DWORD> bits_length;  // else width's rows
};

std::vector<BYTE> BitmapPayload(const RawImage& image, BYTE brush_kind = 0, WORD reserved = 0) {
  std::vector<BYTE> out;
  for (LONG v : {2, 3, 10, 5}) Put(out, static_cast<DWORD>(v), 4);
  out.push_back(0xCC);
  out.push_back(brush_kind);
  Put(out, reserved, 2);
  if (brush_kind == 1) Put(out, 0x00FF00, 4);
  Put(out, image.format, 4);
  Put(out, static_cast<DWORD>(image.width), 4);
  Put(out, static_cast<DWORD>(image.height), 4);
  Put(out, image.palette.size(), 4);
  for (DWORD colour : image.palette) Put(out, colour, 4);
  std::size_t row = ((static_cast<std::size_t>(image.width) * (image.format == BMF_1BPP ? 1 : 24) + 31) / 32) * 4;
  std::size_t bytes = image.bits_length.value_or(static_cast<DWORD>(row * static_cast<std::size_t>(image.height)));
  Put(out, bytes, 4);
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(0x5A ^ i));
  return out;
}

TEST_F(JournalTest, ReadsAJournalBuiltFromTheDocumentedLayout) {
  std::vector<BYTE> bytes = Build({
      {1, DocumentPayload(u"Hand made", MakeDevmode(kBothHooks))},
      {2, {}},
      {3, BitmapPayload({})},
      {4, {}},
      {6, {}},
  });
  WriteFile(journal_, bytes);
  ASSERT_TRUE(CheckJournal(platform::FromPath(journal_))) << GetLastError();
  ASSERT_TRUE(PlayJournal(platform::FromPath(journal_), u"Fax")) << GetLastError();
  std::vector<std::string> lines = Lines(WithoutJobIds(ReadFile(port_)));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "StartDoc doc=Hand made job=N");
  EXPECT_EQ(gdi_test::WithoutCrcs({lines[2]})[0],
            "CopyBits rect=(2,3,10,5) src=fmt1 8x2 at (0,0) crc=* clip=trivial xlate=1");
}

TEST_F(JournalTest, RefusesAJournalThatIsNotWellFormed) {
  std::vector<BYTE> devmode = MakeDevmode(kBothHooks);
  RawRecord document{1, DocumentPayload(u"Doc", devmode)};
  RawRecord page{2, {}};
  RawRecord bitmap{3, BitmapPayload({})};
  RawRecord end_page{4, {}};
  RawRecord end{6, {}};
  std::vector<BYTE> cut_devmode(devmode.begin(), devmode.end() - 3);
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"an empty file", {}},
      {"another magic", Build({document, end}, "NVJX")},
      {"another version", Build({document, end}, "NVJL", 2)},
      {"no END", Build({document, page, end_page})},
      {"a record after END", Build({document, end, page})},
      {"a bitmap outside a page", Build({document, bitmap, end})},
      {"a page without its end", Build({document, page, end})},
      {"a page first", Build({page, end_page, end})},
      {"an unknown record", Build({document, {9, {}}, end})},
      {"a reserved field set", Build({document, {2, {}, 1}, end_page, end})},
      {"a wrong CRC", Build({document, {2, {}, 0, std::nullopt, true}, end_page, end})},
      {"a length past the file", Build({document, page, {3, BitmapPayload({}), 0, 100000}})},
      {"a length beyond the limit", Build({document, page, {3, {}, 0, 0xFFFFFFFF}})},
      {"a DEVMODE that is not whole", Build({{1, DocumentPayload(u"Doc", cut_devmode)}, end})},
      {"a name with a zero in it", Build({{1, DocumentPayload(std::u16string(u"A\0B", 3), devmode)}, end})},
      {"bits short of the rows", Build({document, page, {3, BitmapPayload({BMF_1BPP, 8, 2, {0, 1}, 7})}, end_page, end})},
      {"three colours for one bit", Build({document, page, {3, BitmapPayload({BMF_1BPP, 8, 2, {0, 1, 2}})}, end_page, end})},
      {"no width", Build({document, page, {3, BitmapPayload({BMF_1BPP, 0, 2, {0, 1}})}, end_page, end})},
      {"a run-length format", Build({document, page, {3, BitmapPayload({BMF_8RLE, 8, 2, {}})}, end_page, end})},
      {"an unknown brush", Build({document, page, {3, BitmapPayload({}, 3)}, end_page, end})},
      {"a page of no width", Build({document, {2, [] {
                                      std::vector<BYTE> size;
                                      Put(size, 0, 4);
                                      Put(size, 48, 4);
                                      return size;
                                    }()}, end_page, end})},
      {"a page size cut short", Build({document, {2, std::vector<BYTE>(4, 1)}, end_page, end})},
      {"bytes left in a record", Build({document, page, {3, [] {
                                          auto payload = BitmapPayload({});
                                          payload.push_back(0);
                                          return payload;
                                        }()}, end_page, end})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(journal_, c.bytes);
    driver_.Clear();
    SetLastError(0);
    EXPECT_FALSE(CheckJournal(platform::FromPath(journal_)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    DWORD job = 99;
    EXPECT_FALSE(PlayJournal(platform::FromPath(journal_), u"Fax", &job));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(job, 0u) << "no job was started";
    EXPECT_EQ(driver_.Log(), "") << "the driver saw nothing";
  }
}

TEST_F(JournalTest, RefusesEveryTruncationAndEveryFlippedByteOfARecordedJournal) {
  std::mt19937 random(8);
  {
    auto dc = JournalRecorder::Open(u"Fax", {});
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Short"));
    ASSERT_TRUE(dc->BeginPage());
    BitmapDraw draw;
    draw.destination = {1, 1, 9, 5};
    draw.source = gdi_test::RandomBitmap(random, BMF_1BPP, 8, 4);
    ASSERT_TRUE(dc->DrawBitmap(draw));
    ASSERT_TRUE(dc->EndPage());
    ASSERT_TRUE(dc->EndDocument());
  }
  std::string good = ReadFile(journal_);
  ASSERT_TRUE(CheckJournal(platform::FromPath(journal_)));
  std::filesystem::path damaged = root_.path() / "damaged.journal";
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    WriteFile(damaged, std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_FALSE(CheckJournal(platform::FromPath(damaged)));
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE(at);
    std::vector<BYTE> bytes(good.begin(), good.end());
    bytes[at] ^= static_cast<BYTE>(1u << (at % 8));
    WriteFile(damaged, bytes);
    ASSERT_FALSE(CheckJournal(platform::FromPath(damaged)));
  }
}

TEST_F(JournalTest, ReadsNoJournalThroughALink) {
  auto dc = JournalRecorder::Open(u"Fax", {});
  ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Doc"));
  ASSERT_TRUE(dc->EndDocument());
  std::filesystem::path link = root_.path() / "link.journal";
  std::filesystem::create_symlink(journal_, link);
  EXPECT_TRUE(CheckJournal(platform::FromPath(journal_)));
  EXPECT_FALSE(CheckJournal(platform::FromPath(link)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_FALSE(CheckJournal(platform::FromPath(root_.path() / "missing.journal")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace

// ---- Streaming journals ----

// Each stretch's records are added to the file, then committed: at the
// file's length, or at `commit_at` when it is set.
struct Stretch {
  std::vector<RawRecord> records;
  std::optional<std::uint64_t> commit_at = std::nullopt;
};

void SendCommit(int socket, std::uint64_t length) {
  std::vector<BYTE> bytes;
  Put(bytes, length, 8);
  ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), 8);
}

std::size_t Count(const std::string& log, const std::string& line) {
  std::vector<std::string> lines = Lines(log);
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(JournalTest, PlaysAStreamingJournalAStretchAtATimeAndFailsAtTheFirstFault) {
  std::vector<BYTE> devmode = MakeDevmode(kBothHooks);
  RawRecord document{1, DocumentPayload(u"Doc", devmode)};
  RawRecord page{2, {}};
  RawRecord bitmap{3, BitmapPayload({})};
  RawRecord bad_bitmap{3, BitmapPayload({}), 0, std::nullopt, true};
  RawRecord end_page{4, {}};
  RawRecord end{6, {}};
  struct Case {
    const char* what;
    std::vector<Stretch> stretches;
    bool delivered;
    std::size_t pages_played;
  };
  const Case cases[] = {
      {"whole, a page a stretch", {{{document}}, {{page, bitmap, end_page}}, {{page, end_page}}, {{end}}}, true, 2},
      {"the document and a page at once", {{{document, page, bitmap, end_page}}, {{end}}}, true, 1},
      // The first page plays before the journal is known to end at all.
      {"the recording stopped after a page", {{{document}}, {{page, bitmap, end_page}}}, false, 1},
      {"a bad record in the second page", {{{document}}, {{page, bitmap, end_page}}, {{page, bad_bitmap, end_page}},
                                           {{end}}}, false, 1},
      {"a commit inside a page", {{{document}}, {{page, bitmap}}, {{end_page}}, {{end}}}, false, 0},
      {"a commit past the file", {{{document}}, {{page, end_page}, 1000}, {{end}}}, false, 0},
      {"a commit that goes back", {{{document}}, {{page, end_page}}, {{}, 8}, {{end}}}, false, 1},
      {"nothing committed", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(journal_);
    std::filesystem::remove(port_);
    driver_.Clear();
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // The recorder's whole side is written first: the socket holds the
    // commits until the player reads them.
    std::vector<BYTE> file;
    for (const Stretch& stretch : c.stretches) {
      std::vector<BYTE> bytes = Build(stretch.records);
      file.insert(file.end(), bytes.begin() + (file.empty() ? 0 : 8), bytes.end());
      WriteFile(journal_, file);
      SendCommit(ends[0], stretch.commit_at.value_or(file.size()));
    }
    ::close(ends[0]);
    if (c.stretches.empty()) WriteFile(journal_, Build({document}));
    DWORD job = 0;
    SetLastError(0);
    BOOL played = platform::gdi::PlayJournalStream(platform::FromPath(journal_), ends[1], u"Fax", &job);
    ::close(ends[1]);
    EXPECT_EQ(played != FALSE, c.delivered);
    if (!c.delivered) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    EXPECT_EQ(std::filesystem::exists(port_), c.delivered);
    EXPECT_EQ(Count(driver_.Log(), "StartPage"), c.pages_played) << driver_.Log();
    EXPECT_EQ(job != 0, c.what != std::string("nothing committed")) << "the job starts with the document";
  }
}

// The print processor started as the spooler side starts it, with the
// player's end of the commits as its descriptor 3.
class PrintProcessorChild {
 public:
  PrintProcessorChild(int commits, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{PRINT_PROCESSOR_PROGRAM, "--commits", "3"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commits, 3);
    started_ = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  int Wait() {
    int status = 0;
    if (!started_ || ::waitpid(pid_, &status, 0) != pid_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

TEST_F(JournalTest, ThePrintProcessorPlaysAJournalWhileItIsRecorded) {
  std::vector<Step> steps = Document();
  std::string direct = PlayDirectly(steps);
  for (bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "recorded to its end" : "abandoned after its first page");
    std::filesystem::remove(journal_);
    std::filesystem::remove(port_);
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    auto dc = JournalRecorder::Open(u"Fax", {});
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Report.pdf", ends[0])) << GetLastError();
    ::close(ends[0]);
    PrintProcessorChild child(ends[1], {journal_.string(), "Fax"});
    ::close(ends[1]);
    ASSERT_TRUE(child.started());
    for (const Step& step : steps) {
      if (step.kind == Step::kReset) {
        EXPECT_TRUE(dc->ResetDevice(step.devmode)) << GetLastError();
        continue;
      }
      EXPECT_TRUE(dc->BeginPage());
      for (const BitmapDraw& draw : step.draws) EXPECT_TRUE(dc->DrawBitmap(draw)) << GetLastError();
      EXPECT_TRUE(dc->EndPage());
      if (!finished) break;
    }
    if (finished) {
      EXPECT_TRUE(dc->EndDocument()) << GetLastError();
    } else {
      dc->AbortDocument();
      EXPECT_FALSE(std::filesystem::exists(journal_)) << "an abandoned journal goes";
    }
    EXPECT_EQ(child.Wait(), finished ? 0 : 2);
    if (finished) {
      EXPECT_EQ(WithoutJobIds(ReadFile(port_)), WithoutJobIds(direct));
    } else {
      EXPECT_FALSE(std::filesystem::exists(port_)) << "an abandoned job is not delivered";
    }
  }
}

TEST_F(JournalTest, AStreamingRecorderHearsThatItsPlayerHasGone) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  auto dc = JournalRecorder::Open(u"Fax", {});
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(dc->BeginDocument(platform::FromPath(journal_), u"Report.pdf", ends[0]));
  ::close(ends[0]);
  ::close(ends[1]);
  ASSERT_TRUE(dc->BeginPage());
  EXPECT_FALSE(dc->EndPage()) << "the page's commit has no one to go to";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
}
