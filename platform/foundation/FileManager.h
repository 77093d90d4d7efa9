// Disk queries and folder creation as the engine's platform file service asks for them,
// plus the user's Documents folder, the program's writable home.
#pragma once

#include <string>
#include <vector>

namespace platform::foundation
{

class FileManager
{
public:
  static FileManager& defaultManager();

  // Whether something (file or folder, symbolic links followed) exists at the path.
  bool fileExistsAtPath(const std::string& path) const;
  // The same, telling through isDirectory whether it is a folder.
  bool fileExistsAtPath(const std::string& path, bool* isDirectory) const;
  // Creates the folder; with intermediates, every missing parent as well, and a folder that
  // already exists is success. False when something else is in the way or creation fails.
  bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) const;
};

// The user's Documents folders, first the one the program writes to (no trailing "/"):
// $XDG_DATA_HOME/Tarvel2D/Documents, with $XDG_DATA_HOME defaulting to ~/.local/share (a
// relative XDG_DATA_HOME is ignored, as the XDG rules say). Tests set XDG_DATA_HOME to a
// temporary folder. The folder is created when it does not exist yet.
std::vector<std::string> userDocumentDirectories();

} // namespace platform::foundation
