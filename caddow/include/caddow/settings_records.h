// The fax driver's persisted settings records and the code tables that give
// their numbers a meaning. Both plug-ins (Caddow and Harlune) read them.
//
//   DRVDEVMODE   5096 bytes: DEVMODEW (220), a private header (28), the
//                shared blocks (832), reserved zeros up to the end.
//   DRVSETTINGS  4888 bytes: a header (40) that stands for the DEVMODE's
//                standard part, the same shared blocks, reserved zeros.
//   DRVUSERINFO  416 bytes inside the shared blocks: the user as the
//                authentication library hands it out, the encrypted
//                password text, secure print, the remote-session flag.
//
//          DRVSETTINGS                          DRVDEVMODE
//        0 +------------------+               0 +------------------+
//          | header (40)      |                 | DEVMODEW (220)   |
//       40 +------------------+             220 +------------------+
//          | DRVBLOCKS (832)  | <-- same -->    | header (28)      |
//      872 +------------------+   bytes     248 +------------------+
//          | reserved         |                 | DRVBLOCKS (832)  |
//     4888 +------------------+            1080 +------------------+
//                                               | reserved         |
//                                          5096 +------------------+
//
// One struct holds the shared blocks and sits at settings offset 40 and
// DEVMODE offset 248, so "DEVMODE offset = settings offset + 208" holds by
// construction; the asserts below pin every offset by its settings value.
// All integers are little-endian, all text UTF-16LE terminated inside its
// field. The password field carries the codec's encrypted text, never the
// clear password.
#pragma once

#include <cstddef>

#include "pellamy/pellamy.h"
#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/spooler/devmode.h"

// ---- The user block ----

struct DRVUSERINFO {
  USERINFOW User;         // display name, user name, user group
  WCHAR Password[36];     // encrypted password text as the library returns it
  LONG SecurePrint;       // send to the user's secure-print box
  LONG RemoteSession;     // per-document remote-session mode ([UI] Other)
};
NORVANE_RECORD_SIZE(DRVUSERINFO, 416);
NORVANE_RECORD_OFFSET(DRVUSERINFO, User, 0);
NORVANE_RECORD_OFFSET(DRVUSERINFO, User.DisplayName, 0);
NORVANE_RECORD_OFFSET(DRVUSERINFO, User.UserName, 136);
NORVANE_RECORD_OFFSET(DRVUSERINFO, User.UserGroup, 272);
NORVANE_RECORD_OFFSET(DRVUSERINFO, Password, 336);
NORVANE_RECORD_OFFSET(DRVUSERINFO, SecurePrint, 408);
NORVANE_RECORD_OFFSET(DRVUSERINFO, RemoteSession, 412);

// Longest text each field keeps through validation (the field holds one
// more character for the terminator, and a little slack behind it).
inline constexpr std::size_t kUserDisplayNameMax = 64;
inline constexpr std::size_t kUserNameMax = 64;
inline constexpr std::size_t kUserGroupMax = 30;
// The password field holds the codec's seal, not the password: a seal may
// use every unit of the field but the terminator's, so no slack is left.
inline constexpr std::size_t kUserPasswordMax = sizeof(DRVUSERINFO::Password) / sizeof(WCHAR) - 1;
static_assert(kUserPasswordMax == 35);

// ---- The shared blocks (settings 40..871, DEVMODE 248..1079) ----

