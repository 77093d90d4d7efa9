// Facts about the device and the user's locale that the engine does not offer; each call queries
// the platform afresh.
#pragma once

#include <string>

namespace z2d::utils
{

// The first of the user's preferred languages, such as en or en-GB.
std::string preferredLanguage();

} // namespace z2d::utils
