// Program entry. It runs the start of the launch sequence that exists so far (platform file
// service, run log, settings, the mod) and reports what it found; it grows into the application
// shell as the subsystems land.
#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "game/core/Config.h"
#include "game/core/RunLog.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/Paths.h"
#include "game/utils/VersionNumber.h"

#include <string>

int main()
{
  engine::FileUtilsApple::installShared();
  core::openRunLog();
  core::Config config;

  const std::string bundle = z2d::utils::bundleDirectory();
  const std::string library = z2d::utils::libraryDirectory();
  const std::string version = z2d::utils::VersionNumber::appVersion().toString();
  logger_log(LOG_LEVEL_INFO, "Tarvel2D %s: bundle folder %s", version.c_str(), bundle.c_str());
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: writable folder %s", library.c_str());
  engine::FileUtils* files = engine::FileUtils::shared();
  const bool haveMod = files && files->isFileExist(bundle + "data/start.json");
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: sample mod %s", haveMod ? "present" : "missing");
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: settings loaded (%s)", (library + "config.json").c_str());
  if (!files)
  {
    return 1;
  }

  // The standard-definition art set, then the shared art, then the bundle itself.
  files->assignSearchDirectories({bundle + "art/sd/", bundle + "art/", bundle});
  staticmodel::SideSpecList sides;
  const staticmodel::Mod mod(sides, false, 1.0f, 1.0f);
  if (!mod.isBuilt())
  {
    logger_log(LOG_LEVEL_FATAL, "Could not build mod.");
    return 1;
  }
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: the mod is built; nothing more runs yet.");
  return 0;
}
