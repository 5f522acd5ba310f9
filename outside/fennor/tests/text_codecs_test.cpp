// The byte codecs: Base64 (RFC 4648 vectors), HTML form encoding, XML
// entities both ways, and their refusal of bad arguments.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "codec_call.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

using namespace std::string_view_literals;

struct Vector {
  std::string_view in;
  std::string_view out;
};

void ExpectVectors(ByteCodec codec, std::span<const Vector> vectors) {
  for (const Vector& vector : vectors) {
    SCOPED_TRACE(std::string(vector.in));
    const auto result = RunByteCodec(codec, vector.in);
    ASSERT_EQ(result.status, FENNOR_SUCCESS);
    EXPECT_EQ(result.text, vector.out);
    EXPECT_TRUE(result.terminated);
  }
}

TEST(FennorText, Base64MatchesRfc4648Vectors) {
  platform::testing::TempMachineRoot root;
  static constexpr Vector kVectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      // Bytes that reach the last two letters of the alphabet, and a NUL.
      {"\xfb\xff\xbf"sv, "+/+/"}, {"\x00\x01"sv, "AAE="},
  };
  ExpectVectors(QelBase64Encode, kVectors);
}

TEST(FennorText, UrlEncodeFollowsTheHtmlFormRule) {
  platform::testing::TempMachineRoot root;
  static constexpr Vector kVectors[] = {
      {"", ""},
      {"AZaz09*-._", "AZaz09*-._"},
      {"a b", "a+b"},
      {"~!'()", "%7E%21%27%28%29"},
      {"&=+%/?#", "%26%3D%2B%25%2F%3F%23"},
      {"\x00\x7f\x80\xff"sv, "%00%7F%80%FF"},
      {"\xe3\x81\x82", "%E3%81%82"},
  };
  ExpectVectors(QelURLEncode, kVectors);
}

TEST(FennorText, XmlEncodeEscapesTheFiveCharacters) {
  platform::testing::TempMachineRoot root;
  static constexpr Vector kVectors[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
      {"&amp;", "&amp;amp;"},
      {"\xe3\x81\x82<", "\xe3\x81\x82&lt;"},
  };
  ExpectVectors(QelXMLEncode, kVectors);
}

TEST(FennorText, XmlDecodeReadsEntitiesAndCharacterReferences) {
  platform::testing::TempMachineRoot root;
  static constexpr Vector kVectors[] = {
      {"", ""},
      {"a&amp;b&lt;c&gt;d&quot;e&apos;f", "a&b<c>d\"e'f"},
      {"&#65;&#x42;&#X43;&#0097;", "ABCa"},
      {"&#xE9;", "\xc3\xa9"},
      {"&#12354;", "\xe3\x81\x82"},
      {"&#x1F600;", "\xf0\x9f\x98\x80"},
      {"&amp;amp;", "&amp;"},
      // Not entities or valid references: kept as written.
      {"&unknown; & &amp &#; &#x; &#0; &#xD800; &#x110000; &#12a;",
       "&unknown; & &amp &#; &#x; &#0; &#xD800; &#x110000; &#12a;"},
  };
  ExpectVectors(QelXMLDecode, kVectors);
}

TEST(FennorText, XmlDecodeUndoesEncode) {
  platform::testing::TempMachineRoot root;
  const std::string text = "<a href=\"x&y\">it's</a>\xe3\x81\x82";
  const auto encoded = RunByteCodec(QelXMLEncode, text);
  ASSERT_EQ(encoded.status, FENNOR_SUCCESS);
  const auto decoded = RunByteCodec(QelXMLDecode, encoded.text);
  ASSERT_EQ(decoded.status, FENNOR_SUCCESS);
  EXPECT_EQ(decoded.text, text);
}

TEST(FennorText, BadArgumentsFailWithoutOutput) {
  platform::testing::TempMachineRoot root;
  static constexpr ByteCodec kCodecs[] = {QelXMLDecode, QelXMLEncode, QelURLEncode, QelBase64Encode,
                                          QelUTF8ToMBCS, QelMBCSToUTF8};
  for (ByteCodec codec : kCodecs) {
    char* out = reinterpret_cast<char*>(1);
    int out_length = 7;
    EXPECT_EQ(codec(nullptr, 1, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(out_length, 0);
    EXPECT_EQ(codec("abc", -1, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(codec("abc", 3, nullptr, &out_length), FENNOR_ERROR);
    EXPECT_EQ(codec("abc", 3, &out, nullptr), FENNOR_ERROR);
  }
  EXPECT_EQ(QelCodecFree(nullptr), FENNOR_ERROR);
}

TEST(FennorText, LengthBoundsTheInput) {
  platform::testing::TempMachineRoot root;
  const auto result = TakeOutput<char>([](char** out, int* out_length) { return QelXMLEncode("a<b", 2, out, out_length); });
  ASSERT_EQ(result.status, FENNOR_SUCCESS);
  EXPECT_EQ(result.text, "a&lt;");
}

}  // namespace
}  // namespace fennor::testing
