// The words of the device commands: the tag table every command document is
// made with, the fax-item keywords of the transmission-result request, and
// the result codes of the address-book requests.
#pragma once

#include <array>
#include <string_view>

#include "platform/base/types.h"

namespace dorvisk {

// A tag's index is its position in DeviceTagTable; the document answers
// NodeGetTag with these.
enum DeviceTag : int {
  kTagResponse = 0,
  kTagCode = 1,
  kTagCommand = 2,
  kTagType = 3,
  kTagParam = 4,
  kTagServiceNo = 5,
  kTagSenderIp = 6,
  kTagFaxItem = 7,
  kTagJob = 8,
  kTagRequest = 9,
  kTagUserName = 10,
  kTagPassword = 11,
  kTagGetPrivateAddress = 12,
  kTagGetSharedAddress = 13,
  kTagResult = 14,
  kTagAddress = 15,
  kTagCount = 16,
  kTagId = 17,
  kTagComp = 18,
  kTagCompKana = 19,
  kTagName = 20,
  kTagNameKana = 21,
  kTagFax = 22,
  kTagMail = 23,
  kTagCoverPage = 24,
  kTagCoverPageId = 25,
  kTagGetPrivateCoverPage = 26,
  kTagGetSharedCoverPage = 27,
  kTagAbility = 28,
  kTagGrpCount = 29,
  kTagGDetails = 30,
  kTagGroup = 31,
  kTagFaxId = 32,
  kTagMailToId = 33,
  kTagMailCcId = 34,
  kTagMailBccId = 35,
};

inline constexpr int kDeviceTagCount = 36;

// The names, in index order, then the null entry CmdCreate stops at.
extern const LPCSTR DeviceTagTable[kDeviceTagCount + 1];

// The values of FAXITEM, by the index the result mode chooses.
inline constexpr std::array<std::string_view, 5> FaxItemTable = {"TX", "PRIVATE", "PUBLIC", "COVERPAGE", "PUBLIC"};

// The keyword of `index`; empty for an index outside the table, which then
// sends no keyword rather than a neighbour's.
std::string_view FaxItemKeyword(int index);

// What an address-book or group request gives.
enum AddressResult : int {
  kAddressSuccess = 0,
  kAddressFailAuthenticate = 1,
  kAddressFailAddressBookBusy = 2,
  kAddressFailMachineBusy = 3,
  kAddressFailOther = 4,      // a result word that is none of the above
  kAddressNoList = 5,         // the answer lacks the count or the list
  kAddressRequestFailed = 6,  // no answer, an HTTP or parse error, or no device-command library
};

}  // namespace dorvisk
