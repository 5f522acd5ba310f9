// Multipart bodies read back by an independent parser: Python's email
// package, as a receiver of form data parses them.
#include <gtest/gtest.h>

#include <string>

#include "codec_fixture.h"
#include "content_types.h"
#include "run_program.h"

namespace trennic::testing {
namespace {

// Prints one line per part: its form name, its content type and its
// payload in hex; and "defects" with whatever the parser found wrong.
constexpr char kParser[] = R"(
import sys
from email import policy
from email.parser import BytesParser
header = b'Content-Type: ' + sys.argv[2].encode() + b'\r\n\r\n'
with open(sys.argv[1], 'rb') as body:
    message = BytesParser(policy=policy.HTTP).parsebytes(header + body.read())
print('defects', len(message.defects), message.is_multipart())
for part in message.iter_parts():
    print(part.get_param('name', header='content-disposition'), part.get_content_type(),
          part.get_payload(decode=True).hex(), len(part.defects))
)";

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

class MultipartPeer : public TrennicTest {};

TEST_F(MultipartPeer, PythonReadsEveryPartBackByteForByte) {
  std::string file_bytes;
  for (int i = 0; i < 3000; ++i) file_bytes += static_cast<char>(i * 7 % 256);
  file_bytes += "\r\n--------Velist\r\n--";  // almost a delimiter, and line breaks of every kind
  const std::filesystem::path file = WriteFile("page.tif", file_bytes);

  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->AddFormField("version", "1");
  document->AddFormField("comment", "two\r\nlines \x95\x5C");
  document->BeginElement(kRequest);
  document->AddElement(kCommand, "LIST & <more>");
  document->EndElement();
  document->SetDataFile(file.c_str());
  ASSERT_TRUE(document->PrepareBody());
  const std::filesystem::path body = WriteFile("body.bin", BodyBytes(*document, 1000));
  ASSERT_TRUE(document->BuildXmlBody());
  std::string xml = BodyBytes(*document);
  // The XML's final CR LF is the one that opens the next delimiter line, so
  // the receiver's part ends before it.
  ASSERT_TRUE(xml.ends_with("\r\n"));
  xml.resize(xml.size() - 2);

  const platform::testing::ProgramResult parsed = platform::testing::RunProgram(
      {TRENNIC_TEST_PYTHON, "-c", kParser, body.string(), MimeTypeForCode(kContentTypeMultipart)});
  ASSERT_EQ(parsed.exit_code, 0) << parsed.errors;
  EXPECT_EQ(parsed.output, "defects 0 True\n"
                           "version text/plain " + Hex("1") + " 0\n"
                           "comment text/plain " + Hex("two\r\nlines \x95\x5C") + " 0\n"
                           "datafile application/xml " + Hex(xml) + " 0\n"
                           "binfile image/tiff " + Hex(file_bytes) + " 0\n");
  delete document;
}

}  // namespace
}  // namespace trennic::testing
