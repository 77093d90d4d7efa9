// Program entry. It runs the launch sequence (platform file service, run log, settings, the start-up
// file with its design resolutions, the window of the size the settings name, the art set and search
// paths), opens the game's window with the graphics device on its context and shows the start menu,
// from which a game is started, played and ended; given a scenario, it shows that scenario's battle
// screen at once. It runs the frame loop until the window is closed.
//   tarvel [--scenario <state path>] [--screenshot <png path> --frames <n>] [--ai-test on] [--tap
//   <x>,<y>@<frame>] [--key <code>@<frame>] [--hold <code>,<frames>@<frame>] [--type <text>@<frame>]
//   [--memory-warning <frame>]
//   [--snapshot <png path>@<frame>] [--die <state>]
// --screenshot writes what the window shows after n frames as a PNG file and ends the program.
// --ai-test on lets the computer play the local side too (the players' AI test mode), so that a battle
// runs on its own.
// --snapshot writes what the window shows on the given frame as a PNG file and runs on; it may be given
// up to 64 times.
// --die <state> starts the rule die of every new game from that state (1 to 2147483646) in place of the
// clock, so that a scripted game rolls the same every run; it seeds the army placement's shuffles too, which
// otherwise follow the clock.
// --memory-warning has the window system report that memory runs short on the given frame, as the host
// does; the application delegate hands the warning to the game's resource manager, which frees the
// cached art nothing draws.
// --tap clicks the window at a point (window pixels from the top left) on the given frame, through the
// platform layer's scripted input as a player's click arrives (pressed on that frame, released on the
// next), so that a check can dismiss a window or select a unit the way a player does; it may be given
// up to 64 times.
// --key presses and releases a key (the engine's key code) on the given frame, with the character it types
// in between, and --type types the text (UTF-8) one character a frame from the given frame on (a return
// after it), as the keyboard delivers them; --hold presses a key on the given frame and releases it the
// given number of frames later (1 to 1000); each may be given up to 32 times in all.
#include "engine/device/Application.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/TextConv.h"
#include "engine/foundation/graphics/ScreenCapture.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/DeviceMTL.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "game/core/Config.h"
#include "game/core/ResourceManager.h"
#include "game/core/RunLog.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/Die.h"
#include "game/scripting/EventData.h"
#include "game/shell/Game.h"
#include "game/shell/StartUp.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/utils/Paths.h"
#include "game/utils/VersionNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/metal/GLContext.h"
#include "platform/metal/MetalDevice.h"
#include "platform/uikit/DisplayLink.h"
#include "platform/uikit/EngineEAGLView.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/TouchInput.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Arguments
{
  // Empty: the start menu.
  std::string scenario;
  std::string screenshot;
  int frames = 30;
  bool aiTest = false;
  // The rule die's state at the start of each new game; empty: seeded from the clock.
  std::string dieState;
  // The frame the window system reports memory running short on; 0: never.
  int memoryWarning = 0;
  // The scripted clicks: a point of the window and the frame it happens on.
  struct Tap
  {
    float x = 0.0f;
    float y = 0.0f;
    int frame = 0;
  };
  std::vector<Tap> taps;
  // The scripted keys: a key code, or a text typed a character a frame, from a frame on.
  struct Keys
  {
    int code = 0;
    std::string text;
    // The characters of the text typed, as the keyboard delivers them.
    std::u32string typed;
    int frame = 0;
    // For a held key, the frames between its press and its release; 0: released on the frame pressed.
    int held = 0;
  };
  std::vector<Keys> keys;
  // The pictures taken on the way: a PNG path and the drawn frame it shows.
  struct Snapshot
  {
    std::string path;
    int frame = 0;
  };
  std::vector<Snapshot> snapshots;
};

// "<value>@<frame>": the value and the frame (1 to 100000); false for anything else.
// Whether a folder of art holds picture sheets of its own: the high-definition folder may hold only
// data read beside the art (the campaign map's region masks), which does not make a set of art.
bool holdsSheets(const std::string& folder)
{
  std::error_code error;
  std::filesystem::directory_iterator sheets(folder, error);
  for (int seen = 0; !error && sheets != std::filesystem::directory_iterator() && seen < 4096; ++seen)
  {
    const std::filesystem::directory_entry entry = *sheets;
    if (entry.is_directory(error))
    {
      std::filesystem::directory_iterator inner(entry.path(), error);
      for (int count = 0; !error && inner != std::filesystem::directory_iterator() && count < 4096; ++count)
      {
        if (inner->path().extension() == ".plist")
        {
          return true;
        }
        inner.increment(error);
      }
      error.clear();
    }
    sheets.increment(error);
  }
  return false;
}

