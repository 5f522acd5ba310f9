// The password codec as this library calls it: the eight entry points that
// start-up binds (codec_binding.h), kept for the life of the module, and the
// calls on them that free every codec buffer on every path.
#pragma once

#include <array>
#include <string_view>

#include "classlib/cstring.h"
#include "fennor/fennor.h"

namespace trennic {

// The entry points in the order start-up looks them up.
struct CodecEntryPoints {
  QelXMLDecodeProc xml_decode = nullptr;
  QelXMLEncodeProc xml_encode = nullptr;
  QelURLEncodeProc url_encode = nullptr;
  QelBase64EncodeProc base64_encode = nullptr;
  QelPasswordEncryptWithDateAProc encrypt_with_date = nullptr;
  QelUTF8ToMBCSProc utf8_to_mbcs = nullptr;
  QelMBCSToUTF8Proc mbcs_to_utf8 = nullptr;
  QelCodecFreeProc codec_free = nullptr;
};

inline constexpr std::array<const char*, 8> kCodecEntryNames = {
    "QelXMLDecode",  "QelXMLEncode",  "QelURLEncode",  "QelBase64Encode", "QelPasswordEncryptWithDateA",
    "QelUTF8ToMBCS", "QelMBCSToUTF8", "QelCodecFree"};

// The module's codec: set by start-up, read by every conversion. Null until
// set; a conversion without a codec fails as the codec's FENNOR_ERROR would.
void UseCodec(const CodecEntryPoints* codec);
const CodecEntryPoints* ModuleCodec();

// The byte-to-byte operations, each named as its entry point.
enum class CodecText { kXmlDecode, kXmlEncode, kUrlEncode, kBase64Encode, kUtf8ToMbcs, kMbcsToUtf8 };
const char* CodecEntryName(CodecText operation);

// Runs one operation on `input`; on success (0) `output` holds the result,
// else it is left as it was. The result is the codec's code.
int RunCodec(CodecText operation, std::string_view input, CStringA& output);
// The date-keyed password encryption of `input` under the 14-digit key.
int RunEncryptWithDate(std::string_view input, std::string_view date_key, CStringA& output);

}  // namespace trennic