struct DRVBLOCKS {
  // Layout group, settings 40..135.
  LONG Copies;              // 40   1..99
  LONG Sort;                // 44   collate per copy
  LONG DocumentSize;        // 48   own paper code or -1
  LONG ReservedZero;        // 52   must be 0, else the DEVMODE is invalid
  LONG Reserved56[2];       // 56, 60
  LONG PaperSource;         // 64   0 auto, 1..5 cassettes, 6 manual, 7 cabinet, 8 roof
  LONG OutputTray;          // 68
  LONG MediaType;           // 72   0 plain, 1 transparency, 2 thick, 4 postcard
  LONG Orientation;         // 76   1 portrait, 2 landscape
  LONG ShiftOutput;         // 80
  LONG PrivateFlag;         // 84   mirrored in the headers (settings 32, DEVMODE 236)
  LONG PaperSizeFlag;       // 88   a paper size other than the document size is chosen
  LONG PaperSize;           // 92   own paper code, -1 = as the document
  LONG FitToPaper;          // 96
  LONG Zoom;                // 100  tenths of a percent
  LONG PaintCaller;         // 104  settings taken while Paint was the caller
  LONG SkipBlankPages;      // 108  Vantor.ini [RegEntry] NotBlankPaperPrinting
  LONG RotateSort;          // 112
  LONG GraphicEnhanced;     // 116
  LONG CoverSheet;          // 120
  LONG CoverSheetSource;    // 124  a paper-source choice
  LONG SecondPaperCode;     // 128  kept equal to DocumentSize
  LONG SecondOrientation;   // 132  kept equal to Orientation
  // N-up and binding group, settings 136..215.
  LONG Nup;                 // 136  0 off, 1 two, 3 four, 5 eight pages a sheet
  LONG Reserved140;         // 140
  LONG NupOrder;            // 144
  LONG Reserved148;         // 148
  LONG NupBorder;           // 152
  LONG Reserved156[4];      // 156..168
  LONG BookletPaper;        // 172
  LONG BindingPosition;     // 176  0 top, 1 left, 2 right, 3 bottom
  LONG Duplex;              // 180
  LONG BindingEdge;         // 184
  LONG MarginUnit;          // 188  1 hundredths of an inch, 0 tenths of a mm
  LONG FrontMargin;         // 192
  LONG BackMargin;          // 196
  LONG Reserved200;         // 200
  LONG Rotate180;           // 204
  LONG Reserved208[2];      // 208, 212
  // Quality group, settings 216..247.
  LONG TonerSave;           // 216
  LONG Density;             // 220  -50..50
  LONG Reserved224;         // 224
  LONG Resolution;          // 228  0 200, 1 300, 2 400, 3 600 dpi
  LONG Reserved232[3];      // 232..240
  LONG ExtraCode;           // 244  0..3 or 11
  // Device-option group, settings 248..311.
  LONG Reserved248;         // 248
  LONG OptManualTray;       // 252
  LONG OptCassette2;        // 256
  LONG OptCassette3;        // 260
  LONG OptCassette4;        // 264
  LONG OptCassette5;        // 268
  LONG OptPaperCabinet;     // 272
  LONG OptDuplexUnit;       // 276
  LONG OptShift;            // 280
  LONG OptTwoBinTray;       // 284
  LONG OptFinisher;         // 288
  LONG OptPunchKit;         // 292
  LONG OptionValue;         // 296  16 in a fresh record
  LONG Reserved300;         // 300
  LONG OptRoofCassette;     // 304  adds paper-source choice 8
  LONG Reserved308;         // 308
  // Finishing group, settings 312..375: validated, but not carried between
  // DEVMODE and settings by the conversions.
  LONG Staple;              // 312
  LONG StaplePosition;      // 316  1..5
  LONG StapleFlag;          // 320
  LONG Reserved324;         // 324
  LONG StapleUnit;          // 328
  LONG StapleDistance[2];   // 332, 336
  LONG Reserved340;         // 340
  LONG Punch;               // 344
  LONG PunchKind;           // 348  1..6
  LONG PunchFlag;           // 352
  LONG Reserved356;         // 356
  LONG PunchUnit;           // 360
  LONG PunchDistance[2];    // 364, 368
  LONG Reserved372;         // 372
  // Fax group, settings 376..447.
  LONG Reserved376;         // 376
  LONG SuccessDialog;       // 380  after a job sent to a box
  LONG Reserved384[13];     // 384..432
  LONG SubmitDocList;       // 436
  LONG SimpleMode;          // 440
  LONG JobType;             // 444  0..4
  // User group, settings 448..863.
  DRVUSERINFO UserInfo;     // 448
  // HTTP-port group, settings 864..871.
  LONG UseHttpPort;         // 864
  LONG HttpPort;            // 868
};
NORVANE_RECORD_SIZE(DRVBLOCKS, 832);

