// The game's writable Library folder, made ready before the run log and the settings use it.
#pragma once

#include <string>

namespace core
{

// Creates the Library folder (z2d::utils::libraryDirectory, with a trailing "/") and any missing
// parents, and stores its path in folder. False when it could not be created; the caller logs that
// once the logger runs.
bool prepareWritableFolder(std::string& folder);

} // namespace core
