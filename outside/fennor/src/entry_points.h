// The codec's exports, declared once for the library and its tests; each is
// checked against the type callers bind it with in fennor.h.
#pragma once

#include <type_traits>

#include "fennor/fennor.h"

#define FENNOR_EXPORT __attribute__((visibility("default")))

extern "C" {
FENNOR_EXPORT int QelXMLDecode(const char* in, int in_length, char** out, int* out_length);
FENNOR_EXPORT int QelXMLEncode(const char* in, int in_length, char** out, int* out_length);
FENNOR_EXPORT int QelURLEncode(const char* in, int in_length, char** out, int* out_length);
FENNOR_EXPORT int QelBase64Encode(const char* in, int in_length, char** out, int* out_length);
FENNOR_EXPORT int QelUTF8ToMBCS(const char* in, int in_length, char** out, int* out_length);
FENNOR_EXPORT int QelMBCSToUTF8(const char* in, int in_length, char** out, int* out_length);
FENNOR_EXPORT int QelPasswordEncryptWithStringA(const char* password, int password_length, const char* key,
                                                int key_length, char** out, int* out_length);
FENNOR_EXPORT int QelPasswordEncryptWithStringW(const WCHAR* text, int text_length, const WCHAR* key, int key_length,
                                                WCHAR** out, int* out_length);
FENNOR_EXPORT int QelPasswordDecryptWithStringW(const WCHAR* text, int text_length, const WCHAR* key, int key_length,
                                                WCHAR** out, int* out_length);
FENNOR_EXPORT int QelPasswordEncryptWithDateA(const char* password, int password_length, const char* date_key,
                                              int date_key_length, char** out, int* out_length);
FENNOR_EXPORT int QelPasswordDecryptWithDateA(const char* text, int text_length, const char* date_key,
                                              int date_key_length, char** out, int* out_length);
FENNOR_EXPORT int QelCodecFree(void* buffer);
}

static_assert(std::is_same_v<decltype(&QelXMLDecode), QelXMLDecodeProc>);
static_assert(std::is_same_v<decltype(&QelXMLEncode), QelXMLEncodeProc>);
static_assert(std::is_same_v<decltype(&QelURLEncode), QelURLEncodeProc>);
static_assert(std::is_same_v<decltype(&QelBase64Encode), QelBase64EncodeProc>);
static_assert(std::is_same_v<decltype(&QelUTF8ToMBCS), QelUTF8ToMBCSProc>);
static_assert(std::is_same_v<decltype(&QelMBCSToUTF8), QelMBCSToUTF8Proc>);
static_assert(std::is_same_v<decltype(&QelPasswordEncryptWithStringA), QelPasswordEncryptWithStringAProc>);
static_assert(std::is_same_v<decltype(&QelPasswordEncryptWithStringW), QelPasswordEncryptWithStringWProc>);
static_assert(std::is_same_v<decltype(&QelPasswordDecryptWithStringW), QelPasswordDecryptWithStringWProc>);
static_assert(std::is_same_v<decltype(&QelPasswordEncryptWithDateA), QelPasswordEncryptWithDateAProc>);
static_assert(std::is_same_v<decltype(&QelPasswordDecryptWithDateA), QelPasswordDecryptWithDateAProc>);
static_assert(std::is_same_v<decltype(&QelCodecFree), QelCodecFreeProc>);
