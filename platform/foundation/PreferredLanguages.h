// The user's preferred languages as the environment gives them (LANGUAGE, then LC_ALL, LC_MESSAGES,
// LANG), in the platform's form: a language code with an optional region, such as en or en-GB.
#pragma once

#include <string>
#include <vector>

namespace platform::foundation
{

// In order of preference; never empty ("en" when the environment names no language).
std::vector<std::string> preferredLanguages();

} // namespace platform::foundation
