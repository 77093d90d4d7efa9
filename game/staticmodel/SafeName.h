// Guards names read from data files or saved states that the game turns into file names
// (weapons, sides, models, static items ...): only a plain name inside its own folder is allowed.
#pragma once

#include <string>

namespace staticmodel
{

// True when name is a plain relative file name: not empty, no "/" or "\\", not "." or "..",
// and no NUL character. Such a name can never leave the folder it is looked up in.
bool isPlainResourceName(const std::string& name);

// isPlainResourceName, and a warning naming what was refused when it is not plain.
// `what` says what kind of name it is ("weapon", "side" ...) for the message.
bool acceptPlainResourceName(const std::string& name, const char* what);

} // namespace staticmodel
