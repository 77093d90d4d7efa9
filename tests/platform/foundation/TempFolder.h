// A fresh folder per test, removed with everything in it when the test ends, and an environment
// variable set for one scope.
#pragma once

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace platform::foundation::testing
{

using testsupport::ScopedEnv;
using testsupport::TempFolder;

} // namespace platform::foundation::testing
