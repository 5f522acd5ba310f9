/*
 * CUserAuthenCodec encrypts and decrypts password text through a codec library that is loaded
 * beside the module when the object is built and freed when it is destroyed. EncryptPassword and
 * DecryptPassword both go through Run, which looks up the named entry on each call and hands back
 * text the library allocated. That text is returned to the library through FreeCodecText, which
 * uses the library's own release entry. If the library did not load, every call returns FALSE and
 * FreeCodecText does nothing.
 */
#include "user_codec.h"

#include "fennor/fennor.h"
#include "module_folder.h"
#include "platform/kernel/module.h"

IMPLEMENT_DYNAMIC(CUserAuthenCodec, CObject)

CUserAuthenCodec::CUserAuthenCodec() {
  m_hFennor = pellamy::LoadBesideModule(u"Fennor.dll");
  // m_bLoadFailed records the failed load; Run and FreeCodecText test the handle itself.
  if (m_hFennor == nullptr) m_bLoadFailed = 1;
}

CUserAuthenCodec::~CUserAuthenCodec() {
  if (m_hFennor != nullptr) FreeLibrary(m_hFennor);
}

BOOL CUserAuthenCodec::Run(const char* entry, std::u16string_view text, std::u16string_view key, WCHAR*& out,
                           int& length) {
  out = nullptr;
  length = 0;
  // `out` and `length` are reset first, so any FALSE leaves them null and zero.
  if (m_hFennor == nullptr) return FALSE;
  // Both entries are called through the encrypt entry's pointer type. A missing entry fails the
  // call.
  auto cipher = reinterpret_cast<QelPasswordEncryptWithStringWProc>(GetProcAddress(m_hFennor, entry));
  if (cipher == nullptr) return FALSE;
  WCHAR* result = nullptr;
  int result_length = 0;
  // The lengths passed are counts of UTF-16 units, not bytes.
  const int status = cipher(text.data(), static_cast<int>(text.size()), key.data(), static_cast<int>(key.size()),
                            &result, &result_length);
  // A result with a failing status, no text or a negative length is released here, so on FALSE the
  // caller holds nothing to free.
  if (status != FENNOR_SUCCESS || result == nullptr || result_length < 0) {
    FreeCodecText(result);
    return FALSE;
  }
  out = result;
  length = result_length;
  return TRUE;
}

BOOL CUserAuthenCodec::EncryptPassword(std::u16string_view text, std::u16string_view key, WCHAR*& out,
                                       int& length) {
  return Run("QelPasswordEncryptWithStringW", text, key, out, length);
}

BOOL CUserAuthenCodec::DecryptPassword(std::u16string_view stored, std::u16string_view key, WCHAR*& out,
                                       int& length) {
  return Run("QelPasswordDecryptWithStringW", stored, key, out, length);
}

void CUserAuthenCodec::FreeCodecText(WCHAR* text) {
  if (text == nullptr || m_hFennor == nullptr) return;
  auto release = reinterpret_cast<QelCodecFreeProc>(GetProcAddress(m_hFennor, "QelCodecFree"));
  if (release != nullptr) release(text);
}
