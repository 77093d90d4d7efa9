/*
 * Answers questions about files, creates folders and works out where the user's documents live.
 * The documents path comes from the environment, with the password database and then "/tmp" as
 * fallbacks, and is created through the shared FileManager.
 */
#include "platform/foundation/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation
{
namespace
{

std::string homeFolder()
{
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
  {
    return home;
  }
  struct passwd* entry = ::getpwuid(::getuid());
  if (entry != nullptr && entry->pw_dir != nullptr)
  {
    return entry->pw_dir;
  }
  return "/tmp";
}

std::string dataHome()
{
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, since its meaning would change with the working
  // directory.
  std::string base = (xdg != nullptr && xdg[0] == '/') ? std::string(xdg) : homeFolder() + "/.local/share";
  while (base.size() > 1 && base.back() == '/')
  {
    base.pop_back();
  }
  return base;
}

} // namespace

FileManager& FileManager::defaultManager()
{
  static FileManager manager;
  return manager;
}

bool FileManager::fileExistsAtPath(const std::string& path) const
{
  return fileExistsAtPath(path, nullptr);
}

// Follows symbolic links, so a link to nothing counts as missing. When isDirectory is given it is
// set on both outcomes.
bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const
{
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0)
  {
    if (isDirectory != nullptr)
    {
      *isDirectory = false;
    }
    return false;
  }
  if (isDirectory != nullptr)
  {
    *isDirectory = S_ISDIR(info.st_mode);
  }
  return true;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) const
{
  if (path.empty())
  {
    return false;
  }
  bool isDirectory = false;
  // Without intermediate directories this shortcut is skipped, and an existing folder makes the
  // call fail.
  if (withIntermediateDirectories && fileExistsAtPath(path, &isDirectory))
  {
    return isDirectory;
  }
  if (withIntermediateDirectories)
  {
    // Every prefix ending before a "/" is a parent that must exist first.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
      std::string parent = path.substr(0, slash);
      if (::mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST)
      {
        return false;
      }
    }
  }
  if (::mkdir(path.c_str(), 0777) == 0)
  {
    return true;
  }
  // Another thread or process may have made it meanwhile; a file of that name is a failure.
  return withIntermediateDirectories && errno == EEXIST && fileExistsAtPath(path, &isDirectory) &&
         isDirectory;
}

std::vector<std::string> userDocumentDirectories()
{
  std::string documents = dataHome() + "/Tarvel2D/Documents";
  FileManager::defaultManager().createDirectoryAtPath(documents, true);
  return {documents};
}

} // namespace platform::foundation
