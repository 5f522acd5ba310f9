// DrvResetPDEV: a job that changes PDEV in the middle goes on where it was —
// a finished sheet of the old PDEV goes out, an N-up sheet being drawn is
// continued by the new one, the numbering and user block carry over.
#include <gtest/gtest.h>

#include "sheet_job_fixture.h"

namespace harlune::test {
namespace {

using ResetPdevTest = SheetJobTest;

TEST_F(ResetPdevTest, NupSheetContinuesOnTheNewPdev) {
  PDEV* old_pdev = MakePdev(PdevShape{.nup_choice = 3});
  PDEV* new_pdev = MakePdev(PdevShape{.nup_choice = 3}, /*with_buffer=*/false);
  old_pdev->settings.Blocks.UserInfo.SecurePrint = 1;
  ASSERT_TRUE(StartDoc(old_pdev, job_id_));
  ASSERT_TRUE(PrintPage(old_pdev));
  ASSERT_TRUE(PrintPage(old_pdev));

  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(old_pdev), reinterpret_cast<DHPDEV>(new_pdev)));
  EXPECT_EQ(new_pdev->page_bitmap, old_pdev->page_bitmap);
  EXPECT_TRUE(old_pdev->page_buffer_handed_over);
  EXPECT_TRUE(JobState().keep_page_buffer);
  EXPECT_EQ(new_pdev->page.page_number, 2);
  EXPECT_EQ(new_pdev->page.job_id, job_id_);
  EXPECT_EQ(new_pdev->settings.Blocks.UserInfo.SecurePrint, 1);

  ASSERT_TRUE(StartDoc(new_pdev, 0));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(PrintPage(new_pdev));
  ASSERT_TRUE(DrvEndDoc(SurfaceOf(new_pdev), 0));
  ParseDelivered();
  EXPECT_EQ(PagesOnSheets(*new_pdev, 6), (std::vector<std::vector<int>>{{1, 2, 3, 4}, {5, 6}}));
}

// One page a sheet: the drawn page goes out through a temporary bitmap
// over the old buffer; the new PDEV numbers on.
TEST_F(ResetPdevTest, FinishedPageGoesOutThroughTemporaryBitmap) {
  PDEV* old_pdev = MakePdev(PdevShape{.duplex = true});
  PDEV* new_pdev = MakePdev(PdevShape{.duplex = true});
  ASSERT_TRUE(StartDoc(old_pdev, job_id_));
  ASSERT_TRUE(DrvStartPage(SurfaceOf(old_pdev)));
  DrawMark(*old_pdev);

  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(old_pdev), reinterpret_cast<DHPDEV>(new_pdev)));
  EXPECT_EQ(old_pdev->temp_bitmap, nullptr);
  EXPECT_FALSE(old_pdev->page.sheet_pending);
  EXPECT_TRUE(new_pdev->page.composition.back_side);
  // The old PDEV's send page finds nothing pending any more.
  ASSERT_TRUE(DrvSendPage(SurfaceOf(old_pdev)));

  ASSERT_TRUE(StartDoc(new_pdev, 0));
  ASSERT_TRUE(PrintPage(new_pdev));
  EXPECT_EQ(new_pdev->page.page_number, 2);
  ASSERT_TRUE(DrvEndDoc(SurfaceOf(new_pdev), 0));
  ParseDelivered();
  ASSERT_EQ(sheets_.size(), 2u);
  EXPECT_TRUE(MarkShows(sheets_[0], *old_pdev, 1));
  EXPECT_TRUE(MarkShows(sheets_[1], *new_pdev, 2));
}

TEST_F(ResetPdevTest, RefusesPdevsThatAreNotOurs) {
  PDEV* pdev = MakePdev(PdevShape{});
  PDEV stranger{};
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(pdev), reinterpret_cast<DHPDEV>(&stranger)));
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(&stranger), reinterpret_cast<DHPDEV>(pdev)));
}

}  // namespace
}  // namespace harlune::test
