// Calls one entry point and takes its output into a std::string (or
// std::u16string), releasing the codec's buffer on every path.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "entry_points.h"

namespace fennor::testing {

template <typename Char>
struct CodecResult {
  int status = -1;
  std::basic_string<Char> text;
  bool out_was_null = true;
  bool terminated = false;  // the byte (unit) after the text is zero
};

template <typename Char, typename Call>
CodecResult<Char> TakeOutput(Call call) {
  Char* out = nullptr;
  int out_length = -1;
  CodecResult<Char> result;
  result.status = call(&out, &out_length);
  result.out_was_null = out == nullptr;
  if (out) {
    if (out_length >= 0) {
      result.text.assign(out, static_cast<std::size_t>(out_length));
      result.terminated = out[out_length] == Char{};
    }
    EXPECT_EQ(QelCodecFree(out), FENNOR_SUCCESS);
  }
  return result;
}

// A codec of the shape (in, length, out, out_length).
using ByteCodec = int (*)(const char*, int, char**, int*);
inline CodecResult<char> RunByteCodec(ByteCodec codec, std::string_view in) {
  return TakeOutput<char>(
      [&](char** out, int* out_length) { return codec(in.data(), static_cast<int>(in.size()), out, out_length); });
}

// A cipher of the shape (in, length, key, key_length, out, out_length).
template <typename Char>
using KeyedCodec = int (*)(const Char*, int, const Char*, int, Char**, int*);
template <typename Char>
CodecResult<Char> RunKeyedCodec(KeyedCodec<Char> codec, std::basic_string_view<Char> in,
                                std::basic_string_view<Char> key) {
  return TakeOutput<Char>([&](Char** out, int* out_length) {
    return codec(in.data(), static_cast<int>(in.size()), key.data(), static_cast<int>(key.size()), out, out_length);
  });
}

}  // namespace fennor::testing
