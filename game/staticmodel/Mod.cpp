/*
 * Reads the mod's JSON file into a Mod, one group of keys after another. The constructor first
 * gives the members defaults, then parses the file and calls build(), which stops at the first
 * group that reports failure. The helpers in modreading share one convention: they log the reason
 * through reject(), return false and leave the output untouched, so callers can chain them with
 * &&. built_ is set only after build() succeeds; after a failure the values read so far stay
 * beside the defaults of the rest. The multiplayer values come last and cannot fail the build.
 */
#include "game/staticmodel/Mod.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/AchievementDefinitions.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/LeadershipModifierTable.h"
#include "game/staticmodel/ModReading.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/SafeName.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/StatTypeLists.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/TroopList.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"
#include "game/utils/Strings.h"
#include "platform/foundation/Bundle.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

namespace staticmodel
{

namespace modreading
{

// Returning false lets a reader log and fail in a single return statement.
bool reject(const std::string& reason)
{
  logger_log(LOG_LEVEL_WARNING, "Invalid data '%s': %s", MOD_FILE, reason.c_str());
  return false;
}

// Null stands both for a missing key and for a value that is no object, which FindMember does not
// accept. The pointer refers into the document and ends with it.
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key)
{
  if (!object.IsObject())
  {
    return nullptr;
  }
  auto found = object.FindMember(key);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

bool requireNumber(const rapidjson::Value& object, const char* key, float& out)
{
  const rapidjson::Value* value = findMember(object, key);
  if (value == nullptr || !value->IsNumber())
  {
    return reject(std::string("Required key '") + key + "' is missing or not a number");
  }
  out = static_cast<float>(value->GetDouble());
  return true;
}

bool requirePositiveNumber(const rapidjson::Value& object, const char* key, float& out)
{
  // The number goes into a local first, so that out keeps its default when the value is refused.
  float number = 0.0f;
  if (!requireNumber(object, key, number))
  {
    return false;
  }
  // The game divides by these values or scales the map by them: zero, a negative number or one
  // beyond the float range (an infinity) would make every later result meaningless.
  if (!(number > 0.0f && std::isfinite(number)))
  {
    return reject(std::string("Required key '") + key + "' must be a positive number");
  }
  out = number;
  return true;
}

bool requireString(const rapidjson::Value& object, const char* key, std::string& out)
{
  const rapidjson::Value* value = findMember(object, key);
  if (value == nullptr || !value->IsString())
  {
    return reject(std::string("Required key '") + key + "' is missing or not a string");
  }
  out = value->GetString();
  return true;
}

bool requireNonNegativeInt(const rapidjson::Value& object, const char* key, std::int32_t& out)
{
  const rapidjson::Value* value = findMember(object, key);
  // IsInt looks at how the number was parsed: 5 passes, but 5.0 is held as a double and is
  // refused.
  if (value == nullptr || !value->IsInt() || value->GetInt() < 0)
  {
    return reject(std::string("Key '") + key + "' must be a non-negative integer");
  }
  out = value->GetInt();
  return true;
}

// An absent key counts as success and leaves out as the caller set it, so the caller's initial
// value is the default. A key that is present with the wrong type fails.
bool readOptionalString(const rapidjson::Value& object, const char* key, std::string& out)
{
  const rapidjson::Value* value = findMember(object, key);
  if (value == nullptr)
  {
    return true;
  }
  if (!value->IsString())
  {
    return reject(std::string("Key '") + key + "' must be a string");
  }
  out = value->GetString();
  return true;
}

// Follows the same rule as readOptionalString: absence keeps the caller's value, a wrong type
// fails.
bool readOptionalInt(const rapidjson::Value& object, const char* key, std::int32_t& out)
{
  const rapidjson::Value* value = findMember(object, key);
  if (value == nullptr)
  {
    return true;
  }
  if (!value->IsInt())
  {
    return reject(std::string("Key '") + key + "' must be an integer");
  }
  out = value->GetInt();
  return true;
}

bool requirePlainName(const char* key, const std::string& name)
{
  if (isPlainResourceName(name))
  {
    return true;
  }
  // The name comes from the mod's file and may hold control bytes, a NUL among them.
  return reject(std::string("Key '") + key + "' is not a plain file name: '" +
                z2d::utils::escapedForLog(name) + "'");
}

// Rounds to the nearest integer and, in the default rounding mode, takes halves to the even
// neighbour: 5 at scale 0.5 gives 2.5 and then 2, while 7 gives 3.5 and then 4. On failure out is
// not written.
bool scaleToInt(std::int32_t value, float scale, std::int32_t& out)
{
  // The product is formed in single precision, as the sizes are floats on screen.
  const float scaled = std::nearbyint(static_cast<float>(value) * scale);
  // The largest int32, 2147483647, has no exact float and becomes 2147483648, hence the strict
  // comparison at the top; the smallest is exact and may be equal. Written as a negated condition,
  // the test also refuses NaN. Converting a value outside the range to an integer would be
  // undefined.
  if (!(scaled >= static_cast<float>(std::numeric_limits<std::int32_t>::min()) &&
        scaled < static_cast<float>(std::numeric_limits<std::int32_t>::max())))
  {
    return false;
  }
  out = static_cast<std::int32_t>(scaled);
  return true;
}

} // namespace modreading

using namespace modreading;

namespace
{

// The position is the Era number, used in both directions: eraName() indexes the array and
// readEra() searches it. A new era must take the same place here as in the enum.
constexpr const char* ERA_NAMES[ERA_COUNT] = {
    "Ancient", "Medieval", "Renaissance", "Napoleonic", "ACW", "WW2", "Space", "Modern",
};

} // namespace

const char* eraName(Era era)
{
  const auto index = static_cast<std::int32_t>(era);
  return index >= 0 && index < ERA_COUNT ? ERA_NAMES[index] : "[Unknown Era]";
}

// The rule tables accept null as "no table in the file" and fill themselves with defaults, as
// LeadershipModifierTable does with its zero amounts.
Mod::Mod(const SideSpecList& sides, bool hdMode, float contentScale, float generalScale)
    : hdMode_(hdMode), contentScale_(contentScale), generalScale_(generalScale),
      hexTerrains_(std::make_unique<HexTerrainList>()),
      secondaryHexTerrains_(std::make_unique<SecondaryHexTerrainTable>()),
      hexSideTerrains_(std::make_unique<HexSideTerrainTable>()),
      interpenetrationTypes_(std::make_unique<InterpenetrationTypeList>()),
      tankModifiers_(std::make_unique<TankModifierTable>(nullptr)),
      napoleonicRangedModifiers_(std::make_unique<NapoleonicRangedModifierTable>(nullptr)),
      napoleonicCloseModifiers_(std::make_unique<NapoleonicCloseModifierTable>(nullptr)),
      ancientCloseModifiers_(std::make_unique<AncientCloseModifierTable>(nullptr)),
      leadershipModifiers_(std::make_unique<LeadershipModifierTable>(nullptr)),
      napoleonicTroops_(std::make_unique<NapoleonicTroopList>(nullptr)),
      ancientTroops_(std::make_unique<AncientTroopList>(nullptr)),
      campaigns_(std::make_unique<CampaignList>()), scenarioPacks_(std::make_unique<ScenarioPackList>()),
      achievementDefinitions_(std::make_unique<AchievementDefinitions>()),
      napoleonicMoraleModifiers_(std::make_unique<NapoleonicMoraleModifierTable>(nullptr)),
      statTypes_(std::make_unique<StatTypeLists>())
{
  // Every member holds a usable default from here on, so that even a Mod that failed to build can
  // be read without touching missing tables.
  computeHexGeometry();

  // The document lives only as long as this constructor runs, so pointers from findMember() must
  // not be stored in members.
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, MOD_FILE, "ModBuilder"))
  {
    return;
  }
  if (!document.IsObject())
  {
    reject("the top level is not an object");
    return;
  }
  if (!build(document, sides))
  {
    return;
  }
  // Set before the multiplayer values are read, since none of them decides whether the mod is
  // usable.
  built_ = true;
  readMultiplayer(document);
}

