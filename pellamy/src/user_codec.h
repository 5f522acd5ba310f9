// CUserAuthenCodec: the library's binding of the password codec, made for
// one encryption or decryption and deleted after it. Entry points are looked
// up at each call; nothing is kept between uses.
#pragma once

#include <string>
#include <string_view>

#include "classlib/object.h"
#include "platform/base/types.h"

class CUserAuthenCodec : public CObject {
  DECLARE_DYNAMIC(CUserAuthenCodec)

 public:
  // Loads "Fennor.dll" from the library's folder, else by its bare name;
  // the load failure flag is set when neither loads.
  CUserAuthenCodec();
  ~CUserAuthenCodec() override;

  // The stored-password cipher keyed by `key`. TRUE when the entry point
  // exists and answers 0; the output (`length` UTF-16 units) is the codec's
  // until FreeCodecText.
  BOOL EncryptPassword(std::u16string_view text, std::u16string_view key, WCHAR*& out, int& length);
  BOOL DecryptPassword(std::u16string_view stored, std::u16string_view key, WCHAR*& out, int& length);
  // Releases an output through the codec; a null text does nothing.
  void FreeCodecText(WCHAR* text);

  bool load_failed() const { return m_bLoadFailed != 0; }

 private:
  BOOL Run(const char* entry, std::u16string_view text, std::u16string_view key, WCHAR*& out, int& length);

  HMODULE m_hFennor = nullptr;
  int m_bLoadFailed = 0;
};
