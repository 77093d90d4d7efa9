/*
 * Turns the mod's era into a newly allocated factory owned by the caller. The result is not null
 * even for an unsupported era, because the default branch also builds one, so callers can use it
 * without a check.
 */
#include "game/gamerules/EraFactory.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/Mod.h"

namespace gamerules
{

std::unique_ptr<EraFactory> makeEraFactory(const staticmodel::Mod& mod)
{
  using staticmodel::Era;
  switch (mod.era())
  {
  case Era::Ancient:
  case Era::Renaissance:
    return std::make_unique<AncientEraFactory>();
  case Era::Napoleonic:
  case Era::ACW:
    return std::make_unique<NapoleonicEraFactory>();
  case Era::WW2:
    return std::make_unique<TankEraFactory>();
  case Era::Space:
  case Era::Modern:
    return std::make_unique<SpaceEraFactory>();
  default:
    logger_log(LOG_LEVEL_WARNING, "Unsupported era %s", staticmodel::eraName(mod.era()));
    return std::make_unique<TankEraFactory>();
  }
}

} // namespace gamerules