// ---- DRVSETTINGS ----

struct DRVSETTINGS {
  // Header: stands for the DEVMODE's standard part and private header.
  LONG PaperIndex;          // 0   row of PaperTable (dmPaperSize)
  LONG SourceIndex;         // 4   SourceTable index (dmDefaultSource)
  LONG Landscape;           // 8   dmOrientation is 2
  LONG Copies;              // 12  dmCopies
  LONG Collate;             // 16  dmCollate, DEVMODE header 232
  LONG ResolutionIndex;     // 20  ResolutionTable row (dmPrintQuality)
  LONG CodeAIndex;          // 24  DEVMODE header 224
  LONG CodeBIndex;          // 28  DEVMODE header 228
  LONG PrivateFlag;         // 32  DEVMODE header 236, kept equal to settings 84
  LONG Reserved36;          // 36
  DRVBLOCKS Blocks;         // 40
  BYTE Reserved[4016];      // 872..4887
};
NORVANE_RECORD_SIZE(DRVSETTINGS, 4888);
NORVANE_RECORD_OFFSET(DRVSETTINGS, PaperIndex, 0);
NORVANE_RECORD_OFFSET(DRVSETTINGS, SourceIndex, 4);
NORVANE_RECORD_OFFSET(DRVSETTINGS, Landscape, 8);
NORVANE_RECORD_OFFSET(DRVSETTINGS, Copies, 12);
NORVANE_RECORD_OFFSET(DRVSETTINGS, Collate, 16);
NORVANE_RECORD_OFFSET(DRVSETTINGS, ResolutionIndex, 20);
NORVANE_RECORD_OFFSET(DRVSETTINGS, CodeAIndex, 24);
NORVANE_RECORD_OFFSET(DRVSETTINGS, CodeBIndex, 28);
NORVANE_RECORD_OFFSET(DRVSETTINGS, PrivateFlag, 32);
NORVANE_RECORD_OFFSET(DRVSETTINGS, Reserved36, 36);
NORVANE_RECORD_OFFSET(DRVSETTINGS, Blocks, 40);
NORVANE_RECORD_OFFSET(DRVSETTINGS, Reserved, 872);

