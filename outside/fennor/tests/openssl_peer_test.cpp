// The openssl program agrees with the codec: Base64 and the job digest.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "codec_call.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

using namespace std::string_view_literals;
using platform::testing::ProgramResult;
using platform::testing::RunProgram;

std::string WriteInput(const platform::testing::TempFolder& folder, std::string_view bytes) {
  const auto path = folder.path() / "input.bin";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

constexpr std::string_view kInputs[] = {"f", "foobar", "password 123", "\x00\xff\xfe\x80 binary\n"sv,
                                        "\xe3\x81\x82\xe6\xbc\xa2\xe5\xad\x97"};

TEST(FennorPeer, Base64AgreesWithOpensslBase64) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  for (std::string_view input : kInputs) {
    SCOPED_TRACE(std::string(input));
    const ProgramResult openssl = RunProgram({"openssl", "base64", "-A", "-in", WriteInput(folder, input)});
    ASSERT_EQ(openssl.exit_code, 0) << openssl.errors;
    const auto codec = RunByteCodec(QelBase64Encode, input);
    ASSERT_EQ(codec.status, FENNOR_SUCCESS);
    EXPECT_EQ(codec.text, TrimEnd(openssl.output));
  }
}

TEST(FennorPeer, DigestAgreesWithOpensslHmac) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  for (std::string_view input : kInputs) {
    SCOPED_TRACE(std::string(input));
    const ProgramResult openssl =
        RunProgram({"openssl", "dgst", "-sha256", "-hmac", "4096", "-r", WriteInput(folder, input)});
    ASSERT_EQ(openssl.exit_code, 0) << openssl.errors;
    // "-r" prints "<hex> *<file>".
    const std::string hex = openssl.output.substr(0, openssl.output.find(' '));
    ASSERT_EQ(hex.size(), 64u) << openssl.output;
    const auto codec = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, input, "4096");
    ASSERT_EQ(codec.status, FENNOR_SUCCESS);
    EXPECT_EQ(codec.text, hex.substr(0, 63));
  }
}

}  // namespace
}  // namespace fennor::testing
