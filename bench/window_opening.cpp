// Opening and closing a typical window (40 controls: texts, buttons with scripts, images) through the
// window manager with its controller, element scripts and scene work, against loading the same layout
// file alone, in the same run, on the recording device of the test support.
#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/core/log/Logger.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/WindowControllerFactory.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace engine;

// A window of 40 controls: a panel, a title, 18 texts, 18 buttons that run a command when touched,
// and two images.
std::string typicalWindowSource()
{
  // Sheet named by the panel, the buttons and the two images alike, so the layout depends on one
  // image list.
  const std::string plist = "art/sd/windows/windows.plist";
  // The controls are collected as sibling nodes in one string, which the return statement sets
  // inside the root's Children element.
  std::string children =
      "<AbstractNodeData Name=\"panel\" ctype=\"ImageViewObjectData\" Scale9Enable=\"True\">"
      "<Size X=\"800\" Y=\"600\" /><Position X=\"112\" Y=\"84\" />"
      "<FileData Type=\"MarkedSubImage\" Path=\"windows/panel.png\" Plist=\"" +
      plist + "\" /></AbstractNodeData>";
  children +=
      "<AbstractNodeData Name=\"title\" ctype=\"TextObjectData\" LabelText=\"Orders\" FontSize=\"28\">"
      "<Position X=\"512\" Y=\"650\" /><FontResource Type=\"Normal\" Path=\"fonts/DejaVuSans.ttf\" />"
      "</AbstractNodeData>";
  // Each round adds one row, a label and a button at the same height. The rows run from y = 600
  // down to 600 - 17 * 30 = 90, and the buttons, 26 high, leave a gap of 4 between rows. With the
  // panel, the title and the two images this gives 2 + 2 * 18 + 2 = 40 controls, so a changed loop
  // bound changes the measured workload.
  for (int i = 0; i < 18; ++i)
  {
    const std::string y = std::to_string(600 - i * 30);
    // The quotes of the script are written as XML entities because the script sits inside a quoted
    // attribute; the parsed value is tooltip("Line");
    children += "<AbstractNodeData Name=\"label" + std::to_string(i) +
                "\" ctype=\"TextObjectData\" LabelText=\"Line " + std::to_string(i) +
                "\" FontSize=\"18\" UserData=\"tooltip(&quot;Line&quot;);\"><Position X=\"200\" Y=\"" + y +
                "\" /><FontResource Type=\"Normal\" Path=\"fonts/DejaVuSans.ttf\" /></AbstractNodeData>";
    // The benchmark sends no touch, so this script is carried by the button but the measured loop
    // closes the window itself.
    children += "<AbstractNodeData Name=\"button" + std::to_string(i) +
                "\" ctype=\"ButtonObjectData\" TouchEnable=\"True\" UserData=\"closeCurrentWindow();\">"
                "<Size X=\"120\" Y=\"26\" /><Position X=\"700\" Y=\"" +
                y + "\" /><NormalFileData Type=\"MarkedSubImage\" Path=\"windows/button.png\" Plist=\"" +
                plist + "\" /></AbstractNodeData>";
  }
  for (int i = 0; i < 2; ++i)
  {
    children += "<AbstractNodeData Name=\"image" + std::to_string(i) +
                "\" ctype=\"ImageViewObjectData\"><Size X=\"32\" Y=\"32\" /><Position X=\"" +
                std::to_string(150 + 40 * i) +
                "\" Y=\"100\" /><FileData Type=\"MarkedSubImage\" Path=\"windows/inset.png\" Plist=\"" +
                plist + "\" /></AbstractNodeData>";
  }
  return "<GameFile><Content ctype=\"GameProjectContent\"><Content><ObjectData Name=\"typical\" "
         "ctype=\"NodeObjectData\"><Size X=\"1024\" Y=\"768\" /><Children>" +
         children + "</Children></ObjectData></Content></Content></GameFile>";
}

