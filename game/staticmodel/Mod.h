// Every setting of the mod's data/mod.json: terrain, troop and modifier tables, the era, the map's
// tile and hex geometry, rule switches, interface settings and catalogue lists. Built once at
// start-up and read-only afterwards.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "game/staticmodel/BuffVisual.h"
#include "game/utils/VersionNumber.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace z2d::utils
{
// The fog lists and the base-terrain test below hold these strings only through pointers, so a
// forward declaration is enough here. Code that reads the text of a name has to include the
// string's own header.
class InternedString;
}

namespace staticmodel
{

// The tables are held through unique_ptr and returned by reference, so this header needs only
// their names. A source file that uses a table's members must include that table's header itself.
class AchievementDefinitions;
class AncientCloseModifierTable;
class AncientTroopList;
class CampaignList;
class HexSideTerrainTable;
class HexTerrainList;
class InterpenetrationTypeList;
class LeadershipModifierTable;
class NapoleonicCloseModifierTable;
class NapoleonicMoraleModifierTable;
class NapoleonicRangedModifierTable;
class NapoleonicTroopList;
class ScenarioPackList;
class SecondaryHexTerrainTable;
class SideSpecList;
class StatTypeLists;
class TankModifierTable;

// The era whose rules apply; the mod names it exactly as written here.
enum class Era : std::int32_t
{
  Ancient = 0,
  Medieval = 1,
  Renaissance = 2,
  Napoleonic = 3,
  ACW = 4,
  WW2 = 5,
  Space = 6,
  Modern = 7,
};
// One more than the last enumerator: Modern is 7, so there are 8 eras and valid values run from 0
// to 7. The values must stay contiguous from 0, and this count has to grow with the enum.
inline constexpr std::int32_t ERA_COUNT = 8;

// The name of an era; "[Unknown Era]" out of range.
const char* eraName(Era era);

// One curved losses meter of the interface.
struct LossesMeterDefinition
{
  // These three defaults also stand in readInterfaceKeys() as fallbacks for keys a meter leaves
  // out, so change both places together. A meter that gives only a radius of 60 becomes 60, 0,
  // 180.
  float radius = 50.0f;
  float startAngle = 0.0f;
  float endAngle = 180.0f;
};

// How far the camera may go beyond each edge of the map.
struct CameraMapBorders
{
  // These values stay in force unless the mod gives all four borders as numbers. A partly filled
  // set is ignored as a whole, so the mod's values are never mixed with the defaults.
  float south = 1.775f;
  float west = 1.5f;
  float north = 1.775f;
  float east = 1.5f;
};

// Getters return members as they are and do no work, so all defaults, scaling and checking belong
// in the reading steps. References and pointers handed out point into this object and are good
// only while it lives. After construction only const methods are public, which is what keeps the
// settings read-only.
class Mod
{
public:
  // Reads data/mod.json. hdMode: the high-definition art set is in use (its sheets come in
  // numbered parts); contentScale: display points to pixels; generalScale: the interface scale.
  // Whether it worked is told by isBuilt(); every failure is logged.
  Mod(const SideSpecList& sides, bool hdMode, float contentScale, float generalScale);
  // Must be defined in a source file where the forward-declared tables are complete types, because
  // unique_ptr needs the full type to delete its object. Defaulting it here would break every file
  // that includes only this header.
  ~Mod();
  // The tables have a single owner, and callers keep references into the object. Deleting the copy
  // operations also suppresses the implicit moves, so a Mod stays at one address for its whole
  // life.
  Mod(const Mod&) = delete;
  Mod& operator=(const Mod&) = delete;

  // True only when every key was read; a Mod that is not built must not be used.
  bool isBuilt() const { return built_; }

