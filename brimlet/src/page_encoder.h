// The image encoder as the page exchange calls it: Jaskel's nine entry
// points in one table, so a test can put a failing encoder in its place.
#pragma once

#include "jaskel/jaskel.h"

namespace brimlet {

struct PageEncoder {
  decltype(&TiffEncodeInit) tiff_init;
  decltype(&TiffEncodeOut) tiff_out;
  decltype(&TiffEncodeFree) tiff_free;
  decltype(&FaxEncodeInit) mmr_init;
  decltype(&FaxEncodeOut) mmr_out;
  decltype(&FaxEncodeFree) mmr_free;
  decltype(&RotateInit) rotate_init;
  decltype(&RotateOut) rotate_right;
  decltype(&LeftRotateOut) rotate_left;
};

// The encoder in use: Jaskel unless a test replaced it.
const PageEncoder& CurrentEncoder();

// The library's file accessors that the encoder works through.
BOOL EncoderWrite(HANDLE file, const void* buffer, DWORD count, DWORD* done);
BOOL EncoderRead(HANDLE file, void* buffer, DWORD count, DWORD* done);
DWORD EncoderSeek(HANDLE file, LONG distance, DWORD method);

namespace testing {
// Puts `encoder` in Jaskel's place (null: Jaskel again).
void SetEncoderForTesting(const PageEncoder* encoder);
// Jaskel's own table, for a test encoder that fails only some calls.
const PageEncoder& JaskelEncoder();
}  // namespace testing

}  // namespace brimlet
