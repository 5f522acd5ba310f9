// Request bodies: the exact bytes of each kind, read in pieces of every size,
// and the bodies that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codec_fixture.h"
#include "content_types.h"
#include "module_log.h"

namespace trennic::testing {
namespace {

constexpr char kDeclarationLine[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr char kOpening[] = "--------Velisto\r\n";
constexpr char kClosing[] = "\r\n--------Velisto--";

// Piece sizes of ReadBody: one byte, odd sizes that cut every part, and more
// than the whole body.
constexpr DWORD kPieces[] = {1, 3, 7, 64, 65536};

class RequestBodyTest : public DocumentFixture {
 protected:
  // Prepares the body and checks that every piece size reads the same bytes,
  // as many as GetRequestLength announced.
  std::string Body() {
    std::string first;
    for (DWORD piece : kPieces) {
      SCOPED_TRACE(piece);
      EXPECT_TRUE(document_->PrepareBody()) << document_->GetLastError();
      const DWORD announced = document_->GetRequestLength();
      const std::string body = BodyBytes(*document_, piece);
      EXPECT_EQ(body.size(), announced);
      if (piece == kPieces[0]) first = body;
      EXPECT_EQ(body, first);
    }
    return first;
  }

  // A cover-page-like request: the element JOB { COMMAND "LIST" }.
  void AddTree() {
    document_->BeginElement(kRequest);
    document_->AddElement(kCommand, "LIST");
    document_->EndElement();
  }

  std::string DataFile(const char* name, const std::string& bytes) {
    const std::filesystem::path path = WriteFile(name, bytes);
    document_->SetDataFile(path.c_str());
    return path.string();
  }

  static std::string Numbered(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += static_cast<char>('A' + i % 26);
    return bytes;
  }
};

TEST_F(RequestBodyTest, ATreeAloneIsAnXmlBody) {
  AddTree();
  EXPECT_EQ(Body(), std::string(kDeclarationLine) + "<REQUEST><COMMAND>LIST</COMMAND></REQUEST>\r\n");
  EXPECT_EQ(document_->BodyContentType(), 2);
}

struct QueryCase {
  const char* what;
  std::initializer_list<std::pair<const char*, const char*>> fields;
  const char* body;
};

TEST_F(RequestBodyTest, FormFieldsAloneAreUrlEncoded) {
  const QueryCase cases[] = {
      {"one field", {{"a", "b"}}, "a=b"},
      {"two fields", {{"a", "b"}, {"c", "d"}}, "a=b&c=d"},
      {"a field with an empty name is left out", {{"", "x"}, {"c", "d"}}, "c=d"},
      {"an empty value", {{"a", ""}}, "a="},
      {"values are UTF-8 and form-encoded", {{"n m", "a b&=\x95\x5C"}}, "n+m=a+b%26%3D%E8%A1%A8"},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.what);
    document_->Reset();
    for (const auto& [name, value] : c.fields) document_->AddFormField(name, value);
    EXPECT_EQ(Body(), c.body);
    EXPECT_EQ(document_->BodyContentType(), 100);
  }
  document_->Reset();
  EXPECT_EQ(Body(), "");
  EXPECT_EQ(document_->BodyContentType(), 100);
}

TEST_F(RequestBodyTest, FieldsWithAFileAreMultipart) {
  document_->AddFormField("version", "1");
  DataFile("page.TIF", std::string("II*\0\r\n--", 8));
  EXPECT_EQ(Body(), std::string(kOpening) +
                        "Content-Disposition: form-data; name=\"version\"\r\n"
                        "\r\n"
                        "1\r\n" +
                        kOpening +
                        "Content-Disposition: form-data; name=\"binfile\"\r\n"
                        "Content-Type: image/tiff\r\n"
                        "\r\n" +
                        std::string("II*\0\r\n--", 8) + kClosing);
  EXPECT_EQ(document_->BodyContentType(), 101);
}

TEST_F(RequestBodyTest, FieldsWithATreeAreMultipart) {
  document_->AddFormField("version", "1");
  AddTree();
  EXPECT_EQ(Body(), std::string(kOpening) +
                        "Content-Disposition: form-data; name=\"version\"\r\n"
                        "\r\n"
                        "1\r\n" +
                        kOpening +
                        "Content-Disposition: form-data; name=\"datafile\"\r\n"
                        "Content-Type: application/xml\r\n"
                        "\r\n" +
                        kDeclarationLine + "<REQUEST><COMMAND>LIST</COMMAND></REQUEST>\r\n" + kClosing);
}

TEST_F(RequestBodyTest, ATreeWithAFileIsMultipartWithoutFields) {
  AddTree();
  DataFile("scan.bin", "\x01\x02");
  EXPECT_EQ(Body(), std::string(kOpening) +
                        "Content-Disposition: form-data; name=\"datafile\"\r\n"
                        "Content-Type: application/xml\r\n"
                        "\r\n" +
                        kDeclarationLine + "<REQUEST><COMMAND>LIST</COMMAND></REQUEST>\r\n" + kOpening +
                        "Content-Disposition: form-data; name=\"binfile\"\r\n"
                        "Content-Type: application/octet-stream\r\n"
                        "\r\n"
                        "\x01\x02" +
                        kClosing);
  EXPECT_EQ(document_->BodyContentType(), 101);
}

struct RangeCase {
  const char* what;
  DWORD offset;
  DWORD length;
  std::size_t first;
  std::size_t count;
};
constexpr RangeCase kRangeCases[] = {
    {"offset 10, length 5", 10, 5, 10, 5},
    {"from the offset to the end", 90, 0, 90, 10},
    {"a length from the start", 0, 7, 0, 7},
    {"a length past the end", 95, 50, 95, 5},
    {"offset at the end", 100, 5, 0, 0},
    {"offset past the end", 150, 0, 0, 0},
};

TEST_F(RequestBodyTest, AFileAloneIsItsRange) {
  const std::string bytes = Numbered(100);
  DataFile("page.pdf", bytes);
  EXPECT_EQ(Body(), bytes);
  EXPECT_EQ(document_->BodyContentType(), 6);
  for (const RangeCase& c : kRangeCases) {
    SCOPED_TRACE(c.what);
    CQelCmd* document = CQelCmd::Create(kTestTags);
    document->SetDataFile((folder_.path() / "page.pdf").c_str());
    document->SetDataRange(c.offset, c.length);
    ASSERT_TRUE(document->PrepareBody());
    EXPECT_EQ(BodyBytes(*document, 3), bytes.substr(c.first, c.count));
    // The range holds for every body of the document, not only the first.
    ASSERT_TRUE(document->PrepareBody());
    EXPECT_EQ(BodyBytes(*document), bytes.substr(c.first, c.count));
    delete document;
  }
  // Zeros leave offset and length as they were.
  document_->SetDataRange(10, 5);
  document_->SetDataRange(0, 0);
  EXPECT_EQ(Body(), bytes.substr(10, 5));
}

TEST_F(RequestBodyTest, AFileOfAnUnknownTypeGoesWithCodeZero) {
  DataFile("page.bin", "x");
  EXPECT_EQ(Body(), "x");
  EXPECT_EQ(document_->BodyContentType(), 0);
  EXPECT_STREQ(MimeTypeForCode(document_->BodyContentType()), "application/octet-stream");
}

TEST_F(RequestBodyTest, UsbFramingWrapsTheRequest) {
  AddTree();
  const std::string xml = std::string(kDeclarationLine) + "<REQUEST><COMMAND>LIST</COMMAND></REQUEST>\r\n";
  ASSERT_TRUE(document_->PrepareUsbRequest(CQelCmd::kMethodPost, "/cmd", TRUE));
  EXPECT_EQ(BodyBytes(*document_, 5), "\x1B%12345X\r\nPOST /cmd USB\r\nContent-Length: " + std::to_string(xml.size()) +
                                          "\r\n\r\n" + xml + "\x1B%12345X");
  ASSERT_TRUE(document_->PrepareUsbRequest(CQelCmd::kMethodGet, "/cmd?x=1", FALSE));
  EXPECT_EQ(BodyBytes(*document_), "GET /cmd?x=1 USB\r\n");
}

TEST_F(RequestBodyTest, GetCarriesTheFieldsInItsUrl) {
  document_->AddFormField("a", "b c");
  document_->AddFormField("d", "e");
  CStringA url;
  CStringA query;
  ASSERT_TRUE(document_->BuildUrlQuery(CQelCmd::kMethodGet, "/cgi", url, query));
  EXPECT_EQ(url, "/cgi?a=b+c&d=e");
  EXPECT_EQ(query, "");
  ASSERT_TRUE(document_->BuildUrlQuery(CQelCmd::kMethodPost, "/cgi", url, query));
  EXPECT_EQ(url, "/cgi");
  EXPECT_EQ(query, "a=b+c&d=e");
  document_->Reset();
  ASSERT_TRUE(document_->BuildUrlQuery(CQelCmd::kMethodGet, "/cgi", url, query));
  EXPECT_EQ(url, "/cgi");
}

// ---- Refused bodies ----

class RefusedBodyTest : public RequestBodyTest {
 protected:
  void SetUp() override {
    RequestBodyTest::SetUp();
    SwitchLogOn();
  }
  // PrepareBody fails with `error`, sends nothing and logs `message`.
  void ExpectRefused(DWORD error, const char* message) {
    EXPECT_FALSE(document_->PrepareBody());
    EXPECT_EQ(document_->GetLastError(), error);
    EXPECT_EQ(document_->GetRequestLength(), 0u);
    if (message != nullptr) {
      EXPECT_NE(LogText().find("Message: " + std::string(message) + "\r\n"), std::string::npos) << LogText();
    }
  }
};

constexpr char kBoundaryInPart[] = "A part of the body holds the multipart boundary.";

TEST_F(RefusedBodyTest, AFormValueThatHoldsTheBoundary) {
  document_->AddFormField("version", "1\r\n--------Velisto--");
  AddTree();
  ExpectRefused(160, kBoundaryInPart);
}

TEST_F(RefusedBodyTest, AnXmlPartThatHoldsTheBoundary) {
  document_->AddFormField("version", "1");
  document_->AddElement(kName, "x ------Velisto y");
  ExpectRefused(160, kBoundaryInPart);
}

TEST_F(RefusedBodyTest, AFilePartThatHoldsTheBoundaryAcrossTheSeamOfItsPieces) {
  document_->AddFormField("version", "1");
  DataFile("page.tif", std::string(65530, 'a') + "------Velisto" + "b");
  ExpectRefused(160, kBoundaryInPart);
  // The same bytes alone are a raw body, which has no boundary to break.
  CQelCmd* raw = CQelCmd::Create(kTestTags);
  raw->SetDataFile((folder_.path() / "page.tif").c_str());
  EXPECT_TRUE(raw->PrepareBody());
  delete raw;
}

TEST_F(RefusedBodyTest, AFileRangeOutsideTheBoundaryIsSent) {
  document_->AddFormField("version", "1");
  DataFile("page.tif", "abc------Velisto");
  document_->SetDataRange(0, 3);
  EXPECT_TRUE(document_->PrepareBody());
  EXPECT_NE(BodyBytes(*document_).find("\r\n\r\nabc\r\n--------Velisto--"), std::string::npos);
}

TEST_F(RefusedBodyTest, AFormNameThatWouldEndItsHeader) {
  for (const char* name : {"a\"b", "a\r\nb", "a\nb"}) {
    SCOPED_TRACE(name);
    document_->Reset();
    document_->AddFormField(name, "1");
    DataFile("page.tif", "x");
    ExpectRefused(160, "A form field name holds a character that would end its header.");
  }
}

TEST_F(RefusedBodyTest, AMissingDataFile) {
  document_->SetDataFile((folder_.path() / "missing.tif").c_str());
  ExpectRefused(2, nullptr);
  EXPECT_NE(LogText().find(") : CFileException Error(2)\r\nMessage: "), std::string::npos) << LogText();
}

// A file that shrinks while it is sent fails the request: the length was
// announced, and a shorter body would hang or mislead the receiver.
TEST_F(RefusedBodyTest, AFileThatShrinksWhileItIsSent) {
  for (bool multipart : {false, true}) {
    SCOPED_TRACE(multipart ? "multipart" : "raw file");
    document_->Reset();
    if (multipart) document_->AddFormField("version", "1");
    const std::string path = DataFile("page.tif", Numbered(10000));
    ASSERT_TRUE(document_->PrepareBody());
    BYTE buffer[512];
    DWORD count = 0;
    ASSERT_TRUE(document_->ReadBody(buffer, sizeof(buffer), count));
    std::filesystem::resize_file(path, 1000);
    BOOL read = TRUE;
    while (read && count > 0) read = document_->ReadBody(buffer, sizeof(buffer), count);
    EXPECT_FALSE(read);
    EXPECT_EQ(document_->GetLastError(), 38u);  // ERROR_HANDLE_EOF
    EXPECT_EQ(document_->GetRequestLength(), 0u);
    EXPECT_NE(LogText().find("Message: The data file ended before its range was sent.\r\n"), std::string::npos);
  }
}

// ---- The content-type table ----

struct FileTypeCase {
  const char* path;
  int code;
  const char* mime;
};
constexpr FileTypeCase kFileTypes[] = {
    {"a.xml", 2, "application/xml"},  {"a.HTM", 3, "text/html"},      {"a.html", 3, "text/html"},
    {"a.txt", 4, "text/plain"},       {"a.tif", 5, "image/tiff"},     {"a.Tiff", 5, "image/tiff"},
    {"a.pdf", 6, "application/pdf"},  {"a.jpeg", 7, "image/jpeg"},    {"a.jpg", 7, "image/jpeg"},
    {"a.jpe", 7, "image/jpeg"},       {"a.png", 8, "image/png"},      {"dir.d/a", 0, "application/octet-stream"},
    {"a.tar.pdf", 6, "application/pdf"}, {"noextension", 0, "application/octet-stream"},
    {"a.", 0, "application/octet-stream"},
};

TEST(ContentTypeTest, FilesByTheirExtension) {
  for (const FileTypeCase& c : kFileTypes) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ContentTypeForFile(c.path), c.code);
    EXPECT_STREQ(MimeTypeForFile(c.path), c.mime);
  }
}