// Every named field of the shared blocks, by its settings offset.
#define NORVANE_BLOCK_OFFSET(field, offset) NORVANE_RECORD_OFFSET(DRVSETTINGS, Blocks.field, offset)
NORVANE_BLOCK_OFFSET(Copies, 40);
NORVANE_BLOCK_OFFSET(Sort, 44);
NORVANE_BLOCK_OFFSET(DocumentSize, 48);
NORVANE_BLOCK_OFFSET(ReservedZero, 52);
NORVANE_BLOCK_OFFSET(Reserved56, 56);
NORVANE_BLOCK_OFFSET(PaperSource, 64);
NORVANE_BLOCK_OFFSET(OutputTray, 68);
NORVANE_BLOCK_OFFSET(MediaType, 72);
NORVANE_BLOCK_OFFSET(Orientation, 76);
NORVANE_BLOCK_OFFSET(ShiftOutput, 80);
NORVANE_BLOCK_OFFSET(PrivateFlag, 84);
NORVANE_BLOCK_OFFSET(PaperSizeFlag, 88);
NORVANE_BLOCK_OFFSET(PaperSize, 92);
NORVANE_BLOCK_OFFSET(FitToPaper, 96);
NORVANE_BLOCK_OFFSET(Zoom, 100);
NORVANE_BLOCK_OFFSET(PaintCaller, 104);
NORVANE_BLOCK_OFFSET(SkipBlankPages, 108);
NORVANE_BLOCK_OFFSET(RotateSort, 112);
NORVANE_BLOCK_OFFSET(GraphicEnhanced, 116);
NORVANE_BLOCK_OFFSET(CoverSheet, 120);
NORVANE_BLOCK_OFFSET(CoverSheetSource, 124);
NORVANE_BLOCK_OFFSET(SecondPaperCode, 128);
NORVANE_BLOCK_OFFSET(SecondOrientation, 132);
NORVANE_BLOCK_OFFSET(Nup, 136);
NORVANE_BLOCK_OFFSET(Reserved140, 140);
NORVANE_BLOCK_OFFSET(NupOrder, 144);
NORVANE_BLOCK_OFFSET(Reserved148, 148);
NORVANE_BLOCK_OFFSET(NupBorder, 152);
NORVANE_BLOCK_OFFSET(Reserved156, 156);
NORVANE_BLOCK_OFFSET(BookletPaper, 172);
NORVANE_BLOCK_OFFSET(BindingPosition, 176);
NORVANE_BLOCK_OFFSET(Duplex, 180);
NORVANE_BLOCK_OFFSET(BindingEdge, 184);
NORVANE_BLOCK_OFFSET(MarginUnit, 188);
NORVANE_BLOCK_OFFSET(FrontMargin, 192);
NORVANE_BLOCK_OFFSET(BackMargin, 196);
NORVANE_BLOCK_OFFSET(Reserved200, 200);
NORVANE_BLOCK_OFFSET(Rotate180, 204);
NORVANE_BLOCK_OFFSET(Reserved208, 208);
NORVANE_BLOCK_OFFSET(TonerSave, 216);
NORVANE_BLOCK_OFFSET(Density, 220);
NORVANE_BLOCK_OFFSET(Reserved224, 224);
NORVANE_BLOCK_OFFSET(Resolution, 228);
NORVANE_BLOCK_OFFSET(Reserved232, 232);
NORVANE_BLOCK_OFFSET(ExtraCode, 244);
NORVANE_BLOCK_OFFSET(Reserved248, 248);
NORVANE_BLOCK_OFFSET(OptManualTray, 252);
NORVANE_BLOCK_OFFSET(OptCassette2, 256);
NORVANE_BLOCK_OFFSET(OptCassette3, 260);
NORVANE_BLOCK_OFFSET(OptCassette4, 264);
NORVANE_BLOCK_OFFSET(OptCassette5, 268);
NORVANE_BLOCK_OFFSET(OptPaperCabinet, 272);
NORVANE_BLOCK_OFFSET(OptDuplexUnit, 276);
NORVANE_BLOCK_OFFSET(OptShift, 280);
NORVANE_BLOCK_OFFSET(OptTwoBinTray, 284);
NORVANE_BLOCK_OFFSET(OptFinisher, 288);
NORVANE_BLOCK_OFFSET(OptPunchKit, 292);
NORVANE_BLOCK_OFFSET(OptionValue, 296);
NORVANE_BLOCK_OFFSET(Reserved300, 300);
NORVANE_BLOCK_OFFSET(OptRoofCassette, 304);
NORVANE_BLOCK_OFFSET(Reserved308, 308);
NORVANE_BLOCK_OFFSET(Staple, 312);
NORVANE_BLOCK_OFFSET(StaplePosition, 316);
NORVANE_BLOCK_OFFSET(StapleFlag, 320);
NORVANE_BLOCK_OFFSET(Reserved324, 324);
NORVANE_BLOCK_OFFSET(StapleUnit, 328);
NORVANE_BLOCK_OFFSET(StapleDistance, 332);
NORVANE_BLOCK_OFFSET(Reserved340, 340);
NORVANE_BLOCK_OFFSET(Punch, 344);
NORVANE_BLOCK_OFFSET(PunchKind, 348);
NORVANE_BLOCK_OFFSET(PunchFlag, 352);
NORVANE_BLOCK_OFFSET(Reserved356, 356);
NORVANE_BLOCK_OFFSET(PunchUnit, 360);
NORVANE_BLOCK_OFFSET(PunchDistance, 364);
NORVANE_BLOCK_OFFSET(Reserved372, 372);
NORVANE_BLOCK_OFFSET(Reserved376, 376);
NORVANE_BLOCK_OFFSET(SuccessDialog, 380);
NORVANE_BLOCK_OFFSET(Reserved384, 384);
NORVANE_BLOCK_OFFSET(SubmitDocList, 436);
NORVANE_BLOCK_OFFSET(SimpleMode, 440);
NORVANE_BLOCK_OFFSET(JobType, 444);
NORVANE_BLOCK_OFFSET(UserInfo, 448);
NORVANE_BLOCK_OFFSET(UseHttpPort, 864);
NORVANE_BLOCK_OFFSET(HttpPort, 868);
#undef NORVANE_BLOCK_OFFSET