// Defined here, where the headers of the tables are included: a unique_ptr needs the complete type
// to delete what it owns.
Mod::~Mod() = default;

// The order matters in two places. The terrain tables come first and end the build if malformed,
// and the hex geometry is computed a second time once the tile size has been read, because the
// constructor's first result rests on the defaults.
bool Mod::build(const rapidjson::Value& root, const SideSpecList& sides)
{
  if (!readTerrainTables(root) || !readPhysics(root) || !readFonts(root))
  {
    return false;
  }
  // Returns nothing to check: a missing rule table leaves defaults and does not end the build.
  readRuleTables(root);
  if (!readEra(root) || !readTileSize(root))
  {
    return false;
  }
  computeHexGeometry();
  return readCatalogues(root, sides) && readRemainingKeys(root);
}

// The terrain readers refuse malformed tables by throwing, with a message that names the table;
// every such refusal ends the build.
bool Mod::readTerrainTables(const rapidjson::Value& root)
{
  const rapidjson::Value* hexTerrains = findMember(root, "hexterrains");
  const rapidjson::Value* types = findMember(root, "interpenetrationtypes");
  const rapidjson::Value* secondary = findMember(root, "secondaryhexterrains");
  const rapidjson::Value* sides = findMember(root, "hexsideterrains");
  try
  {
    if (hexTerrains == nullptr)
    {
      return reject("Required key 'hexterrains' is missing");
    }
    // The new list is complete before it replaces the default. If its constructor throws, the
    // assignment does not happen and the member still points to the default list.
    hexTerrains_ = std::make_unique<HexTerrainList>(*hexTerrains);
    if (types == nullptr)
    {
      return reject("Required key 'interpenetrationtypes' is missing");
    }
    // Must come before the secondary and hex-side tables, which are built with this list; earlier
    // they would be given the empty default one.
    interpenetrationTypes_ = std::make_unique<InterpenetrationTypeList>(*types);
    if (secondary == nullptr)
    {
      return reject("Required key 'secondaryhexterrains' is missing");
    }
    secondaryHexTerrains_ = std::make_unique<SecondaryHexTerrainTable>(*secondary, *interpenetrationTypes_);
    if (sides == nullptr)
    {
      return reject("Required key 'hexsideterrains' is missing");
    }
    hexSideTerrains_ = std::make_unique<HexSideTerrainTable>(*sides, *interpenetrationTypes_);
  }
  catch (const std::exception& error)
  {
    // The exception's text becomes the logged reason, for example "Interpenetration type 'moving'
    // is not an array".
    return reject(error.what());
  }
  return true;
}

