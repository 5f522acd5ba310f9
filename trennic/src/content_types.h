// The content types of request bodies and answers, the header names of the
// requests, and the multipart boundary.
#pragma once

#include <array>

#include "classlib/cstring.h"
#include "platform/base/types.h"

namespace trennic {

struct ContentTypeRow {
  int code;
  const char* mime_type;
  const char* extension;  // with its dot; null for none
};

// Looked up in row order; the last row (code 0) ends the table and answers
// for a code that no row has.
inline constexpr std::array<ContentTypeRow, 16> ContentTypeTable = {{
    {1, "application/octet-stream", nullptr},
    {2, "application/xml", ".xml"},
    {2, "text/xml", ".xml"},
    {3, "text/html", ".html"},
    {3, "text/html", ".htm"},
    {4, "text/plain", ".txt"},
    {5, "image/tiff", ".tif"},
    {5, "image/tiff", ".tiff"},
    {6, "application/pdf", ".pdf"},
    {7, "image/jpeg", ".jpeg"},
    {7, "image/jpeg", ".jpg"},
    {7, "image/jpeg", ".jpe"},
    {8, "image/png", ".png"},
    {100, "application/x-www-form-urlencoded", nullptr},
    {101, "multipart/form-data; boundary=------Velisto", nullptr},
    {0, "application/octet-stream", nullptr},
}};

inline constexpr int kContentTypeXml = 2;
inline constexpr int kContentTypeUrlEncoded = 100;
inline constexpr int kContentTypeMultipart = 101;

// The code of the first row whose extension equals the extension of `path`
// (from its last dot, dot included), ignoring case; 0 when none does.
int ContentTypeForFile(const char* path);
// The code of the first row whose MIME type equals `mime_type` as a whole,
// ignoring case (a type with parameters matches no row); 0 when none does.
int ContentTypeForMime(const char* mime_type);
// The MIME type of the first row with `code`, the end row's for a code no
// row has.
const char* MimeTypeForCode(int code);
// MimeTypeForCode(ContentTypeForFile(path)).
const char* MimeTypeForFile(const char* path);

// Header names of the requests, by index.
enum HeaderName {
  kHeaderAccept,
  kHeaderUserAgent,
  kHeaderAuthorization,
  kHeaderDate,
  kHeaderContentType,
  kHeaderContentLength,
  kHeaderFormData,
};
inline constexpr std::array<const char*, 7> HeaderNameTable = {
    "Accept: ",         "User-Agent: ",     "Authorization: ",
    "Date: ",           "Content-Type: ",   "Content-Length: ",
    "Content-Disposition: form-data; name=",
};

// The header name, the value, the second value (when given) and CR LF.
CStringA HeaderLine(int index, const char* value, const char* second_value = nullptr);
// HeaderLine(kHeaderContentLength, the decimal length).
CStringA ContentLengthLine(DWORD length);

// The multipart boundary, and its delimiter lines: "--" and the boundary,
// and for the closing line "--" behind it too.
inline constexpr char kBoundary[] = "------Velisto";
CStringA BoundaryLine(bool closing);

}  // namespace trennic
