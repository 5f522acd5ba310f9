// Jobs that must not end as printed: a WritePrinter that failed, a document
// GDI aborts, a sheet the page-image library refuses. Each ends the
// library's job, resets the process's job state and fails DrvEndDoc.
#include <gtest/gtest.h>

#include "brimlet/brimlet.h"
#include "platform/base/last_error.h"
#include "sheet_job_fixture.h"

namespace harlune::test {
namespace {

class JobFailureTest : public SheetJobTest {
 protected:
  // The spooler's view of the test's job: nullopt once it is gone.
  std::optional<DWORD> JobStatus() {
    DWORD needed = 0;
    GetJobW(printer_.handle(), job_id_, 1, nullptr, 0, &needed);
    if (needed == 0) return std::nullopt;
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(printer_.handle(), job_id_, 1, buffer.data(), needed, &needed)) return std::nullopt;
    return reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status;
  }

  // TerminateImage answers FALSE when no job is open at the library.
  static bool LibraryJobOpen() { return TerminateImage(nullptr) != FALSE; }
};

TEST_F(JobFailureTest, FailedWritePrinterFailsTheJob) {
  PDEV* pdev = MakePdev(PdevShape{});
  platform::SetWritePrinterFailureForTesting(64, ERROR_NOT_ENOUGH_MEMORY);
  ASSERT_TRUE(StartDoc(pdev, job_id_));
  PrintPage(pdev);
  PrintPage(pdev);
  EXPECT_FALSE(DrvEndDoc(SurfaceOf(pdev), 0));
  EXPECT_FALSE(JobState().spool_failed);
  EXPECT_EQ(JobState().job_page_count, 0);
  EXPECT_FALSE(LibraryJobOpen());
  platform::SetWritePrinterFailureForTesting(0, 0);
  // The partial stream is not delivered as a job.
  EXPECT_TRUE(Delivered().empty());
}

// A document GDI aborts ends as any other: its pending sheet is sent and
// the hook answers the send's result; the spooler does not deliver the job.
TEST_F(JobFailureTest, AbortedDocumentSendsItsPendingSheetEndsLibraryJobAndResetsState) {
  PDEV* pdev = MakePdev(PdevShape{.nup_choice = 3});
  ASSERT_TRUE(StartDoc(pdev, job_id_));
  ASSERT_TRUE(PrintPage(pdev));
  ASSERT_TRUE(DrvStartPage(SurfaceOf(pdev)));
  SetLastError(0);
  EXPECT_TRUE(DrvEndDoc(SurfaceOf(pdev), ED_ABORTDOC));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_EQ(JobState().job_page_count, 0);
  EXPECT_FALSE(JobState().sheet_sent);
  EXPECT_FALSE(pdev->page.sheet_pending);
  EXPECT_EQ(pdev->page.page_number, 0);
  EXPECT_FALSE(LibraryJobOpen());

  // The partial sheet went into the job, with page 1 on it.
  ParseDelivered();
  ASSERT_EQ(sheets_.size(), 1u);
  EXPECT_TRUE(MarkShows(sheets_[0], *pdev, 1));

  // The next job of the process starts from page 1 with nothing left over.
  NextCase();
  ASSERT_TRUE(StartDoc(pdev, job_id_));
  ASSERT_TRUE(DrvStartPage(SurfaceOf(pdev)));
  EXPECT_EQ(pdev->page.page_number, 1);
  EXPECT_TRUE(DrvEndDoc(SurfaceOf(pdev), 0));
}

// An aborted document whose sheet the page-image library refuses fails, as
// its send does.
TEST_F(JobFailureTest, AbortedDocumentAnswersTheSendOfItsPendingSheet) {
  PDEV* pdev = MakePdev(PdevShape{.nup_choice = 3});
  ASSERT_TRUE(StartDoc(pdev, job_id_));
  ASSERT_TRUE(PrintPage(pdev));
  // The library's job ends under the driver: the pending sheet is refused.
  ASSERT_TRUE(LibraryJobOpen());
  SetLastError(0);
  EXPECT_FALSE(DrvEndDoc(SurfaceOf(pdev), ED_ABORTDOC));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_EQ(JobState().job_page_count, 0);
  EXPECT_FALSE(JobState().job_cancelled);
  EXPECT_TRUE(Delivered().empty());
}

// A refused sheet cancels the spooler job rather than delivering a fax with
// a page missing; the job's later hooks fail.
TEST_F(JobFailureTest, RefusedSheetCancelsTheJob) {
  PDEV* pdev = MakePdev(PdevShape{});
  ASSERT_TRUE(StartDoc(pdev, job_id_));
  ASSERT_TRUE(PrintPage(pdev));
  // The library's job ends under the driver: the next sheet is refused.
  ASSERT_TRUE(LibraryJobOpen());
  ASSERT_TRUE(DrvStartPage(SurfaceOf(pdev)));
  EXPECT_FALSE(DrvSendPage(SurfaceOf(pdev)));
  EXPECT_TRUE(JobState().job_cancelled);
  const std::optional<DWORD> status = JobStatus();
  EXPECT_TRUE(!status || (*status & JOB_STATUS_DELETING) != 0);

  EXPECT_FALSE(DrvStartPage(SurfaceOf(pdev)));
  EXPECT_FALSE(DrvEndDoc(SurfaceOf(pdev), 0));
  EXPECT_FALSE(JobState().job_cancelled);
  EXPECT_TRUE(Delivered().empty());
}

}  // namespace
}  // namespace harlune::test
