/*
 * Checks relative paths purely as text, without touching the disk, and logs a refused one in
 * escaped form.
 */
#include "game/staticmodel/RelativePath.h"

#include "game/core/log/Logger.h"
#include "game/utils/Strings.h"

namespace staticmodel
{

bool isSafeRelativePath(const std::string& path)
{
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
  {
    return false;
  }
  if (!path.empty() && path.front() == '/')
  {
    return false;
  }
  size_t start = 0;
  while (start <= path.size())
  {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
    {
      end = path.size();
    }
    // Whole components are compared, so "a..b/c" passes while "a/../b" and "a/.." fail. An empty
    // path yields one empty component and passes.
    if (path.compare(start, end - start, "..") == 0)
    {
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool acceptSafeRelativePath(const std::string& path, const char* what)
{
  if (isSafeRelativePath(path))
  {
    return true;
  }
  // The path comes from outside and may hold control bytes, a NUL among them.
  logger_log(LOG_LEVEL_WARNING, "Refused %s \"%s\": it must stay inside its folder", what,
             z2d::utils::escapedForLog(path).c_str());
  return false;
}

} // namespace staticmodel
