// TestCertificates: "openssl req" for the CAs and the requests, "openssl ca"
// for the server certificates (it alone takes start and end dates).
#include "test_certificates.h"

#include <fstream>

#include "run_program.h"

namespace platform::inet::testing {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

const std::vector<std::string> kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

}  // namespace

TestCertificates::TestCertificates() {
  ca_file_ = MakeCa("ca");
  const fs::path other_ca = MakeCa("other-ca");
  if (!ok() || other_ca.empty()) return;
  good_ = Issue("ca", "good", "IP:127.0.0.1", "20200101000000Z", "20991231000000Z");
  wrong_name_ = Issue("ca", "wrong-name", "DNS:device.example,IP:127.0.0.2", "20200101000000Z", "20991231000000Z");
  expired_ = Issue("ca", "expired", "IP:127.0.0.1", "20200101000000Z", "20200201000000Z");
  unknown_issuer_ = Issue("other-ca", "unknown-issuer", "IP:127.0.0.1", "20200101000000Z", "20991231000000Z");
}

bool TestCertificates::Run(const std::vector<std::string>& argv) {
  if (!ok()) return false;
  const auto result = platform::testing::RunProgram(argv);
  if (result.exit_code != 0) error_ = argv[1] + " failed: " + result.errors;
  return ok();
}

fs::path TestCertificates::MakeCa(const std::string& name) {
  const fs::path dir = folder_.path() / name;
  fs::create_directories(dir / "issued");
  WriteText(dir / "index.txt", "");
  WriteText(dir / "serial", "1000\n");
  WriteText(dir / "ca.cnf", "[ca]\ndefault_ca = test_ca\n"
                            "[test_ca]\n"
                            "database = " + (dir / "index.txt").string() + "\n"
                            "new_certs_dir = " + (dir / "issued").string() + "\n"
                            "serial = " + (dir / "serial").string() + "\n"
                            "certificate = " + (dir / "ca.pem").string() + "\n"
                            "private_key = " + (dir / "ca.key").string() + "\n"
                            "default_md = sha256\npolicy = any\nunique_subject = no\n"
                            "[any]\ncommonName = supplied\n");
  std::vector<std::string> argv = {"openssl", "req", "-x509"};
  argv.insert(argv.end(), kEcKey.begin(), kEcKey.end());
  argv.insert(argv.end(), {"-keyout", (dir / "ca.key").string(), "-out", (dir / "ca.pem").string(), "-days", "3650",
                           "-subj", "/CN=Norvane test " + name, "-addext", "basicConstraints=critical,CA:TRUE",
                           "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  return Run(argv) ? dir / "ca.pem" : fs::path();
}

ServerCertificate TestCertificates::Issue(const std::string& ca, const std::string& name,
                                          const std::string& alt_names, const std::string& start,
                                          const std::string& end) {
  const fs::path dir = folder_.path() / ca;
  ServerCertificate issued{dir / (name + ".pem"), dir / (name + ".key")};
  const fs::path request = dir / (name + ".csr");
  const fs::path extensions = dir / (name + ".ext");
  WriteText(extensions, "basicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\nsubjectAltName = " + alt_names +
                            "\n");
  std::vector<std::string> argv = {"openssl", "req", "-new"};
  argv.insert(argv.end(), kEcKey.begin(), kEcKey.end());
  argv.insert(argv.end(), {"-keyout", issued.key.string(), "-out", request.string(), "-subj", "/CN=" + name});
  Run(argv);
  Run({"openssl", "ca", "-batch", "-notext", "-config", (dir / "ca.cnf").string(), "-in", request.string(), "-out",
       issued.certificate.string(), "-startdate", start, "-enddate", end, "-extfile", extensions.string()});
  return issued;
}

}  // namespace platform::inet::testing