  // Terrain tables.
  const HexTerrainList& hexTerrains() const { return *hexTerrains_; }
  // The table getters dereference their unique_ptr without a check, so calling one while its
  // pointer is still null is undefined behaviour. This is why isBuilt() has to be tested before
  // the first call.
  const SecondaryHexTerrainTable& secondaryHexTerrains() const { return *secondaryHexTerrains_; }
  const HexSideTerrainTable& hexSideTerrains() const { return *hexSideTerrains_; }
  const InterpenetrationTypeList& interpenetrationTypes() const { return *interpenetrationTypes_; }

  // Map geometry: the terrain tile's width and row height, one map unit and one row on screen,
  // the angle of the slanted hex sides and its sine.
  const engine::Extent2F& tileSize() const { return tileSize_; }
  const engine::Extent2F& hexSize() const { return hexSize_; }
  float hexSideAngle() const { return hexSideAngle_; }
  float hexSideAngleSine() const { return hexSideAngleSine_; }

  float hillHeight() const { return hillHeight_; }
  float physicsGroundScale() const { return physicsGroundScale_; }
  float accelerationDueToGravity() const { return accelerationDueToGravity_; }

  // Fonts ("fonts/" + name) and their sizes in pixels.
  const std::string& hitPointsFontPath() const { return hitPointsFontPath_; }
  const std::string& generalUiFontPath() const { return generalUiFontPath_; }
  // The hit-point size is scaled by contentScale and the general size by generalScale, so the two
  // can grow at different rates on the same display.
  std::int32_t hitPointsFontSize() const { return hitPointsFontSize_; }
  std::int32_t generalUiFontSize() const { return generalUiFontSize_; }
  // Equals the already scaled general size when the mod gives none. A size the mod does give is
  // used as written, without either scale.
  std::int32_t scenarioListFontSize() const { return scenarioListFontSize_; }
  const engine::ByteRGB& generalUiFontColour() const { return generalUiFontColour_; }

  // Positions of the texts and icons drawn over a unit.
  const engine::Vector2F& hitPointsFontOffset() const { return hitPointsFontOffset_; }
  // These offsets are stored as the mod gives them. Unlike the font sizes, they are not multiplied
  // by contentScale or generalScale when read, so code that draws in pixels must allow for that.
  const engine::Vector2F& qualityOffset() const { return qualityOffset_; }
  const engine::Vector2F& morphOffset() const { return morphOffset_; }
  const engine::Vector2F& disruptedOffset() const { return disruptedOffset_; }
  const engine::Vector2F& lowAmmoOffset() const { return lowAmmoOffset_; }
  const engine::Vector2F& weaponIconOffset() const { return weaponIconOffset_; }
  const engine::Vector2F& joinedIconOffset() const { return joinedIconOffset_; }
  const engine::Vector2F& buffIconSpacing() const { return buffIconSpacing_; }

  // Rule tables.
  const TankModifierTable& tankModifiers() const { return *tankModifiers_; }
  const NapoleonicRangedModifierTable& napoleonicRangedModifiers() const
  {
    return *napoleonicRangedModifiers_;
  }
  const NapoleonicCloseModifierTable& napoleonicCloseModifiers() const { return *napoleonicCloseModifiers_; }
  const AncientCloseModifierTable& ancientCloseModifiers() const { return *ancientCloseModifiers_; }
  const LeadershipModifierTable& leadershipModifiers() const { return *leadershipModifiers_; }
  const NapoleonicTroopList& napoleonicTroops() const { return *napoleonicTroops_; }
  const AncientTroopList& ancientTroops() const { return *ancientTroops_; }
  // Held by value, unlike the tables around it, so the reference is valid even when the map is
  // empty.
  const BuffVisualMap& buffVisuals() const { return buffVisuals_; }
  const NapoleonicMoraleModifierTable& napoleonicMoraleModifiers() const
  {
    return *napoleonicMoraleModifiers_;
  }

  // Catalogues.
  const CampaignList& campaigns() const { return *campaigns_; }
  const ScenarioPackList& scenarioPacks() const { return *scenarioPacks_; }
  const AchievementDefinitions& achievementDefinitions() const { return *achievementDefinitions_; }

