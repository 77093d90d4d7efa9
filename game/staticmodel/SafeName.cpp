#include "game/staticmodel/SafeName.h"

#include "game/core/log/Logger.h"
#include "game/utils/Strings.h"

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
  // The name comes from outside and may hold control bytes, a NUL among them.
  logger_log(LOG_LEVEL_WARNING, "Refused %s name \"%s\": not a plain file name", what,
             z2d::utils::escapedForLog(name).c_str());
  return false;
}

} // namespace staticmodel
