// Program entry. It runs the start of the launch sequence that exists so far (platform file
// service, run log, settings) and reports which parts of the system are present; it grows into
// the application shell as the subsystems land.
#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "game/core/Config.h"
#include "game/core/RunLog.h"
#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"

#include <string>

int main()
{
  engine::FileUtilsApple::installShared();
  core::openRunLog();
  core::Config config;

  const std::string bundle = z2d::utils::bundleDirectory();
  const std::string library = z2d::utils::libraryDirectory();
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: bundle folder %s", bundle.c_str());
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: writable folder %s", library.c_str());
  engine::FileUtils* files = engine::FileUtils::shared();
  const bool haveMod = files && files->isFileExist(bundle + "data/start.json");
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: sample mod %s", haveMod ? "present" : "missing");
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: settings loaded (%s); nothing more runs yet.",
             (library + "config.json").c_str());
  return 0;
}
