// Secrets kept out of the program's log.
#pragma once

#include <string>

namespace dorvisk {

// Replaces the value of every "DIGEST=" (any letter case) with eight
// asterisks. The value runs to the next '&', quotation mark, blank or line
// end: the device login page's address carries the job digest as its last
// query parameter, and the command line quotes the whole address.
void MaskLogSecrets(std::u16string& text);

}  // namespace dorvisk
