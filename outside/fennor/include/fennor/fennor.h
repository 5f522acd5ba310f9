// Fennor: the password codec, an outside library loaded by name ("Fennor.dll")
// and bound entry point by entry point with GetProcAddress.
//
// Every operation returns an int, FENNOR_SUCCESS (0) on success. Output
// buffers are allocated by the codec and released with QelCodecFree; callers
// free them on every path, failures included. Lengths are in bytes (in
// characters for the W forms). Every output is zero-terminated; the length
// does not count the terminator. A null pointer or a negative length fails
// with FENNOR_ERROR and leaves *out null.
//
// The three password algorithms:
//
// 1. The job digest (QelPasswordEncryptWithStringA): one-way, and slow.
//      digest = lowercase hex of PBKDF2-HMAC-SHA-256(password = password bytes,
//               salt = key bytes, 600000 iterations, 32 bytes),
//    cut to its first 63 characters so that it fits a 64-byte buffer with its
//    terminator. The key (the job's own text) travels beside the digest, so
//    the iterations are what makes each offline guess cost a login's time.
//
// 2. The stored password (QelPasswordEncryptWithStringW / DecryptWithStringW):
//    reversible, authenticated, bound to this machine, and short enough for
//    the 36-unit password field of the driver's records.
//      secret = 32 random bytes in <machine root>/fennor/secret (0600, folder 0700),
//               made on first use; a secret that is a link, not a regular file,
//               not this user's, readable by others or not 32 bytes is refused
//      aes key = HKDF-SHA-256(ikm = secret, salt = "Fennor string cipher",
//                             info = "v1" 0x00 UTF-8 of the key string), 32 bytes
//      P      = the text as UTF-8, at most 227 bytes
//      L      = one byte, 12 + |P| + 16: the number of bytes that follow it
//      nonce  = 12 random bytes, fresh for every encryption
//      sealed = AES-256-GCM(aes key, nonce, aad = the 4 bytes "FN2" L,
//               plaintext = P) giving ciphertext (|P| bytes) and a 16-byte tag
//      S      = L || nonce || ciphertext || tag
//      output = S as one bit string, most significant bit of each byte first,
//               cut into 15-bit groups, group g written as the unit 0x4000 + g,
//               the last group filled up with zero bits; ceil(8 |S| / 15) units,
//               all in U+4000..U+BFFF: no NUL, surrogate, control or ASCII
//               character, so the text is safe for a REG_SZ value and never
//               mistaken for a clear password.
//    Sizes: an empty text gives 16 units, a 32-character ASCII password 33,
//    any text of up to 36 UTF-8 bytes at most 35 (the field with its
//    terminator), 227 bytes 137.
//    Encryption fails with FENNOR_ERROR for a text that is not well-formed
//    UTF-16 or longer than 227 UTF-8 bytes. Decryption reads L from the first
//    unit, then requires L >= 28, exactly ceil(8 (L + 1) / 15) units, every one
//    in range, and zero filling bits before it opens the GCM seal; it returns
//    the text as UTF-16. A wrong key, another machine's secret, or any text this
//    codec did not make under them (a changed, missing or added unit included)
//    fails with FENNOR_ERROR_INVALID_PASSWORD; FENNOR_ERROR is kept for bad
//    arguments, a key string that is not well-formed UTF-16 and an unusable
//    machine secret.
//
// 3. The device password (QelPasswordEncryptWithDateA / DecryptWithDateA):
//    reversible by anyone who knows the date key (the device simulator), so it
//    hides the password from a casual reader of the job only. Deterministic:
//    the output depends on the password and the 14-digit date key alone, so
//    the nonce cannot be random; a synthetic IV keeps it sound (two different
//    passwords under one date key never share a keystream):
//      enc key = SHA-256("Fennor date cipher enc" || date key)
//      mac key = SHA-256("Fennor date cipher mac" || date key)
//      iv      = first 16 bytes of HMAC-SHA-256(mac key, password)
//      output  = Base64(iv || AES-256-CTR(enc key, iv, password))
//    Decryption runs CTR again and accepts only when the recomputed iv matches
//    (FENNOR_ERROR_INVALID_PASSWORD otherwise). A date key that is not exactly
//    14 ASCII digits fails with FENNOR_ERROR.
#pragma once

#include "platform/base/types.h"

inline constexpr int FENNOR_SUCCESS = 0;
inline constexpr int FENNOR_ERROR_ALLOCATE_FAILURE = 1;
inline constexpr int FENNOR_ERROR_INVALID_PASSWORD = 30;
inline constexpr int FENNOR_ERROR_MD5_CRYPT_FAILURE = 100;
inline constexpr int FENNOR_ERROR = 999;

extern "C" {
// The entry points' types, as callers bind them.

// Text codecs, bytes in and bytes out.
//   QelXMLDecode    the five XML entities and &#NN; / &#xHH; (as UTF-8); anything
//                   else after '&' is kept as it stands
//   QelXMLEncode    & < > " ' as entities
//   QelURLEncode    HTML form encoding: alnum and * - . _ kept, space as '+',
//                   every other byte as %XX (upper case)
//   QelBase64Encode RFC 4648, standard alphabet, padded
//   QelUTF8ToMBCS / QelMBCSToUTF8  between UTF-8 and the ANSI code page (CP_ACP);
//                   undecodable input fails, characters the code page lacks become '?'
using QelXMLDecodeProc = int (*)(const char* in, int in_length, char** out, int* out_length);
using QelXMLEncodeProc = int (*)(const char* in, int in_length, char** out, int* out_length);
using QelURLEncodeProc = int (*)(const char* in, int in_length, char** out, int* out_length);
using QelBase64EncodeProc = int (*)(const char* in, int in_length, char** out, int* out_length);
using QelUTF8ToMBCSProc = int (*)(const char* in, int in_length, char** out, int* out_length);
using QelMBCSToUTF8Proc = int (*)(const char* in, int in_length, char** out, int* out_length);

using QelPasswordEncryptWithStringAProc = int (*)(const char* password, int password_length, const char* key,
                                                  int key_length, char** out, int* out_length);
using QelPasswordEncryptWithStringWProc = int (*)(const WCHAR* text, int text_length, const WCHAR* key,
                                                  int key_length, WCHAR** out, int* out_length);
using QelPasswordDecryptWithStringWProc = int (*)(const WCHAR* text, int text_length, const WCHAR* key,
                                                  int key_length, WCHAR** out, int* out_length);
using QelPasswordEncryptWithDateAProc = int (*)(const char* password, int password_length, const char* date_key,
                                                int date_key_length, char** out, int* out_length);
using QelPasswordDecryptWithDateAProc = int (*)(const char* text, int text_length, const char* date_key,
                                                int date_key_length, char** out, int* out_length);
using QelCodecFreeProc = int (*)(void* buffer);
}
