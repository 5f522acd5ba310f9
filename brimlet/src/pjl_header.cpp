// SetPjlCmd: the job header block before the first page of a job, and the
// lines every page carries. The blanks inside the lines are part of what the
// device reads and stay exactly as written here.
#include <cstring>

#include "brimlet/utilities.h"
#include "pjl_record.h"
#include "pjl_tables.h"
#include "pjl_text.h"
#include "platform/shell/system_info.h"

namespace brimlet {
namespace {

bool IsValidResolution(int dpi) { return dpi == 200 || dpi == 300 || dpi == 400 || dpi == 600; }
bool IsValidAngle(int angle) { return angle == 0 || angle == 90 || angle == 180 || angle == 270; }

// The staple and punch angle as the turned sheet sees it.
SHORT CorrectAngleForTurn(const PageInfo& info, const PageHeader& header) {
  int angle = header.Angle;
  if (info.BmpRotate == 0) return static_cast<SHORT>(angle);
  bool right = (info.BmpRotate == 1 && IsRightTurnPaper(header.Paper)) || info.BmpRotate == 3;
  if (right) {
    angle += 90;
    if (angle == 360) angle = 0;
  } else {
    angle = angle == 0 ? 270 : angle - 90;
  }
  return static_cast<SHORT>(angle);
}

// The angle line's value: anything but a right angle falls back to 0.
int ValidatedAngle(int angle) {
  if (IsValidAngle(angle)) return angle;
  BkLog(u"  //validateAngle Error (%d), Def:[%d]\n", angle, 0);
  return 0;
}

void WriteFaxLines(PjlCommandRecord& record, const PageHeader& header) {
  record.simple_flag = header.FaxBrowser != 0 ? 1 : 0;
  OutText(u"@PJL SET FAXBROWSER=%s\r\n", PjlWord(kFaxBrowserWords, record.simple_flag));
  if (!record.simple_flag) {
    std::u16string_view item = PjlWord(kFaxItemWords, header.FaxItem);
    OutText(u"@PJL SET FAXITEM=%s\r\n", item);
    if (item == u"TX") OutText(u"@PJL SET FAXTXDOC=%s\r\n", PjlWord(kFaxTxDocWords, header.FaxTxDocList));
  }
  std::u16string_view password = FieldText(header.UserPassword);
  if (!password.empty()) {
    std::memset(record.cUserPassword, 0, sizeof(record.cUserPassword));
    password.copy(record.cUserPassword, std::min(password.size(), kUserPasswordChars));
  }
  OutText(u"@PJL SET FAXSERVERID=%08d\r\n", GetServiceNo());
  FaxBlock& block = record.fax_block;
  if (block.lpData && block.used > 0) {
    // The send dialog's parameters belong to one job only.
    AppendPjlBytes({block.lpData, block.used});
    kMemFree(reinterpret_cast<LPVOID*>(&block.lpData));
    block.used = 0;
    block.size = 0;
  }
}

void WriteJobHeaderBlock(PjlCommandRecord& record, const PageInfo& info, PageHeader& header, BOOL gdix) {
  NextServiceNo();
  OutText(u"\x1b%%-12345X@PJL \r\n");

  if (gdix) {
    record.device_kind = kDeviceGdix;
  } else if (info.DevId == PI_DEVID_FAX) {
    record.device_kind = kDeviceFax;
    record.page_counter += 1;
  } else if (info.DevId == PI_DEVID_TIF) {
    record.device_kind = kDeviceTiffFile;
  } else {
    record.device_kind = kDeviceGdip;
  }
  OutText(u"@PJL ENTER LANGUAGE = %s\r\n", PjlWord(kEnterLanguageWords, record.device_kind));

  if (header.IsSupportedPrinter == 1) {
    OutText(u"@PJL SET SECURITY = %s\r\n", PjlWord(kSecurityWords, header.SecurityPrint));
    std::u16string_view user = FieldText(header.FaxUserName);
    if (!user.empty()) OutText(u"@PJL SET USERNAME = \"%s\"\r\n", PjlQuotedValue(user));
  }
  OutText(u"@PJL JOB NAME = \"%s\"\r\n", PjlQuotedValue(FieldText(record.document_name)));

  if (record.device_kind == kDeviceFax) WriteFaxLines(record, header);

  int copies = header.CopyNum;
  if (copies < 1 || copies > 999) {
    BkLog(u"  //validateCopyNum End Error (%d), Def:[%d]\n", copies, 1);
    copies = 1;
  }
  if (header.Collated) {
    OutText(u"@PJL SET QTY = %d\r\n", copies);
  } else {
    OutText(u"@PJL SET COPIES = %d\r\n", copies);
  }
  std::u16string_view duplex = PjlWord(kDuplexWords, header.Duplex);
  OutText(u"@PJL SET DUPLEX = %s\r\n", duplex);

  std::u16string_view staple = PjlWord(kStapleWords, header.Staple);
  std::u16string_view punch = PjlWord(kPunchWords, header.Punch);
  bool staple_on = staple != u"OFF";
  bool punch_on = punch != u"OFF";
  if (staple_on || punch_on) header.Angle = CorrectAngleForTurn(info, header);  // once per header block
  if (staple_on) {
    OutText(u"@PJL SET ANGLE       = %d\r\n", ValidatedAngle(header.Angle));
    OutText(u"@PJL SET STAPLE      = %s\r\n", staple);
    OutText(u"@PJL SET STAPLEPOINT = %s\r\n", PjlWord(kStaplePointWords, header.StaplePoint));
  }
  if (punch_on) {
    OutText(u"@PJL SET ANGLE      = %d\r\n", ValidatedAngle(header.Angle));
    OutText(u"@PJL SET PUNCH      = %s\r\n", punch);
    OutText(u"@PJL SET PUNCHHOLES = %s\r\n", PjlWord(kPunchHolesWords, header.PunchHoles));
  }
  OutText(u"@PJL SET FINISH = ");
  OutText(u"%s", std::u16string_view(staple_on && punch_on ? u"BOTH"
                                     : staple_on           ? u"STAPLE"
                                     : punch_on            ? u"PUNCH"
                                                           : u"NONE"));
  OutText(u"\r\n");
  if (duplex == u"ON" && (staple_on || punch_on)) {
    OutText(u"@PJL SET BINDING = %s\r\n", PjlWord(kBindingWords, header.DuplexBinding));
  }
  OutText(u"@PJL SET STACK       = %s\r\n", PjlWord(kStackWords, header.Stack));

  int dpi = header.Resolution;
  if (!IsValidResolution(dpi)) {
    BkLog(u"  //validateResolution End Error (%d), Def:[%d]\n", dpi, 600);
    dpi = 600;
  }
  OutText(u"@PJL SET RESOLUTION  = %d\r\n", dpi);
  OutText(u"@PJL SET ECONOMODE   = %s\r\n", PjlWord(kEconoModeWords, header.TonerSaving));
  OutText(u"@PJL SET OUTPUTORDER = %s\r\n", PjlWord(kOutputOrderWords, header.OutputOder));
  OutText(u"@PJL SET OUTBIN      = %s\r\n", PjlWord(kOutbinWords, header.Outbin));

  WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD computer_size = MAX_COMPUTERNAME_LENGTH + 1;
  if (GetComputerNameW(computer, &computer_size)) {
    OutText(u"@PJL SET OUTPUTPC = %s\r\n", std::u16string_view(computer, computer_size));
  }
  char address[16] = {};
  if (GetIPAdddress(address)) OutText(u"@PJL SET SENDERIP = %hs\r\n", static_cast<const char*>(address));

  OutText(u"@PJL SET IMAGEFORMAT = %s\r\n", PjlWord(kImageFormatWords, header.Coding));
  OutText(u"@PJL SET CRISSCROSS = %s\r\n", PjlWord(kCrissCrossWords, header.CrissCross));
}

// A page line whose word is written only when the setting changed since the
// last page; the raw value is remembered, so a fallback is not repeated either.
void WriteWordWhenChanged(SHORT value, SHORT& last, platform::WideFormatString<std::u16string_view> line,
                          const PjlValueTable& table) {
  if (value == last) return;
  OutText(line, PjlWord(table, value));
  last = value;
}

// The same for a size in pixels; a negative size is written as its default.
void WriteSizeWhenChanged(SHORT value, SHORT& last, platform::WideFormatString<int> line,
                          platform::WideFormatString<int, int> fallback_log, int fallback) {
  if (value == last) return;
  int size = value;
  if (size < 0) {
    BkLog(fallback_log, size, fallback);
    size = fallback;
  }
  OutText(line, size);
  last = value;
}

// The lines of every page; a setting that did not change since the last page is not repeated.
void WritePageLines(PjlCommandRecord& record, const PageHeader& header) {
  WriteWordWhenChanged(header.Casset, record.last_casset, u"@PJL SET INTRAY = %s\r\n", kInTrayWords);
  WriteWordWhenChanged(header.PaperType, record.last_paper_type, u"@PJL SET MEDIATYPE = %s\r\n", kMediaTypeWords);
  WriteSizeWhenChanged(header.Width, record.last_width, u"@PJL SET PAPERWIDTH = %d\r\n",
                       u"  //validatePageWidth End Error (%d), Def:[%d]\n", 4992);
  WriteSizeWhenChanged(header.Height, record.last_height, u"@PJL SET PAPERLENGTH = %d\r\n",
                       u"  //validatePageHeight End Error(%d), Def:[%d]\n", 7040);
  WriteWordWhenChanged(header.Orient, record.last_orient, u"@PJL SET ORIENTATION = %s\r\n", kOrientationWords);
  WriteWordWhenChanged(header.Paper, record.last_paper, u"@PJL SET PAPER = %s\r\n", kPaperWords);
  if (header.LetterHeadPageDuplex == 1 || header.LetterHeadPageDuplex == 2) {
    OutText(u"@PJL SET PAGEDUPLEX = %s\r\n", PjlWord(kPageDuplexWords, header.LetterHeadPageDuplex - 1));
  }
  if (header.SlowSpeedUI) OutText(u"@PJL SET SLOWSPEED = %s\r\n", PjlWord(kSlowSpeedWords, header.SlowSpeed));
  if (header.DriverNupEnable == 1) {
    int pages;
    switch (header.MultPagePrint) {
      case 0: pages = 1; break;
      case 1: pages = 2; break;
      case 3: pages = 4; break;
      case 5: pages = 8; break;
      case 9: pages = 2; break;
      default:
        BkLog(u"  //validateNup End Error(%d), Def:[%d]\n", static_cast<int>(header.MultPagePrint), 1);
        pages = 1;
    }
    OutText(u"@PJL SET DRIVERNUP = %d\r\n", pages);
  }
}

}  // namespace
}  // namespace brimlet

extern "C" BOOL WINAPI SetPjlCmd(PageInfo* info, PageHeader* header, BOOL gdix) {
  using namespace brimlet;
  PjlCommandRecord* record = CurrentPjlRecord();
  if (!record) {
    BkLog(u"//SetPjlCmd End Error g_pBkPjlCmd==nul\n");
    return FALSE;
  }
  if (!info || !header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (record->page_counter == 0) WriteJobHeaderBlock(*record, *info, *header, gdix);
  WritePageLines(*record, *header);
  return TRUE;
}
