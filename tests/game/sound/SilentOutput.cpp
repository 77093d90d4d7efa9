// OpenAL's output in these tests is its null driver: devices open and sources play, silently, on
// machines with or without a sound card. Set before the first OpenAL call of the process.
#include <cstdlib>

namespace
{
const int silentOutput = [] { return ::setenv("ALSOFT_DRIVERS", "null", 1); }();
} // namespace
