#include "classlib/object.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "classlib/exceptions.h"
#include "classlib/file.h"
#include "classlib/mem_file.h"
#include "platform/base/last_error.h"

namespace {

class CBaseSample : public CObject {
  DECLARE_DYNAMIC(CBaseSample)
};
class CDerivedSample : public CBaseSample {
  DECLARE_DYNAMIC(CDerivedSample)
};
// Declares no class information of its own: it answers its base's.
class CQuietSample : public CDerivedSample {};

}  // namespace

IMPLEMENT_DYNAMIC(CBaseSample, CObject)
IMPLEMENT_DYNAMIC(CDerivedSample, CBaseSample)

namespace {

TEST(CObjectTest, RunTimeClassNamesTheMostDerivedDeclaringClass) {
  CQuietSample quiet;
  CBaseSample base;
  EXPECT_STREQ(quiet.GetRuntimeClass()->m_lpszClassName, "CDerivedSample");
  EXPECT_TRUE(quiet.IsKindOf(RUNTIME_CLASS(CBaseSample)));
  EXPECT_TRUE(quiet.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(base.IsKindOf(RUNTIME_CLASS(CDerivedSample)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CDerivedSample, &quiet), &quiet);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CDerivedSample, &base), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CDerivedSample, static_cast<CObject*>(nullptr)), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CDerivedSample)->m_pBaseClass, RUNTIME_CLASS(CBaseSample));
}

struct ClassCase {
  const char* name;
  const CRuntimeClass* base;
};

TEST(CExceptionTest, ClassesCarryTheirNamesAndBases) {
  CMemoryException memory(FALSE);
  CInvalidArgException invalid(FALSE);
  CFileException file(CFileException::none, -1, nullptr);
  CInternetException internet(12002);
  CMemFile memory_file;
  const CObject* objects[] = {&memory, &invalid, &file, &internet, &memory_file};
  const ClassCase cases[] = {{"CMemoryException", RUNTIME_CLASS(CSimpleException)},
                             {"CInvalidArgException", RUNTIME_CLASS(CSimpleException)},
                             {"CFileException", RUNTIME_CLASS(CException)},
                             {"CInternetException", RUNTIME_CLASS(CException)},
                             {"CMemFile", RUNTIME_CLASS(CFile)}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_STREQ(objects[i]->GetRuntimeClass()->m_lpszClassName, cases[i].name);
    EXPECT_EQ(objects[i]->GetRuntimeClass()->m_pBaseClass, cases[i].base);
  }
}

TEST(CExceptionTest, TheMemoryExceptionIsOneObjectThatDeleteKeeps) {
  CException* first = nullptr;
  CException* second = nullptr;
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    first = e;
    e->Delete();
  }
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    second = e;
    e->Delete();
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(CMemoryException)));
  WCHAR message[16] = {u'x'};
  EXPECT_FALSE(first->GetErrorMessage(message, 16));
  EXPECT_EQ(message[0], 0);
}

TEST(CExceptionTest, FileExceptionsNameCauseAndFile) {
  CFileException exception(CFileException::sharingViolation, ERROR_SHARING_VIOLATION, u"/tmp/data.tif");
  WCHAR message[128] = {};
  ASSERT_TRUE(exception.GetErrorMessage(message, 128));
  EXPECT_NE(std::u16string(message).find(u"/tmp/data.tif"), std::u16string::npos);
  WCHAR short_buffer[5] = {};
  ASSERT_TRUE(exception.GetErrorMessage(short_buffer, 5));
  EXPECT_EQ(std::u16string(short_buffer).size(), 4u);

  EXPECT_EQ(CFileException::OsErrorToException(ERROR_FILE_NOT_FOUND), CFileException::fileNotFound);
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_HANDLE_EOF), CFileException::endOfFile);
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_NOT_SUPPORTED), CFileException::genericException);
}

TEST(CExceptionTest, InternetExceptionOfCodeZeroTakesTheLastError) {
  SetLastError(12031);
  try {
    AfxThrowInternetException(1, 0);
  } catch (CInternetException* e) {
    EXPECT_EQ(e->m_dwError, 12031u);
    EXPECT_EQ(e->m_dwContext, 1u);
    e->Delete();
  }
}

}  // namespace
