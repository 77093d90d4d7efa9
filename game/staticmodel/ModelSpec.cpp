/*
 * Turns a model's JSON document into a ModelSpec and keeps one spec per model name.
 * ModelSpecManager::modelSpec looks in its map first, and only on a miss checks the name, reads
 * the file and builds the spec. The constructor takes the keys one by one over the defaults set in
 * the class, so a sparse file still gives a usable spec. The door-open duration is the one value
 * looked up in the art information, and it depends on the texture name and the actions being read
 * before it.
 */
#include "game/staticmodel/ModelSpec.h"

#include "game/art/info/ArtInfo.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"

#include <rapidjson/document.h>

namespace staticmodel
{

namespace
{

// Indexed by ModelSpec::Action, so the order must follow the enum: index 3 is Shoot in both. The
// names are also the JSON keys inside "actions".
constexpr const char* kActionNames[ModelSpec::kActionCount] = {"Idle",  "Walk",     "Death",  "Shoot",
                                                               "Melee", "TakenHit", "Reload", "DoorOpen"};

// Appends a point for every element that is an array of at least three numbers.
void readPoints(const rapidjson::Value& document, const char* key, const std::string& model,
                std::vector<engine::Vector3F>& points)
{
  // A missing list is normal and stays silent; only a wrong shape is logged.
  const auto member = document.FindMember(key);
  if (member == document.MemberEnd())
  {
    return;
  }
  if (!member->value.IsArray())
  {
    logger_log(LOG_LEVEL_WARNING, "ModelSpec '%s': '%s' is not an array", model.c_str(), key);
    return;
  }
  for (const auto& element : member->value.GetArray())
  {
    // The size is tested before any element is indexed, because rapidjson does not allow an index
    // past the end. Numbers after the third are ignored: [1, 2, 3, 9] gives the point (1, 2, 3).
    if (!element.IsArray() || element.Size() < 3 || !element[0].IsNumber() || !element[1].IsNumber() ||
        !element[2].IsNumber())
    {
      logger_log(LOG_LEVEL_WARNING, "ModelSpec '%s': a point of '%s' is not three numbers", model.c_str(),
                 key);
      // A skipped element leaves no gap, so the points after it move down one index.
      continue;
    }
    points.emplace_back(static_cast<float>(element[0].GetDouble()),
                        static_cast<float>(element[1].GetDouble()),
                        static_cast<float>(element[2].GetDouble()));
  }
}

} // namespace

ModelSpec::ModelSpec(const rapidjson::Value& document, const std::string& name, const art::ArtInfo& artInfo)
    : name_(name)
{
  // FindMember may only be called on an object. The early return leaves a spec that has its name
  // and otherwise the defaults of the class.
  if (!document.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "ModelSpec '%s': the file does not hold a JSON object", name_.c_str());
    return;
  }
  using namespace z2d::utils;
  const auto base = document.FindMember("basetexturename");
  if (base == document.MemberEnd() || !base->value.IsString())
  {
    // Reading goes on with an empty base texture name; a missing name does not make the model
    // unavailable.
    logger_log(LOG_LEVEL_WARNING, "ModelSpec '%s': missing key 'basetexturename'", name_.c_str());
  }
  else
  {
    baseTextureName_ = base->value.GetString();
  }

  const auto actions = document.FindMember("actions");
  if (actions != document.MemberEnd() && actions->value.IsObject())
  {
    for (std::size_t action = 0; action < kActionCount; ++action)
    {
      actions_[action] = getJsonString(actions->value, kActionNames[action]);
    }
  }

  framesPerDistanceUnit_ = getJsonFloat(document, "frames-per-distance-unit", framesPerDistanceUnit_);
  // The type is tested first so that an absent or non-numeric value keeps the default of 46/30
  // seconds instead of becoming 0. A value of 1500 is stored as 1.5.
  if (document.HasMember("destruction-time") && document["destruction-time"].IsNumber())
  {
    // Milliseconds in the file.
    destructionTime_ = getJsonFloat(document, "destruction-time", 0.0f) / 1000.0f;
  }
  recoilDistance_ = getJsonFloat(document, "recoil-distance", recoilDistance_);
  shootAttackTime_ = getJsonInt(document, "shoot-attack-time", shootAttackTime_);
  meleeAttackTime_ = getJsonInt(document, "melee-attack-time", meleeAttackTime_);

  // Must come after both the base texture name and the actions have been read, since the lookup
  // key is built from them: base "barn" and action "open" give "barn_open-0/". Without a door-open
  // action the duration stays 0.
  const std::string& doorOpen = actions_[DoorOpen];
  if (!doorOpen.empty())
  {
    // The duration of the facing-0 animation, as the art information records it.
    doorOpenDuration_ = artInfo.animationDuration(baseTextureName_ + "_" + doorOpen + "-0/");
  }

  constantIdle_ = getJsonBool(document, "constant-idle", constantIdle_);
  zOrderOffset_ = getJsonFloat(document, "zorderoffset", zOrderOffset_);
  readPoints(document, "attachmentpoints", name_, attachmentPoints_);
  readPoints(document, "muzzles", name_, muzzles_);
  const auto remnant = document.FindMember("remnanttile");
  if (remnant != document.MemberEnd() && remnant->value.IsString())
  {
    remnantTile_ = InternedString::intern(remnant->value.GetString());
  }
  lockedToParent_ = getJsonBool(document, "locked-to-parent", lockedToParent_);
  formationMemberOffsetOnlyAffectsZOrder_ = getJsonBool(
      document, "formation-member-offset-only-affects-z-order", formationMemberOffsetOnlyAffectsZOrder_);
  delayMultiMuzzleFirings_ = isJsonTrue(document, "delay-multi-muzzle-firings");
}

const std::string& ModelSpec::getAction(int32_t action) const
{
  // The method returns a reference, so the fallback has to outlive the call; a local string would
  // dangle.
  static const std::string empty;
  return action >= 0 && static_cast<std::size_t>(action) < kActionCount ? actions_[action] : empty;
}

ModelSpecManager::ModelSpecManager(const art::ArtInfo& artInfo) : artInfo_(artInfo)
{
  specs_.max_load_factor(1.0f);
}

const ModelSpec* ModelSpecManager::modelSpec(const std::string& name)
{
  const auto cached = specs_.find(name);
  if (cached != specs_.end())
  {
    return cached->second.get();
  }
  // Model names come from blueprints and saved games and become a file name here.
  if (!acceptPlainResourceName(name, "model"))
  {
    return nullptr;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, "data/models/" + name + ".json", "ModelSpecManager"))
  {
    return nullptr;
  }
  auto spec = std::make_unique<ModelSpec>(document, name, artInfo_);
  // The spec lives on the heap behind a unique_ptr, so the returned pointer stays valid when later
  // insertions rehash the map. The manager keeps ownership; callers must not delete it.
  return specs_.emplace(name, std::move(spec)).first->second.get();
}

} // namespace staticmodel
