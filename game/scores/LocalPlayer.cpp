/*
 * Keeps the local player's score collections and statistics in memory and mirrors them in one JSON
 * file. The constructor loads that file, moves an unusable one aside, builds the statistics and,
 * when there was no file at all, imports the legacy scores. Each added score goes into the
 * collection of its scenario path and is followed by a save that rewrites collections and
 * statistics together. mayWrite_ blocks those saves once an unusable file could not be moved away.
 */
#include "game/scores/LocalPlayer.h"

#include "engine/foundation/JsonNesting.h"
#include "game/core/log/Logger.h"
#include "game/scores/LegacyScores.h"
#include "game/staticmodel/RelativePath.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <filesystem>
#include <system_error>

namespace scores
{

std::string LocalPlayer::filePath()
{
  // The two parts are joined without a separator, so the directory has to end in one.
  return z2d::utils::libraryDirectory() + FILE_NAME;
}

LocalPlayer::LocalPlayer(const staticmodel::AchievementDefinitions& definitions,
                         const state::EntityManager& store, const core::PlayerManager& players,
                         scripting::EventManager& events, AchievementManager& achievements,
                         const staticmodel::CampaignList& campaigns, std::string legacyKeyText)
    : campaigns_(campaigns), legacyKeyText_(std::move(legacyKeyText))
{
  collections_.max_load_factor(1.0f);
  const std::string path = filePath();
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  std::unique_ptr<rapidjson::Document> document;
  if (exists)
  {
    std::string text;
    std::string problem;
    if (!z2d::utils::readWholeFile(path, text))
    {
      problem = "it cannot be read";
    }
    if (problem.empty() && !load(text, document, problem))
    {
      // load may have stored some scenarios before it met the bad one. They are dropped and the
      // document is released, so that the scores and the statistics both start afresh.
      collections_.clear();
      document.reset();
    }
    if (!problem.empty())
    {
      keepAside(path, problem);
    }
  }
  const rapidjson::Value* stats = nullptr;
  if (document != nullptr)
  {
    const auto member = document->FindMember("stats");
    // Points into the document, which therefore has to live until PlayerStats has been
    // constructed.
    stats = member == document->MemberEnd() ? nullptr : &member->value;
  }
  stats_ = std::make_unique<PlayerStats>(definitions, store, players, events, stats, achievements);
  if (!exists)
  {
    // Has to come after stats_ is set, because every imported score is saved and save writes the
    // statistics through that pointer. An unusable file counts as existing, so it does not bring
    // the legacy scores back.
    importLegacyScores();
  }
}

bool LocalPlayer::load(const std::string& text, std::unique_ptr<rapidjson::Document>& document,
                       std::string& problem)
{
  document = std::make_unique<rapidjson::Document>();
  // A file of deeply nested values can exhaust neither the parse's stack nor the writer's later.
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(*document, text);
  if (parsed.tooDeep)
  {
    logger_log(LOG_LEVEL_WARNING, "LocalPlayer: %s", engine::jsonNestingRefusal(filePath()).c_str());
    problem = "it nests deeper than " + std::to_string(engine::MAX_NESTING_DEPTH) + " levels";
    return false;
  }
  if (!parsed.ok())
  {
    logger_log(LOG_LEVEL_WARNING, "LocalPlayer: Error parsing '%s': %d", filePath().c_str(),
               static_cast<int>(parsed.parse.Code()));
    problem = std::string("it does not parse (") + rapidjson::GetParseError_En(parsed.parse.Code()) +
              " at offset " + std::to_string(parsed.parse.Offset()) + ")";
    return false;
  }
  // FindMember may only be called on an object, so the type is checked before the lookup.
  if (!document->IsObject())
  {
    problem = "it has no 'collection' object";
    return false;
  }
  const auto collection = document->FindMember("collection");
  if (collection == document->MemberEnd() || !collection->value.IsObject())
  {
    problem = "it has no 'collection' object";
    return false;
  }
  const auto stats = document->FindMember("stats");
  if (stats != document->MemberEnd())
  {
    // Checked before any scenario is stored; a file without "stats" is still accepted.
    problem = PlayerStats::statsProblem(stats->value);
    if (!problem.empty())
    {
      return false;
    }
  }
  for (const auto& member : collection->value.GetObject())
  {
    std::string scenario(member.name.GetString(), member.name.GetStringLength());
    auto read = std::make_unique<ScenarioScoreCollection>(scenario, member.value);
    if (!read->problem().empty())
    {
      problem = "its scenario '" + scenario + "' " + read->problem();
      return false;
    }
    // The first collection of a scenario named twice stays.
    collections_.try_emplace(std::move(scenario), std::move(read));
  }
  return true;
}

void LocalPlayer::keepAside(const std::string& path, const std::string& problem)
{
  std::error_code error;
  // The names tried are ".corrupt", then ".corrupt-2" up to ".corrupt-100". Taken names are
  // skipped because a rename could replace an earlier kept file.
  for (int n = 1; n <= 100; ++n)
  {
    const std::string aside = path + ".corrupt" + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (std::filesystem::exists(aside, error))
    {
      continue;
    }
    std::filesystem::rename(path, aside, error);
    if (!error)
    {
      logger_log(LOG_LEVEL_WARNING,
                 "LocalPlayer: '%s' is unusable (%s); it was kept as '%s' and a fresh one is "
                 "started.",
                 path.c_str(), problem.c_str(), aside.c_str());
      return;
    }
    // A failed rename is not tried again under another name; like running out of names, it leads
    // to the write block below.
    break;
  }
  mayWrite_ = false;
  logger_log(LOG_LEVEL_ERROR,
             "LocalPlayer: '%s' is unusable (%s) and could not be moved aside; scores of this "
             "run are not saved, so that it stays as it is.",
             path.c_str(), problem.c_str());
}

bool LocalPlayer::addScore(std::unique_ptr<ScenarioScore> score)
{
  if (score == nullptr)
  {
    return false;
  }
  // Creates an empty slot for a new path, which is filled at once. The other methods rely on this
  // and use the collections without a null check.
  auto& collection = collections_[score->path()];
  if (collection == nullptr)
  {
    collection = std::make_unique<ScenarioScoreCollection>(score->path());
  }
  // The record is moved away here, so its path has to be read before this line.
  collection->addScore(std::move(score));
  return save();
}

const ScenarioScoreCollection* LocalPlayer::findScenarioScores(const std::string& path) const
{
  // The collection stays owned by this object. Later additions do not move it, since the map holds
  // it through a pointer.
  const auto found = collections_.find(path);
  return found == collections_.end() ? nullptr : found->second.get();
}

int32_t LocalPlayer::countAIScoresAtDifficulty(int32_t level) const
{
  int32_t count = 0;
  for (const auto& [path, collection] : collections_)
  {
    count += collection->countAtDifficulty(level);
  }
  return count;
}

bool LocalPlayer::save() const
{
  // Refusing here protects the unusable file still at this path; the scores of this run then exist
  // only in memory.
  if (!mayWrite_)
  {
    return false;
  }
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("collection");
  writer.StartObject();
  for (const auto& [path, collection] : collections_)
  {
    // The length is passed along, so a path containing a null character is written in full, just
    // as load reads it.
    writer.Key(path.c_str(), static_cast<rapidjson::SizeType>(path.size()));
    collection->write(writer);
  }
  writer.EndObject();
  writer.Key("stats");
  stats_->write(writer);
  writer.EndObject();
  std::error_code ignored;
  // An error here is not reported on its own; the result of save comes from the write that
  // follows.
  std::filesystem::create_directories(z2d::utils::libraryDirectory(), ignored);
  return z2d::utils::writeFileAtomically(filePath(), std::string(buffer.GetString(), buffer.GetSize()));
}

void LocalPlayer::importLegacyScores()
{
  const std::string path = z2d::utils::libraryDirectory() + LEGACY_FILE_NAME;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
  {
    return;
  }
  const LocalScores legacy(path, legacyKeyText_);
  for (const ImportedScenarioScore& old : legacy.scores())
  {
    std::string scenario = old.scenarioPath();
    const std::size_t at = scenario.find("/scenario");
    if (at != std::string::npos)
    {
      // The 9 is the length of "/scenario". For "a/scenario3" the match is at 1, so "a" and "3"
      // are cut out and the path becomes "data/scenarios/a/3/state.json". A path without that part
      // is used as it stands.
      scenario = "data/scenarios/" + scenario.substr(0, at) + "/" + scenario.substr(at + 9) + "/state.json";
    }
    // The path comes from the file and is read as a state file: it must stay below the game's folders.
    if (!staticmodel::acceptSafeRelativePath(scenario, "legacy scenario path"))
    {
      // Only this score is skipped; the remaining ones are still imported.
      continue;
    }
    // Stays 0 when no side of the scenario has the stored code; otherwise the first match decides.
    uint32_t side = 0;
    const staticmodel::ScenarioDetails details(scenario, campaigns_);
    for (const auto& [index, code] : details.sideCodes())
    {
      if (code == old.sideCode())
      {
        side = index;
        break;
      }
    }
    // Values from 0 to 2 are kept and others become 1, so a stored 5 is imported as 1.
    const int32_t difficulty =
        old.greatestDifficulty() >= 0 && old.greatestDifficulty() <= 2 ? old.greatestDifficulty() : 1;
    // Goes through the normal path, so records of the same scenario meet in one collection and the
    // file is saved after each. Once a save has succeeded the file exists, and the next start
    // loads it instead of importing again.
    addScore(std::make_unique<ScenarioScore>(scenario, side, old.score(), old.maxScore(), old.medalCount(),
                                             true, difficulty));
  }
}

} // namespace scores
