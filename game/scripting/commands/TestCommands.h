#pragma once
// The developer's commands for the console and for scripts ("fps", "log", "test", "textureMemory",
// "sysInfo") and the bookkeeping of the automatic load test, which the campaign windows run through
// every campaign once.

#include <set>
#include <string>
#include <vector>

namespace art
{
class Frames;
}
namespace core
{
class Config;
class Session;
} // namespace core
namespace engine
{
class Camera;
}
namespace staticmodel
{
class Campaign;
class Mod;
} // namespace staticmodel

namespace scripting
{

class CommandManager;

class TestCommands
{
public:
  // Switches the two load-test settings off and registers the five commands with this object as
  // owner. Everything given must outlive the object.
  TestCommands(CommandManager& commands, core::Config& config, const std::vector<std::string>& startUpLines,
               art::Frames& interfaceFrames, art::Frames& inGameFrames, const staticmodel::Mod& mod,
               engine::Camera& worldCamera);
  ~TestCommands();
  TestCommands(const TestCommands&) = delete;
  TestCommands& operator=(const TestCommands&) = delete;

  // True the first time a campaign (by its window name) comes round; false once it was seen, which
  // is when the load test stops.
  bool markCampaignVisited(const staticmodel::Campaign& campaign);
  // Switches the load test off and writes the run's log summary.
  void finishAutoLoadTest();

  // The game flow, which the composition root hands over once it has built it (after these commands,
  // which the flow holds in turn); null before that and once the flow has gone.
  void setSession(core::Session* session) { session_ = session; }
  core::Session* session() const { return session_; }

  // The texture cache's description with its lines sorted by size, largest first; the paths under
  // the bundle's art folder start at "art/".
  static std::string sortedTextureReport(const std::string& description, const std::string& bundleDirectory);
  // The start-up lines and the thirteen lines of the display, paths and scales, as "sysInfo" logs them.
  std::string systemReport() const;

private:
  void toggleStatistics();
  void logTextureMemory();

  CommandManager& commands_;
  core::Config& config_;
  art::Frames& interfaceFrames_;
  art::Frames& inGameFrames_;
  const staticmodel::Mod& mod_;
  engine::Camera& worldCamera_;
  core::Session* session_ = nullptr;
  std::set<std::string> visitedCampaigns_;
  std::vector<std::string> startUpLines_;
};

} // namespace scripting
