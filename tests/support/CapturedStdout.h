// What an action prints to standard output (the engine's log lines), for tests that check them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport
{

inline std::string capturedLog(const std::function<void()>& action)
{
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

} // namespace testsupport
