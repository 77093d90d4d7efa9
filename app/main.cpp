// Program entry. It runs the start of the launch sequence that exists so far (platform file
// service, run log, settings), opens the game's window with the graphics device on its context, and,
// until the start menu exists, shows the first sample scenario's battle screen (the map with its units
// under the heads-up display), running the frame loop until the window is closed. It grows into the
// application shell as the subsystems land.
//   tarvel [--scenario <state path>] [--screenshot <png path> --frames <n>] [--ai-test on] [--tap
//   <x>,<y>@<frame>]
// --screenshot writes what the window shows after n frames as a PNG file and ends the program.
// --ai-test on lets the computer play the local side too (the players' AI test mode), so that a battle
// runs on its own.
// --tap clicks the window at a point (window pixels from the top left) on the given frame, through the
// platform layer's scripted input as a player's click arrives (pressed on that frame, released on the
// next), so that a check can dismiss a window or select a unit the way a player does; it may be given
// up to 16 times.
#include "app/BattleMapView.h"
#include "engine/device/Application.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/graphics/ScreenCapture.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/DeviceMTL.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "game/core/Config.h"
#include "game/core/RunLog.h"
#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"
#include "game/utils/VersionNumber.h"
#include "platform/metal/GLContext.h"
#include "platform/metal/MetalDevice.h"
#include "platform/uikit/DisplayLink.h"
#include "platform/uikit/TouchInput.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float kScreenWidth = 1024.0f;
// The 4:3 design resolution of the sample's start.json, which its windows are laid out for.
constexpr float kScreenHeight = 768.0f;
const char* const kFirstScenario = "data/scenarios/pack-skirmishes/ridge/state.json";

struct Arguments
{
  std::string scenario = kFirstScenario;
  std::string screenshot;
  int frames = 30;
  bool aiTest = false;
  // The scripted clicks: a point of the window and the frame it happens on.
  struct Tap
  {
    float x = 0.0f;
    float y = 0.0f;
    int frame = 0;
  };
  std::vector<Tap> taps;
};

bool readArguments(int argc, char** argv, Arguments& arguments)
{
  for (int i = 1; i < argc; ++i)
  {
    const std::string name = argv[i];
    if (i + 1 >= argc)
    {
      return false;
    }
    const std::string value = argv[++i];
    if (name == "--scenario")
    {
      arguments.scenario = value;
    }
    else if (name == "--screenshot")
    {
      arguments.screenshot = value;
    }
    else if (name == "--ai-test")
    {
      if (value != "on" && value != "off")
      {
        return false;
      }
      arguments.aiTest = value == "on";
    }
    else if (name == "--tap")
    {
      Arguments::Tap tap;
      if (arguments.taps.size() >= 16 || std::sscanf(value.c_str(), "%f,%f@%d", &tap.x, &tap.y, &tap.frame) != 3 ||
          tap.frame < 1 || tap.frame > 100000 || !(tap.x >= 0.0f) || !(tap.y >= 0.0f))
      {
        return false;
      }
      arguments.taps.push_back(tap);
    }
    else if (name == "--frames")
    {
      arguments.frames = std::atoi(value.c_str());
      if (arguments.frames < 1 || arguments.frames > 100000)
      {
        return false;
      }
    }
    else
    {
      return false;
    }
  }
  return true;
}

// The program's application delegate: its launch step opens the battle map.
class AppDelegate : public engine::Application
{
public:
  AppDelegate(BattleMapView& battle, std::string scenario, bool aiTest)
      : battle_(battle), scenario_(std::move(scenario)), aiTest_(aiTest)
  {
  }

  bool launch() override
  {
    if (!battle_.open(scenario_, engine::Extent2F(kScreenWidth, kScreenHeight)))
    {
      logger_log(LOG_LEVEL_FATAL, "Tarvel2D: the battle map could not be opened.");
      return false;
    }
    if (aiTest_)
    {
      battle_.playEverySideByComputer();
    }
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: showing %s", scenario_.c_str());
    launched_ = true;
    return true;
  }
  bool launched() const { return launched_; }
  void enterBackground() override {}
  void enterForeground() override {}
  void prepareContextAttributes() override
  {
    engine::GLView::assignContextAttributes({8, 8, 8, 8, 24, 8, 0});
  }

private:
  BattleMapView& battle_;
  std::string scenario_;
  bool aiTest_ = false;
  bool launched_ = false;
};

} // namespace

