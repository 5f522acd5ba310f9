#include "codec.h"

#include <atomic>
#include <climits>
#include <cstring>

namespace trennic {
namespace {

std::atomic<const CodecEntryPoints*> g_codec{nullptr};

// Owns one output buffer of the codec until the end of the call.
class CodecBuffer {
 public:
  explicit CodecBuffer(const CodecEntryPoints& codec) : codec_(codec) {}
  ~CodecBuffer() {
    if (data_ != nullptr) codec_.codec_free(data_);
  }
  CodecBuffer(const CodecBuffer&) = delete;
  CodecBuffer& operator=(const CodecBuffer&) = delete;

  char** out() { return &data_; }
  int* out_length() { return &length_; }
  // The result: `length_` bytes, or up to the terminator when the codec gave
  // no length (-1).
  CStringA Text() const {
    if (data_ == nullptr) return CStringA();
    const int length = length_ >= 0 ? length_ : static_cast<int>(std::strlen(data_));
    return CStringA(data_, length);
  }

 private:
  const CodecEntryPoints& codec_;
  char* data_ = nullptr;
  int length_ = 0;
};

int LengthOf(std::string_view text) { return text.size() > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(text.size()); }

}  // namespace

void UseCodec(const CodecEntryPoints* codec) { g_codec = codec; }

const CodecEntryPoints* ModuleCodec() { return g_codec; }

const char* CodecEntryName(CodecText operation) {
  switch (operation) {
    case CodecText::kXmlDecode: return "QelXMLDecode";
    case CodecText::kXmlEncode: return "QelXMLEncode";
    case CodecText::kUrlEncode: return "QelURLEncode";
    case CodecText::kBase64Encode: return "QelBase64Encode";
    case CodecText::kUtf8ToMbcs: return "QelUTF8ToMBCS";
    case CodecText::kMbcsToUtf8: return "QelMBCSToUTF8";
  }
  return "";
}

int RunCodec(CodecText operation, std::string_view input, CStringA& output) {
  const CodecEntryPoints* codec = ModuleCodec();
  if (codec == nullptr || codec->codec_free == nullptr) return FENNOR_ERROR;
  QelXMLDecodeProc proc = nullptr;  // every text operation has this one signature
  switch (operation) {
    case CodecText::kXmlDecode: proc = codec->xml_decode; break;
    case CodecText::kXmlEncode: proc = codec->xml_encode; break;
    case CodecText::kUrlEncode: proc = codec->url_encode; break;
    case CodecText::kBase64Encode: proc = codec->base64_encode; break;
    case CodecText::kUtf8ToMbcs: proc = codec->utf8_to_mbcs; break;
    case CodecText::kMbcsToUtf8: proc = codec->mbcs_to_utf8; break;
  }
  const int length = LengthOf(input);
  if (proc == nullptr || length < 0) return FENNOR_ERROR;
  CodecBuffer buffer(*codec);
  const int result = proc(input.data(), length, buffer.out(), buffer.out_length());
  if (result == FENNOR_SUCCESS) output = buffer.Text();
  return result;
}

int RunEncryptWithDate(std::string_view input, std::string_view date_key, CStringA& output) {
  const CodecEntryPoints* codec = ModuleCodec();
  if (codec == nullptr || codec->codec_free == nullptr || codec->encrypt_with_date == nullptr) return FENNOR_ERROR;
  const int length = LengthOf(input);
  const int key_length = LengthOf(date_key);
  if (length < 0 || key_length < 0) return FENNOR_ERROR;
  CodecBuffer buffer(*codec);
  const int result =
      codec->encrypt_with_date(input.data(), length, date_key.data(), key_length, buffer.out(), buffer.out_length());
  if (result == FENNOR_SUCCESS) output = buffer.Text();
  return result;
}

}  // namespace trennic
