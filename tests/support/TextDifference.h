#pragma once
// Where two texts first differ, for failure messages of tests that compare whole files.

#include <cstddef>
#include <string>

namespace testsupport
{

// Where two texts first differ, with a little of each around it ("" when they are equal).
inline std::string firstDifference(const std::string& a, const std::string& b)
{
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at])
  {
    ++at;
  }
  if (at == a.size() && at == b.size())
  {
    return "";
  }
  const std::size_t from = at < 80 ? 0 : at - 80;
  return "offset " + std::to_string(at) + ":\n  " + a.substr(from, 160) + "\n  " + b.substr(from, 160);
}

} // namespace testsupport
