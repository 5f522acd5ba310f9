#include "codec_fixture.h"

#include <fstream>
#include <sstream>

#include "module_log.h"
#include "own_module.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"

namespace trennic::testing {

void TrennicTest::SetUp() {
  module_folder_ = folder_.path() / "drivers";
  std::filesystem::create_directories(module_folder_);
  std::filesystem::copy_file(TRENNIC_TEST_CODEC, module_folder_ / "Fennor.so");
  trennic::testing::SetOwnModulePathForTesting(platform::FromPath(module_folder_ / "Trennic.so"));
  trennic::testing::ResetLogForTesting();
  ASSERT_TRUE(LoadCodecLibrary(platform::FromPath(module_folder_), codec_));
  UseCodec(&codec_.entry);
}

void TrennicTest::TearDown() {
  UseCodec(nullptr);
  FreeCodecLibrary(codec_);
  trennic::testing::ResetLogForTesting();
  trennic::testing::SetOwnModulePathForTesting({});
}

void TrennicTest::SwitchLogOn() {
  std::ofstream(LogPath(), std::ios::binary | std::ios::app).flush();
  ASSERT_TRUE(LogOpen());
}

std::string TrennicTest::LogText() const { return ReadFile(LogPath()); }

std::filesystem::path TrennicTest::WriteFile(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path path = folder_.path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string TrennicTest::ReadFile(const std::filesystem::path& path) const {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TrennicTest::StreamBytes(CMemXmlFile& stream) {
  const ULONGLONG position = stream.GetPosition();
  std::string bytes(static_cast<std::size_t>(stream.GetLength()), '\0');
  stream.SeekToBegin();
  stream.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  stream.Seek(static_cast<LONGLONG>(position), CFile::begin);
  return bytes;
}

std::string TrennicTest::BodyBytes(CQelCmd& document, DWORD piece) {
  std::string body;
  std::string buffer(piece, '\0');
  for (;;) {
    DWORD count = 0;
    if (!document.ReadBody(reinterpret_cast<BYTE*>(buffer.data()), piece, count)) {
      ADD_FAILURE() << "ReadBody failed with " << document.GetLastError();
      break;
    }
    if (count == 0) break;
    body.append(buffer.data(), count);
  }
  return body;
}

std::string TrennicTest::DecryptWithDate(const std::string& text, const std::string& key) const {
  auto decrypt = reinterpret_cast<QelPasswordDecryptWithDateAProc>(GetProcAddress(codec_.module, "QelPasswordDecryptWithDateA"));
  if (decrypt == nullptr) return "<no decryption>";
  char* out = nullptr;
  int length = 0;
  const int result = decrypt(text.data(), static_cast<int>(text.size()), key.data(), static_cast<int>(key.size()), &out, &length);
  std::string clear = result == 0 && out != nullptr ? std::string(out, static_cast<std::size_t>(length)) : "<failed>";
  if (out != nullptr) codec_.entry.codec_free(out);
  return clear;
}

}  // namespace trennic::testing
