// Secrets kept out of the program's log.
#pragma once

#include <string>

namespace dorvisk {

// Replaces the value of every "DIGEST=" (any letter case) with eight
// asterisks. The value is the run of characters a query value is made of
// (letters, digits, "%+/=_.~-"), so it ends at '&', a quotation mark, a blank,
// a comma or a line end: the device login page's address carries the job
// digest as a query parameter, and log lines put such an address between
// other words.
void MaskLogSecrets(std::u16string& text);

}  // namespace dorvisk
