/*
 * Gathers what can be shown about a scenario without loading it as a game: texts, sides, AI
 * settings, turn and campaign. The constructor reads the state file once and keeps the results in
 * fields, then looks up the campaign and makes sure that a description exists. The state also
 * names a world file beside it; that file is opened only when a query such as mapHexCount() or
 * humanMovesFirst() needs it. Values of the wrong type are skipped, leaving the field concerned as
 * it was.
 */
#include "game/staticmodel/ScenarioDetails.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <optional>

namespace staticmodel
{

namespace
{

const char* const readerName = "ScenarioDetails";

// The index in this list is the number stored in aiDifficulty_, so the order matters.
const char* const difficultyNames[] = {"Casual", "Standard", "Hard"};

std::string stringOf(const rapidjson::Value& value)
{
  // Passing the length keeps embedded NUL characters, which the check on the world name has to
  // see.
  return std::string(value.GetString(), value.GetStringLength());
}

const rapidjson::Value* memberOf(const rapidjson::Value& object, const char* key)
{
  // FindMember may only be called on an object, so this test lets callers probe values of unknown
  // type.
  if (!object.IsObject())
  {
    return nullptr;
  }
  auto member = object.FindMember(key);
  return member != object.MemberEnd() ? &member->value : nullptr;
}

} // namespace

ScenarioDetails::ScenarioDetails(const std::string& statePath, const CampaignList& campaigns)
{
  read(statePath);
  std::sort(sideIndices_.begin(), sideIndices_.end());
  int32_t position = 0;
  campaign_ = campaigns.findCampaignForScenario(statePath, position);
  // Runs even after a failed read, so there is at least an empty text for side 0.
  if (descriptions_.empty())
  {
    descriptions_[0] = std::string();
    lowestDescribedSide_ = 0;
  }
}

void ScenarioDetails::read(const std::string& statePath)
{
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, statePath, readerName) || !document.IsObject())
  {
    return;
  }
  // Set only once the file has parsed to an object; until then the early return leaves it
  // untouched.
  readable_ = true;
  if (const rapidjson::Value* title = memberOf(document, "title"); title != nullptr && title->IsString())
  {
    title_ = stringOf(*title);
  }
  // Either a list of texts per side or one plain string, which is filed under side 0.
  if (const rapidjson::Value* desc = memberOf(document, "desc"))
  {
    if (desc->IsArray())
    {
      for (const rapidjson::Value& entry : desc->GetArray())
      {
        const rapidjson::Value* side = memberOf(entry, "for");
        const rapidjson::Value* text = memberOf(entry, "text");
        if (side == nullptr || !(side->IsInt() || side->IsUint()) || text == nullptr || !text->IsString())
        {
          continue;
        }
        // Compared unsigned, as side ids are.
        const uint32_t forSide = side->IsUint() ? side->GetUint() : static_cast<uint32_t>(side->GetInt());
        descriptions_[forSide] = stringOf(*text);
        lowestDescribedSide_ = std::min(lowestDescribedSide_, forSide);
      }
    }
    else if (desc->IsString())
    {
      descriptions_[0] = stringOf(*desc);
      lowestDescribedSide_ = 0;
    }
  }
  if (const rapidjson::Value* original = memberOf(document, "originalstate");
      original != nullptr && original->IsString())
  {
    originalState_ = stringOf(*original);
  }
  if (const rapidjson::Value* world = memberOf(document, "world"); world != nullptr && world->IsString())
  {
    // The world is a file beside the state; a name that would lead elsewhere is not followed.
    const std::string worldName = stringOf(*world);
    if (acceptPlainResourceName(worldName, "world file"))
    {
      worldPath_ = z2d::utils::directoryOf(statePath) + worldName;
    }
  }
  // Must be read before the entities, because a side's difficulty counts only if its id is already
  // in this set.
  if (const rapidjson::Value* ai = memberOf(document, "aiSides"); ai != nullptr && ai->IsArray())
  {
    for (const rapidjson::Value& side : ai->GetArray())
    {
      if (side.IsUint())
      {
        aiSides_.insert(side.GetUint());
      }
    }
  }
  if (const rapidjson::Value* entities = memberOf(document, "entities");
      entities != nullptr && entities->IsArray())
  {
    // The array is flat, with an id followed by its object: [1, {...}, 2, {...}]. The id is
    // dropped after each object, so an object without its own id is skipped rather than credited
    // to the previous one. Of two ids in a row the later counts.
    std::optional<uint32_t> id;
    for (const rapidjson::Value& element : entities->GetArray())
    {
      if (element.IsUint())
      {
        id = element.GetUint();
        continue;
      }
      if (!element.IsObject() || !id)
      {
        id.reset();
        continue;
      }
      if (const rapidjson::Value* side = memberOf(element, "side"); side != nullptr && side->IsObject())
      {
        if (const rapidjson::Value* code = memberOf(*side, "code"); code != nullptr && code->IsString())
        {
          sideCodes_[*id] = stringOf(*code);
          sideIndices_.push_back(*id);
        }
        const rapidjson::Value* aid = memberOf(*side, "aid");
        if (aid != nullptr && aid->IsString() && aiSides_.count(*id) != 0)
        {
          const std::string difficulty = stringOf(*aid);
          for (int32_t i = 0; i < 3; ++i)
          {
            // An unknown name changes nothing, and with several AI sides the last recognised
            // difficulty stays.
            if (difficulty == difficultyNames[i])
            {
              aiDifficulty_ = i;
            }
          }
        }
      }
      if (const rapidjson::Value* turn = memberOf(element, "tc"); turn != nullptr && turn->IsObject())
      {
        if (const rapidjson::Value* gt = memberOf(*turn, "gt"); gt != nullptr && gt->IsInt())
        {
          gameTurn_ = gt->GetInt();
        }
        if (const rapidjson::Value* ps = memberOf(*turn, "ps"); ps != nullptr && ps->IsUint())
        {
          phasingSide_ = ps->GetUint();
        }
      }
      id.reset();
    }
  }
  if (phasingSide_ < sideCodes_.size())
  {
    auto code = sideCodes_.find(phasingSide_);
    if (code != sideCodes_.end())
    {
      phasingSideCode_ = code->second;
    }
  }
}

