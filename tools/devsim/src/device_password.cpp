// DecryptDevicePassword on Fennor.so, linked at load time.
#include "device_password.h"

#include <type_traits>

#include "codec_text.h"
#include "fennor/fennor.h"

extern "C" {
int QelPasswordDecryptWithDateA(const char* text, int text_length, const char* date_key, int date_key_length,
                                char** out, int* out_length);
}
static_assert(std::is_same_v<decltype(&QelPasswordDecryptWithDateA), QelPasswordDecryptWithDateAProc>);
static_assert(std::is_same_v<decltype(&QelCodecFree), QelCodecFreeProc>);

namespace devsim {

std::optional<std::string> DecryptDevicePassword(std::string_view text, std::string_view date_key) {
  char* out = nullptr;
  int out_length = 0;
  const int result = QelPasswordDecryptWithDateA(text.data(), static_cast<int>(text.size()), date_key.data(),
                                                 static_cast<int>(date_key.size()), &out, &out_length);
  return TakeCodecText(result, out, out_length);
}

}  // namespace devsim