bool Mod::readPhysics(const rapidjson::Value& root)
{
  // The chain stops at the first bad key, so only that one is logged and the values after it keep
  // their defaults.
  return requirePositiveNumber(root, "hillheight", hillHeight_) &&
         requirePositiveNumber(root, "physicsgroundscale", physicsGroundScale_) &&
         requirePositiveNumber(root, "accelerationduetogravity", accelerationDueToGravity_);
}

// An absent key reaches the table constructors as null, so no presence checks are needed here. The
// results replace the default tables made by the constructor.
void Mod::readRuleTables(const rapidjson::Value& root)
{
  tankModifiers_ = std::make_unique<TankModifierTable>(findMember(root, "tankmodifiers"));
  napoleonicRangedModifiers_ =
      std::make_unique<NapoleonicRangedModifierTable>(findMember(root, "napoleonicrangedmodifiers"));
  napoleonicCloseModifiers_ =
      std::make_unique<NapoleonicCloseModifierTable>(findMember(root, "napoleonicclosemodifiers"));
  ancientCloseModifiers_ =
      std::make_unique<AncientCloseModifierTable>(findMember(root, "ancientclosemodifiers"));
  leadershipModifiers_ = std::make_unique<LeadershipModifierTable>(findMember(root, "leadershipmodifiers"));
  napoleonicTroops_ = std::make_unique<NapoleonicTroopList>(findMember(root, "napoleonictroops"));
  ancientTroops_ = std::make_unique<AncientTroopList>(findMember(root, "ancienttroops"));
  buffVisuals_ = readBuffVisuals(findMember(root, "buffs"));
}

