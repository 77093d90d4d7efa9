// A message for the user: a dialog with one "OK" button when a display is open, else a line on
// standard error.
#pragma once

#include <string>

namespace platform::uikit
{

void presentAlert(const std::string& title, const std::string& message);

} // namespace platform::uikit
