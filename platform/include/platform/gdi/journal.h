// The print journal: a job recorded on the application side and played
// into the printer's driver on the spooler side, as Windows does with its
// spooled metafiles.
//
// Application side (the user's process):
//   auto dc = JournalRecorder::Open(u"Fax", devmode);   // DrvEnablePDEV here too
//   dc->BeginDocument(journal_path, u"Report.pdf");
//   dc->BeginPage(); dc->DrawBitmap(draw); dc->DrawText(run); ... dc->EndPage();
//   dc->EndDocument();                                  // the journal is complete
//   ... the spooler side plays it, while the device context stays open ...
//   dc.reset();                                         // DrvDisablePDEV
//
// Spooler side (a process of the local system account, NORVANE_ACCOUNT=SYSTEM):
//   PlayJournal(journal_path, u"Fax", &job_id);
// which opens the printer, starts a spooler job (StartDocPrinterW), plays the
// journal through the driver host (driver_host.h) with the printer handle as
// the driver's hDriver, so the driver writes the job with WritePrinter, and
// ends the job (EndDocPrinter delivers it through the printer's port). A
// failed or cancelled play aborts the job (AbortPrinter): nothing is delivered.
//
// The two sides' device contexts differ as they do under GDI for a spooled
// job. The application's names the printer as its log address; the
// spooler side's is made on the printer with its port as the output, so
// its log address is the port in the spooler's own notation, "<port>,
// Port" (kPortLogAddressSuffix), and a driver that scales its page only
// where it prints to the port (N-up) describes a smaller page there than
// the application drew on. Each recorded page is therefore played fitted
// into the playing device's page: every drawing call is mapped from the
// page size its PAGE record carries onto the playing PDEV's ulHorzRes x
// ulVertRes (gdi_journal_page_fit.h).
//
// File format, version 1, all numbers little-endian:
//
//   header   "NVJL"  u16 version (1)  u16 flags (0)
//   record   u16 type  u16 reserved (0)  u32 length  <length payload bytes>
//            u32 CRC-32 (IEEE) of the type, reserved, length and payload
//
//   type 1 DOCUMENT  u32 n, n UTF-16 units of the document name;
//                    u32 m, m bytes of DEVMODE (dmSize + dmDriverExtra; 0: none)
//   type 2 PAGE      i32 width, height: the recording device's page (ulHorzRes,
//                    ulVertRes), 1 to 65535 each; empty in journals from before
//                    pages carried it, and for a device that describes no
//                    page: such a page plays as drawn
//   type 3 BITMAP    i32 left, top, right, bottom; u8 ROP3; u8 brush kind
//                    (0 none, 1 solid, 2 pattern); u16 reserved (0);
//                    [u32 colour, solid brush]; image; [image, pattern brush]
//            image   u32 format (BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP,
//                    BMF_32BPP); i32 width; i32 height; u32 p, p palette
//                    colours (0x00BBGGRR); u32 b, b bytes of rows, top row first,
//                    each padded to 4 bytes
//   type 4 END_PAGE  (empty)
//   type 5 RESET     u32 m, m bytes of DEVMODE (ResetDC between pages)
//   type 6 END       (empty)
//   type 7 TEXT      u32 n, n UTF-16 units of the face (at most 31); i32 size in
//                    pixels; i32 x, y (baseline origin); u32 colour; u32 m, m UTF-16
//                    units of text (at most 32767)
//   type 8 PATH      u8 operation (0 stroke, 1 fill, 2 both); u8 flags (1 winding,
//                    2 geometric line); u8 ROP2; u8 0; f32 line width; u32 join;
//                    u32 end cap; u32 pen colour; fill: u8 kind (0, 1, 2)
//                    [u32 colour | image]; u32 figures, each: i32 x, y (start,
//                    28.4); u8 closed; u8 0; u16 0; u32 runs, each: u8 beziers;
//                    u8 0; u16 0; u32 p, p points (i32 x, y, 28.4; beziers in
//                    threes); at most 2^20 points in all
//
//   A journal is DOCUMENT, then any number of RESET and of PAGE (BITMAP |
//   TEXT | PATH)... END_PAGE, then END, and nothing after it. TEXT and PATH
//   came after the first journals; a journal without them reads as before. Every length is checked
//   against what the file still holds and against the limits of its field
//   before anything is allocated; a record whose CRC, grammar or content is
//   wrong makes the whole journal refused (ERROR_INVALID_DATA) before the
//   driver sees any of it.
//
// The recorder writes to a new file beside the journal's path (made
// exclusively, 0600, never through a link) and renames it into place at
// EndDocument, so a journal at that path is always complete.
//
// A streaming journal is played while it is recorded, as the spooler plays
// a job that is still spooling. The recorder makes it at its path and tells
// the player over a stream socket ("commits") how much of the file is
// committed, a u64 little-endian file length each time: after DOCUMENT,
// after each END_PAGE and RESET, and after END. The player checks every
// record of a committed stretch (which ends outside a page) before it plays
// any of it, so no record of a page reaches the driver before the whole page
// is known to be good; a bad record, a commit that goes back, past the file
// or into a page, or the socket closing before END fails the job: it is
// aborted, nothing after the fault is played and nothing is delivered.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/gdi/driver_host.h"

