#include "game/staticmodel/RelativePath.h"

#include "game/core/log/Logger.h"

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
  if (path.find('\0') != std::string::npos)
  {
    logger_log(LOG_LEVEL_WARNING, "Refused %s with a NUL character (%zu bytes)", what, path.size());
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Refused %s \"%s\": it must stay inside its folder", what, path.c_str());
  }
  return false;
}

} // namespace staticmodel
