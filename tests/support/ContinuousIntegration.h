// Whether the tests run under continuous integration (CI=true), where a test that cannot run for want of
// something the set-up script installs fails, naming it, rather than skips.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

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

// Whether what a test needs is there. Where it is not, the test fails under continuous integration,
// naming what is missing (everything a test needs there is installed by scripts/setup-deps.sh and started
// by scripts/test.sh), and skips elsewhere, saying so; the caller returns on false.
inline bool requireOrSkip(bool available, const std::string& missing)
{
  if (available)
    return true;
  if (underContinuousIntegration())
    [&missing] { GTEST_FAIL() << missing; }();
  else
    [&missing] { GTEST_SKIP() << "skipped: " << missing; }();
  return false;
}

} // namespace testsupport
