// The console's command table and the handlers that need more than a line.
#include "engine/foundation/EngineVersion.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/TextParsing.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Configuration.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Director.h"

#include <cmath>
#include <unistd.h>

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
                      [this](int socket, const std::string&) { handleUpload(socket); }));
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

// The view, the running scene and the texture cache join the Director with their own subsystems; the
// reports that need them answer that they are missing until then.
void Console::handleResolution(int socket, const std::string&)
{
  Director* director = directorFor(*this, socket);
  if (director != nullptr && director->readView() == nullptr)
  {
    sendText(socket, "no view\n");
  }
}

void Console::handleWindowReport(int socket)
{
  Director* director = directorFor(*this, socket);
  if (director != nullptr && director->readView() == nullptr)
  {
    sendText(socket, "no view\n");
  }
}

void Console::handleSceneGraph(int socket)
{
  Director* director = directorFor(*this, socket);
  if (director != nullptr && director->readRunningScene() == nullptr)
  {
    sendText(socket, "no scene\n");
  }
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
  touchId = static_cast<std::intptr_t>(touchRandom());
  Director* director = directorFor(*this, socket);
  if (director != nullptr && director->readView() == nullptr)
  {
    sendText(socket, "no view\n");
  }
}

void Console::handleUpload(int socket)
{
  storeUpload(socket, receiveUpload(socket));
}

} // namespace engine
