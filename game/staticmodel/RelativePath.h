// Guards data-relative paths of the form "folder/rest" read from data files or states (campaign and
// scenario-pack folders, scenario state names, data-pack map keys) before they become file paths.
#pragma once

#include <string>

namespace staticmodel
{

// True when the path stays below the folder it is joined to: no NUL character, no "\\", not
// absolute (no leading "/"), and no ".." component. An empty path is safe.
bool isSafeRelativePath(const std::string& path);

// isSafeRelativePath, and a warning naming what was refused when it is not safe. `what` says what
// kind of path it is ("campaign folder" ...) for the message.
bool acceptSafeRelativePath(const std::string& path, const char* what);

} // namespace staticmodel