bool splitAtFrame(const std::string& text, std::string& value, int& frame)
{
  const std::size_t at = text.rfind('@');
  if (at == std::string::npos)
  {
    return false;
  }
  value = text.substr(0, at);
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str() + at + 1, &end, 10);
  if (end == text.c_str() + at + 1 || *end != '\0' || parsed < 1 || parsed > 100000)
  {
    return false;
  }
  frame = static_cast<int>(parsed);
  return true;
}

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
      if (arguments.taps.size() >= 64 ||
          std::sscanf(value.c_str(), "%f,%f@%d", &tap.x, &tap.y, &tap.frame) != 3 || tap.frame < 1 ||
          tap.frame > 100000 || !(tap.x >= 0.0f) || !(tap.y >= 0.0f))
      {
        return false;
      }
      arguments.taps.push_back(tap);
    }
    else if (name == "--hold")
    {
      Arguments::Keys keys;
      std::string pair;
      int code = 0;
      int held = 0;
      char extra = 0;
      if (arguments.keys.size() >= 32 || !splitAtFrame(value, pair, keys.frame) ||
          std::sscanf(pair.c_str(), "%d,%d%c", &code, &held, &extra) != 2 || code < 1 || code > 1000 ||
          held < 1 || held > 1000)
      {
        return false;
      }
      keys.code = code;
      keys.held = held;
      arguments.keys.push_back(keys);
    }
    else if (name == "--key" || name == "--type")
    {
      Arguments::Keys keys;
      if (arguments.keys.size() >= 32 || !splitAtFrame(value, keys.text, keys.frame) || keys.text.empty() ||
          keys.text.size() > 200)
      {
        return false;
      }
      if (name == "--key")
      {
        char* end = nullptr;
        const long code = std::strtol(keys.text.c_str(), &end, 10);
        if (*end != '\0' || code < 1 || code > 1000)
        {
          return false;
        }
        keys.code = static_cast<int>(code);
        keys.text.clear();
      }
      // The text is typed a character a frame, whatever the number of its bytes; a keyboard's character
      // is one of the basic plane.
      else if (!engine::textconv::decodeUtf8ToCodepoints(keys.text, keys.typed) ||
               std::any_of(keys.typed.begin(), keys.typed.end(), [](char32_t c) { return c > 0xFFFF; }))
      {
        return false;
      }
      arguments.keys.push_back(keys);
    }
    else if (name == "--snapshot")
    {
      Arguments::Snapshot snapshot;
      if (arguments.snapshots.size() >= 64 || !splitAtFrame(value, snapshot.path, snapshot.frame) ||
          snapshot.path.empty())
      {
        return false;
      }
      arguments.snapshots.push_back(snapshot);
    }
    else if (name == "--die")
    {
      // Digits only, in the generator's range: the die ignores anything else, which would leave the
      // run seeded from the clock without a word.
      char* end = nullptr;
      const unsigned long long state = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos ||
          *end != '\0' || state < 1 || state > gamerules::Die::MAXIMUM_STATE)
      {
        return false;
      }
      arguments.dieState = value;
    }
    else if (name == "--memory-warning")
    {
      arguments.memoryWarning = std::atoi(value.c_str());
      if (arguments.memoryWarning < 1 || arguments.memoryWarning > 100000)
      {
        return false;
      }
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

// The program's application delegate: its launch step builds the game and opens the start menu, or
// the battle map of the scenario given.
class AppDelegate : public engine::Application
{
public:
  AppDelegate(core::Game& battle, std::string scenario, bool aiTest, std::string dieState)
      : battle_(battle), scenario_(std::move(scenario)), aiTest_(aiTest), dieState_(std::move(dieState))
  {
  }
  // The design size the map camera covers and the root's start-up choices; set before the launch.
  engine::Extent2F designSize;
  core::GameRootOptions startUp;
  // The built game's resource manager, which memory warnings reach; null until the game is built and
  // again once it is let go.
  core::ResourceManager* resourceManager = nullptr;
  // When the scenario given began to load (the moment a player would have pressed play).
  std::chrono::steady_clock::time_point loadingStarted;

  // The system's memory warning: the game frees the cached art nothing draws; before the game is built
  // there is nothing to free.
  void receiveMemoryWarning()
  {
    if (resourceManager != nullptr)
    {
      resourceManager->freeResources(true);
    }
  }

  bool launch() override
  {
    // Memory warnings come through this delegate, not straight to the game.
    startUp.memoryWarningsThroughDelegate = true;
    if (scenario_.empty())
    {
      if (!core::buildGame(battle_, designSize, startUp))
      {
        logger_log(LOG_LEVEL_FATAL, "Tarvel2D: the game could not be built.");
        return false;
      }
      resourceManager = &battle_.root()->game().resources;
      fixRuleDie(false);
      // The players' AI test mode: with no game loaded it is only noted, and the first game started
      // from the menus gives the computer every side.
      if (aiTest_)
      {
        battle_.playEverySideByComputer();
      }
      logger_log(LOG_LEVEL_INFO, "Tarvel2D: showing the start menu");
      launched_ = true;
      return true;
    }
    loadingStarted = std::chrono::steady_clock::now();
    if (!battle_.openScenario(scenario_, designSize, startUp))
    {
      logger_log(LOG_LEVEL_FATAL, "Tarvel2D: the battle map could not be opened.");
      return false;
    }
    resourceManager = &battle_.root()->game().resources;
    // The scenario's game has been started already, its play not yet begun.
    fixRuleDie(true);
    if (aiTest_)
    {
      battle_.playEverySideByComputer();
    }
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: showing %s", scenario_.c_str());
    launched_ = true;
    return true;
  }
  bool launched() const { return launched_; }
  // Lets go of the built game before it goes.
  void forgetGame()
  {
    resourceManager = nullptr;
    if (dieFixed_ && battle_.root() != nullptr && battle_.root()->isBuilt())
    {
      battle_.root()->game().events.unsubscribe(scripting::events::PreGameStart, this);
    }
    dieFixed_ = false;
  }
  // No frame work while the program is in the background.
  void enterBackground() override { engine::Director::singleton()->haltFrameLoop(); }
  void enterForeground() override { engine::Director::singleton()->beginFrameLoop(); }
  void prepareContextAttributes() override
  {
    engine::GLView::assignContextAttributes({8, 8, 8, 8, 24, 8, 0});
  }

private:
  // A new game reseeds the rule die from the clock while it loads; the state given replaces that seed
  // as play is about to begin, before the first roll: now, for the game already started, and for each
  // new game to come.
  void fixRuleDie(bool gameStarted)
  {
    if (dieState_.empty())
    {
      return;
    }
    core::GameServices& game = battle_.root()->game();
    const auto restore = [&game, state = dieState_]
    {
      if (game.die.restoreStateText(state))
      {
        logger_log(LOG_LEVEL_INFO, "Tarvel2D: the rule die starts from %s", state.c_str());
      }
    };
    if (gameStarted)
    {
      restore();
    }
    game.events.subscribe(scripting::events::PreGameStart, this, restore);
    dieFixed_ = true;
  }

  core::Game& battle_;
  std::string scenario_;
  bool aiTest_ = false;
  std::string dieState_;
  bool dieFixed_ = false;
  bool launched_ = false;
};

// The seed of the army placement's hex shuffles: the die's state when one is given, so that a scripted run
// sets an army battle up the same each time; else the wall clock's count, so that each run sets it up anew.
uint32_t placementSeed(const std::string& dieState)
{
  constexpr uint64_t kModulus = 2147483647u;
  const uint64_t count =
      dieState.empty() ? static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())
                       : std::stoull(dieState);
  const uint32_t seed = static_cast<uint32_t>(count % kModulus);
  return seed == 0 ? 1 : seed;
}