bool Mod::readEra(const rapidjson::Value& root)
{
  std::string text;
  if (!requireString(root, "era", text))
  {
    return false;
  }
  // The comparison is exact, including case: "WW2" gives index 5, while "ww2" matches nothing.
  for (std::int32_t index = 0; index < ERA_COUNT; ++index)
  {
    if (text == ERA_NAMES[index])
    {
      era_ = static_cast<Era>(index);
      return true;
    }
  }
  // An unknown name is only logged and era_ keeps the value it had. A missing or non-string key,
  // by contrast, has already ended the build above.
  logger_log(LOG_LEVEL_WARNING, "Invalid era '%s'", text.c_str());
  return true;
}

bool Mod::readCatalogues(const rapidjson::Value& root, const SideSpecList& sides)
{
  const rapidjson::Value* campaigns = findMember(root, "campaigns");
  if (campaigns == nullptr)
  {
    return reject("Required key 'campaigns' is missing");
  }
  campaigns_ = std::make_unique<CampaignList>(*campaigns, sides);

  // This key is optional; without it the empty list from the constructor stays.
  if (const rapidjson::Value* packs = findMember(root, "scenariopacks"))
  {
    scenarioPacks_ = std::make_unique<ScenarioPackList>(*packs);
  }

  const rapidjson::Value* achievements = findMember(root, "achievements");
  if (achievements == nullptr || !achievements->IsObject())
  {
    return reject("Required key 'achievements' is missing or not an object");
  }
  achievementDefinitions_ = std::make_unique<AchievementDefinitions>(*achievements);
  // The definitions report bad data through problem() instead of throwing, so it has to be asked
  // before the build goes on.
  if (!achievementDefinitions_->problem().empty())
  {
    return reject(achievementDefinitions_->problem());
  }

  // "rdns" is only checked: the running application's own identifier is what the game shows.
  std::string rdns;
  return requireString(root, "rdns", rdns);
}

// Most keys here are optional and their results are not checked. Only the army sizes and the
// interface keys can still end the build.
bool Mod::readRemainingKeys(const rapidjson::Value& root)
{
  using z2d::utils::getJsonFloat;
  using z2d::utils::getJsonInt;
  using z2d::utils::isJsonTrue;

  strategicEnemyDistance_ = getJsonInt(root, "strategicEnemyDistance", 4);
  usesActionPoints_ = isJsonTrue(root, "actionPoints");
  hillsEndMovement_ = isJsonTrue(root, "hillsEndMovement");
  unitsBecomeDisrupted_ = isJsonTrue(root, "unitsBecomeDisrupted");
  usesCombinedNewGameWindow_ = isJsonTrue(root, "usesCombinedNewGameWindow");
  napoleonicMoraleModifiers_ =
      std::make_unique<NapoleonicMoraleModifierTable>(findMember(root, "napoleonicmoralemodifiers"));
  uphillCost_ = getJsonFloat(root, "uphillCost", 0.0f);
  downhillCost_ = getJsonFloat(root, "downhillCost", 0.0f);
  mixedWeaponGroups_ = isJsonTrue(root, "mixedWeaponGroups");
  usesGoneToGround_ = isJsonTrue(root, "usesGoneToGround");
  usesSuppressed_ = isJsonTrue(root, "usesSuppressed");
  longRangeCutoff_ = getJsonInt(root, "longRangeCutoff", 1024);
  usesDeployment_ = isJsonTrue(root, "usesDeployment");
  restrictedChargeMoves_ = isJsonTrue(root, "restrictedChargeMoves");
  fireTeamCombat_ = isJsonTrue(root, "fireTeamCombat");
  if (!readArmySizes(root))
  {
    return false;
  }
  vpBasedScoreTally_ = isJsonTrue(root, "vpBasedScoreTally");
  return readInterfaceKeys(root);
}

