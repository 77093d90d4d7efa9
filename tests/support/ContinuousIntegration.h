// Whether the tests run under continuous integration (CI=true), where a test that cannot run for want of
// something the set-up script installs fails, naming it, rather than skips.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace testsupport
{

inline bool underContinuousIntegration()
{
  const char* ci = std::getenv("CI");
  if (ci == nullptr)
    return false;
  std::string value(ci);
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value == "true" || value == "1" || value == "yes";
}

} // namespace testsupport
