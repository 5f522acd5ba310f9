// The driver's document sheet on the user's path: the queue's document
// defaults changed in the sheet (as faxadmin document-defaults opens it)
// reach the next job at devsim; a sheet nobody answers changes nothing, from
// faxadmin and from faxprint --properties alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "default_device.h"
#include "driver_setup/driver_sheets.h"
#include "job_sheets.h"
#include "pjldump/pjl_parser.h"
#include "platform/propsheet/compstui.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

using platform::testing::RunProgram;
using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;
using platform::user::UserClick;
using platform::user::UserChooseLine;

// The Paper page's resolution list and its 400 dpi line.
constexpr int kResolutionList = 1206;
constexpr int kLineOf400Dpi = 1;
// The fax raster of the default paper (Letter) is 864 hundredths of an inch wide.
constexpr std::uint32_t kRasterWidthIn100 = 864;

struct Job {
  std::string resolution;
  std::uint32_t width = 0;
};

Job Print(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {FAXPRINT_PROGRAM};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(SAMPLE_PBM);
  auto printed = RunProgram(args);
  EXPECT_EQ(printed.exit_code, 0) << printed.errors;
  auto folder = testing::JobFolderOf(printed.output);
  if (folder.empty()) {
    ADD_FAILURE() << printed.output;
    return {};
  }
  Job job;
  auto parsed = pjldump::ParseJobStream(testing::ReadJobStream(folder));
  if (parsed.ok()) job.resolution = pjldump::FindSetValue(*parsed.value, "RESOLUTION").value_or("");
  auto sheets = testing::DecodeJobSheets(folder);
  if (!sheets.empty()) job.width = sheets[0].width;
  return job;
}

TEST(FaxprintPropertiesEndToEnd, DocumentDefaultsSetInTheSheetReachTheNextJob) {
  platform::testing::TempMachineRoot root;
  const Job before = Print({});
  EXPECT_EQ(before.resolution, "200");
  EXPECT_EQ(before.width, 2 * kRasterWidthIn100);

  ScriptedDialogUser user;
  user.On(platform::propsheet::kSheetFrameTemplate, [](HWND frame) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    UserChooseLine(GetDlgItem(page, kResolutionList), kLineOf400Dpi);
    UserClick(GetDlgItem(frame, IDOK));
  });
  ScopedDialogUser in_force(user);
  std::string error;
  EXPECT_EQ(driver_setup::RunDocumentDefaultsSheet(kDefaultQueueName, error), driver_setup::SheetOutcome::kApplied)
      << error;
  EXPECT_TRUE(user.unexpected().empty());

  const Job after = Print({});
  EXPECT_EQ(after.resolution, "400");
  EXPECT_EQ(after.width, 4 * kRasterWidthIn100);
}

TEST(FaxprintPropertiesEndToEnd, SheetsNobodyAnswersChangeNothing) {
  platform::testing::TempMachineRoot root;
  Print({});  // the default device and its queue

  auto defaults = RunProgram({FAXADMIN_PROGRAM, "document-defaults", "Norvane Fax"});
  EXPECT_EQ(defaults.exit_code, 0) << defaults.errors;
  EXPECT_NE(defaults.output.find("cancelled"), std::string::npos) << defaults.output;
  auto properties = RunProgram({FAXADMIN_PROGRAM, "properties", "Norvane Fax"});
  EXPECT_EQ(properties.exit_code, 0) << properties.errors;
  EXPECT_NE(properties.output.find("cancelled"), std::string::npos) << properties.output;
  auto missing = RunProgram({FAXADMIN_PROGRAM, "properties", "No Such Queue"});
  EXPECT_EQ(missing.exit_code, 1);

  // The job's own sheet given up leaves the job's settings as asked.
  const Job job = Print({"--properties", "-o", "resolution=400"});
  EXPECT_EQ(job.resolution, "400");
  const Job plain = Print({"--properties"});
  EXPECT_EQ(plain.resolution, "200");
}

}  // namespace
}  // namespace faxprint
