// The console's command table and the handlers that need more than a line.
#include "engine/device/GLView.h"
#include "engine/foundation/EngineVersion.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/TextParsing.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Configuration.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <climits>
#include <cmath>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace engine
{

namespace
{

// Farther than this a simulated swipe would take millions of steps (and a float step counter stops
// counting down beyond 2^24), so such arguments are refused.
constexpr float kSwipeSpanLimit = 16384.0f;

// Every command runs on the main thread; a console without a Director (a test's own) says so.
Director* directorFor(Console& console, int socket)
{
  Director* director = Director::readExisting();
  if (director == nullptr)
  {
    console.sendText(socket, "no director\n");
  }
  return director;
}

GLView* viewFor(Console& console, int socket)
{
  Director* director = directorFor(console, socket);
  GLView* view = director != nullptr ? director->readView() : nullptr;
  if (director != nullptr && view == nullptr)
  {
    console.sendText(socket, "no view\n");
  }
  return view;
}

// Cut toward zero; values beyond the int range (a design size is anybody's number) are pinned to it.
int truncated(float value)
{
  if (std::isnan(value))
  {
    return 0;
  }
  if (value >= static_cast<float>(INT_MAX))
  {
    return INT_MAX;
  }
  if (value <= static_cast<float>(INT_MIN))
  {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

} // namespace

void Console::buildCommands()
{
  using Entry = CommandEntry;
  const auto withDirector = [this](void (Director::*operation)())
  {
    return [this, operation](int socket, const std::string&)
    {
      if (Director* director = directorFor(*this, socket))
      {
        (director->*operation)();
      }
    };
  };

  attachCommand(Entry("allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                      [this](int socket, const std::string&)
                      {
                        sendFormatted(socket, "allocator diagnostics not available. "
                                              "ENGINE_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                                              "engineConfig\n");
                      }));
  attachCommand(Entry("config", "Print the Configuration object. Args: [-h | help | ]",
                      [this](int socket, const std::string&)
                      {
                        Configuration* config = Configuration::singleton();
                        sendFormatted(socket, "%s", config != nullptr ? config->describe().c_str() : "");
                        sendPrompt(socket);
                      }));

  Entry debugmsg(
      "debugmsg",
      "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
      [this](int socket, const std::string&)
      { sendFormatted(socket, "Debug message is: %s\n", isForwardingLogLines() ? "on" : "off"); });
  const auto switchForwarding = [this](int, const std::string& arguments)
  { forwardLogLines.store(arguments == "on"); };
  debugmsg.attachSubCommand(Entry("on", "enable debug logging", switchForwarding));
  debugmsg.attachSubCommand(Entry("off", "disable debug logging", switchForwarding));
  attachCommand(debugmsg);

  Entry director("director", "director commands, type -h or [director help] to list supported directives");
  director.attachSubCommand(
      Entry("pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
            withDirector(&Director::pauseFrames)));
  director.attachSubCommand(
      Entry("resume", "resume all scheduled timers", withDirector(&Director::resumeFrames)));
  director.attachSubCommand(
      Entry("stop", "Stops the animation. Nothing will be drawn.", withDirector(&Director::haltFrameLoop)));
  director.attachSubCommand(Entry(
      "start", "Restart the animation again, Call this function only if [director stop] was called earlier",
      withDirector(&Director::beginFrameLoop)));
  director.attachSubCommand(Entry("end", "exit this app.", withDirector(&Director::requestShutdown)));
  attachCommand(director);

  attachCommand(Entry("exit", "Close connection to the console. Args: [-h | help | ]",
                      [this](int socket, const std::string&) { handleExit(socket); }));

  Entry fileutils("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                  [this](int socket, const std::string&) { handleFileReport(socket); });
  fileutils.attachSubCommand(Entry("flush", "Purges the file searching cache.",
                                   [](int, const std::string&)
                                   {
                                     if (FileUtils* files = FileUtils::shared())
                                     {
                                       files->clearPathCaches();
                                     }
                                   }));
  attachCommand(fileutils);

  Entry fps("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]",
            [this](int socket, const std::string&) { handleFps(socket); });
  const auto switchStats = [this](int socket, const std::string& arguments)
  {
    if (Director* director = directorFor(*this, socket))
    {
      director->setDisplayStats(arguments == "on");
    }
  };
  fps.attachSubCommand(Entry("on", "Display the FPS on the bottom-left corner.", switchStats));
  fps.attachSubCommand(Entry("off", "Hide the FPS on the bottom-left corner.", switchStats));
  attachCommand(fps);

  attachCommand(Entry("help", "Print this message. Args: [ ]",
                      [this](int socket, const std::string&)
                      { sendCommandList(socket, commands, "\nAvailable commands:\n"); }));

  Entry projection("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                   [this](int socket, const std::string&) { handleProjection(socket); });
  const auto projectWith = [this](std::int32_t kind)
  {
    return [this, kind](int socket, const std::string&)
    {
      if (Director* director = directorFor(*this, socket))
      {
        director->applyProjection(kind);
      }
    };
  };
  projection.attachSubCommand(Entry("2d", "sets a 2D projection (orthogonal projection).", projectWith(0)));
  projection.attachSubCommand(
      Entry("3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.", projectWith(1)));
  attachCommand(projection);

  Entry resolution(
      "resolution",
      "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
      [this](int socket, const std::string& arguments) { handleResolution(socket, arguments); });
  resolution.attachSubCommand(
      Entry("", "", [this](int socket, const std::string&) { handleWindowReport(socket); }));
  attachCommand(resolution);

  attachCommand(Entry("scenegraph", "Print the scene graph",
                      [this](int socket, const std::string&) { handleSceneGraph(socket); }));

  Entry texture("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                [this](int socket, const std::string&) { handleTexture(socket, false); });
  texture.attachSubCommand(Entry("flush", "Purges the dictionary of loaded textures.",
                                 [this](int socket, const std::string&) { handleTexture(socket, true); }));
  attachCommand(texture);

  Entry touch("touch",
              "simulate touch event via console, type -h or [touch help] to list supported directives");
  touch.attachSubCommand(Entry("tap", "touch tap x y: simulate touch tap at (x,y).",
                               [this](int socket, const std::string& arguments)
                               { handleTouch(socket, arguments, false); }));
  touch.attachSubCommand(
      Entry("swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
            [this](int socket, const std::string& arguments) { handleTouch(socket, arguments, true); }));
  attachCommand(touch);

  attachCommand(Entry("upload", "upload file. Args: [filename base64_encoded_data]",
                      [this](int socket, const std::string& arguments) { handleUpload(socket, arguments); }));
  attachCommand(Entry("version", "print version string ",
                      [this](int socket, const std::string&)
                      { sendFormatted(socket, "%s\n", engineutil::engineVersion()); }));
}

void Console::handleExit(int socket)
{
  closeClient(socket);
  closedByCommand = true;
}

void Console::handleFileReport(int socket)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
  {
    sendText(socket, "no file service\n");
    return;
  }
  sendFormatted(socket, "\nSearch Paths:\n");
  for (const std::string& directory : files->readSearchDirectories())
  {
    sendFormatted(socket, "%s\n", directory.c_str());
  }
  sendFormatted(socket, "\nResolution Order:\n");
  for (const std::string& directory : files->readResolutionDirectories())
  {
    sendFormatted(socket, "%s\n", directory.c_str());
  }
  sendFormatted(socket, "\nWritable Path:\n");
  sendFormatted(socket, "%s\n", files->readWritablePath().c_str());
  sendFormatted(socket, "\nFull Path Cache:\n");
  for (const auto& [name, path] : files->readFullPathCache())
  {
    sendFormatted(socket, "%s -> %s\n", name.c_str(), path.c_str());
  }
  sendPrompt(socket);
}

void Console::handleFps(int socket)
{
  if (Director* director = directorFor(*this, socket))
  {
    sendFormatted(socket, "FPS is: %s\n", director->isDisplayingStats() ? "on" : "off");
  }
}

void Console::handleProjection(int socket)
{
  Director* director = directorFor(*this, socket);
  if (director == nullptr)
  {
    return;
  }
  const char* names[] = {"2d", "3d", "custom"};
  const std::int32_t kind = director->readProjectionKind();
  sendFormatted(socket, "Current projection: %s\n", kind >= 0 && kind <= 2 ? names[kind] : "unknown");
}

void Console::handleResolution(int socket, const std::string& arguments)
{
  // Width, height and policy in that order; a number that cannot be read counts as 0, and so do
  // those after it.
  std::istringstream in(arguments);
  float width = 0.0f;
  float height = 0.0f;
  std::int32_t policy = 0;
  in >> width >> height >> policy;
  const auto usable = [](float side) { return std::isfinite(side) && side > 0.0f; };
  GLView* view = viewFor(*this, socket);
  if (view == nullptr)
  {
    return;
  }
  if (!usable(width) || !usable(height))
  {
    sendText(socket, "resolution: width and height must be positive numbers.\n");
    return;
  }
  if (policy < static_cast<std::int32_t>(ResolutionPolicy::Stretch) ||
      policy > static_cast<std::int32_t>(ResolutionPolicy::Unset))
  {
    sendText(socket, "resolution: unknown resolution policy.\n");
    return;
  }
  view->assignDesignResolution(width, height, static_cast<ResolutionPolicy>(policy));
}

void Console::handleWindowReport(int socket)
{
  GLView* view = viewFor(*this, socket);
  if (view == nullptr)
  {
    return;
  }
  const Director* director = Director::readExisting();
  const Extent2F& points = director->readSceneExtent();
  const float scale = director->readContentScale();
  const Extent2F& design = view->readDesignResolution();
  const Box2F visible = view->readVisibleArea();
  sendFormatted(socket,
                "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                truncated(points.width), truncated(points.height), truncated(points.width * scale),
                truncated(points.height * scale), truncated(design.width), truncated(design.height),
                static_cast<int>(view->readResolutionPolicy()), truncated(visible.origin.x), truncated(visible.origin.y),
                truncated(visible.size.width), truncated(visible.size.height));
}

void Console::handleSceneGraph(int socket)
{
  Director* director = directorFor(*this, socket);
  if (director == nullptr)
  {
    return;
  }
  Scene* scene = director->readRunningScene();
  if (scene == nullptr)
  {
    sendText(socket, "no scene\n");
    return;
  }
  sendText(socket, "\n");
  // Depth first, children in their stored order; an explicit stack, so a deep tree cannot exhaust
  // the main thread's stack.
  std::vector<std::pair<const Node*, std::size_t>> pending{{scene, 0}};
  int visited = 0;
  while (!pending.empty())
  {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    ++visited;
    for (std::size_t dash = 0; dash < depth; ++dash)
    {
      sendText(socket, "-");
    }
    sendFormatted(socket, " %s\n", node->describe().c_str());
    const RefVector<Node>& children = node->readChildren();
    for (std::size_t i = children.size(); i > 0; --i)
    {
      pending.emplace_back(children[i - 1], depth + 1);
    }
  }
  sendFormatted(socket, "Total Nodes: %d\n", visited);
  sendPrompt(socket);
}

void Console::handleTexture(int socket, bool flush)
{
  Director* director = directorFor(*this, socket);
  if (director == nullptr)
  {
    return;
  }
  TextureCache* cache = director->readTextureCache();
  if (cache == nullptr)
  {
    sendText(socket, "no texture cache\n");
    return;
  }
  // Commands already run on the main thread, which the cache belongs to.
  if (flush)
  {
    cache->dropAllTextures();
    return;
  }
  sendFormatted(socket, "%s", cache->describeCachedTextures().c_str());
  sendPrompt(socket);
}

void Console::handleTouch(int socket, const std::string& arguments, bool swipe)
{
  const std::vector<std::string> words = splitWords(arguments, ' ');
  const std::size_t expected = swipe ? 5 : 3;
  bool valid = words.size() == expected;
  std::vector<float> numbers;
  for (std::size_t i = 1; valid && i < words.size(); ++i)
  {
    valid = isFloatText(words[i]);
    numbers.push_back(static_cast<float>(engineutil::parseFloatBounded(words[i].c_str())));
  }
  if (valid && swipe)
  {
    valid = std::fabs(numbers[0] - numbers[2]) <= kSwipeSpanLimit &&
            std::fabs(numbers[1] - numbers[3]) <= kSwipeSpanLimit;
  }
  if (!valid)
  {
    sendText(socket, "touch: invalid arguments.\n");
    return;
  }
  GLView* view = viewFor(*this, socket);
  if (view == nullptr)
  {
    return;
  }
  touchId = static_cast<std::intptr_t>(touchRandom());
  const std::vector<SimulatedTouch> plan =
      swipe ? planSwipe(numbers[0], numbers[1], numbers[2], numbers[3]) : planTap(numbers[0], numbers[1]);
  // Commands already run on the main thread, so the touches go to the view at once, in order.
  for (const SimulatedTouch& touch : plan)
  {
    const std::intptr_t id = touchId;
    switch (touch.phase)
    {
    case 0:
      view->deliverTouchesBegan(1, &id, &touch.x, &touch.y);
      break;
    case 1:
      view->deliverTouchesMoved(1, &id, &touch.x, &touch.y);
      break;
    default:
      view->deliverTouchesEnded(1, &id, &touch.x, &touch.y);
      break;
    }
  }
}

void Console::handleUpload(int socket, const std::string& arguments)
{
  storeUpload(socket, readUploadRequest(arguments));
}

} // namespace engine
