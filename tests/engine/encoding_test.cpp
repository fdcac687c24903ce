/*
 * Checks the URL and Base64 helpers of base64encoder.h. UrlEncode keeps letters, digits and -_.~,
 * writes a space as '+' and every other byte as uppercase %XX, and UrlDecode reverses it.
 * base64_encode and base64_decode use the standard alphabet with '=' fill. Tables of cases and
 * loops over all 256 byte values pin down each rule.
 */
#include <gtest/gtest.h>

#include <string>

#include "base64encoder.h"

namespace {

std::string Base64(const std::string& bytes) {
  return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<unsigned int>(bytes.size()));
}

TEST(UrlEncodeTest, KeepsUnreservedBytesAndEncodesTheRest) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a b", "a+b"},       {"a+b", "a%2Bb"},   {"-_.~", "-_.~"},
      {"=", "%3D"},         {"/", "%2F"},       {"\xE4", "%E4"},
      {"", ""},             {"AZaz09", "AZaz09"}, {"\x01\x7F", "%01%7F"},
      {"%", "%25"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

TEST(UrlEncodeTest, EveryByteAbove127IsPercentEncoded) {
  for (int byte = 128; byte <= 255; ++byte) {
    std::string text(1, static_cast<char>(byte));
    std::string expected = "%";
    // High nibble, then low nibble: 228 (0xE4) gives 228>>4 = 14, so 'E', and 228&15 = 4, so
    // "%E4".
    expected += "0123456789ABCDEF"[byte >> 4];
    expected += "0123456789ABCDEF"[byte & 15];
    EXPECT_EQ(UrlEncode(text), expected) << byte;
    EXPECT_EQ(UrlDecode(expected), text) << byte;
  }
}

TEST(HexDigitTest, ToHexAndFromHexAreInverse) {
  EXPECT_EQ(ToHex(9), '9');
  EXPECT_EQ(ToHex(10), 'A');
  EXPECT_EQ(ToHex(15), 'F');
  for (unsigned char value = 0; value < 16; ++value) EXPECT_EQ(FromHex(ToHex(value)), value);
  // FromHex also takes lowercase digits, though ToHex writes uppercase ones.
  EXPECT_EQ(FromHex('a'), 10);
  EXPECT_EQ(FromHex('f'), 15);
}

TEST(UrlDecodeTest, DecodesPlusAndPercentAndCopiesTheRest) {
  EXPECT_EQ(UrlDecode("a+b%2Bc%3d"), "a b+c=");
  EXPECT_EQ(UrlDecode("plain.text"), "plain.text");
}

TEST(Base64Test, EncodesTheStandardAlphabetWithFill) {
  EXPECT_EQ(Base64("abc"), "YWJj");
  EXPECT_EQ(Base64("ab"), "YWI=");
  EXPECT_EQ(Base64("a"), "YQ==");
  EXPECT_EQ(Base64(""), "");
  // 0xFBFFBF splits into the 6-bit groups 62, 63, 62 and 63, the last two letters of the alphabet.
  EXPECT_EQ(Base64("\xFB\xFF\xBF"), "+/+/");
  EXPECT_EQ(Base64("[\"abc\"]"), "WyJhYmMiXQ==");
  // The '=' fill is not kept by UrlEncode, so each one becomes %3D.
  EXPECT_EQ(UrlEncode(Base64("[\"abc\"]")), "WyJhYmMiXQ%3D%3D");
}

TEST(Base64Test, EveryByteValueRoundTrips) {
  std::string all;
  for (int byte = 0; byte <= 255; ++byte) all += static_cast<char>(byte);
  // Tail lengths 0 to 4 cover every remainder modulo 3, and so every fill case; the tails are
  // taken from the bytes ending at 255.
  for (size_t length = 0; length <= 4; ++length) {
    std::string tail = all.substr(all.size() - length);
    EXPECT_EQ(base64_decode(Base64(tail)), tail) << length;
  }
  EXPECT_EQ(base64_decode(Base64(all)), all);
}

TEST(Base64Test, DecodeStopsAtFillOrForeignCharacters) {
  EXPECT_EQ(base64_decode("YWI="), "ab");
  // Decoding stops at the first '=' or non-alphabet character and keeps only what was decoded
  // before it.
  EXPECT_EQ(base64_decode("=YWJj"), "");
  EXPECT_EQ(base64_decode("YWJj*YWJj"), "abc");
  EXPECT_EQ(base64_decode("YWJjY"), "abc");  // a single leftover character gives nothing
}

TEST(Base64Test, IsBase64AcceptsTheAlphabetOnly) {
  std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int byte = 0; byte <= 255; ++byte) {
    bool inAlphabet = byte != 0 && alphabet.find(static_cast<char>(byte)) != std::string::npos;
    EXPECT_EQ(is_base64(static_cast<unsigned char>(byte)), inAlphabet) << byte;
  }
}

}  // namespace
