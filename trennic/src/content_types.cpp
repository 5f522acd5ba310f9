#include "content_types.h"

#include <cstring>

namespace trennic {

int ContentTypeForFile(const char* path) {
  if (path == nullptr) return 0;
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return 0;
  const CStringA extension(dot);
  for (const ContentTypeRow& row : ContentTypeTable) {
    if (row.extension != nullptr && extension.CompareNoCase(row.extension) == 0) return row.code;
  }
  return 0;
}

int ContentTypeForMime(const char* mime_type) {
  if (mime_type == nullptr) return 0;
  const CStringA wanted(mime_type);
  for (const ContentTypeRow& row : ContentTypeTable) {
    if (wanted.CompareNoCase(row.mime_type) == 0) return row.code;
  }
  return 0;
}

const char* MimeTypeForCode(int code) {
  for (const ContentTypeRow& row : ContentTypeTable) {
    if (row.code == code) return row.mime_type;
  }
  return ContentTypeTable.back().mime_type;
}

const char* MimeTypeForFile(const char* path) { return MimeTypeForCode(ContentTypeForFile(path)); }

CStringA HeaderLine(int index, const char* value, const char* second_value) {
  CStringA line(HeaderNameTable.at(static_cast<std::size_t>(index)));
  line += value;
  line += second_value;
  line += "\r\n";
  return line;
}

CStringA ContentLengthLine(DWORD length) {
  CStringA value;
  value.Format("%u", length);
  return HeaderLine(kHeaderContentLength, value);
}

CStringA BoundaryLine(bool closing) {
  CStringA line("--");
  line += kBoundary;
  if (closing) line += "--";
  return line;
}

}  // namespace trennic
