#include "classlib/list.h"

#include <gtest/gtest.h>

#include <vector>

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "throws_invalid_arg.h"

namespace {

std::vector<CStringA> Walk(const CList<CStringA>& list) {
  std::vector<CStringA> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
  return out;
}

std::vector<CStringA> WalkBack(const CList<CStringA>& list) {
  std::vector<CStringA> out;
  for (POSITION pos = list.GetTailPosition(); pos;) out.push_back(list.GetPrev(pos));
  return out;
}

TEST(CListTest, AddRemoveAndWalkBothWaysKeepTheOrder) {
  CList<CStringA> list;
  list.AddTail(CStringA("b"));
  list.AddHead(CStringA("a"));
  POSITION c = list.AddTail(CStringA("c"));
  list.AddTail(CStringA("d"));
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(Walk(list), (std::vector<CStringA>{"a", "b", "c", "d"}));
  EXPECT_EQ(WalkBack(list), (std::vector<CStringA>{"d", "c", "b", "a"}));
  list.SetAt(c, CStringA("C"));
  list.RemoveAt(list.FindIndex(1));
  EXPECT_EQ(Walk(list), (std::vector<CStringA>{"a", "C", "d"}));
  EXPECT_EQ(list.RemoveHead(), "a");
  EXPECT_EQ(list.RemoveTail(), "d");
  EXPECT_EQ(list.GetHead(), "C");
  EXPECT_EQ(list.GetTail(), "C");
  EXPECT_EQ(list.FindIndex(1), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  list.RemoveAt(list.GetHeadPosition());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(CListTest, NodesAreReusedAcrossBlocksAndAllValuesDestroyed) {
  // More values than one block holds, removals in the middle and refills:
  // the sanitizer build catches a node handed out twice or a value leaked.
  CList<CStringA> list(3);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 25; ++i) list.AddTail(CStringA(std::string(40, static_cast<char>('a' + i)).c_str()));
    for (POSITION pos = list.GetHeadPosition(); pos;) {
      POSITION here = pos;
      const CStringA& value = list.GetNext(pos);
      if (value[0] % 2 == 0) list.RemoveAt(here);
    }
    EXPECT_EQ(list.GetCount(), 13 * (round + 1));
  }
  std::vector<CStringA> values = Walk(list);
  ASSERT_EQ(values.size(), 39u);
  EXPECT_EQ(values[0][0], 'a');
  EXPECT_EQ(values[1][0], 'c');
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  list.AddTail(CStringA("again"));
  EXPECT_EQ(Walk(list), (std::vector<CStringA>{"again"}));
}

TEST(CListTest, EmptyListAndNullPositionThrowInvalidArg) {
  CList<int, int> list;
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetHead(); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetTail(); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.RemoveHead(); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.RemoveTail(); }));
  POSITION none = nullptr;
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetNext(none); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetAt(nullptr); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { list.RemoveAt(nullptr); }));
}

}  // namespace
