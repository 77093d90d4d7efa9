/*
 * Registers five console and script commands and keeps the state of the automatic load test. The
 * constructor puts both load-test settings to false before it registers anything, and the
 * destructor withdraws the commands by owner, because most handlers capture this object. The two
 * reporting commands build their text when they are called: one sorts the texture cache's
 * description by size, the other reads the current sizes and scales. Results go to the logger, so
 * the commands give nothing back to their caller.
 */
#include "game/scripting/commands/TestCommands.h"

#include "engine/foundation/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "game/art/Frames.h"
#include "game/core/Config.h"
#include "game/core/LogHistory.h"
#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/Mod.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace scripting
{

namespace
{

constexpr const char* kTestAutoStartNext = "auto-start-next-scenario";
constexpr const char* kTestAutoLoadTest = "auto-load-test";

// The size in KB at the end of a texture line, or the key that keeps a line without one after every
// sized line, in its place.
int64_t textureSortKeyOf(const std::string& line, std::size_t index)
{
  const int64_t unsized = -(static_cast<int64_t>(index) + 1048576);
  const std::string suffix = " KB";
  // A line no longer than the suffix counts as unsized, which keeps end at 1 or more and so end -
  // 1 below from wrapping round.
  if (line.size() <= suffix.size() || line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
  {
    return unsized;
  }
  const std::size_t end = line.size() - suffix.size();
  // The search starts just before the suffix. For "a 512 KB" end is 5 and blank is 1, so the text
  // handed to strtoll is "512".
  const std::size_t blank = line.rfind(' ', end - 1);
  if (blank == std::string::npos)
  {
    return unsized;
  }
  return std::strtoll(line.substr(blank + 1, end - blank - 1).c_str(), nullptr, 10);
}

} // namespace

TestCommands::TestCommands(CommandManager& commands, core::Config& config,
                           const std::vector<std::string>& startUpLines, art::Frames& interfaceFrames,
                           art::Frames& inGameFrames, const staticmodel::Mod& mod,
                           engine::Camera& worldCamera)
    : commands_(commands), config_(config), interfaceFrames_(interfaceFrames), inGameFrames_(inGameFrames),
      mod_(mod), worldCamera_(worldCamera), startUpLines_(startUpLines)
{
  // Whatever the configuration held for these two keys is overwritten, so both stay false until
  // something sets them after construction.
  config_.setBool(kTestAutoStartNext, false);
  config_.setBool(kTestAutoLoadTest, false);
  commands_.registerCommand(
      "fps", [this] { toggleStatistics(); }, "", this);
  // The text is an argument to "%s" and not the format itself, so a percent sign in a script's
  // message is printed as it stands.
  commands_.registerCommandS(
      "log", [](const std::string& text) { logger_log(LOG_LEVEL_INFO, "%s", text.c_str()); }, "", this);
  commands_.registerCommand(
      "test", [] {}, "", this);
  commands_.registerCommand(
      "textureMemory", [this] { logTextureMemory(); }, "", this);
  commands_.registerCommand(
      "sysInfo", [this] { logger_log(LOG_LEVEL_INFO, "System Information:\n%s", systemReport().c_str()); },
      "", this);
}

TestCommands::~TestCommands()
{
  // The owner is the same pointer that each registration passed; a handler left in the registry
  // would call through a dangling this.
  commands_.removeOwner(this);
}

bool TestCommands::markCampaignVisited(const staticmodel::Campaign& campaign)
{
  // One insert both asks and records, so calling this just to look also marks the campaign. Two
  // campaigns with the same window name count as one.
  return visitedCampaigns_.insert(campaign.getWindow()).second;
}

void TestCommands::finishAutoLoadTest()
{
  config_.setBool(kTestAutoStartNext, false);
  config_.setBool(kTestAutoLoadTest, false);
  logger_log(LOG_LEVEL_INFO, "Auto-load test finished");
  // The history may be null; the settings are already off by then, and only the summary is left
  // out.
  if (const core::LogHistory* history = core::LogHistory::shared())
  {
    history->printSummary();
  }
}

void TestCommands::toggleStatistics()
{
  engine::Director* director = engine::Director::singleton();
  director->setDisplayStats(!director->isDisplayingStats());
}

std::string TestCommands::sortedTextureReport(const std::string& description,
                                              const std::string& bundleDirectory)
{
  const std::string prefix = "\"" + bundleDirectory + "art/";
  std::vector<std::string> lines;
  z2d::utils::splitString(lines, description, '\n');
  std::vector<std::pair<int64_t, std::string>> keyed;
  keyed.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
  {
    std::string line = lines[i];
    if (line.compare(0, prefix.size(), prefix) == 0)
    {
      line.erase(1, prefix.size() - 1);
    }
    // std::move is only a cast here; the string is moved inside emplace_back, after the key has
    // been worked out from it.
    keyed.emplace_back(textureSortKeyOf(line, i), std::move(line));
  }
  // Pairs compare by key first and by text second, so lines of equal size come out in descending
  // text order.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a > b; });
  std::string report = "\n";
  for (const auto& entry : keyed)
  {
    report += entry.second;
    report += '\n';
  }
  return report;
}

void TestCommands::logTextureMemory()
{
  // Without a texture cache the report is made from an empty description.
  engine::TextureCache* cache = engine::Director::singleton()->readTextureCache();
  const std::string description = cache != nullptr ? cache->describeCachedTextures() : std::string();
  logger_log(LOG_LEVEL_INFO, "%s", sortedTextureReport(description, z2d::utils::bundleDirectory()).c_str());
}

std::string TestCommands::systemReport() const
{
  engine::Director* director = engine::Director::singleton();
  const engine::Extent2F points = director->readSceneExtent();
  const float contentScale = director->readContentScale();
  const engine::Extent2F visible = director->readVisibleSize();
  std::vector<std::string> searchPaths;
  // Without file utilities the search path line is still written, with nothing after its label.
  if (engine::FileUtils* files = engine::FileUtils::shared())
  {
    searchPaths = files->readSearchDirectories();
  }
  const engine::Extent2F& tile = mod_.tileSize();
  const engine::Extent2F& hex = mod_.hexSize();
  const float cameraScale = worldCamera_.readScale();
  const std::vector<std::string> lines = {
      fmt::format("Director: Win size points: {}x{}", points.width, points.height),
      fmt::format("Director: Win size: {}x{}", points.width * contentScale, points.height * contentScale),
      fmt::format("Director: Design resolution size: {}x{}", visible.width, visible.height),
      fmt::format("Director: Content scale factor: {}", contentScale),
      fmt::format("FileUtils: Search paths: {}",
                  z2d::utils::joinStrings(searchPaths, ", ", 0, searchPaths.size())),
      fmt::format("UI general scale: {}", interfaceFrames_.secondScale()),
      fmt::format("UI content scale: {}", interfaceFrames_.scale()),
      fmt::format("In-Game general scale: {}", inGameFrames_.secondScale()),
      fmt::format("In-Game content scale: {}", inGameFrames_.scale()),
      fmt::format("Mod: Hex spacing: {}x{}", tile.width, tile.height),
      fmt::format("Mod: Scale: {}x{}", hex.width, hex.height),
      fmt::format("World Camera: Scale: {}", cameraScale),
      fmt::format("Hex spacing pixels: {}x{}", hex.width * 1.1547005f / cameraScale,
                  hex.height / cameraScale),
  };
  // The start-up lines are the copy taken at construction, so lines added to the caller's list
  // later do not appear.
  return z2d::utils::joinStrings(startUpLines_, "\n", 0, startUpLines_.size()) + "\n" +
         z2d::utils::joinStrings(lines, "\n", 0, lines.size());
}

} // namespace scripting