int main(int argc, char** argv)
{
  Arguments arguments;
  if (!readArguments(argc, argv, arguments))
  {
    std::fprintf(stderr,
                 "usage: %s [--scenario <state path>] [--screenshot <png path> --frames <n>] [--ai-test on] "
                 "[--tap <x>,<y>@<frame>]\n",
                 argv[0]);
    return 2;
  }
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

  BattleMapView battle(config);
  AppDelegate application(battle, arguments.scenario, arguments.aiTest);
  application.prepareContextAttributes();
  engine::GLViewImpl* view =
      engine::GLViewImpl::makeWithRect("Tarvel2D", engine::Box2F(0.0f, 0.0f, kScreenWidth, kScreenHeight));
  if (view == nullptr)
  {
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: no display, so no window can open; nothing more runs.");
    return 0;
  }
  // The graphics device draws on the window's context; its drawable is the window's framebuffer.
  const engine::Extent2F pixels = view->readFrameSize();
  if (!platform::metal::adoptCurrentContext(static_cast<std::uint32_t>(pixels.width),
                                            static_cast<std::uint32_t>(pixels.height)))
  {
    logger_log(LOG_LEVEL_FATAL, "Tarvel2D: the window has no OpenGL 4.5 core context to draw with.");
    return 1;
  }
  engine::backend::DeviceMTL* device = engine::backend::DeviceMTL::make();
  engine::backend::Device::installSingleton(device);
  device->dropReference();

  engine::Director* director = engine::Director::singleton();
  director->assignView(view);
  view->assignDesignResolution(kScreenWidth, kScreenHeight, engine::ResolutionPolicy::Contain);
  director->assignClearColour(engine::Color4F(0.08f, 0.12f, 0.18f, 1.0f));
  // The simulation advances once per displayed frame, before the frame is drawn; the scripted click is
  // queued for the frames' input.
  int updatedFrames = 0;
  director->readEventDispatcher()->addCustomListener(
      "director_before_update",
      [&battle, &arguments, &updatedFrames](engine::EventCustom*)
      {
        battle.advanceFrame(engine::Director::singleton()->readDeltaTime());
        ++updatedFrames;
        for (const Arguments::Tap& tap : arguments.taps)
        {
          if (updatedFrames == tap.frame || updatedFrames == tap.frame + 1)
          {
            const auto phase = updatedFrames == tap.frame ? platform::uikit::TouchPhase::Began
                                                          : platform::uikit::TouchPhase::Ended;
            platform::uikit::pushScriptedTouch({1, tap.x, tap.y, phase});
          }
        }
      });

  // The screenshot: the drawn frame is read back before it is shown, then the program ends.
  int drawnFrames = 0;
  bool captured = false;
  bool stop = false;
  engine::CaptureScreenCallbackCommand capture;
  capture.assignGlobalOrder(100000.0f);
  capture.callable = [&](const unsigned char* rgba, std::int32_t width, std::int32_t height)
  {
    captured =
        rgba != nullptr && engine::engineutil::writeCapturedImage(rgba, width, height, arguments.screenshot);
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: screenshot %s %s", arguments.screenshot.c_str(),
               captured ? "written" : "failed");
    stop = true;
  };
  if (!arguments.screenshot.empty())
  {
    director->readEventDispatcher()->addCustomListener("director_after_visit",
                                                       [&](engine::EventCustom*)
                                                       {
                                                         if (++drawnFrames == arguments.frames)
                                                         {
                                                           director->readRenderer()->submitCommand(&capture);
                                                         }
                                                       });
  }
  application.run();
  if (!application.launched())
  {
    battle.close();
    director->assignExitStatus(1);
    director->requestShutdown();
    director->runFrame();
    return 1;
  }
  platform::uikit::runMainLoop(
      [view, &stop]
      {
        // While the window is minimised no frame runs; its events still need handling.
        if (!platform::uikit::isApplicationActive())
        {
          view->pollInput();
        }
        return !stop && !view->shouldClose();
      });
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: the window was closed.");
  // The engine's shutdown ends the process: the battle, with its sound and music, goes first.
  battle.close();
  const int status = arguments.screenshot.empty() || captured ? 0 : 1;
  director->assignExitStatus(status);
  director->requestShutdown();
  director->runFrame();
  return status;
}
