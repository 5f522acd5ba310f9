// CheckJobDigest: the device's check of a fax job's DIGEST line. The line
// is the job user's password through the codec's slow keyed derivation
// (Fennor's QelPasswordEncryptWithStringA), keyed by the text of the first
// page's data length (its GDILENGTH); the device knows the password of each
// of its users (the fixture's [user] sections) and makes the digest again
// the same way.
#pragma once

#include <optional>
#include <string>

#include "fixture.h"
#include "pjldump/pjl_parser.h"

namespace devsim {

// A fault of the job, or a note on it, or neither (a job without a digest
// or without a user, whose digest is that of an empty password).
struct DigestVerdict {
  std::optional<std::string> fault;
  std::optional<std::string> note;
};

// `fixture` may be null (a device that knows no users): a digest is then
// noted as not checked, as it is for a user the fixture does not name.
DigestVerdict CheckJobDigest(const pjldump::ParsedJob& job, const Fixture* fixture);

}  // namespace devsim
