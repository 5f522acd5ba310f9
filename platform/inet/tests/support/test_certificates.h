// Certificates for the HTTPS tests, made by the openssl program at test
// time: a test CA, a second CA nobody trusts, and server certificates for
// 127.0.0.1 that are good, for another name, expired, or of the second CA.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace platform::inet::testing {

struct ServerCertificate {
  std::filesystem::path certificate;  // PEM
  std::filesystem::path key;          // PEM, unencrypted
};

class TestCertificates {
 public:
  // Makes everything in a private folder; `error` says what openssl said
  // when that fails (ok() is then false).
  TestCertificates();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  const std::filesystem::path& ca_file() const { return ca_file_; }
  const ServerCertificate& good() const { return good_; }
  const ServerCertificate& wrong_name() const { return wrong_name_; }
  const ServerCertificate& expired() const { return expired_; }
  const ServerCertificate& unknown_issuer() const { return unknown_issuer_; }

 private:
  std::filesystem::path MakeCa(const std::string& name);
  ServerCertificate Issue(const std::string& ca, const std::string& name, const std::string& alt_names,
                          const std::string& start, const std::string& end);
  bool Run(const std::vector<std::string>& argv);

  platform::testing::TempFolder folder_;
  std::string error_;
  std::filesystem::path ca_file_;
  ServerCertificate good_, wrong_name_, expired_, unknown_issuer_;
};

}  // namespace platform::inet::testing