// Milliseconds since the process started (its start as the kernel recorded it, so the loading of the
// program's libraries counts); negative when that cannot be read.
double millisecondsSinceProcessStart()
{
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields are counted from its closing parenthesis.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos)
  {
    return -1.0;
  }
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // The start time is the 22nd field; the state after the name is the 3rd.
  for (int i = 3; i <= 22 && fields >> field; ++i)
  {
  }
  const double ticks = std::strtod(field.c_str(), nullptr);
  const long perSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
  {
    return -1.0;
  }
  const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
  return nowMs - ticks * 1000.0 / static_cast<double>(perSecond);
}

} // namespace

int main(int argc, char** argv)
{
  Arguments arguments;
  if (!readArguments(argc, argv, arguments))
  {
    std::fprintf(stderr,
                 "usage: %s [--scenario <state path>] [--screenshot <png path> --frames <n>] [--ai-test on] "
                 "[--tap <x>,<y>@<frame>] [--key <code>@<frame>] [--hold <code>,<frames>@<frame>] "
                 "[--type <text>@<frame>] "
                 "[--memory-warning <frame>] [--snapshot <png path>@<frame>] [--die <state>]\n",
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
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: settings loaded (%s)", (library + "config.json").c_str());
  if (!files)
  {
    return 1;
  }
  // The start-up file names the mod and its language and lists the design resolutions; a missing or
  // damaged one is logged and the defaults apply.
  files->assignSearchDirectories({bundle});
  const core::StartUpFile start = core::readStartUpFile();
  MessageCatalogue::load(start.language);

  core::Game battle(config);
  AppDelegate application(battle, arguments.scenario, arguments.aiTest, arguments.dieState);
  application.prepareContextAttributes();
  // The window system's memory warnings reach the game through the application delegate.
  platform::foundation::NotificationCenter::defaultCenter().addObserver(
      &application, platform::uikit::kApplicationDidReceiveMemoryWarningNotification,
      [&application](void*) { application.receiveMemoryWarning(); });
  // The window has the size the settings name; full screen when they ask for it and the display offers
  // that mode, else a window of that size.
  const core::WindowSize size = core::readScreenResolution(config);
  engine::GLViewImpl* view = engine::GLViewImpl::makeWithRect(
      "Tarvel2D", engine::Box2F(0.0f, 0.0f, static_cast<float>(size.width), static_cast<float>(size.height)));
  if (view == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Could not create OpenGL view.");
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: no display, so no window can open; nothing more runs.");
    return 0;
  }
  battle.assignNativeView(view->readEngineView());
  // A lost display (its server gone, or the connection closed under the program) or a window destroyed
  // under the program ends it at once: the battle is autosaved first, as closing the window saves it.
  view->readEngineView()->assignDisplayLostHandler(
      [&battle](platform::uikit::DisplayLoss loss)
      {
        logger_log(LOG_LEVEL_WARNING, "Tarvel2D: %s; the program ends",
                   loss == platform::uikit::DisplayLoss::WindowDestroyed
                       ? "the window was destroyed under the program"
                       : "the display was lost");
        // A failed write says so itself; with no local battle running there is nothing to keep.
        if (battle.autosaveBeforeEnd())
        {
          logger_log(LOG_LEVEL_INFO, "Tarvel2D: the battle was autosaved");
        }
      });
  // Full screen ended by the window manager (its key or menu) leaves the player a window, and the next
  // start opens as he left it.
  view->readEngineView()->assignFullScreenEndedHandler(
      [&config]
      {
        if (config.getBool("full-screen"))
        {
          logger_log(LOG_LEVEL_INFO, "Tarvel2D: full screen was ended by the window manager; the next start "
                                     "opens in a window");
          config.setBool("full-screen", false);
        }
      });
  if (config.getBool("full-screen"))
  {
    std::string error;
    if (!view->readEngineView()->applyWindowMode({size.width, size.height}, true, error))
    {
      logger_log(LOG_LEVEL_WARNING, "Tarvel2D: full screen refused, the game runs in a window: %s",
                 error.c_str());
    }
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
  // The design resolution of the start-up file nearest the window's aspect, all of it shown.
  const core::DesignRatio ratio =
      core::chooseDesignRatio(start.read ? &start.document : nullptr, pixels.width / pixels.height);
  view->assignDesignResolution(ratio.designWidth, ratio.designHeight, engine::ResolutionPolicy::Contain);
  director->adoptDesignResolution();
  director->applyProjection(engine::Director::Flat2D);
  director->setDisplayStats(false);
  director->assignFrameInterval(1.0f / 60.0f);
  director->assignClearColour(engine::Color4F(0.08f, 0.12f, 0.18f, 1.0f));
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: window %gx%g, design resolution %s (%gx%g)", pixels.width,
             pixels.height, ratio.name.c_str(), ratio.designWidth, ratio.designHeight);
  // The art set and the search paths follow the window, the memory and the "texture-res" setting.
  const engine::Box2F& viewport = view->viewportArea();
  const core::ArtSet art =
      core::chooseArtSet(ratio,
                         {viewport.size.width, viewport.size.height, core::physicalMemoryBytes(),
                          z2d::utils::isDirectory(bundle + "art/sd"), holdsSheets(bundle + "art/hd")},
                         config);
  for (const std::string& note : art.notes)
  {
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: %s", note.c_str());
  }
  battle.assignStartUpNotes(art.notes);
  director->assignContentScale(art.contentScale);
  std::vector<std::string> searchPaths;
  for (const std::string& path : art.searchPaths)
  {
    searchPaths.push_back(bundle + path + "/");
  }
  searchPaths.push_back(bundle);
  files->assignSearchDirectories(searchPaths);
  application.designSize = engine::Extent2F(ratio.designWidth, ratio.designHeight);
  // A window resized (by the player, the window system or the settings) is filled as a window of its
  // new size is at the start: the design resolution nearest its new shape, all of it shown.
  director->readEventDispatcher()->addCustomListener(
      engine::GLViewImpl::kFrameSizeChangedEvent,
      [&application, &start, view](engine::EventCustom*)
      {
        const std::optional<core::DesignRatio> chosen =
            core::followFrameShape(start.read ? &start.document : nullptr, *view);
        if (!chosen)
        {
          return;
        }
        application.designSize = engine::Extent2F(chosen->designWidth, chosen->designHeight);
        const engine::Extent2F frame = view->readFrameSize();
        logger_log(LOG_LEVEL_INFO, "Tarvel2D: window %gx%g, design resolution %s (%gx%g)", frame.width,
                   frame.height, chosen->name.c_str(), chosen->designWidth, chosen->designHeight);
      });
  application.startUp.placementSeed = placementSeed(arguments.dieState);
  application.startUp.modName = start.modName;
  application.startUp.hdMode = art.hdMode;
  application.startUp.contentScale = art.contentScale;
  application.startUp.generalScale = art.generalScale;
  // The "exit" command (the console, a key binding, a script) ends the program as the window's close
  // button does: the frame loop stops after the frame it ran in, and the battle is put away (autosaved)
  // below.
  bool exitRequested = false;
  application.startUp.requestExit = [&exitRequested]
  {
    logger_log(LOG_LEVEL_INFO, "Tarvel2D: exit requested");
    exitRequested = true;
  };
  // The simulation advances once per displayed frame, before the frame is drawn; the scripted click is
  // queued for the frames' input.
  int updatedFrames = 0;
  director->readEventDispatcher()->addCustomListener(
      "director_before_update",
      [&battle, &arguments, &updatedFrames](engine::EventCustom*)
      {
        battle.advanceFrame(engine::Director::singleton()->readDeltaTime());
        ++updatedFrames;
        if (updatedFrames == arguments.memoryWarning && !platform::uikit::queueSystemMemoryWarning())
        {
          logger_log(LOG_LEVEL_WARNING, "Tarvel2D: the memory warning could not be queued.");
        }
        for (const Arguments::Tap& tap : arguments.taps)
        {
          if (updatedFrames == tap.frame || updatedFrames == tap.frame + 1)
          {
            const auto phase = updatedFrames == tap.frame ? platform::uikit::TouchPhase::Began
                                                          : platform::uikit::TouchPhase::Ended;
            platform::uikit::pushScriptedTouch({1, tap.x, tap.y, phase});
          }
        }
        using platform::uikit::KeyReport;
        for (const Arguments::Keys& keys : arguments.keys)
        {
          const int index = updatedFrames - keys.frame;
          if (keys.held > 0)
          {
            if (index == 0 || index == keys.held)
            {
              platform::uikit::pushScriptedKey(
                  {index == 0 ? KeyReport::Kind::Press : KeyReport::Kind::Release, keys.code, 0});
            }
          }
          else if (keys.code != 0 && index == 0)
          {
            platform::uikit::pushScriptedKey({KeyReport::Kind::Press, keys.code, 0});
            // A key that types a character types it between its press and its release, as the
            // keyboard does.
            if (const std::uint16_t typed = platform::uikit::typedCharacterOf(keys.code))
            {
              platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, typed});
            }
            platform::uikit::pushScriptedKey({KeyReport::Kind::Release, keys.code, 0});
          }
          else if (keys.code == 0 && index >= 0 && index <= static_cast<int>(keys.typed.size()))
          {
            const bool typedAll = index == static_cast<int>(keys.typed.size());
            const auto character = static_cast<std::uint16_t>(typedAll ? 13 : keys.typed[index]);
            platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, character});
          }
        }
      });

  // How long the player waits for the start menu: logged once its first frame is drawn.
  if (arguments.scenario.empty())
  {
    director->readEventDispatcher()->addCustomListener(
        "director_after_visit",
        [logged = false](engine::EventCustom*) mutable
        {
          if (!logged)
          {
            logged = true;
            logger_log(LOG_LEVEL_INFO, "Tarvel2D: the start menu's first frame after %.0f ms",
                       millisecondsSinceProcessStart());
          }
        });
  }
  else
  {
    // How long the player waits for a battle: from the start of its loading to its first frame.
    director->readEventDispatcher()->addCustomListener(
        "director_after_visit",
        [&application, logged = false](engine::EventCustom*) mutable
        {
          if (!logged && application.launched())
          {
            logged = true;
            const double loading = std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - application.loadingStarted)
                                       .count();
            logger_log(LOG_LEVEL_INFO, "Tarvel2D: the battle's first frame after %.0f ms of loading",
                       loading);
          }
        });
  }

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
  // The pictures on the way: each read back on its frame, before the frame is shown.
  std::vector<std::unique_ptr<engine::CaptureScreenCallbackCommand>> snapshots;
  for (const Arguments::Snapshot& snapshot : arguments.snapshots)
  {
    auto command = std::make_unique<engine::CaptureScreenCallbackCommand>();
    command->assignGlobalOrder(100000.0f);
    command->callable =
        [path = snapshot.path](const unsigned char* rgba, std::int32_t width, std::int32_t height)
    {
      const bool written =
          rgba != nullptr && engine::engineutil::writeCapturedImage(rgba, width, height, path);
      logger_log(written ? LOG_LEVEL_INFO : LOG_LEVEL_WARNING, "Tarvel2D: snapshot %s %s", path.c_str(),
                 written ? "written" : "failed");
    };
    snapshots.push_back(std::move(command));
  }
  if (!snapshots.empty())
  {
    director->readEventDispatcher()->addCustomListener(
        "director_after_visit",
        [&, drawn = 0](engine::EventCustom*) mutable
        {
          ++drawn;
          for (std::size_t i = 0; i < arguments.snapshots.size(); ++i)
          {
            if (arguments.snapshots[i].frame == drawn)
            {
              director->readRenderer()->submitCommand(snapshots[i].get());
            }
          }
        });
  }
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
    platform::foundation::NotificationCenter::defaultCenter().removeObserver(&application);
    application.forgetGame();
    battle.close();
    director->assignExitStatus(1);
    director->requestShutdown();
    director->runFrame();
    return 1;
  }
  platform::uikit::runMainLoop(
      [view, &stop, &exitRequested]
      {
        // While the window is minimised no frame runs; its events still need handling.
        if (!platform::uikit::isApplicationActive())
        {
          view->pollInput();
        }
        return !stop && !exitRequested && !view->shouldClose();
      });
  logger_log(LOG_LEVEL_INFO, "Tarvel2D: the window was closed.");
  // The engine's shutdown ends the process: the battle, with its sound and music, goes first.
  platform::foundation::NotificationCenter::defaultCenter().removeObserver(&application);
  application.forgetGame();
  battle.close();
  const int status = arguments.screenshot.empty() || captured ? 0 : 1;
  director->assignExitStatus(status);
  director->requestShutdown();
  director->runFrame();
  return status;
}
