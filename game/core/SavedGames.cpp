/*
 * Builds the paths of saved games and campaign histories under the Library folder, creating the
 * folder on the way. Folder names carry their trailing "/", so a path is plain concatenation. A
 * folder that cannot be made is logged, and its path is returned all the same, so the failure
 * shows up only when the file is used.
 */
#include "game/core/SavedGames.h"

#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"

#include <filesystem>
#include <system_error>

namespace core
{

namespace
{

std::string folderInLibrary(const char* name)
{
  const std::string folder = z2d::utils::libraryDirectory() + name;
  // With an error_code a failure is reported here instead of thrown; a folder that already exists
  // is no error.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
  {
    logger_log(LOG_LEVEL_WARNING, "Cannot create folder %s: %s", folder.c_str(), error.message().c_str());
  }
  return folder;
}

bool existsIn(const std::string& folder, const std::string& name)
{
  if (name.empty())
  {
    return false;
  }
  std::error_code error;
  // A folder of that name, or a path that cannot be queried, counts as not existing.
  return std::filesystem::is_regular_file(folder + name, error);
}

} // namespace

std::string savedGamesDirectory()
{
  return folderInLibrary("savedgames/");
}

std::string savedGamePath(const std::string& name)
{
  return savedGamesDirectory() + name;
}

bool savedGameExists(const std::string& name)
{
  // An empty name is answered without making the folder.
  return !name.empty() && existsIn(savedGamesDirectory(), name);
}

std::string campaignsDirectory()
{
  return folderInLibrary("campaigns/");
}

std::string campaignHistoryPath(const std::string& name)
{
  return campaignsDirectory() + name;
}

bool campaignHistoryExists(const std::string& name)
{
  return !name.empty() && existsIn(campaignsDirectory(), name);
}

std::string autosaveFileName()
{
  static const std::string name = "autosave.json";
  return name;
}

std::string resolveSaveFilePath(const std::string& name)
{
  return name;
}

} // namespace core
