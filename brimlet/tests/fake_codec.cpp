// A stand-in password codec for the digest tests: its "digest" shows what it
// was given, so a test can tell that the job's password and the first page's
// length reached it. Built with FAKE_CODEC_DIGEST_CHARS, it pads the text with
// '.' to that many characters, so that a digest can fill its buffer exactly.
// With FAKE_CODEC_CALL_LOG set, each digest made adds a line to that file,
// so a test can count the makings across loads of the library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) int QelPasswordEncryptWithStringA(const char* password,
                                                                                  int password_length, const char* key,
                                                                                  int key_length, char** out,
                                                                                  int* out_length) {
  std::string text = "d:" + std::string(password, password_length) + ":" + std::string(key, key_length);
  if (const char* log = std::getenv("FAKE_CODEC_CALL_LOG")) {
    if (std::FILE* file = std::fopen(log, "a")) {
      std::fputs("digest\n", file);
      std::fclose(file);
    }
  }
#ifdef FAKE_CODEC_DIGEST_CHARS
  if (text.size() < FAKE_CODEC_DIGEST_CHARS) text.resize(FAKE_CODEC_DIGEST_CHARS, '.');
#endif
  *out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!*out) return 1;
  std::memcpy(*out, text.c_str(), text.size() + 1);
  *out_length = static_cast<int>(text.size());
  return 0;
}

extern "C" __attribute__((visibility("default"))) int QelCodecFree(void* buffer) {
  std::free(buffer);
  return 0;
}
