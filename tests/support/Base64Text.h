#pragma once

// Base64 text of test bytes, through the engine's own encoder (the form files and replies carry).

#include "engine/foundation/Base64Utils.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport
{

inline std::string base64Of(const unsigned char* data, std::size_t size)
{
  char* text = nullptr;
  const int length = engine::Base64Utils::encodeToNewBuffer(data, static_cast<unsigned int>(size), &text);
  std::string result(text, static_cast<std::size_t>(length));
  std::free(text);
  return result;
}

inline std::string base64Of(const std::vector<unsigned char>& bytes)
{
  return base64Of(bytes.data(), bytes.size());
}

inline std::string base64OfText(const std::string& bytes)
{
  return base64Of(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

} // namespace testsupport
