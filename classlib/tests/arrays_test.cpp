#include "classlib/arrays.h"

#include <gtest/gtest.h>

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "throws_invalid_arg.h"

namespace {

TEST(CArrayTest, AddInsertAndRemoveKeepTheOrder) {
  CArray<int, int> array;
  EXPECT_EQ(array.Add(1), 0);
  EXPECT_EQ(array.Add(3), 1);
  array.InsertAt(1, 2);
  array.InsertAt(3, 9, 2);
  ASSERT_EQ(array.GetSize(), 5);
  EXPECT_EQ(array[0], 1);
  EXPECT_EQ(array[1], 2);
  EXPECT_EQ(array[2], 3);
  EXPECT_EQ(array[4], 9);
  array.RemoveAt(1, 3);
  ASSERT_EQ(array.GetSize(), 2);
  EXPECT_EQ(array.GetAt(1), 9);
  array.SetAtGrow(4, 7);
  EXPECT_EQ(array.GetSize(), 5);
  EXPECT_EQ(array[3], 0);
  // An insert past the end grows the array to hold it.
  array.InsertAt(7, 5);
  EXPECT_EQ(array.GetSize(), 8);
  EXPECT_EQ(array.GetUpperBound(), 7);
  array.RemoveAll();
  EXPECT_TRUE(array.IsEmpty());
}

TEST(CArrayTest, InsertingAnElementOfTheArrayItselfCopiesItFirst) {
  CArray<CStringA, const CStringA&> names;
  names.Add(CStringA("first"));
  for (int i = 0; i < 40; ++i) names.InsertAt(0, names[names.GetUpperBound()]);
  EXPECT_EQ(names[0], "first");
  EXPECT_EQ(names.GetSize(), 41);
}

TEST(CArrayTest, IndexOutsideTheArrayIsAnInvalidArgument) {
  CArray<int, int> array;
  array.Add(1);
  EXPECT_TRUE(ThrowsInvalidArg([&] { (void)array.GetAt(1); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { array.SetAt(-1, 0); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { array.RemoveAt(0, 2); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { array.SetSize(-1); }));
  EXPECT_EQ(array.GetSize(), 1);
}

TEST(CPtrArrayTest, HoldsPointersWithoutOwningThem) {
  int a = 1;
  int b = 2;
  CPtrArray pointers;
  pointers.Add(&a);
  pointers.Add(&b);
  EXPECT_EQ(static_cast<int*>(pointers[1]), &b);
  EXPECT_STREQ(pointers.GetRuntimeClass()->m_lpszClassName, "CPtrArray");
  pointers.RemoveAt(0);
  EXPECT_EQ(static_cast<int*>(pointers.GetAt(0)), &b);
}

}  // namespace
