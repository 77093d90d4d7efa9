// Program entry. It runs the start of the launch sequence that exists so far (platform file
// service, run log, settings, the mod), opens the game's window and runs the frame loop until the
// window is closed; it grows into the application shell as the subsystems land.
#include "engine/device/Application.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "game/core/Config.h"
#include "game/core/RunLog.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/Paths.h"
#include "game/utils/VersionNumber.h"
#include "platform/uikit/DisplayLink.h"

#include <memory>
#include <string>

namespace
{

// The program's application delegate: its launch step builds the mod.
class AppDelegate : public engine::Application
{
public:
  bool launch() override
  {
    engine::FileUtils* files = engine::FileUtils::shared();
    if (files == nullptr)
    {
      return false;
    }
    const std::string bundle = z2d::utils::bundleDirectory();
    // The standard-definition art set, then the shared art, then the bundle itself.
    files->assignSearchDirectories({bundle + "art/sd/", bundle + "art/", bundle});
    mod = std::make_unique<staticmodel::Mod>(sides, false, 1.0f, 1.0f);
    if (!mod->isBuilt())
    {
      logger_log(LOG_LEVEL_FATAL, "Could not build mod.");
      return false;
    }
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: the mod is built; the window shows no scene yet.");
    return true;
  }
  void enterBackground() override {}
  void enterForeground() override {}
  void prepareContextAttributes() override
  {
    engine::GLView::assignContextAttributes({8, 8, 8, 8, 24, 8, 0});
  }

private:
  staticmodel::SideSpecList sides;
  std::unique_ptr<staticmodel::Mod> mod;
};

} // namespace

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

  AppDelegate application;
  application.prepareContextAttributes();
  engine::GLViewImpl* view =
      engine::GLViewImpl::makeWithRect("Tarvel2D", engine::Box2F(0.0f, 0.0f, 1024.0f, 640.0f));
  if (view == nullptr)
  {
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: no display, so no window can open; nothing more runs.");
    return 0;
  }
  engine::Director* director = engine::Director::singleton();
  director->assignView(view);
  view->assignDesignResolution(1024.0f, 640.0f, engine::ResolutionPolicy::Contain);
  // Until a graphics device draws the scenes, each frame shows the Director's clear colour.
  director->assignClearColour(engine::Color4F(0.08f, 0.12f, 0.18f, 1.0f));
  director->readEventDispatcher()->addCustomListener(
      "director_before_draw",
      [view, director](engine::EventCustom*)
      {
        const engine::Color4F& colour = director->readClearColour();
        view->readEngineView()->clearToColour(colour.r, colour.g, colour.b, colour.a);
      });
  application.run();
  platform::uikit::runMainLoop(
      [view]
      {
        // While the window is minimised no frame runs; its events still need handling.
        if (!platform::uikit::isApplicationActive())
        {
          view->pollInput();
        }
        return !view->shouldClose();
      });
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: the window was closed.");
  director->requestShutdown();
  director->runFrame();
  return 0;
}