  Era era() const { return era_; }
  std::int32_t strategicEnemyDistance() const { return strategicEnemyDistance_; }

  // Health bars and statistics display.
  bool showHealthBars() const { return showHealthBars_; }
  // Read whether or not health bars are on, so by itself it does not tell that bars are drawn.
  // Test it together with showHealthBars().
  bool suppressHealthBarsIfMaxOne() const { return suppressHealthBarsIfMaxOne_; }
  // At least 1 when health bars are shown. When they are off the key is not read and this stays 0,
  // so do not divide by it without asking showHealthBars() first.
  std::int32_t maxHealthBarValue() const { return maxHealthBarValue_; }
  std::int32_t healthBarBorderSize() const { return healthBarBorderSize_; }
  bool blockCapitalUnitStats() const { return blockCapitalUnitStats_; }
  bool showSelectionAllegiance() const { return showSelectionAllegiance_; }
  bool showPreciseStats() const { return showPreciseStats_; }

  // The running application's bundle identifier (empty where the platform has none).
  const std::string& bundleIdentifier() const { return bundleIdentifier_; }
  const std::string& applicationIdentifier() const { return applicationIdentifier_; }

  const std::string& overlayButtonsTexture() const { return overlayButtonsTexture_; }
  const std::string& sideFlagsTexture() const { return sideFlagsTexture_; }
  // The match is exact and case-sensitive. A name the mod does not list gives false.
  bool isHudWindow(const std::string& windowName) const;
  // The bar maximum of a stat; 5 when the mod lists none for it.
  float statMaximum(const std::string& statName) const;
  // The pointers are not owned by this object. Names keep the order of the mod's array, and the
  // list is empty when the mod has no such key.
  const std::vector<const z2d::utils::InternedString*>& fogOfWarAnimations() const
  {
    return fogOfWarAnimations_;
  }
  const std::vector<const z2d::utils::InternedString*>& fogOfWarAnimationsFar() const
  {
    return fogOfWarAnimationsFar_;
  }
  // Compares pointers and not text, so the argument must be the interned string itself. A separate
  // string object with equal characters would not match.
  bool isAnimatedFogOfWarBaseTerrain(const z2d::utils::InternedString* baseTerrain) const;
  const engine::Vector2F& combatAnalysisPadding() const { return combatAnalysisPadding_; }
  const engine::Vector2F& clockwiseButtonOffset() const { return clockwiseButtonOffset_; }
  const engine::Vector2F& clockwiseButtonOffsetLarge() const { return clockwiseButtonOffsetLarge_; }
  const engine::Vector2F& anticlockwiseButtonOffset() const { return anticlockwiseButtonOffset_; }
  const engine::Vector2F& anticlockwiseButtonOffsetLarge() const { return anticlockwiseButtonOffsetLarge_; }
  const CameraMapBorders& cameraMapBorders() const { return cameraMapBorders_; }

  // Rule switches.
  bool usesActionPoints() const { return usesActionPoints_; }
  bool hillsEndMovement() const { return hillsEndMovement_; }
  bool unitsBecomeDisrupted() const { return unitsBecomeDisrupted_; }
  bool usesCombinedNewGameWindow() const { return usesCombinedNewGameWindow_; }

  // Falls back to hitPointsFontOffset() when the mod has no key for the large one, so callers need
  // no fallback of their own.
  const engine::Vector2F& hitPointsFontOffsetLarge() const { return hitPointsFontOffsetLarge_; }
  const engine::Vector2F& lossesMetersOffset() const { return lossesMetersOffset_; }
  const engine::Vector2F& lossExpectationMeterOffset() const { return lossExpectationMeterOffset_; }
  const engine::Vector2F& lossExpectationMeterIconOffset() const { return lossExpectationMeterIconOffset_; }
  const engine::ByteRGB& areaOutlineColour() const { return areaOutlineColour_; }
  const engine::ByteRGB& hexHighlightColourCharge() const { return hexHighlightColourCharge_; }
  const engine::ByteRGBA& loadProgressColour() const { return loadProgressColour_; }
  bool targetHighlightPercentage() const { return targetHighlightPercentage_; }
  float helpUnitImageScale() const { return helpUnitImageScale_; }

