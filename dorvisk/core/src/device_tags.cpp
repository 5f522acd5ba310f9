// The device's tag names and the fax-item keywords.
#include "dorvisk/device_tags.h"

namespace dorvisk {

// Ends with a null pointer after the names, so a loop over the table can stop without knowing
// kDeviceTagCount.
const LPCSTR DeviceTagTable[kDeviceTagCount + 1] = {
    "RESPONSE",           "CODE",        "COMMAND",     "TYPE",
    "PARAM",              "SERVICENO",   "SENDERIP",    "FAXITEM",
    "JOB",                "REQUEST",     "USER_NAME",   "PASSWORD",
    "GETPRIVATEADDRESS",  "GETSHAREDADDRESS",           "RESULT",
    "ADDRESS",            "COUNT",       "ID",          "COMP",
    "COMPKANA",           "NAME",        "NAMEKANA",    "FAX",
    "MAIL",               "COVERPAGE",   "COVERPAGEID", "GETPRIVATECOVERPAGE",
    "GETSHAREDCOVERPAGE", "ABILITY",     "GRPCOUNT",    "GDETAILS",
    "GROUP",              "FAXID",       "MAILTOID",    "MAILCCID",
    "MAILBCCID",          nullptr,
};

// An out-of-range index, such as -1, gives an empty view instead of an error.
std::string_view FaxItemKeyword(int index) {
  if (index < 0 || index >= static_cast<int>(FaxItemTable.size())) return {};
  return FaxItemTable[static_cast<std::size_t>(index)];
}

}  // namespace dorvisk