// ---- DRVDEVMODE ----

inline constexpr WORD kDriverExtraSize = 4876;  // private bytes, and the size marker's value

struct DRVDEVMODE {
  DEVMODEW dm;              // 0
  // Private header.
  LONG Reserved220;         // 220
  LONG CodeA;               // 224  0, 1 or 2
  LONG CodeB;               // 228  0..3 or 11
  LONG Collate;             // 232  as dmCollate
  LONG PrivateFlag;         // 236  as settings 84
  LONG CountryCode;         // 240  LOCALE_ICOUNTRY of the user, at each build
  LONG PrivateSize;         // 244  4876; a private part without it is ignored
  DRVBLOCKS Blocks;         // 248
  BYTE Reserved[4016];      // 1080..5095
};
NORVANE_RECORD_SIZE(DRVDEVMODE, 5096);
NORVANE_RECORD_OFFSET(DRVDEVMODE, dm, 0);
NORVANE_RECORD_OFFSET(DRVDEVMODE, Reserved220, 220);
NORVANE_RECORD_OFFSET(DRVDEVMODE, CodeA, 224);
NORVANE_RECORD_OFFSET(DRVDEVMODE, CodeB, 228);
NORVANE_RECORD_OFFSET(DRVDEVMODE, Collate, 232);
NORVANE_RECORD_OFFSET(DRVDEVMODE, PrivateFlag, 236);
NORVANE_RECORD_OFFSET(DRVDEVMODE, CountryCode, 240);
NORVANE_RECORD_OFFSET(DRVDEVMODE, PrivateSize, 244);
NORVANE_RECORD_OFFSET(DRVDEVMODE, Blocks, 248);
NORVANE_RECORD_OFFSET(DRVDEVMODE, Blocks.UserInfo, 656);
NORVANE_RECORD_OFFSET(DRVDEVMODE, Blocks.HttpPort, 1076);
NORVANE_RECORD_OFFSET(DRVDEVMODE, Reserved, 1080);
static_assert(offsetof(DRVDEVMODE, Blocks) - offsetof(DRVSETTINGS, Blocks) == 208,
              "DEVMODE offset = settings offset + 208 for the shared blocks");
static_assert(sizeof(DRVDEVMODE) == sizeof(DEVMODEW) + kDriverExtraSize);

// The groups of the shared blocks, by settings offset [first, end). The
// conversions carry every group but kFinishingGroup.
struct SettingsGroup {
  std::size_t first;
  std::size_t end;
};
inline constexpr SettingsGroup kLayoutGroup{40, 136};
inline constexpr SettingsGroup kNupBindingGroup{136, 216};
inline constexpr SettingsGroup kQualityGroup{216, 248};
inline constexpr SettingsGroup kDeviceOptionGroup{248, 312};
inline constexpr SettingsGroup kFinishingGroup{312, 376};
inline constexpr SettingsGroup kFaxGroup{376, 448};
inline constexpr SettingsGroup kUserGroup{448, 864};
inline constexpr SettingsGroup kHttpPortGroup{864, 872};
inline constexpr SettingsGroup kCarriedGroups[] = {kLayoutGroup,  kNupBindingGroup, kQualityGroup, kDeviceOptionGroup,
                                                   kFaxGroup,     kUserGroup,       kHttpPortGroup};