// The steady clock does not jump when the system time is set, so a measured span cannot turn
// negative.
double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds a complete window environment, then times two halves in each iteration: opening and
// closing through the window manager, and loading the same file without it. Both halves run the
// same number of rounds, which makes their times directly comparable.
void BM_OpenAndCloseTypicalWindow(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_ERROR);
  const std::string bundle = TARVEL_BUNDLE_DIR;
  setenv("BUNDLE_DIR", bundle.c_str(), 1);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvel-window-bench";
  std::filesystem::create_directories(folder);

  // The old shared instance goes before the maker is installed, so the shared() call below gets
  // its object from FileUtilsApple.
  FileUtils::destroyShared();
  FileUtilsApple::installShared();
  // The temporary folder stands first because typical.csb is written there. The entries end in a
  // slash because FileUtilsApple joins directory and file name without adding one.
  FileUtils::shared()->assignSearchDirectories({folder.string() + "/", bundle + "/", bundle + "/art/sd/"});
  testsupport::ScopedRecordingDevice device;
  // The hook does nothing, so the shutdown at the end of this function leaves the process running
  // and the folder can still be removed.
  Director::assignExitHook([](int) {});
  Director* director = Director::singleton();
  GLView* view = GLViewImpl::makeHeadless(Extent2F(1024.0f, 768.0f));
  view->assignDesignResolution(1024.0f, 768.0f, ResolutionPolicy::Stretch);
  director->assignView(view);
  LayoutLoader::registerReaders();
  editor::LayoutSourceConverter::registerReaders();
  std::vector<std::uint8_t> bytes;
  // The conversion happens once, before any timing, so both halves measure work on the converted
  // file and not on the XML text.
  if (!editor::LayoutSourceConverter::singleton()->convertDocument(typicalWindowSource(), "typical", &bytes))
  {
    state.SkipWithError("the typical window does not convert");
    return;
  }
  // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
  // closes the file before the first load reads it.
  std::ofstream((folder / "typical.csb").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  {
    // Declared first in this block, the pool is destroyed last, after the managers that follow it.
    DeferredReleasePool pool("window bench");
    staticmodel::SideSpecList sides;
    staticmodel::Mod mod(sides, false, 1.0f, 1.0f);
    scripting::QueryManager queries;
    scripting::CommandManager commands(queries);
    scripting::Timer timer(commands);
    Scene* gameScene = Scene::make();
    Scene* menuScene = Scene::make();
    Layer* hudLayer = Layer::make();
    Layer* menuLayer = Layer::make();
    gameScene->attachChild(hudLayer);
    menuScene->attachChild(menuLayer);
    // This scene is not stacked on the director, so the function holds its own reference; the
    // drains in the loop must not release a scene the window manager still refers to.
    // dropReference() below is the counterpart.
    gameScene->addReference();
    director->stackScene(menuScene);
    {
      // The inner block ends the manager and the factory while the layers and scenes they work on
      // still exist.
      menuui::WindowManager windows(menuui::WindowManager::Services{
          *hudLayer, *menuLayer, *gameScene, *menuScene, commands, queries, timer, mod});
      wincontrollers::WindowControllerFactory factory(commands, windows, mod);
      windows.setWindowControllerFactory(&factory);
      // One frame with a zero step runs before the timing, which keeps the first frame's work out
      // of the result.
      director->runFrameWithStep(0.0f);

      // The clock is read once per 20 rounds, so its own cost hardly weighs on a single round.
      constexpr int perIteration = 20;
      double openSeconds = 0.0;
      double loadSeconds = 0.0;
      std::int64_t rounds = 0;
      for (auto _ : state)
      {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perIteration; ++i)
        {
          windows.showWindow("typical");
          windows.closeWindow("typical");
          windows.update(0.0f);
          // Draining inside the timed span counts the release of the round's objects as part of
          // the cost, and keeps them from piling up over the rounds. The loading half does the
          // same.
          pool.drain();
        }
        openSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < perIteration; ++i)
        {
          benchmark::DoNotOptimize(LayoutLoader::makeNodeFromFile("typical.csb"));
          pool.drain();
        }
        loadSeconds += secondsSince(start);
        rounds += perIteration;
      }
      // Both rates share one round count. For example, 20 rounds in 0.10 s of opening and 0.04 s
      // of loading give 200 opens per second, 500 loads per second and a ratio of 2.5.
      state.counters["opens_per_s"] = static_cast<double>(rounds) / openSeconds;
      state.counters["loads_per_s"] = static_cast<double>(rounds) / loadSeconds;
      state.counters["open_to_load_time"] = openSeconds / loadSeconds;
    }
    gameScene->dropReference();
  }
  // The request is followed by one more frame, in which the director can carry it out.
  director->requestShutdown();
  director->runFrame();
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_OpenAndCloseTypicalWindow)->Unit(benchmark::kMillisecond);

} // namespace