TEST(ContentTypeTest, AnswersByTheirWholeMimeType) {
  EXPECT_EQ(ContentTypeForMime("text/xml"), 2);
  EXPECT_EQ(ContentTypeForMime("TEXT/XML"), 2);
  EXPECT_EQ(ContentTypeForMime("text/xml; charset=UTF-8"), 0);
  EXPECT_EQ(ContentTypeForMime("application/octet-stream"), 1);
  EXPECT_EQ(ContentTypeForMime("image/gif"), 0);
  EXPECT_EQ(ContentTypeForMime(nullptr), 0);
  // The type sent for a code is its first row's.
  EXPECT_STREQ(MimeTypeForCode(2), "application/xml");
  EXPECT_STREQ(MimeTypeForCode(101), "multipart/form-data; boundary=------Velisto");
  EXPECT_STREQ(MimeTypeForCode(55), "application/octet-stream");
}

TEST(ContentTypeTest, HeaderLines) {
  EXPECT_EQ(HeaderLine(kHeaderContentType, "text/xml"), "Content-Type: text/xml\r\n");
  EXPECT_EQ(HeaderLine(kHeaderAuthorization, "Basic ", "dTpw"), "Authorization: Basic dTpw\r\n");
  EXPECT_EQ(ContentLengthLine(4294967295u), "Content-Length: 4294967295\r\n");
  EXPECT_EQ(BoundaryLine(false), "--------Velisto");
  EXPECT_EQ(BoundaryLine(true), "--------Velisto--");
}

}  // namespace
}  // namespace trennic::testing
