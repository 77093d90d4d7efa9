/*
 * Checks the Base64 encoder and decoder on known vectors, on all 256 byte values and on broken or
 * padded text. The helpers decode and encode wrap the raw-pointer calls so that the tests compare
 * plain strings, with explicit lengths wherever a zero byte may occur. The ...ToNewBuffer calls
 * hand out heap buffers that the caller must release with std::free. Tests of bad input capture
 * stderr or stdout, because the messages are checked as part of the behaviour.
 */
#include "engine/foundation/Base64Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Decoded
{
  int errors;
  std::string bytes;
};

Decoded decode(const std::string& text)
{
  // Three bytes per whole group of four characters, plus three spare: "QUJDQQ" gets 6 / 4 * 3 + 3
  // = 6 bytes, and empty text still has a real buffer. The 0xEE filling makes a byte that was
  // counted but not written show up in the result.
  std::vector<unsigned char> buffer(text.size() / 4 * 3 + 3, 0xEE);
  // A nonsense start value: the decoder has to set the length itself, also for empty text and
  // after an error.
  unsigned int length = 12345;
  const int errors = engine::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<unsigned int>(text.size()), buffer.data(), &length);
  // Built from pointer and length, so decoded zero bytes do not cut the result short.
  return {errors, std::string(reinterpret_cast<const char*>(buffer.data()), length)};
}

std::string encode(const std::string& bytes)
{
  char* text = nullptr;
  const int length = engine::Base64Utils::encodeToNewBuffer(
      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()), &text);
  EXPECT_NE(text, nullptr);
  std::string result(text);
  // The string above ends at the first zero byte, so equality shows that the returned length
  // leaves out the terminator.
  EXPECT_EQ(static_cast<std::size_t>(length), result.size());
  std::free(text);
  return result;
}

TEST(Base64UtilsTest, StandardVectorsEncodeAndDecode)
{
  // The last vector reaches the two symbols that are not alphanumeric: FB FF BF splits into the
  // six-bit values 62, 63, 62, 63, which are + / + /.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"ABC", "QUJD"},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"},
  };
  for (const auto& [plain, text] : vectors)
  {
    EXPECT_EQ(encode(plain), text) << text;
    const Decoded decoded = decode(text);
    EXPECT_EQ(decoded.errors, 0) << text;
    EXPECT_EQ(decoded.bytes, plain) << text;
  }
}

TEST(Base64UtilsTest, EveryByteValueRoundTrips)
{
  std::string all;
  for (int i = 0; i < 256; ++i)
  {
    all += static_cast<char>(i);
  }
  // 256 bytes are 85 groups of three and one byte over, so this also covers a padded tail and
  // embedded zero bytes.
  const Decoded decoded = decode(encode(all));
  EXPECT_EQ(decoded.errors, 0);
  EXPECT_EQ(decoded.bytes, all);
}

TEST(Base64UtilsTest, DecodingSkipsForeignCharactersAndStopsAtPadding)
{
  struct Case
  {
    std::string text;
    int errors;
    std::string bytes;
  };
  // Foreign characters, a zero byte included, are skipped without counting as errors. The first
  // '=' ends the input even at a group boundary, so the second half of "QUJD=QUJD" is not read.
  // Without any '=', the tail "QQ" of "QUJDQQ" yields nothing.
  const std::vector<Case> cases = {
      {"QQ==", 0, "A"},
      {"QUJ", 0, ""}, // an unfinished group without padding is dropped
      {"QUJDQQ", 0, "ABC"},
      {"QU\nJD \r\n", 0, "ABC"},
      {"QU*J\tD", 0, "ABC"},
      {std::string("QU\0JD", 5), 0, "ABC"},
      {"QUJD=QUJD", 0, "ABC"},
      {"QQ==QUJD", 0, "A"},
      {"", 0, ""},
  };
  for (const Case& c : cases)
  {
    const Decoded decoded = decode(c.text);
    EXPECT_EQ(decoded.errors, c.errors) << c.text;
    EXPECT_EQ(decoded.bytes, c.bytes) << c.text;
  }
}

TEST(Base64UtilsTest, PaddingAfterASingleCharacterIsAnError)
{
  ::testing::internal::CaptureStderr();
  // One character carries 6 of the 8 bits of a byte, hence the 2 missing bits in the message.
  const Decoded decoded = decode("Q===");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "base64Decode: encoding incomplete: at least 2 bits missing");
  EXPECT_EQ(decoded.errors, 1);
  EXPECT_EQ(decoded.bytes, "");
}

TEST(Base64UtilsTest, DecodeToNewBufferHandsOutTheBytesOrNothing)
{
  unsigned char* bytes = nullptr;
  const std::string text = "QUJDRA==";
  const int length = engine::Base64Utils::decodeToNewBuffer(
      reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &bytes);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(length)), "ABCD");
  std::free(bytes);

  // One good group, then a lone character before the padding: the bytes of the good group are not
  // handed out either.
  const std::string bad = "QUJDQ===";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // The variable still holds the pointer freed above, so the null expected below must come from
  // the failing call.
  const int badLength = engine::Base64Utils::decodeToNewBuffer(
      reinterpret_cast<const unsigned char*>(bad.data()), static_cast<unsigned int>(bad.size()), &bytes);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");
  EXPECT_EQ(badLength, 0);
  EXPECT_EQ(bytes, nullptr);
}

TEST(Base64UtilsTest, DecodeToNewBufferNeverWritesPastItsAllocation)
{
  // The allocation is length / 4 * 3 + 1 bytes; a padded tail of 2 or 3 characters must still fit.
  for (const std::string& text : {std::string("QQ="), std::string("QUI="), std::string("QUJDQUI="),
                                  std::string("QUJDQQ="), std::string("QUJDQUJD")})
  {
    unsigned char* bytes = nullptr;
    const int length = engine::Base64Utils::decodeToNewBuffer(
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &bytes);
    ASSERT_NE(bytes, nullptr) << text;
    // The limit is 1 byte for "QQ=" (3 / 4 is 0) and 4 bytes for "QUJDQQ=", exactly what these
    // texts decode to.
    EXPECT_LE(static_cast<std::size_t>(length), text.size() / 4 * 3 + 1) << text;
    std::free(bytes);
  }
}

TEST(Base64UtilsTest, EncodeBlockWritesATerminatingZero)
{
  // Four bytes encode to eight characters, and the ninth element takes the terminator.
  char buffer[9];
  // Without this filling, a zero that happened to be in the array could hide a missing terminator.
  std::memset(buffer, 'x', sizeof buffer);
  engine::Base64Utils::encodeBlock(reinterpret_cast<const unsigned char*>("ABCD"), 4, buffer);
  EXPECT_STREQ(buffer, "QUJDRA==");
  // The buffer still holds the previous text, so an empty result means the terminator was written
  // at index 0.
  engine::Base64Utils::encodeBlock(reinterpret_cast<const unsigned char*>(""), 0, buffer);
  EXPECT_STREQ(buffer, "");
}

} // namespace
