#include "page_encoder.h"

#include "platform/kernel/file_io.h"

namespace brimlet {
namespace {

constexpr PageEncoder kJaskel = {TiffEncodeInit, TiffEncodeOut, TiffEncodeFree, FaxEncodeInit, FaxEncodeOut,
                                 FaxEncodeFree,  RotateInit,    RotateOut,      LeftRotateOut};

const PageEncoder* g_encoder = &kJaskel;

}  // namespace

const PageEncoder& CurrentEncoder() { return *g_encoder; }

BOOL EncoderWrite(HANDLE file, const void* buffer, DWORD count, DWORD* done) {
  DWORD written = 0;
  BOOL ok = WriteFile(file, buffer, count, &written, nullptr);
  if (done) *done = written;
  return ok && written == count;
}

BOOL EncoderRead(HANDLE file, void* buffer, DWORD count, DWORD* done) {
  DWORD read = 0;
  BOOL ok = ReadFile(file, buffer, count, &read, nullptr);
  if (done) *done = read;
  return ok;
}

DWORD EncoderSeek(HANDLE file, LONG distance, DWORD method) { return SetFilePointer(file, distance, nullptr, method); }

namespace testing {
void SetEncoderForTesting(const PageEncoder* encoder) { g_encoder = encoder ? encoder : &kJaskel; }
const PageEncoder& JaskelEncoder() { return kJaskel; }
}  // namespace testing

}  // namespace brimlet
