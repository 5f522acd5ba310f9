// The tag table the command documents are made with and the fax-item keywords.
#include <gtest/gtest.h>

#include <string_view>

#include "dorvisk/device_tags.h"

namespace dorvisk {
namespace {

struct TagCase {
  DeviceTag tag;
  std::string_view name;
};
// A sample of indices spread over the table, each with the tag name the documents use.
constexpr TagCase kTags[] = {
    {kTagResponse, "RESPONSE"},   {kTagCode, "CODE"},         {kTagResult, "RESULT"},
    {kTagUserName, "USER_NAME"},  {kTagGetSharedAddress, "GETSHAREDADDRESS"},
    {kTagCoverPageId, "COVERPAGEID"}, {kTagGrpCount, "GRPCOUNT"}, {kTagMailBccId, "MAILBCCID"},
};

TEST(DeviceTagTable, EachIndexNamesItsTagAndTheTableEndsWithNull) {
  for (const auto& c : kTags) {
    SCOPED_TRACE(c.name);
    // Compared as string_view, so the text is checked, not the pointer.
    EXPECT_EQ(std::string_view(DeviceTagTable[c.tag]), c.name);
  }
  // The table carries a null after its last tag, and no tag before it is null.
  EXPECT_EQ(DeviceTagTable[kDeviceTagCount], nullptr);
  for (int i = 0; i < kDeviceTagCount; ++i) EXPECT_NE(DeviceTagTable[i], nullptr) << i;
}

TEST(FaxItemTable, KeywordsByIndexAndNoneOutside) {
  // Indices 2 and 4 share "PUBLIC"; any index outside 0 to 4 gives an empty keyword.
  constexpr std::string_view kWords[] = {"TX", "PRIVATE", "PUBLIC", "COVERPAGE", "PUBLIC"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FaxItemKeyword(i), kWords[i]) << i;
  EXPECT_EQ(FaxItemKeyword(-1), "");
  EXPECT_EQ(FaxItemKeyword(5), "");
}

}  // namespace
}  // namespace dorvisk