namespace platform::gdi {

inline constexpr WORD kJournalVersion = 1;

// The largest record a journal holds. A drawing whose record would be
// larger is refused (ERROR_INVALID_PARAMETER); an application that draws
// images checks its images against it before it starts a job.
inline constexpr std::size_t kJournalLargestRecordBytes = std::size_t{256} << 20;

// What the spooler side's log address adds to the port's name.
inline constexpr std::u16string_view kPortLogAddressSuffix = u", Port";

class JournalRecorder {
 public:
  // Opens a device context for a printer: opens it, finds its driver
  // (GetPrinterDriverW level 2) and enables a PDEV through the driver host
  // with `devmode` (empty: the printer's default DEVMODE). nullptr with the
  // last error.
  static std::unique_ptr<JournalRecorder> Open(std::u16string_view printer_name, std::span<const BYTE> devmode);
  // Discards an unfinished journal, disables the PDEV, unloads the driver
  // and closes the printer.
  ~JournalRecorder();
  JournalRecorder(const JournalRecorder&) = delete;
  JournalRecorder& operator=(const JournalRecorder&) = delete;

  // The device as the driver describes it (page size in ulHorzRes/ulVertRes).
  const GDIINFO& gdi_info() const;

  // With `commits` (a connected stream socket to the journal's player), the
  // journal is played while it is recorded: it is made at `journal_path`
  // itself, and the document, each page's end, each reset and the end are
  // announced as they are written (see the streaming journal above).
  BOOL BeginDocument(std::u16string_view journal_path, std::u16string_view document_name, int commits = -1);
  BOOL BeginPage();
  BOOL DrawBitmap(const BitmapDraw& draw);
  BOOL DrawText(const TextDraw& text);
  BOOL DrawPath(const PathDraw& path);
  BOOL EndPage();
  // Between pages: the device context takes a new DEVMODE (on this side
  // too), and the journal records it for the spooler side.
  BOOL ResetDevice(std::span<const BYTE> devmode);
  // Completes the journal and puts it at its path.
  BOOL EndDocument();
  // Drops the unfinished journal (AbortDoc).
  void AbortDocument();

  struct Impl;

 private:
  explicit JournalRecorder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Checks a whole journal without playing it: TRUE when it is well-formed,
// else FALSE with ERROR_INVALID_DATA (or the error opening it).
BOOL CheckJournal(std::u16string_view journal_path);

// Plays a journal as a job of `printer_name` (see above). TRUE once the job
// was delivered; `job_id` (may be null) gets the spooler's job id as soon as
// there is one. FALSE with the last error: ERROR_INVALID_DATA for a journal
// that is not well-formed (nothing was started), ERROR_PRINT_CANCELLED when
// the job was cancelled while it played, the driver's or the spooler's error
// otherwise.
BOOL PlayJournal(std::u16string_view journal_path, std::u16string_view printer_name, DWORD* job_id = nullptr);

// Plays a streaming journal as it is recorded (see above), `commits` being
// the player's end of the socket; results as PlayJournal's, and
// ERROR_INVALID_DATA too for a recording that stopped before its END.
BOOL PlayJournalStream(std::u16string_view journal_path, int commits, std::u16string_view printer_name,
                       DWORD* job_id = nullptr);

// The spooler-side program's body: `arguments` are the journal's path and
// the printer's name, after "--commits" and a descriptor number for a
// streaming journal. It makes the process the local system account, plays
// the journal and answers 0 (delivered), 1 (wrong arguments) or 2 (failed;
// the reason on standard error). SIGTERM cancels the job at its next record
// (ERROR_PRINT_CANCELLED): nothing is delivered and the spooler job goes.
int JournalPlaybackMain(std::span<const std::u16string> arguments);

}  // namespace platform::gdi