static_assert(kLayoutGroup.first == offsetof(DRVSETTINGS, Blocks));
static_assert(kHttpPortGroup.end == offsetof(DRVSETTINGS, Blocks) + sizeof(DRVBLOCKS));
static_assert(kNupBindingGroup.first == offsetof(DRVSETTINGS, Blocks.Nup));
static_assert(kQualityGroup.first == offsetof(DRVSETTINGS, Blocks.TonerSave));
static_assert(kDeviceOptionGroup.first == offsetof(DRVSETTINGS, Blocks.Reserved248));
static_assert(kFinishingGroup.first == offsetof(DRVSETTINGS, Blocks.Staple));
static_assert(kFaxGroup.first == offsetof(DRVSETTINGS, Blocks.Reserved376));
static_assert(kUserGroup.first == offsetof(DRVSETTINGS, Blocks.UserInfo));
static_assert(kHttpPortGroup.first == offsetof(DRVSETTINGS, Blocks.UseHttpPort));

// ---- The code tables ----

// One size entry of a paper: sheet in tenths of a millimetre and in
// hundredths of an inch, printable image in hundredths of an inch, its
// offsets, and whether the page image is turned by 90 degrees on the sheet.
struct PAPERSIZEENTRY {
  SHORT WidthMm10;
  SHORT LengthMm10;
  SHORT WidthIn100;
  SHORT LengthIn100;
  SHORT ImageWidthIn100;
  SHORT ImageLengthIn100;
  SHORT OffsetX;
  SHORT OffsetY;
  SHORT Rotated;
};
NORVANE_RECORD_SIZE(PAPERSIZEENTRY, 18);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, LengthMm10, 2);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, WidthIn100, 4);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, LengthIn100, 6);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, ImageWidthIn100, 8);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, ImageLengthIn100, 10);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, OffsetX, 12);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, OffsetY, 14);
NORVANE_RECORD_OFFSET(PAPERSIZEENTRY, Rotated, 16);

struct PAPERTABLEROW {
  SHORT OwnCode;            // the driver's own paper code
  SHORT DmPaper;            // DMPAPER value
  SHORT SizeClass;          // 1 standard sheet, 0 postcard, envelope, A6
  SHORT SecondFlag;         // always 1
  SHORT NameId;             // text id of the paper name (15001...)
  SHORT BookletNameId;      // text id of the booklet name, 0 = none
  PAPERSIZEENTRY Portrait;
  PAPERSIZEENTRY Landscape;
};
NORVANE_RECORD_SIZE(PAPERTABLEROW, 48);
NORVANE_RECORD_OFFSET(PAPERTABLEROW, DmPaper, 2);
NORVANE_RECORD_OFFSET(PAPERTABLEROW, SizeClass, 4);
NORVANE_RECORD_OFFSET(PAPERTABLEROW, SecondFlag, 6);
NORVANE_RECORD_OFFSET(PAPERTABLEROW, NameId, 8);
NORVANE_RECORD_OFFSET(PAPERTABLEROW, BookletNameId, 10);
NORVANE_RECORD_OFFSET(PAPERTABLEROW, Portrait, 12);
NORVANE_RECORD_OFFSET(PAPERTABLEROW, Landscape, 30);

inline constexpr std::size_t kPaperCount = 16;

