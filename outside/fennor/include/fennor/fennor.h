// Fennor: the password codec, an outside library loaded by name ("Fennor.dll")
// and bound entry point by entry point with GetProcAddress.
//
// Every operation returns an int, FENNOR_SUCCESS (0) on success. Output
// buffers are allocated by the codec and released with QelCodecFree; callers
// free them on every path, failures included. Lengths are in bytes (in
// characters for the W forms).
#pragma once

#include "platform/types.h"

inline constexpr int FENNOR_SUCCESS = 0;
inline constexpr int FENNOR_ERROR_ALLOCATE_FAILURE = 1;
inline constexpr int FENNOR_ERROR_INVALID_PASSWORD = 30;
inline constexpr int FENNOR_ERROR_MD5_CRYPT_FAILURE = 100;
inline constexpr int FENNOR_ERROR = 999;

extern "C" {
// The entry points' types, as callers bind them.
using QelPasswordEncryptWithStringAProc = int (*)(const char* password, int password_length, const char* key,
                                                  int key_length, char** out, int* out_length);
using QelCodecFreeProc = int (*)(void* buffer);
}
