// A command document built, written, parsed and read through the table.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "loaded_library.h"

namespace trennic::testing {
namespace {

enum Tag { kResponse, kRequest, kCommand, kParam, kUserName, kPassword, kResult, kCount, kAddress, kName, kValue };
const LPCSTR kTags[] = {"RESPONSE", "REQUEST", "COMMAND", "PARAM", "USER_NAME", "PASSWORD",
                        "RESULT",   "COUNT",   "ADDRESS", "NAME",  "VALUE",     nullptr};

class DocumentTest : public LoadedTrennicTest {
 protected:
  void SetUp() override {
    LoadedTrennicTest::SetUp();
    if (HasFatalFailure()) return;
    document_ = api_.CmdCreate(kTags);
    ASSERT_NE(document_, nullptr);
  }
  void TearDown() override {
    if (document_ != nullptr) api_.ObjDelete(document_);
    LoadedTrennicTest::TearDown();
  }

  // The prepared body, read in small pieces as a connection reads it.
  std::string Body() {
    std::string body;
    BYTE piece[7];
    for (;;) {
      DWORD count = 0;
      if (!api_.CmdReadBody(document_, piece, sizeof(piece), &count)) {
        ADD_FAILURE() << "CmdReadBody failed with " << api_.CmdGetLastError(document_);
        break;
      }
      if (count == 0) break;
      body.append(reinterpret_cast<const char*>(piece), count);
    }
    return body;
  }

  BOOL Parse(std::string_view answer) {
    return api_.CmdParse(document_, reinterpret_cast<const BYTE*>(answer.data()), static_cast<DWORD>(answer.size()));
  }

  HQELCMD document_ = nullptr;
};

TEST_F(DocumentTest, ARequestIsBuiltAndWrittenAsXml) {
  ASSERT_NE(api_.CmdBeginElement(document_, kRequest), nullptr);
  EXPECT_NE(api_.CmdAddElement(document_, kCommand, "GETADDRESSBOOKENTRIES"), nullptr);
  HXMLNODE param = api_.CmdBeginElement(document_, kParam);
  ASSERT_NE(param, nullptr);
  EXPECT_NE(api_.CmdAddElement(document_, kUserName, "alice"), nullptr);
  HXMLNODE password = api_.CmdAddElement(document_, kPassword, nullptr);
  ASSERT_NE(password, nullptr);
  EXPECT_STREQ(api_.NodeGetText(password), "");
  api_.NodeSetText(password, "secret");
  EXPECT_NE(api_.CmdAddIntElement(document_, kCount, -42), nullptr);
  EXPECT_NE(api_.CmdAddHexElement(document_, kValue, 255, QEL_HEX_PREFIX_ZERO | QEL_HEX_PREFIX_X | 4), nullptr);
  // A tag outside the table makes no element.
  EXPECT_EQ(api_.CmdAddElement(document_, 11, "x"), nullptr);
  EXPECT_EQ(api_.CmdAddElement(document_, -1, "x"), nullptr);
  EXPECT_EQ(api_.CmdEndElement(document_), param);
  HXMLNODE request = api_.CmdEndElement(document_);
  EXPECT_EQ(api_.NodeGetTag(request), kRequest);
  EXPECT_EQ(api_.CmdEndElement(document_), nullptr);

  ASSERT_TRUE(api_.CmdBuildXml(document_));
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<REQUEST><COMMAND>GETADDRESSBOOKENTRIES</COMMAND><PARAM><USER_NAME>alice</USER_NAME>"
      "<PASSWORD>secret</PASSWORD><COUNT>-42</COUNT><VALUE>0x00FF</VALUE></PARAM></REQUEST>\r\n";
  EXPECT_EQ(api_.CmdGetRequestLength(document_), expected.size());
  EXPECT_EQ(Body(), expected);

  // Marked for encryption, the password never goes out in the clear: the
  // document has no date key until a connection sends it, so the body is
  // refused. Unmarked again, it is written as it is.
  api_.NodeSetEncrypt(password, TRUE);
  EXPECT_FALSE(api_.CmdBuildXml(document_));
  EXPECT_EQ(api_.CmdGetLastError(document_), 160u);
  api_.NodeSetEncrypt(password, FALSE);
  ASSERT_TRUE(api_.CmdBuildXml(document_));
  EXPECT_EQ(api_.CmdGetLastError(document_), 0u);
  EXPECT_EQ(Body(), expected);
}

TEST_F(DocumentTest, AnAnswerIsParsedAndReadNodeByNode) {
  ASSERT_TRUE(Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>2</COUNT>"
                    "<ADDRESS id=\"1\"><NAME>Ann</NAME></ADDRESS>"
                    "<ADDRESS><NAME>Bob</NAME><FAX>0312</FAX></ADDRESS></RESPONSE>"));
  HXMLNODE first = api_.CmdFindFirst(document_, kAddress);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(api_.NodeGetAttributes(first), "id=\"1\"");
  ASSERT_EQ(api_.NodeGetChildCount(first), 1);
  HXMLNODE name = api_.NodeGetChild(first, 0);
  EXPECT_EQ(api_.NodeGetTag(name), kName);
  EXPECT_STREQ(api_.NodeGetText(name), "Ann");
  EXPECT_EQ(api_.NodeGetParent(name), first);
  EXPECT_EQ(api_.NodeGetChild(first, 1), nullptr);
  EXPECT_EQ(api_.NodeGetChild(first, -1), nullptr);