  float uphillCost() const { return uphillCost_; }
  float downhillCost() const { return downhillCost_; }
  bool mixedWeaponGroups() const { return mixedWeaponGroups_; }
  bool usesGoneToGround() const { return usesGoneToGround_; }
  bool usesSuppressed() const { return usesSuppressed_; }
  std::int32_t longRangeCutoff() const { return longRangeCutoff_; }
  bool usesDeployment() const { return usesDeployment_; }
  bool showAllWeaponsInGroup() const { return showAllWeaponsInGroup_; }
  bool showStatStrengthRange() const { return showStatStrengthRange_; }
  bool showStatROFMoving() const { return showStatROFMoving_; }
  bool showNormalTerrainValues() const { return showNormalTerrainValues_; }
  bool restrictedChargeMoves() const { return restrictedChargeMoves_; }
  bool fireTeamCombat() const { return fireTeamCombat_; }
  bool autoSelectRangedWeapon() const { return autoSelectRangedWeapon_; }

  const std::string& deploymentPreviewTexture() const { return deploymentPreviewTexture_; }
  // Created even when the mod names neither list of statistics, so a mod without those keys still
  // gets an object here.
  const StatTypeLists& statTypes() const { return *statTypes_; }
  const std::string& mainMenuWindow() const { return mainMenuWindow_; }

  // Army sizes offered by the new-army window, and the hit-point limits of merging units.
  std::int32_t minArmySize() const { return minArmySize_; }
  // With the defaults, sizes run from 50 to 200 in steps of 25, which makes seven choices: 50, 75,
  // 100, 125, 150, 175 and 200. The default size is the largest of them.
  std::int32_t maxArmySize() const { return maxArmySize_; }
  std::int32_t armySizeIncrement() const { return armySizeIncrement_; }
  std::int32_t defaultArmySize() const { return defaultArmySize_; }
  std::int32_t maxMergeHPInfantry() const { return maxMergeHPInfantry_; }
  std::int32_t maxMergeHPCavalry() const { return maxMergeHPCavalry_; }
  std::int32_t maxMergeHPArtillery() const { return maxMergeHPArtillery_; }

  // The losses meter at that index; null past the last.
  const LossesMeterDefinition* lossesMeterAt(std::size_t index) const;

  bool directButtonCaptionsOK() const { return directButtonCaptionsOK_; }
  bool floatingVPs() const { return floatingVPs_; }
  bool vpBasedScoreTally() const { return vpBasedScoreTally_; }

  const std::string& multiplayerProduct() const { return multiplayerProduct_; }
  const z2d::utils::VersionNumber& multiplayerVersion() const { return multiplayerVersion_; }

private:
  // The building steps, in file order; each returns false after logging when the mod is unusable.
  bool build(const rapidjson::Value& root, const SideSpecList& sides);
  bool readTerrainTables(const rapidjson::Value& root);
  bool readPhysics(const rapidjson::Value& root);
  // Needs both scale factors, so they must be set before it runs. It also sets
  // hitPointsFontOffset_, which readInterfaceKeys() later uses as a fallback.
  bool readFonts(const rapidjson::Value& root);
  // Returns nothing, as do computeHexGeometry() and readMultiplayer(), so these steps cannot
  // reject the mod through a result the way the bool steps do.
  void readRuleTables(const rapidjson::Value& root);
  bool readEra(const rapidjson::Value& root);
  bool readTileSize(const rapidjson::Value& root);
  // Takes no JSON and works on members already set, so its place after readTileSize() matters.
  void computeHexGeometry();
  bool readCatalogues(const rapidjson::Value& root, const SideSpecList& sides);
  bool readRemainingKeys(const rapidjson::Value& root);
  bool readArmySizes(const rapidjson::Value& root);
  // Runs readInterfaceLists() and readHealthBars() as part of its own work, so those two must not
  // be called again separately: a second run would append to the fog lists. It must come after
  // readFonts().
  bool readInterfaceKeys(const rapidjson::Value& root);
  bool readInterfaceLists(const rapidjson::Value& root);
  bool readHealthBars(const rapidjson::Value& root);
  void readMultiplayer(const rapidjson::Value& root);

