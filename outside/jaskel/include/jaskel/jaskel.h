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
// fixed); Jaskel keeps its working state inside them (for the encoders, a
// marker and the address of their heap state). A context is valid from a
// successful Init until its Free; a failed Init leaves nothing to free, and
// a context used before Init, after Free or with the other encoder's calls
// is refused.
//
// Errors. Every call answers TRUE, or FALSE with the last error set:
//   ERROR_INVALID_PARAMETER   a bad argument or context, rows past the page
//   ERROR_WRITE_FAULT         a write (or, while a TIFF page is written, a seek) callback failed
//   ERROR_READ_FAULT          a read or seek callback failed while reading
//   ERROR_INVALID_DATA        the file to append to holds something that is not a TIFF
//   ERROR_NOT_ENOUGH_MEMORY   memory ran out
// A callback failure at any step also makes the page's Free answer FALSE,
// so a caller that checks Free never sends a page that is not whole.
// Widths and heights are 1 to 65535 pixels.
//
// Exports are by name; the same nine functions are also listed by ordinal
// (2 to 10, in the order below) in the library's ordinal table.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"

extern "C" {

// File access through the caller. `done` receives the bytes moved; a read at
// the end of the file succeeds with fewer bytes (0 at the end), a write that
// moves fewer bytes than asked counts as failed.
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
// directions (1 to 65535). `quality` is the caller's constant 255 and is not
// used for bilevel coding. The page is one strip, CCITT T.6, MinIsWhite (the
// rows are inverted on the way in), MSB first, resolution unit inch. An
// empty file gets a new TIFF; a file that holds one (wherever its position
// stands) gets this page as a further directory. FALSE on bad arguments, a
// coding other than MMR (ERROR_INVALID_PARAMETER), or a file that is not
// empty and not a TIFF (ERROR_INVALID_DATA, the file left as it was).
BOOL TiffEncodeInit(JaskelTiffContext* context, LONG width, LONG height, LONG quality, LONG coding,
                    LONG resolution_dpi, JaskelWriteProc write, JaskelReadProc read, JaskelSeekProc seek,
                    HANDLE file);
// Encodes the next `row_count` rows (0 does nothing). Rows past the page
// height are refused (FALSE, ERROR_INVALID_PARAMETER) and nothing of that
// call is encoded; the page goes on with the next call that fits.
BOOL TiffEncodeOut(JaskelTiffContext* context, const BYTE* rows, LONG row_count);
// Completes the page in the file (rows never handed in are white) and
// releases the context, whatever the outcome. FALSE when the page could not
// be written whole, or when the TIFF it is appended to has a directory chain
// that cannot be followed (ERROR_INVALID_DATA); the earlier pages then stay
// as they were.
BOOL TiffEncodeFree(JaskelTiffContext* context);

// The same page as raw T.6 data ending with EOFB, no TIFF structure. The
// page is coded in memory; Free writes it at the file's current position,
// so nothing of a page reaches the file before its Free. Only `write` is
// used: `read` and `seek` may be null.
BOOL FaxEncodeInit(JaskelMmrContext* context, LONG width, LONG height, LONG quality, LONG coding,
                   LONG resolution_dpi, JaskelWriteProc write, JaskelReadProc read, JaskelSeekProc seek,
                   HANDLE file);
BOOL FaxEncodeOut(JaskelMmrContext* context, const BYTE* rows, LONG row_count);
BOOL FaxEncodeFree(JaskelMmrContext* context);

// Prepares a quarter turn. `height` and `width` are those of the turned page;
// the file behind `file` holds the unturned page: `width` rows of
// ((height + 15) / 16) * 2 bytes, from the file's start. Init reads nothing.
// The state owns no memory (there is no free call): each Out call reads the
// part of the file its rows need and releases it before it returns.
BOOL RotateInit(JaskelRotateState* state, LONG height, LONG width, JaskelReadProc read, JaskelSeekProc seek,
                HANDLE file);
// Writes the next `row_count` rows of the turned page into `destination`
// (row_count * ((width + 15) / 16) * 2 bytes). RotateOut turns right
// (clockwise: the unturned page's last row becomes the turned page's first
// column), LeftRotateOut turns left (counter-clockwise: the unturned page's
// last column becomes the turned page's first row); both continue from one
// position. FALSE past the last row (ERROR_INVALID_PARAMETER, nothing
// written) or when the file cannot be read or ends early (ERROR_READ_FAULT);
// a failed call leaves the position where it was.
BOOL RotateOut(JaskelRotateState* state, BYTE* destination, LONG row_count);
BOOL LeftRotateOut(JaskelRotateState* state, BYTE* destination, LONG row_count);
}
