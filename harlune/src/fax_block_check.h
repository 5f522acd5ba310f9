// The check a fax parameter block from the send dialog passes before the
// page-image library takes it into the job's PJL header.
#pragma once

#include <span>
#include <string_view>

#include "platform/base/types.h"

namespace harlune {

// How each line of a fax parameter block begins: the settings the page-image
// library writes into it (report, file format, cover page, subject, comment,
// and the fax and mail destinations, typed or from the address book).
inline constexpr std::string_view kFaxBlockLineStarts[] = {
    "@PJL SET FAXTXREPORT = ",   "@PJL SET FAXFILEFORMAT = ", "@PJL SET COVERPAGE = ",
    "@PJL SET COVERPAGENO = ",   "@PJL SET COVERSUBJECT = ",  "@PJL SET COVERCOMMENT = ",
    "@PJL SET FAXNUMBER=",       "@PJL SET AFAXNUMBER=",      "@PJL SET MAILADDRESS=",
    "@PJL SET AMAILADDRESS=",
};

// True when `block` is one or more lines of a fax parameter block: each
// begins with one of kFaxBlockLineStarts, ends with "\r\n", is valid UTF-8
// and holds no other control character. So the block can only set the fax
// settings: no line ends the job or its header early (an ESC, "@PJL EOJ",
// "@PJL ENTER"), sets what the driver itself writes (the digest, the user),
// or starts a line the dialog did not write (a lone CR or LF).
bool IsAcceptableFaxBlock(std::span<const BYTE> block);

}  // namespace harlune