  // This and the two scales have no default value, so the constructor has to set them before any
  // reading step uses them.
  bool hdMode_;
  float contentScale_;
  float generalScale_;

  std::unique_ptr<HexTerrainList> hexTerrains_;
  std::unique_ptr<SecondaryHexTerrainTable> secondaryHexTerrains_;
  std::unique_ptr<HexSideTerrainTable> hexSideTerrains_;
  std::unique_ptr<InterpenetrationTypeList> interpenetrationTypes_;

  // The starting size is 48 wide and 32 high. The hex size and angle below have no such fallback
  // value and depend on being computed.
  engine::Extent2F tileSize_{48.0f, 32.0f};
  engine::Extent2F hexSize_;
  float hexSideAngle_ = 0.0f;
  float hexSideAngleSine_ = 0.0f;

  float hillHeight_ = 0.0f;
  float physicsGroundScale_ = 0.0f;
  float accelerationDueToGravity_ = 0.0f;

  std::string hitPointsFontPath_;
  std::string generalUiFontPath_;
  std::int32_t hitPointsFontSize_ = 0;
  std::int32_t generalUiFontSize_ = 0;
  std::int32_t scenarioListFontSize_ = 0;
  engine::ByteRGB generalUiFontColour_{0, 0, 0};
  engine::Vector2F hitPointsFontOffset_;
  engine::Vector2F qualityOffset_;
  engine::Vector2F morphOffset_;
  engine::Vector2F disruptedOffset_;
  engine::Vector2F lowAmmoOffset_;
  engine::Vector2F weaponIconOffset_;
  engine::Vector2F joinedIconOffset_;
  engine::Vector2F buffIconSpacing_;

  std::unique_ptr<TankModifierTable> tankModifiers_;
  std::unique_ptr<NapoleonicRangedModifierTable> napoleonicRangedModifiers_;
  std::unique_ptr<NapoleonicCloseModifierTable> napoleonicCloseModifiers_;
  std::unique_ptr<AncientCloseModifierTable> ancientCloseModifiers_;
  std::unique_ptr<LeadershipModifierTable> leadershipModifiers_;
  std::unique_ptr<NapoleonicTroopList> napoleonicTroops_;
  std::unique_ptr<AncientTroopList> ancientTroops_;
  BuffVisualMap buffVisuals_;

  std::unique_ptr<CampaignList> campaigns_;
  std::unique_ptr<ScenarioPackList> scenarioPacks_;
  std::unique_ptr<AchievementDefinitions> achievementDefinitions_;

  // A Mod reports WW2 until an era has been read, so the value means nothing on an object that is
  // not built.
  Era era_ = Era::WW2;
  std::int32_t strategicEnemyDistance_ = 4;

  bool showHealthBars_ = false;
  bool suppressHealthBarsIfMaxOne_ = false;
  bool blockCapitalUnitStats_ = false;
  // The one display switch that starts on. A mod must turn it off explicitly, whereas a missing
  // key leaves the others off.
  bool showSelectionAllegiance_ = true;
  bool showPreciseStats_ = false;
  std::int32_t maxHealthBarValue_ = 0;
  std::int32_t healthBarBorderSize_ = 0;

  std::string bundleIdentifier_;
  std::string applicationIdentifier_;