bool Mod::readArmySizes(const rapidjson::Value& root)
{
  using z2d::utils::getJsonInt;

  minArmySize_ = getJsonInt(root, "minArmySize", 50);
  maxArmySize_ = getJsonInt(root, "maxArmySize", 200);
  // A reversed range is repaired, not refused: a minimum of 300 with a maximum of 200 gives 300
  // for both, which leaves a single size.
  if (maxArmySize_ < minArmySize_)
  {
    logger_log(LOG_LEVEL_WARNING, "maxArmySize = %d < minArmySize = %d", maxArmySize_, minArmySize_);
    maxArmySize_ = minArmySize_;
  }
  // With 50, 200 and 25 the steps are 50, 75 and so on up to 200, seven sizes in all. An increment
  // of 0 would never reach the largest, so it is refused below and not replaced by a default.
  armySizeIncrement_ = getJsonInt(root, "armySizeIncrement", 25);
  // The new-army window steps from the smallest size to the largest by this increment.
  if (armySizeIncrement_ <= 0)
  {
    return reject("Key 'armySizeIncrement' must be above 0 (is " + std::to_string(armySizeIncrement_) + ")");
  }
  defaultArmySize_ = getJsonInt(root, "defaultArmySize", 200);
  maxMergeHPInfantry_ = getJsonInt(root, "maxMergeHPInfantry", 0);
  maxMergeHPCavalry_ = getJsonInt(root, "maxMergeHPCavalry", 0);
  maxMergeHPArtillery_ = getJsonInt(root, "maxMergeHPArtillery", 0);
  return true;
}

namespace
{

// The identifier entry of the application bundle's information dictionary; empty when the bundle
// has no dictionary or the entry is not a string.
std::string mainBundleIdentifier()
{
  using platform::foundation::PlistObject;
  const std::optional<PlistObject> info = platform::foundation::Bundle::mainBundle().infoDictionary();
  if (!info)
  {
    return std::string();
  }
  const auto& entries = info->dictionaryValue();
  const auto identifier = entries.find("CFBundleIdentifier");
  // The kind is tested before the text is taken, because an entry of the dictionary need not be a
  // string. The identifier is returned as a copy, since info ends with this function.
  return identifier != entries.end() && identifier->second.kind() == PlistObject::Kind::String
             ? identifier->second.stringValue()
             : std::string();
}

} // namespace

// Runs only for a mod that was built. It has no failure result, so these values cannot undo
// built_.
void Mod::readMultiplayer(const rapidjson::Value& root)
{
  bundleIdentifier_ = mainBundleIdentifier();
  applicationIdentifier_ = bundleIdentifier_;
  multiplayerProduct_ = z2d::utils::getJsonString(root, "multiplayerProduct");
  multiplayerVersion_ =
      z2d::utils::VersionNumber::fromString(z2d::utils::getJsonString(root, "multiplayerVersion"));
}

// The Mod keeps ownership, so the pointer must not outlive it. Null past the end lets a caller
// walk the meters from index 0 until none is left.
const LossesMeterDefinition* Mod::lossesMeterAt(std::size_t index) const
{
  return index < lossesMeters_.size() ? lossesMeters_[index].get() : nullptr;
}

} // namespace staticmodel
