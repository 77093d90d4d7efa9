#include "game/staticmodel/SafeName.h"

#include "game/core/log/Logger.h"

namespace staticmodel
{

bool isPlainResourceName(const std::string& name)
{
  if (name.empty() || name == "." || name == "..")
  {
    return false;
  }
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool acceptPlainResourceName(const std::string& name, const char* what)
{
  if (isPlainResourceName(name))
  {
    return true;
  }
  // The name may hold control bytes; only its length goes into the log when it has a NUL.
  if (name.find('\0') != std::string::npos)
  {
    logger_log(LOG_LEVEL_WARNING, "Refused %s name with a NUL character (%zu bytes)", what, name.size());
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Refused %s name \"%s\": not a plain file name", what, name.c_str());
  }
  return false;
}

} // namespace staticmodel
