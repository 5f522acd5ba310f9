// The spool callback: pieces of at most 0x80000 bytes into the job, and a
// failed WritePrinter failing the job.
#include "spool_write.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "job_state.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace harlune {
namespace {

class SpoolWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobForNextJob();
    output_ = root_.path() / "job.out";
    output_name_ = platform::FromPath(output_);
    DOC_INFO_1W doc{};
    doc.pDocName = doc_name_.data();
    doc.pOutputFile = output_name_.data();
    job_id_ = StartDocPrinterW(printer_.handle(), 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job_id_, 0u);
  }
  void TearDown() override {
    platform::SetWritePrinterFailureForTesting(0, 0);
    ResetJobForNextJob();
  }

  std::vector<BYTE> Delivered() {
    std::ifstream in(output_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  platform::testing::TempMachineRoot root_;
  driver_common::test::TestPrinter printer_{u"Fax"};
  std::filesystem::path output_;
  std::u16string output_name_;
  std::u16string doc_name_ = u"doc";
  DWORD job_id_ = 0;
};

std::vector<BYTE> Pattern(std::size_t size) {
  std::vector<BYTE> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Sizes around the piece boundary: every byte arrives once, in order.
TEST_F(SpoolWriteTest, WritesEveryByteAcrossPieces) {
  constexpr std::size_t kSizes[] = {1, kSpoolPieceBytes - 1, kSpoolPieceBytes, 3 * kSpoolPieceBytes + 1};
  std::vector<BYTE> expected;
  for (std::size_t size : kSizes) {
    SCOPED_TRACE(size);
    std::vector<BYTE> data = Pattern(size);
    SpoolWrite(printer_.handle(), data.data(), static_cast<DWORD>(data.size()));
    EXPECT_FALSE(JobState().spool_failed);
    expected.insert(expected.end(), data.begin(), data.end());
  }
  ASSERT_TRUE(EndDocPrinter(printer_.handle()));
  EXPECT_EQ(Delivered(), expected);
}

// A WritePrinter that fails after the first piece: the job is marked as
// failed and later flushes add nothing.
TEST_F(SpoolWriteTest, FailedWritePrinterFailsTheJob) {
  std::vector<BYTE> data = Pattern(3 * kSpoolPieceBytes + 1);
  platform::SetWritePrinterFailureForTesting(kSpoolPieceBytes - 1, ERROR_NOT_ENOUGH_MEMORY);
  SpoolWrite(printer_.handle(), data.data(), static_cast<DWORD>(data.size()));
  EXPECT_TRUE(JobState().spool_failed);
  platform::SetWritePrinterFailureForTesting(0, 0);
  SpoolWrite(printer_.handle(), data.data(), 16);
  EXPECT_TRUE(JobState().spool_failed);
  ASSERT_TRUE(EndDocPrinter(printer_.handle()));
  const std::vector<BYTE> delivered = Delivered();
  // At most the piece before the failure got through, and nothing after it.
  ASSERT_LE(delivered.size(), kSpoolPieceBytes);
  EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), data.begin()));
}

TEST_F(SpoolWriteTest, NextJobStartsClean) {
  JobState().spool_failed = true;
  JobState().job_page_count = 5;
  ResetJobForNextJob();
  EXPECT_FALSE(JobState().spool_failed);
  EXPECT_EQ(JobState().job_page_count, 0);
  AbortPrinter(printer_.handle());
}

}  // namespace
}  // namespace harlune
