// Building a document's tree, finding nodes in it, and what Reset and a
// parse keep.
#include <gtest/gtest.h>

#include <string>

#include "codec_fixture.h"

namespace trennic::testing {
namespace {

class DocumentTest : public DocumentFixture {
 protected:
  void Parse(const std::string& answer) { ASSERT_TRUE(TrennicTest::Parse(*document_, answer)); }
  // The texts of the NAME children of every USER that FindFirst/FindNext visit.
  std::string VisitUsers() {
    std::string names;
    for (CXmlNode* user = document_->FindFirst(kUser); user != nullptr; user = document_->FindNext(kUser)) {
      names += user->m_children.IsEmpty() ? std::string("-") : std::string(user->m_children[0]->m_strText.GetView());
      names += ' ';
    }
    return names;
  }
};

TEST_F(DocumentTest, ElementsAreAddedAtTheCurrentNode) {
  CXmlNode* request = document_->BeginElement(kRequest);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(document_->Current(), request);
  CXmlNode* command = document_->AddElement(kCommand, "GETUSERLIST");
  EXPECT_EQ(command->m_pParent, request);
  EXPECT_EQ(command->m_nTag, kCommand);
  EXPECT_EQ(command->m_strName, "COMMAND");
  EXPECT_EQ(document_->Current(), request);
  EXPECT_EQ(document_->EndElement(), request);
  EXPECT_EQ(document_->Current(), document_->Root());
  // At the root EndElement answers null and stays.
  EXPECT_EQ(document_->EndElement(), nullptr);
  EXPECT_EQ(document_->Current(), document_->Root());
  EXPECT_EQ(document_->Root()->m_children.GetSize(), 1);
}

TEST_F(DocumentTest, TagsOutsideTheTableMakeNoNode) {
  EXPECT_EQ(document_->AddElement(-1, "x"), nullptr);
  EXPECT_EQ(document_->AddElement(9, "x"), nullptr);  // the table's null entry
  EXPECT_EQ(document_->BeginElement(100), nullptr);
  EXPECT_EQ(document_->Current(), document_->Root());
  EXPECT_TRUE(document_->Root()->m_children.IsEmpty());

  const char* const with_empty[] = {"A", "", nullptr};
  CQelCmd* other = CQelCmd::Create(with_empty);
  EXPECT_EQ(other->AddElement(1, "x"), nullptr);
  EXPECT_NE(other->AddElement(0, nullptr), nullptr);
  delete other;
  CQelCmd* no_table = CQelCmd::Create(nullptr);
  EXPECT_EQ(no_table->AddElement(0, "x"), nullptr);
  delete no_table;
}

constexpr char kUserList[] =
    "<RESPONSE><RESULT>SUCCESS</RESULT><COUNT>3</COUNT>"
    "<USER><NAME>one</NAME></USER>"
    "<USER><NAME>two</NAME><USER><NAME>inner</NAME></USER></USER>"
    "<USER><NAME>three</NAME></USER>"
    "</RESPONSE>"
    "<USER><NAME>top</NAME></USER>";

TEST_F(DocumentTest, FindNextWalksOnInDocumentOrderButNotPastTheTopLevel) {
  Parse(kUserList);
  // Inside RESPONSE every USER is found, a nested one in its place; the USER
  // after RESPONSE belongs to another top-level element.
  EXPECT_EQ(VisitUsers(), "one two inner three ");
  EXPECT_EQ(document_->Current(), document_->Root());
  // A FindNext at the root answers null at once.
  EXPECT_EQ(document_->FindNext(kUser), nullptr);
}

TEST_F(DocumentTest, ASearchFromATopLevelElementStaysInside) {
  Parse("<USER><NAME>a</NAME></USER><USER><NAME>b</NAME></USER>");
  EXPECT_EQ(VisitUsers(), "a ");
  EXPECT_EQ(document_->FindFirst(kName)->m_strText, "a");
  EXPECT_EQ(document_->FindNext(kName), nullptr);
}

TEST_F(DocumentTest, FindFirstOfAMissingTagLeavesTheRootCurrent) {
  Parse(kUserList);
  document_->FindFirst(kCount);
  EXPECT_EQ(document_->FindFirst(kPassword), nullptr);
  EXPECT_EQ(document_->Current(), document_->Root());
  EXPECT_EQ(document_->FindNext(kPassword), nullptr);
  // -1 finds any element.
  EXPECT_EQ(document_->FindFirst(-1)->m_strName, "RESPONSE");
  EXPECT_EQ(document_->FindNext(-1)->m_strName, "RESULT");
}

TEST_F(DocumentTest, SearchingWithTextSkipsEmptyNodes) {
  Parse("<A><NAME/><NAME>x</NAME></A>");
  CXmlNode* found = CXmlNode::FindInSubtree(document_->Root(), kName, TRUE, TRUE, nullptr, FALSE);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->m_strText, "x");
}

TEST_F(DocumentTest, ResetForgetsTheRequestAndAParseKeepsItsSettings) {
  document_->AddFormField("version", "1");
  document_->SetDataFile("/tmp/none.tif");
  document_->SetDateKey(kDateKey);
  document_->SetUserValue(7);
  document_->BeginElement(kRequest);
  // A parse replaces the tree only.
  Parse("<RESULT>OK</RESULT>");
  EXPECT_EQ(document_->FindFirst(kRequest), nullptr);
  EXPECT_EQ(document_->BodyContentType(), 101);  // fields and a file are still there
  EXPECT_EQ(document_->GetUserValue(), 7);

  // Reset forgets fields, file and tree; the user value stays the caller's.
  document_->Reset();
  EXPECT_EQ(document_->BodyContentType(), 100);
  EXPECT_EQ(document_->FindFirst(kResult), nullptr);
  EXPECT_EQ(document_->Current(), document_->Root());
  EXPECT_EQ(document_->GetUserValue(), 7);
}

// An answer that is not read (status other than 200) leaves the tree empty:
// the one-call POST resets the document then, so a caller that searches the
// tree anyway finds nothing, not the elements of its own request.
TEST_F(DocumentTest, AnUnreadAnswerLeavesNoElementOfTheRequestToFind) {
  document_->BeginElement(kRequest);
  document_->AddElement(kResult, "mine");
  document_->Reset();
  EXPECT_EQ(document_->FindFirst(kResult), nullptr);
  EXPECT_TRUE(document_->Root()->m_children.IsEmpty());
}

}  // namespace
}  // namespace trennic::testing
