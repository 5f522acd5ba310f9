// Page data blocks: the lines that announce a block, the block itself read
// from the encoded page file, and its end.
#include <vector>

#include "brimlet/brimlet.h"
#include "pjl_record.h"
#include "platform/kernel/file_io.h"

namespace brimlet {
namespace {

// Closes a file handle on every path.
struct FileCloser {
  HANDLE file;
  ~FileCloser() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

}  // namespace

std::optional<std::vector<BYTE>> LoadPageFile(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  FileCloser closer{file};
  if (file == INVALID_HANDLE_VALUE) {
    BkLog(u"//ReadFileSetPjlCmd End (FALSE) file open error\n");
    return std::nullopt;
  }
  DWORD size_high = 0;
  DWORD size = GetFileSize(file, &size_high);
  if (size == INVALID_FILE_SIZE || size_high != 0 || size > 0x7FFFFFFFu) {
    BkLog(u"//ReadFileSetPjlCmd End (FALSE) file open error\n");
    return std::nullopt;
  }
  if (size == 0) {
    BkLog(u"//ReadFileSetPjlCmd End (FALSE) empty page file\n");
    return std::nullopt;
  }
  std::vector<BYTE> data;
  try {
    data.resize(size);
  } catch (const std::bad_alloc&) {
    BkLog(u"//ReadFileSetPjlCmd End (FALSE) memory allocate error\n");
    return std::nullopt;
  }
  DWORD read = 0;
  if (!ReadFile(file, data.data(), size, &read, nullptr) || read != size) {
    BkLog(u"//ReadFileSetPjlCmd End (FALSE) file read error\n");
    return std::nullopt;
  }
  return data;
}

DWORD AppendPageDataBlock(std::span<const BYTE> data) {
  if (!SetPjlCmdHeader(static_cast<DWORD>(data.size()))) return 0;
  AppendPjlBytes(data);
  OutText(u"]\r\n");
  CurrentPjlRecord()->page_counter += 1;
  return static_cast<DWORD>(data.size());
}

DWORD ReadFileSetPjlCmd(LPCWSTR path) {
  auto data = LoadPageFile(path);
  return data ? AppendPageDataBlock(*data) : 0;
}

}  // namespace brimlet

extern "C" BOOL WINAPI SetPjlCmdHeader(DWORD length) {
  using namespace brimlet;
  PjlCommandRecord* record = CurrentPjlRecord();
  if (!record) {
    BkLog(u"//SetPjlCmdHeader End Error g_pBkPjlCmd==nul\n");
    return FALSE;
  }
  if (record->device_kind == kDeviceFax && record->page_counter == 1) {
    // Before the first page of a fax job: the digest over that page's length.
    // Without the codec the line stays, empty, as the device expects it.
    char digest[65] = {};
    GetDigestA2(digest, 64, length);
    OutText(u"@PJL SET DIGEST=%hs\r\n", static_cast<const char*>(digest));
  }
  OutText(u"@PJL SET GDILENGTH = %d\r\n", static_cast<LONG>(length));
  bool tiff = record->device_kind == kDeviceFax || record->device_kind == kDeviceTiffFile;
  return AppendPjlText(tiff ? u"TIFDATA[" : u"PICDATA[");
}
