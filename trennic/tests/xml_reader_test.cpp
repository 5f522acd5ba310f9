// Answers read into a document's tree: one table of inputs with the tree each
// gives, or the error and the log line it fails with.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "codec_fixture.h"
#include "module_log.h"
#include "qel_cmd.h"

namespace trennic::testing {
namespace {

// name[attributes]{text}(children,...), top-level elements joined by ",".
std::string Dump(const CXmlNode& node) {
  std::string out(node.m_strName.GetView());
  if (!node.m_strAttributes.IsEmpty()) out += "[" + std::string(node.m_strAttributes.GetView()) + "]";
  if (!node.m_strText.IsEmpty()) out += "{" + std::string(node.m_strText.GetView()) + "}";
  if (!node.m_children.IsEmpty()) {
    out += "(";
    for (INT_PTR i = 0; i < node.m_children.GetSize(); ++i) out += (i ? "," : "") + Dump(*node.m_children[i]);
    out += ")";
  }
  return out;
}

std::string DumpTree(const CQelCmd& document) {
  std::string out;
  const CXmlNode& root = *document.Root();
  for (INT_PTR i = 0; i < root.m_children.GetSize(); ++i) out += (i ? "," : "") + Dump(*root.m_children[i]);
  return out;
}

struct ParseCase {
  const char* what;
  std::string_view input;
  const char* tree;     // the tree of a good answer; null for a malformed one
  const char* message;  // the process error a malformed answer logs; null for none
};

constexpr ParseCase kParseCases[] = {
    // Tags and their attributes.
    {"empty-element tag without attributes", "<a/>", "a", nullptr},
    {"empty-element tag with attributes", "<a k=\"v\"  m='w'/>", "a[k=\"v\" m='w']", nullptr},
    {"blank before the final slash", "<a />", "a", nullptr},
    {"runs of white space in a tag become one blank", "<a\r\n k=\"1\"\t\tm=\"2\" ></a>", "a[k=\"1\" m=\"2\"]", nullptr},
    {"'>' inside a quoted value does not end the tag", "<a k=\"x>y\" m='<>'>t</a>", "a[k=\"x>y\" m='<>']{t}",
     nullptr},
    {"entities of tags and texts are decoded", "<a k=\"&lt;&#65;\">x &amp; y</a>", "a[k=\"<A\"]{x & y}", nullptr},
    {"end tags match ignoring case", "<Req><Sub></SUB></req>", "Req(Sub)", nullptr},
    {"declaration, comment and DOCTYPE are skipped",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE a><!-- it's a comment --><a/>", "a", nullptr},
    {"several top-level elements", "<a/><b>1</b>", "a,b{1}", nullptr},
    // Element text.
    {"white space of a text is folded", "<a>  one \r\n two\t\tthree  </a>", "a{one two three}", nullptr},
    {"only the text before the first child is kept", "<a>x<b/>y</a>", "a{x}(b)", nullptr},
    {"CDATA is taken byte for byte and not decoded", "<a> <![CDATA[ <b>&amp; ]x] ]]y]]]></a>",
     "a{ <b>&amp; ]x] ]]y]}", nullptr},
    {"CDATA after text is not read", "<a>t<![CDATA[c]]></a>", "a{t}", nullptr},
    {"UTF-8 text becomes the ANSI code page", "<a>\xE8\xA1\xA8</a>", "a{\x95\x5C}", nullptr},
    // Malformed answers.
    {"a start tag name that begins with a digit", "<1a/>", nullptr, "Invalid XML tag name."},
    {"an end tag name that begins with a digit", "<a></1a>", nullptr, "Invalid XML tag name."},
    {"white space right behind '<'", "< a/>", nullptr, "Invalid XML tag name."},
    {"white space right behind '</'", "<a></ a>", nullptr, "Invalid XML tag format."},
    {"an empty tag", "<a></>", nullptr, "No tag name."},
    {"a declaration that does not end in '?'", "<?xml version=\"1.0\"><a/>", nullptr, "Invalid declaration tag."},
    {"a zero byte in a text", std::string_view("<a>x\0</a>", 9), nullptr, "Null character was detected."},
    {"a zero byte between elements", std::string_view("<a/>\0", 5), nullptr, "Null character was detected."},
    {"a zero byte in a tag", std::string_view("<a\0/>", 5), nullptr, "Null character was detected."},
    {"a zero byte in CDATA", std::string_view("<a><![CDATA[\0]]></a>", 20), nullptr,
     "Null character was detected."},
    {"a tag cut off by the end", "<a/><b", nullptr, "Invalid XML tag format."},
    {"a quote left open to the end", "<a/><b k=\">", nullptr, "Invalid XML tag format."},
    {"a '<' at the very end", "<a/><", nullptr, "Invalid XML tag format."},
    {"an unclosed element", "<a><b></b>", nullptr, nullptr},
    {"an end tag that does not match", "<a></b>", nullptr, nullptr},
    {"an end tag at the top level", "<a/></a>", nullptr, nullptr},
    {"no element at all", "<?xml version=\"1.0\"?>\r\n", nullptr, nullptr},
    {"nothing at all", "", nullptr, nullptr},
    {"text that is not UTF-8", "<a>\xFF</a>", nullptr, nullptr},
};

class XmlReaderTest : public TrennicTest {};

TEST_F(XmlReaderTest, AnswersGiveTheirTreesOrFailWithTheirMessages) {
  SwitchLogOn();
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::resize_file(LogPath(), 0);
    CQelCmd* document = CQelCmd::Create(kTestTags);
    ASSERT_NE(document, nullptr);
    const BOOL parsed = Parse(*document, c.input);
    if (c.tree != nullptr) {
      EXPECT_TRUE(parsed);
      EXPECT_EQ(document->GetLastError(), 0u);
      EXPECT_EQ(DumpTree(*document), c.tree);
      EXPECT_EQ(document->Current(), document->Root());
    } else {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(document->GetLastError(), 160u);
      const std::string log = LogText();
      EXPECT_NE(log.find("qelcmd.cpp("), std::string::npos) << log;
      EXPECT_NE(log.find(") : CInvalidArgException Error(0)\r\n"), std::string::npos) << log;
      if (c.message != nullptr) {
        EXPECT_NE(log.find(") : Process Error\r\nMessage: " + std::string(c.message) + "\r\n"), std::string::npos)
            << log;
        EXPECT_NE(log.find("memxfile.cpp("), std::string::npos) << log;
      }
    }
    delete document;
  }
}

TEST_F(XmlReaderTest, ACodecFailureNamesItsEntryPoint) {
  SwitchLogOn();
  CQelCmd* document = CQelCmd::Create(kTestTags);
  const std::string answer = "<a>\xFF</a>";
  EXPECT_FALSE(Parse(*document, answer));
  EXPECT_NE(LogText().find(") : QelUTF8ToMBCS Error(999)\r\n"), std::string::npos) << LogText();
  delete document;
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<n>";
  for (int i = 0; i < depth; ++i) text += "</n>";
  return text;
}

TEST_F(XmlReaderTest, NestingIsCappedAtItsLimit) {
  SwitchLogOn();
  CQelCmd* document = CQelCmd::Create(kTestTags);
  const std::string deepest = Nested(CQelCmd::kMaxDepth);
  EXPECT_TRUE(Parse(*document, deepest));
  // One level deeper, as an element or as an empty-element tag, is malformed.
  const std::string deeper = Nested(CQelCmd::kMaxDepth + 1);
  EXPECT_FALSE(Parse(*document, deeper));
  EXPECT_EQ(document->GetLastError(), 160u);
  std::string leaf = Nested(CQelCmd::kMaxDepth);
  leaf.insert(static_cast<std::size_t>(CQelCmd::kMaxDepth) * 3, "<x/>");
  EXPECT_FALSE(Parse(*document, leaf));
  EXPECT_NE(LogText().find("Message: The answer nests its elements too deeply.\r\n"), std::string::npos);
  // A hundred thousand levels fail the same way, without going deep at all.
  const std::string abyss = Nested(100000);
  EXPECT_FALSE(Parse(*document, abyss));
  delete document;
}

TEST_F(XmlReaderTest, ParsedNamesGetTheirTagIndexIgnoringCase) {
  CQelCmd* document = CQelCmd::Create(kTestTags);
  const std::string answer = "<Request><result>SUCCESS</result><Other/></Request>";
  ASSERT_TRUE(Parse(*document, answer));
  const CXmlNode* request = document->Root()->m_children[0];
  EXPECT_EQ(request->m_nTag, kRequest);
  EXPECT_EQ(request->m_children[0]->m_nTag, kResult);
  EXPECT_EQ(request->m_children[1]->m_nTag, -1);
  delete document;

  // Without a table every tag is -1.
  document = CQelCmd::Create(nullptr);
  ASSERT_TRUE(Parse(*document, answer));
  EXPECT_EQ(document->Root()->m_children[0]->m_nTag, -1);
  delete document;
}

TEST_F(XmlReaderTest, EveryParsedElementIsLogged) {
  SwitchLogOn();
  CQelCmd* document = CQelCmd::Create(kTestTags);
  const std::string answer = "<RESULT k=\"v\">OK</RESULT><USER k=\"v\"/><NAME>n</NAME><x/>";
  ASSERT_TRUE(Parse(*document, answer));
  const std::string log = LogText();
  EXPECT_NE(log.find("] ---- result ----\r\n"
                     "TAG=RESULT(5) ATTR=k=\"v\" Text=OK\r\n"
                     "TAG=USER(6) ATTR=k=\"v\"\r\n"
                     "TAG=NAME(7) Text=n\r\n"
                     "TAG=x(-1)\r\n"
                     "----------------\r\n"),
            std::string::npos)
      << log;
  delete document;
}

TEST_F(XmlReaderTest, AFailedParseKeepsWhatWasReadAndTheNextOneReplacesIt) {
  CQelCmd* document = CQelCmd::Create(kTestTags);
  const std::string broken = "<a><b/><c>";
  EXPECT_FALSE(Parse(*document, broken));
  EXPECT_EQ(DumpTree(*document), "a(b,c)");
  const std::string good = "<z/>";
  EXPECT_TRUE(Parse(*document, good));
  EXPECT_EQ(DumpTree(*document), "z");
  delete document;
}

}  // namespace
}  // namespace trennic::testing
