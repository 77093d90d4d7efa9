// JSON texts nested to a given depth, for the tests that a reader refuses what nests too deep and
// still reads what stays within the limit.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport
{

// "[[[...]]]" with `depth` arrays around `inner`.
inline std::string nestedArrays(std::size_t depth, const std::string& inner = "")
{
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// {"a":{"a":...{}}} with `depth` objects, the innermost holding `inner` members.
inline std::string nestedObjects(std::size_t depth, const std::string& key = "a",
                                 const std::string& inner = "")
{
  std::string text;
  text.reserve(depth * (key.size() + 5) + inner.size());
  for (std::size_t i = 1; i < depth; ++i)
  {
    text += "{\"" + key + "\":";
  }
  text += "{" + inner + "}";
  text += std::string(depth - 1, '}');
  return text;
}

} // namespace testsupport
