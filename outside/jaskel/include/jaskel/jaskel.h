// Jaskel: the image encoder the page-image library drives.
//
// Three tools, each in phases the caller steps through:
//   TIFF encoder  TiffEncodeInit -> TiffEncodeOut (any number of times) -> TiffEncodeFree
//                 a one-strip CCITT T.6 (G4) TIFF page; a file that already
//                 holds pages gets the new page appended as a further page.
//   MMR encoder   FaxEncodeInit -> FaxEncodeOut ... -> FaxEncodeFree
//                 the raw T.6 data of one page, ending with its EOFB.
//   Rotation      RotateInit -> RotateOut / LeftRotateOut ...
//                 a quarter turn of a page whose rows lie in a file.
//
// Rows. Every row handed in or out holds ((width + 15) / 16) * 2 bytes, one bit
// a pixel, most significant bit first, 1 = white and 0 = black (the page
// record's convention). Bits past the width are ignored on input and 0 on output.
//
// Files. The encoder never opens a file itself: it reaches the file behind the
// caller's handle only through the three callbacks the caller passes, so the
// caller keeps its own file access (and its failures) in one place.
//
// Contexts. The caller owns the context and state blocks (their sizes are
// fixed); Jaskel keeps its working state inside them. A context is valid from
// a successful Init until its Free; a failed Init leaves nothing to free.
//
// Exports are by name; the same nine functions are also listed by ordinal
// (2 to 10, in the order below) in the library's ordinal table.
#pragma once

#include "platform/record.h"
#include "platform/types.h"

extern "C" {

// File access through the caller. `done` receives the bytes moved; a read at
// the end of the file succeeds with fewer bytes (0 at the end).
using JaskelWriteProc = BOOL (*)(HANDLE file, const void* buffer, DWORD count, DWORD* done);
using JaskelReadProc = BOOL (*)(HANDLE file, void* buffer, DWORD count, DWORD* done);
// Moves the file position as SetFilePointer does (method FILE_BEGIN 0,
// FILE_CURRENT 1, FILE_END 2) and returns the new position, or 0xFFFFFFFF on failure.
using JaskelSeekProc = DWORD (*)(HANDLE file, LONG distance, DWORD method);

struct JaskelTiffContext {
  BYTE opaque[1976];
};
struct JaskelMmrContext {
  BYTE opaque[984];
};
struct JaskelRotateState {
  BYTE opaque[48];
};
NORVANE_RECORD_SIZE(JaskelTiffContext, 1976);
NORVANE_RECORD_SIZE(JaskelMmrContext, 984);
NORVANE_RECORD_SIZE(JaskelRotateState, 48);

// The only coding the encoders take: MMR (ITU-T T.6).
inline constexpr LONG kJaskelCodingMmr = 1;

// Starts a page of `width` x `height` pixels at `resolution_dpi` in both
// directions. `quality` is the caller's constant 255 and is not used for
// bilevel coding. FALSE (with the last error set) on bad arguments, a coding
// other than MMR, or a file that cannot be read as TIFF when it is not empty.
BOOL TiffEncodeInit(JaskelTiffContext* context, LONG width, LONG height, LONG quality, LONG coding,
                    LONG resolution_dpi, JaskelWriteProc write, JaskelReadProc read, JaskelSeekProc seek,
                    HANDLE file);
// Encodes the next `row_count` rows. Rows past the page height are refused
// (FALSE, ERROR_INVALID_PARAMETER) and nothing of that call is encoded.
BOOL TiffEncodeOut(JaskelTiffContext* context, const BYTE* rows, LONG row_count);
// Completes the page in the file (rows never handed in are white) and
// releases the context. FALSE when the page could not be written.
BOOL TiffEncodeFree(JaskelTiffContext* context);

BOOL FaxEncodeInit(JaskelMmrContext* context, LONG width, LONG height, LONG quality, LONG coding,
                   LONG resolution_dpi, JaskelWriteProc write, JaskelReadProc read, JaskelSeekProc seek,
                   HANDLE file);
BOOL FaxEncodeOut(JaskelMmrContext* context, const BYTE* rows, LONG row_count);
BOOL FaxEncodeFree(JaskelMmrContext* context);

// Prepares a quarter turn. `height` and `width` are those of the turned page;
// the file behind `file` holds the unturned page: `width` rows of
// ((height + 15) / 16) * 2 bytes, from the file's start.
BOOL RotateInit(JaskelRotateState* state, LONG height, LONG width, JaskelReadProc read, JaskelSeekProc seek,
                HANDLE file);
// Writes the next `row_count` rows of the turned page into `destination`
// (row_count * ((width + 15) / 16) * 2 bytes). RotateOut turns right
// (clockwise: the unturned page's last row becomes the turned page's first
// column), LeftRotateOut turns left (counter-clockwise). FALSE past the last row
// or when the file cannot be read.
BOOL RotateOut(JaskelRotateState* state, BYTE* destination, LONG row_count);
BOOL LeftRotateOut(JaskelRotateState* state, BYTE* destination, LONG row_count);
}
