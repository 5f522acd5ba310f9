// Documents written as XML: the exact bytes, the encrypted texts, and the
// XML read back by libxml2's xmllint.
#include <gtest/gtest.h>

#include <string>

#include "codec_fixture.h"
#include "run_program.h"
#include "xml_text.h"

namespace trennic::testing {
namespace {

constexpr char kDeclarationLine[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

class XmlWriterTest : public TrennicTest {
 protected:
  // The document's XML body.
  std::string XmlOf(CQelCmd& document) {
    EXPECT_TRUE(document.BuildXmlBody()) << document.GetLastError();
    return BodyBytes(document);
  }
  // The text between <tag> and </tag> in `xml`.
  static std::string Between(const std::string& xml, const std::string& tag) {
    const std::size_t start = xml.find("<" + tag + ">");
    const std::size_t end = xml.find("</" + tag + ">");
    if (start == std::string::npos || end == std::string::npos) return "<missing>";
    return xml.substr(start + tag.size() + 2, end - start - tag.size() - 2);
  }
};

TEST_F(XmlWriterTest, ADocumentIsTheDeclarationLineAndOneLineOfElements) {
  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->AddElement(kResult, "x");
  EXPECT_EQ(XmlOf(*document), std::string(kDeclarationLine) + "<RESULT>x</RESULT>\r\n");

  document->Reset();
  document->BeginElement(kRequest);
  document->AddElement(kCommand, "GETUSERLIST");
  CXmlNode* param = document->BeginElement(kParam);
  param->m_strAttributes = "k=\"1\"";
  document->AddElement(kUserName, "taro & <jiro> \"'");
  document->AddElement(kName, nullptr);
  document->EndElement();
  document->EndElement();
  EXPECT_EQ(XmlOf(*document), std::string(kDeclarationLine) +
                                  "<REQUEST><COMMAND>GETUSERLIST</COMMAND><PARAM k=\"1\">"
                                  "<USER_NAME>taro &amp; &lt;jiro&gt; &quot;&apos;</USER_NAME><NAME></NAME>"
                                  "</PARAM></REQUEST>\r\n");
  delete document;
}

TEST_F(XmlWriterTest, AnsiTextGoesOutAsUtf8) {
  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->AddElement(kName, "\x95\x5C\x83\x41");  // U+8868 U+30A2 in code page 932
  EXPECT_EQ(Between(XmlOf(*document), "NAME"), "\xE8\xA1\xA8\xE3\x82\xA2");
  delete document;
}

TEST_F(XmlWriterTest, MarkedTextsAreEncryptedWithTheDateKey) {
  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->AddElement(kUserName, "taro");
  CXmlNode* password = document->AddElement(kPassword, "s3cret&<");
  password->m_dwFlags |= CXmlNode::kEncryptText;
  document->SetDateKey(kDateKey);
  const std::string xml = XmlOf(*document);
  EXPECT_EQ(xml.find("s3cret"), std::string::npos);
  EXPECT_EQ(Between(xml, "USER_NAME"), "taro");
  EXPECT_EQ(DecryptWithDate(Between(xml, "PASSWORD"), kDateKey), "s3cret&<");
  EXPECT_TRUE(document->HoldsEncryptedText());

  // A marked empty text is encrypted too when there is a key ...
  password->m_strText.Empty();
  const std::string empty = Between(XmlOf(*document), "PASSWORD");
  EXPECT_FALSE(empty.empty());
  EXPECT_EQ(DecryptWithDate(empty, kDateKey), "");
  // ... and an empty element without one.
  document->SetDateKey("");
  EXPECT_EQ(Between(XmlOf(*document), "PASSWORD"), "");

  // A mark taken away again leaves the text as it is.
  password->m_strText = "plain";
  password->m_dwFlags &= ~CXmlNode::kEncryptText;
  EXPECT_EQ(Between(XmlOf(*document), "PASSWORD"), "plain");
  delete document;
}

TEST_F(XmlWriterTest, AMarkedTextWithoutAKeyIsRefusedNotWrittenInTheClear) {
  SwitchLogOn();
  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->AddElement(kPassword, "s3cret")->m_dwFlags |= CXmlNode::kEncryptText;
  EXPECT_FALSE(document->BuildXmlBody());
  EXPECT_EQ(document->GetLastError(), 160u);
  EXPECT_EQ(document->GetRequestLength(), 0u);
  EXPECT_NE(LogText().find("Message: A text marked for encryption has no date key.\r\n"), std::string::npos);
  EXPECT_EQ(LogText().find("s3cret"), std::string::npos);
  delete document;
}

TEST_F(XmlWriterTest, AKeyThatIsNotADateKeyFailsTheBody) {
  SwitchLogOn();
  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->AddElement(kPassword, "s3cret")->m_dwFlags |= CXmlNode::kEncryptText;
  document->SetDateKey("not a date");
  EXPECT_FALSE(document->PrepareBody());
  EXPECT_EQ(document->GetLastError(), 160u);
  EXPECT_NE(LogText().find(") : QelPasswordEncryptWithDate Error(999)\r\n"), std::string::npos) << LogText();
  delete document;
}

TEST_F(XmlWriterTest, TagsAreWrittenAsTheyAre) {
  CMemXmlFile stream;
  stream.WriteTag(CMemXmlFile::kStartTag, "a", "k=\"&\"");
  stream.WriteTag(CMemXmlFile::kEndTag, "a", "ignored-for-none");
  stream.WriteTag(CMemXmlFile::kStartTag, "b", nullptr);
  stream.WriteDeclaration();
  EXPECT_EQ(StreamBytes(stream), "<a k=\"&\"></a ignored-for-none><b><?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TEST_F(XmlWriterTest, PrependTextPutsTextBeforeTheWholeContent) {
  CMemXmlFile stream;
  stream.PrependText(nullptr);
  stream.PrependText("");
  EXPECT_EQ(stream.GetLength(), 0u);
  stream.PrependText("body");
  stream.PrependText("head ");
  EXPECT_EQ(StreamBytes(stream), "head body");
}

struct HexCase {
  DWORD value;
  DWORD flags;
  const char* text;
};
constexpr HexCase kHexCases[] = {
    {255, 4 | kHexPrefixX | kHexPrefixZero, "0x00FF"},
    {0, 0, "0"},
    {0xABCDEF01, 0, "ABCDEF01"},
    {10, 2, "0A"},
    {10, kHexPrefixX, "xA"},
    {10, kHexPrefixZero, "0A"},
    {0x1234, 15, "000000000001234"},
};

TEST(XmlTextTest, NumbersAsElementTexts) {
  for (const HexCase& c : kHexCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatHex(c.value, c.flags), c.text);
  }
  EXPECT_EQ(FormatDecimal(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(FormatDecimal(42), "42");
}

TEST_F(XmlWriterTest, IntegerAndHexElements) {
  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->AddIntElement(kCount, -12);
  document->AddHexElement(kName, 255, 4 | kHexPrefixX | kHexPrefixZero);
  EXPECT_EQ(XmlOf(*document), std::string(kDeclarationLine) + "<COUNT>-12</COUNT><NAME>0x00FF</NAME>\r\n");
  delete document;
}

class XmlWriterPeer : public XmlWriterTest {};

// libxml2 reads what the library writes, entities, attributes, non-ASCII and
// cipher texts included.
TEST_F(XmlWriterPeer, XmllintReadsTheWrittenDocuments) {
  CQelCmd* document = CQelCmd::Create(kTestTags);
  document->BeginElement(kRequest)->m_strAttributes = "version=\"1\" kind='a&amp;b'";
  document->AddElement(kCommand, "<&>\"'");
  document->BeginElement(kParam);
  document->AddElement(kName, "\x95\x5C\x83\x41 taro");
  document->AddElement(kPassword, "p<a>ss")->m_dwFlags |= CXmlNode::kEncryptText;
  document->AddElement(kUserName, nullptr);
  document->SetDateKey(kDateKey);
  const std::filesystem::path path = WriteFile("request.xml", XmlOf(*document));
  const platform::testing::ProgramResult lint = platform::testing::RunProgram({TRENNIC_TEST_XMLLINT, "--noout", path.string()});
  EXPECT_EQ(lint.exit_code, 0) << lint.errors;
  EXPECT_EQ(lint.errors, "");
  delete document;
}

}  // namespace
}  // namespace trennic::testing