const std::string& ScenarioDetails::defaultDescription() const
{
  // Static, so the returned reference stays valid after the call.
  static const std::string empty;
  auto found = descriptions_.find(lowestDescribedSide_);
  return found != descriptions_.end() ? found->second : empty;
}

const std::string& ScenarioDetails::descriptionForSide(uint32_t side) const
{
  auto found = descriptions_.find(side);
  return found != descriptions_.end() ? found->second : defaultDescription();
}

int32_t ScenarioDetails::mapHexCount() const
{
  // A count of 0 or more is the cached result of an earlier call. When the world cannot be read or
  // has no hex array, nothing is cached and the next call opens the file again.
  if (mapHexCount_ >= 0 || worldPath_.empty())
  {
    return mapHexCount_;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, worldPath_, readerName))
  {
    return mapHexCount_;
  }
  const rapidjson::Value* map = memberOf(document, "map");
  const rapidjson::Value* hexes = map != nullptr ? memberOf(*map, "hexes") : nullptr;
  if (hexes != nullptr && hexes->IsArray())
  {
    mapHexCount_ = static_cast<int32_t>(hexes->Size());
  }
  return mapHexCount_;
}

bool ScenarioDetails::humanMovesFirst() const
{
  rapidjson::Document document;
  if (worldPath_.empty() || !z2d::utils::readJsonResource(document, worldPath_, readerName))
  {
    return false;
  }
  const rapidjson::Value* humanFirst = memberOf(document, "humanfirst");
  // A readable world counts as human first unless the key is explicitly false; without a readable
  // world the answer is false. The file is read again on each call.
  return humanFirst == nullptr || !humanFirst->IsBool() || humanFirst->GetBool();
}

std::string ScenarioDetails::worldFolderName() const
{
  if (worldPath_.empty())
  {
    return std::string();
  }
  std::string directory = z2d::utils::directoryOf(worldPath_);
  if (directory.empty() || directory.back() != '/')
  {
    return directory;
  }
  // The search starts before the trailing slash to find the one in front of the last folder; the
  // size test keeps size() - 2 from wrapping for a lone "/".
  const size_t previous =
      directory.size() >= 2 ? directory.rfind('/', directory.size() - 2) : std::string::npos;
  if (previous == std::string::npos)
  {
    return directory;
  }
  // For "maps/ardennes/" the size is 14 and the previous slash is at 4, so 8 characters from
  // position 5 give "ardennes".
  return directory.substr(previous + 1, directory.size() - previous - 2);
}

} // namespace staticmodel
