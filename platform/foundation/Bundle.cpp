/*
 * Locates the resource folder and builds paths inside it. A Bundle fixes its root at construction,
 * and lookups join name, type and directory onto that root and ask the file system each time, so
 * files added later are found.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace platform::foundation
{
namespace
{

std::string executableFolder()
{
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
  {
    return std::filesystem::current_path(error).string();
  }
  return exe.parent_path().string();
}

// Keeps a lone "/", which would otherwise become an empty path.
std::string withoutTrailingSlashes(std::string path)
{
  while (path.size() > 1 && path.back() == '/')
  {
    path.pop_back();
  }
  return path;
}

} // namespace

Bundle Bundle::mainBundle()
{
  const char* env = std::getenv("BUNDLE_DIR");
  if (env != nullptr && env[0] != '\0')
  {
    return Bundle(env);
  }
  return Bundle(executableFolder() + "/bundle");
}

Bundle::Bundle(std::string resourcePath)
{
  // Made absolute once, so a later change of working directory does not move the bundle. The
  // folder need not exist.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(resourcePath, error);
  root = withoutTrailingSlashes(error ? resourcePath : absolute.string());
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) const
{
  // Without this check an empty name would match the directory itself.
  if (name.empty())
  {
    return std::string();
  }
  std::string path = root + "/";
  if (!directory.empty())
  {
    path += directory;
    if (path.back() != '/')
    {
      path += '/';
    }
  }
  path += name;
  if (!type.empty())
  {
    path += '.';
    path += type;
  }
  // The name "maps" with type "txt" in "data" gives root + "/data/maps.txt".
  path = withoutTrailingSlashes(path);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
  {
    return std::string();
  }
  return path;
}

std::optional<PlistObject> Bundle::infoDictionary() const
{
  std::optional<PlistObject> info = PropertyList::readFromFile(root + "/Info.plist");
  if (!info || info->kind() != PlistObject::Kind::Dictionary)
  {
    return std::nullopt;
  }
  return info;
}

} // namespace platform::foundation
