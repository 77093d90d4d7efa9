#include "game/utils/DeviceQueries.h"

#include "platform/foundation/PreferredLanguages.h"

namespace z2d::utils
{

std::string preferredLanguage()
{
  return platform::foundation::preferredLanguages().front();
}

} // namespace z2d::utils