  // This default goes through the same plain-name check as a name from the mod, because the check
  // runs on whatever the string holds after reading. A new default must therefore pass it too, or
  // mods without the key would be rejected.
  std::string overlayButtonsTexture_ = "core-ingame";
  std::string sideFlagsTexture_ = "core-ingame";
  // A set, so a window listed twice counts once and the mod's order is lost. Only membership is
  // ever asked.
  std::set<std::string> hudWindows_;
  // Holds only the statistics the mod lists. The fallback of 5 lives in statMaximum() and is not
  // stored here.
  std::unordered_map<std::string, float> statMaxima_;
  std::vector<const z2d::utils::InternedString*> fogOfWarAnimations_;
  std::vector<const z2d::utils::InternedString*> fogOfWarAnimationsFar_;
  engine::Vector2F combatAnalysisPadding_;
  std::vector<const z2d::utils::InternedString*> animatedFogOfWarBaseTerrains_;
  engine::Vector2F clockwiseButtonOffset_;
  engine::Vector2F clockwiseButtonOffsetLarge_;
  engine::Vector2F anticlockwiseButtonOffset_;
  engine::Vector2F anticlockwiseButtonOffsetLarge_;
  CameraMapBorders cameraMapBorders_;

  // The rule switches here and further down start as false, so a rule applies only when the mod
  // asks for it.
  bool usesActionPoints_ = false;
  bool hillsEndMovement_ = false;
  bool unitsBecomeDisrupted_ = false;
  bool usesCombinedNewGameWindow_ = false;

  std::unique_ptr<NapoleonicMoraleModifierTable> napoleonicMoraleModifiers_;

  engine::Vector2F hitPointsFontOffsetLarge_;
  engine::Vector2F lossesMetersOffset_;
  engine::Vector2F lossExpectationMeterOffset_;
  engine::Vector2F lossExpectationMeterIconOffset_;
  // The reading step passes this same colour as its fallback and overwrites the member, so
  // changing the default only here has no effect on a built Mod. The same holds for the next two
  // colours and for the help image scale.
  engine::ByteRGB areaOutlineColour_{255, 127, 0};
  engine::ByteRGB hexHighlightColourCharge_{255, 255, 0};
  // The fourth value is the alpha: 127 of 255 is about half opaque.
  engine::ByteRGBA loadProgressColour_{255, 255, 255, 127};
  bool targetHighlightPercentage_ = false;
  float helpUnitImageScale_ = 1.5f;

  float uphillCost_ = 0.0f;
  float downhillCost_ = 0.0f;
  bool mixedWeaponGroups_ = false;
  bool usesGoneToGround_ = false;
  bool usesSuppressed_ = false;
  std::int32_t longRangeCutoff_ = 1024;
  bool usesDeployment_ = false;
  bool showAllWeaponsInGroup_ = false;
  bool showStatStrengthRange_ = false;
  bool showStatROFMoving_ = false;
  bool showNormalTerrainValues_ = false;
  bool restrictedChargeMoves_ = false;
  bool fireTeamCombat_ = false;
  bool autoSelectRangedWeapon_ = false;

  std::string deploymentPreviewTexture_ = "help2-unit-images";
  std::unique_ptr<StatTypeLists> statTypes_;
  std::string mainMenuWindow_ = "main-menu";

  std::int32_t minArmySize_ = 50;
  std::int32_t maxArmySize_ = 200;
  std::int32_t armySizeIncrement_ = 25;
  std::int32_t defaultArmySize_ = 200;
  std::int32_t maxMergeHPInfantry_ = 0;
  std::int32_t maxMergeHPCavalry_ = 0;
  std::int32_t maxMergeHPArtillery_ = 0;

  // Each meter is allocated on its own, so its address does not change when the vector grows.
  // lossesMeterAt() lends out these pointers and this object keeps ownership.
  std::vector<std::unique_ptr<LossesMeterDefinition>> lossesMeters_;

  // Starts false, so leaving the building steps early at any point keeps the object marked as
  // unusable without extra work.
  bool built_ = false;
  bool directButtonCaptionsOK_ = false;
  bool floatingVPs_ = false;
  bool vpBasedScoreTally_ = false;

  std::string multiplayerProduct_;
  z2d::utils::VersionNumber multiplayerVersion_;
};

} // namespace staticmodel