// clang-format off
inline constexpr PAPERTABLEROW PaperTable[kPaperCount] = {
  { 3,  1, 1, 1, 15001, 15201, {2159, 2794,  850, 1100,  864, 1068,  25,   2, 0}, {2794, 2159, 1100,  850, 1068,  864,   2,  25, 1}},
  {12,  6, 1, 1, 15002, 15202, {1397, 2159,  550,  850,  518,  864,   2,  25, 1}, {2159, 1397,  850,  550,  864,  518,  25,   2, 0}},
  { 4,  5, 1, 1, 15003, 15203, {2159, 3556,  850, 1400,  864, 1368,  25,   2, 0}, {3556, 2159, 1400,  850, 1368,  864,   2,  25, 1}},
  {11,  4, 1, 1, 15004, 15204, {2794, 4318, 1100, 1700, 1216, 1668,  76,   2, 0}, {4318, 2794, 1700, 1100, 1668, 1216,   2,  76, 1}},
  { 6,  8, 1, 1, 15005, 15205, {2970, 4200, 1170, 1654, 1216, 1622,  41,   2, 0}, {4200, 2970, 1654, 1170, 1622, 1216,   2,  41, 1}},
  { 0,  9, 1, 1, 15006, 15206, {2100, 2970,  827, 1170,  864, 1138,  36,   2, 0}, {2970, 2100, 1170,  827, 1138,  864,   2,  36, 1}},
  { 1, 11, 1, 1, 15007, 15207, {1480, 2100,  583,  827,  551,  864,   2,  36, 1}, {2100, 1480,  827,  583,  864,  551,  36,   2, 0}},
  { 2, 70, 0, 1, 15008, 15208, {1050, 1480,  414,  583,  864,  551, 243,   2, 0}, {1480, 1050,  583,  414,  864,  382, 158,   2, 0}},
  { 8, 12, 1, 1, 15009, 15209, {2570, 3640, 1012, 1433, 1024, 1401,  24,   2, 0}, {3640, 2570, 1433, 1012, 1401, 1024,   2,  24, 1}},
  { 9, 13, 1, 1, 15010, 15210, {1820, 2570,  717, 1012,  685, 1024,   2,  24, 1}, {2570, 1820, 1012,  717, 1024,  685,  24,   2, 0}},
  {14, 60, 1, 1, 15011, 15211, {2100, 3300,  827, 1300,  864, 1268,  36,   2, 0}, {3300, 2100, 1300,  827, 1268,  864,   2,  36, 1}},
  {13,  7, 1, 1, 15012, 15212, {1841, 2667,  725, 1050,  864, 1018,  87,   2, 0}, {2667, 1841, 1050,  725, 1216,  693, 101,   2, 0}},
  {10, 43, 0, 1, 15013,     0, {1000, 1480,  394,  583,  864,  551, 253,   2, 0}, {1480, 1000,  583,  394,  864,  362, 158,   2, 0}},
  { 7, 27, 0, 1, 15015,     0, {1100, 2200,  433,  867,  864,  835, 233,   2, 0}, {2200, 1100,  867,  433,  835,  864,   2, 233, 1}},
  { 5, 20, 0, 1, 15016,     0, {1050, 2410,  414,  949,  864,  917, 243,   2, 0}, {2410, 1050,  949,  414,  917,  864,   2, 243, 1}},
  {15, 37, 0, 1, 15017,     0, { 982, 1905,  387,  750,  864,  718, 256,   2, 0}, {1905,  982,  750,  387,  718,  864,   2, 256, 1}},
};
// clang-format on

// Own paper codes of the two default papers (by the regional measurement).
inline constexpr SHORT kOwnCodeLetter = 3;
inline constexpr SHORT kOwnCodeA4 = 0;

// Paper-source index (as stored in the private part) to DEVMODE bin code.
// Index 8 (roof cassette) has no entry; an index above 7 writes kSourceBinBeyondTable.
inline constexpr std::size_t kSourceCount = 8;
inline constexpr SHORT SourceTable[kSourceCount] = {7, 1, 3, 2, 257, 258, 4, 11};
inline constexpr SHORT kSourceBinBeyondTable = 15;

// Resolution table: {dmPrintQuality, dmYResolution, logical pixels per inch}.
struct RESOLUTIONROW {
  SHORT PrintQuality;
  SHORT YResolution;
  WORD LogPixels;
};
NORVANE_RECORD_SIZE(RESOLUTIONROW, 6);
inline constexpr std::size_t kResolutionCount = 3;
inline constexpr RESOLUTIONROW ResolutionTable[kResolutionCount] = {{200, 200, 200}, {400, 400, 400}, {600, 600, 600}};
