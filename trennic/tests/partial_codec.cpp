// A password codec that lacks most of its entry points: the library must
// refuse to bind it. It exports the first four names of the binding order,
// so the first one missing is "QelPasswordEncryptWithDateA".
#define PARTIAL_CODEC_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_CODEC_EXPORT int QelXMLDecode(const char*, int, char**, int*) { return 999; }
PARTIAL_CODEC_EXPORT int QelXMLEncode(const char*, int, char**, int*) { return 999; }
PARTIAL_CODEC_EXPORT int QelURLEncode(const char*, int, char**, int*) { return 999; }
PARTIAL_CODEC_EXPORT int QelBase64Encode(const char*, int, char**, int*) { return 999; }
PARTIAL_CODEC_EXPORT int QelCodecFree(void*) { return 0; }