  HXMLNODE second = api_.CmdFindNext(document_, kAddress);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(api_.NodeGetChildCount(second), 2);
  EXPECT_STREQ(api_.NodeGetText(api_.NodeGetChild(second, 0)), "Bob");
  // A name outside the table has no tag index.
  EXPECT_EQ(api_.NodeGetTag(api_.NodeGetChild(second, 1)), -1);
  EXPECT_STREQ(api_.NodeGetText(api_.NodeGetChild(second, 1)), "0312");
  EXPECT_EQ(api_.NodeGetAttributes(second), std::string());
  EXPECT_EQ(api_.CmdFindNext(document_, kAddress), nullptr);

  // Up from the answer's top element is the document's unnamed root, and
  // nothing above it.
  HXMLNODE response = api_.NodeGetParent(first);
  EXPECT_EQ(api_.NodeGetTag(response), kResponse);
  HXMLNODE root = api_.NodeGetParent(response);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(api_.NodeGetParent(root), nullptr);

  HXMLNODE count = api_.CmdFindFirst(document_, kCount);
  int value = 0;
  EXPECT_TRUE(api_.NodeGetInt(count, &value));
  EXPECT_EQ(value, 2);
}

TEST_F(DocumentTest, AMalformedAnswerFailsWithBadArguments) {
  EXPECT_FALSE(Parse("<RESPONSE><1RESULT>x</1RESULT></RESPONSE>"));
  EXPECT_EQ(api_.CmdGetLastError(document_), 160u);
  // Null data is answered without a parse: the last error stays.
  EXPECT_FALSE(api_.CmdParse(document_, nullptr, 10));
  EXPECT_EQ(api_.CmdGetLastError(document_), 160u);
  api_.CmdReset(document_);
  EXPECT_EQ(api_.CmdGetLastError(document_), 0u);
}

struct IntCase {
  const char* text;
  BOOL parses;
  int value;
};
constexpr IntCase kIntCases[] = {
    {"-12", TRUE, -12},
    {"+7", TRUE, 7},
    {"2147483647", TRUE, 2147483647},
    {"-2147483648", TRUE, -2147483647 - 1},
    {"12a", FALSE, 0},
    {"", FALSE, 0},
    {" 12", FALSE, 0},
    // Beyond the range of an int the text is refused, never wrapped.
    {"2147483648", FALSE, 0},
    {"-2147483649", FALSE, 0},
    {"4294967308", FALSE, 0},
    {"99999999999999999999999", FALSE, 0},
};

struct HexCase {
  const char* text;
  BOOL parses;
  DWORD value;
};
constexpr HexCase kHexCases[] = {
    {"ff", TRUE, 255},  {"0xFF", TRUE, 255}, {"x0ff", TRUE, 255}, {"FFFFFFFF", TRUE, 0xFFFFFFFF},
    {"0x", FALSE, 0},   {"g", FALSE, 0},     {"0XFF", FALSE, 0},  {"", FALSE, 0},
};

TEST_F(DocumentTest, NodeTextsReadAsNumbers) {
  HXMLNODE node = api_.CmdAddElement(document_, kValue, "");
  ASSERT_NE(node, nullptr);
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.text);
    api_.NodeSetText(node, c.text);
    int value = 99;
    EXPECT_EQ(api_.NodeGetInt(node, &value), c.parses);
    EXPECT_EQ(value, c.parses ? c.value : 99);
  }
  for (const HexCase& c : kHexCases) {
    SCOPED_TRACE(c.text);
    api_.NodeSetText(node, c.text);
    DWORD value = 99;
    EXPECT_EQ(api_.NodeGetHex(node, &value), c.parses);
    EXPECT_EQ(value, c.parses ? c.value : 99u);
  }
  api_.NodeSetText(node, "5");
  EXPECT_FALSE(api_.NodeGetInt(node, nullptr));
  EXPECT_FALSE(api_.NodeGetHex(node, nullptr));
}

TEST_F(DocumentTest, FormFieldsMakeAnUrlEncodedBody) {
  api_.CmdAddFormField(document_, "version", "1");
  api_.CmdAddFormField(document_, "kind", nullptr);
  ASSERT_TRUE(api_.CmdPrepareBody(document_));
  EXPECT_EQ(api_.CmdGetRequestLength(document_), 15u);
  EXPECT_EQ(Body(), "version=1&kind=");
  // A USB request needs its URL.
  EXPECT_FALSE(api_.CmdPrepareUsb(document_, QEL_METHOD_POST, nullptr, TRUE));
  EXPECT_FALSE(api_.CmdPrepareUsb(document_, QEL_METHOD_POST, "", TRUE));
  EXPECT_EQ(api_.CmdGetLastError(document_), 0u);
  ASSERT_TRUE(api_.CmdPrepareUsb(document_, QEL_METHOD_GET, "/cmd", FALSE));
  EXPECT_EQ(Body(), "GET /cmd USB\r\n");
}

TEST_F(DocumentTest, TheCallersValueStaysWithTheDocument) {
  EXPECT_EQ(api_.CmdGetUserValue(document_), 0);
  api_.CmdSetUserValue(document_, -7);
  EXPECT_EQ(api_.CmdGetUserValue(document_), -7);
}

TEST_F(DocumentTest, DeletingANodeIsRefused) {
  HXMLNODE node = api_.CmdAddElement(document_, kName, "kept");
  ASSERT_NE(node, nullptr);
  // A node belongs to its document's tree: deleting it through the table
  // would free it a second time with the document.
  api_.ObjDelete(node);
  EXPECT_STREQ(api_.NodeGetText(node), "kept");
  EXPECT_EQ(api_.CmdFindFirst(document_, kName), node);
}

}  // namespace
}  // namespace trennic::testing
