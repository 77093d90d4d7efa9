// The interface half of the mod's settings: fonts, icon offsets, colours, texture sheets, windows,
// health bars, statistics display, fog animations, camera borders and losses meters.
#include "game/staticmodel/Mod.h"

#include "game/staticmodel/ModReading.h"
#include "game/staticmodel/StatTypeLists.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonValueReaders.h"

#include <rapidjson/document.h>

#include <algorithm>

namespace staticmodel
{

using namespace modreading;
using z2d::utils::getJsonVector2F;
using z2d::utils::isJsonTrue;

namespace
{

// A list of names that the art turns into animation sheet files.
bool readAnimationNames(const rapidjson::Value& root, const char* key,
                        std::vector<const z2d::utils::InternedString*>& out)
{
  // The key is optional: without it the list stays as it was, which is empty on the first run, and
  // reading goes on.
  const rapidjson::Value* value = findMember(root, key);
  if (value == nullptr)
  {
    return true;
  }
  z2d::utils::readInternedStringArray(*value, out);
  // Stops at the first name that is refused and passes the key along so the log can tell which
  // list it came from. An empty list passes.
  return std::all_of(out.begin(), out.end(),
                     [key](const z2d::utils::InternedString* name)
                     { return requirePlainName(key, name->str()); });
}

// A texture sheet or window name with a default: a string when given, and a plain file name.
bool readFileName(const rapidjson::Value& root, const char* key, std::string& out)
{
  // The check also runs when the key is absent, on the default that the caller's string already
  // holds.
  return readOptionalString(root, key, out) && requirePlainName(key, out);
}

} // namespace

// Both names are read into locals and checked first, so the path members are set only once both
// are known to be plain names.
bool Mod::readFonts(const rapidjson::Value& root)
{
  std::string generalFont;
  std::string hitPointsFont;
  if (!requireString(root, "generaluifont", generalFont) || !requirePlainName("generaluifont", generalFont) ||
      !requireString(root, "hitpointsfont", hitPointsFont) ||
      !requirePlainName("hitpointsfont", hitPointsFont))
  {
    return false;
  }
  generalUiFontPath_ = "fonts/" + generalFont;
  hitPointsFontPath_ = "fonts/" + hitPointsFont;

  std::int32_t hitPointsSize = 0;
  if (!requireNonNegativeInt(root, "hitpointsfontsize", hitPointsSize))
  {
    return false;
  }
  // The size is scaled before it is stored, and a result that does not fit an int rejects the mod.
  // A size of 20 at a content scale of 2 is stored as 40.
  if (!scaleToInt(hitPointsSize, contentScale_, hitPointsFontSize_))
  {
    return reject("Key 'hitpointsfontsize' is too large");
  }
  // This size is optional and falls back to 32 before scaling, so the negative check has to be
  // made here by hand.
  const std::int32_t generalSize = z2d::utils::getJsonInt(root, "generaluifontsize", 32);
  if (generalSize < 0)
  {
    return reject("Key 'generaluifontsize' must be a non-negative integer");
  }
  if (!scaleToInt(generalSize, generalScale_, generalUiFontSize_))
  {
    return reject("Key 'generaluifontsize' is too large");
  }
  // Must follow the scaling above, so that the fallback is the scaled size.
  scenarioListFontSize_ = generalUiFontSize_;
  // The presence test comes first because requireNonNegativeInt() would reject a missing key. At a
  // general scale of 2, a general size of 32 becomes 64, while a scenario list size of 24 stays
  // 24.
  if (findMember(root, "scenariolistfontsize") != nullptr &&
      !requireNonNegativeInt(root, "scenariolistfontsize", scenarioListFontSize_))
  {
    return false;
  }

  generalUiFontColour_ = z2d::utils::getJsonByteRGB(root, "generaluifontcolour", engine::ByteRGB(0, 0, 0));
  // The offsets from here on are optional, and none of them can make this step fail.
  hitPointsFontOffset_ = getJsonVector2F(root, "hitpointsfontoffset");
  qualityOffset_ = getJsonVector2F(root, "qualityoffset");
  morphOffset_ = getJsonVector2F(root, "morphoffset");
  disruptedOffset_ = getJsonVector2F(root, "disruptedoffset");
  lowAmmoOffset_ = getJsonVector2F(root, "lowammooffset");
  weaponIconOffset_ = getJsonVector2F(root, "weaponiconoffset");
  joinedIconOffset_ = getJsonVector2F(root, "joinediconoffset");
  buffIconSpacing_ = getJsonVector2F(root, "bufficonspacing");
  return true;
}

// Stops at the first bad key and leaves what was already read in place, so after a failure the
// members are a mixture of mod values and defaults.
bool Mod::readInterfaceKeys(const rapidjson::Value& root)
{
  if (!readFileName(root, "overlayButtonsTexture", overlayButtonsTexture_) ||
      !readFileName(root, "sideFlagsTexture", sideFlagsTexture_) || !readInterfaceLists(root) ||
      !readHealthBars(root))
  {
    return false;
  }
  blockCapitalUnitStats_ = isJsonTrue(root, "blockCapitalUnitStats");
  // Uses getJsonBool() with a default of true, because isJsonTrue() would turn a missing key into
  // false.
  showSelectionAllegiance_ = z2d::utils::getJsonBool(root, "showSelectionAllegiance", true);
  showPreciseStats_ = isJsonTrue(root, "showPreciseStats");

  combatAnalysisPadding_ = getJsonVector2F(root, "combatAnalysisPadding");
  clockwiseButtonOffset_ = getJsonVector2F(root, "clockwiseButtonOffset");
  clockwiseButtonOffsetLarge_ = getJsonVector2F(root, "clockwiseButtonOffsetLarge");
  anticlockwiseButtonOffset_ = getJsonVector2F(root, "anticlockwiseButtonOffset");
  anticlockwiseButtonOffsetLarge_ = getJsonVector2F(root, "anticlockwiseButtonOffsetLarge");

  // The borders are taken only when all four are numbers.
  const rapidjson::Value* borders = findMember(root, "cameraMapBorders");
  const char* sides[] = {"south", "west", "north", "east"};
  // All four sides are checked before any is stored. The lookups with [] below rely on this, since
  // RapidJSON requires the member to exist. Giving south, west and north without east therefore
  // leaves all four defaults, 1.775 and 1.5, in place.
  if (borders != nullptr && borders->IsObject() &&
      std::all_of(std::begin(sides), std::end(sides),
                  [borders](const char* side)
                  {
                    const rapidjson::Value* value = findMember(*borders, side);
                    return value != nullptr && value->IsNumber();
                  }))
  {
    cameraMapBorders_.south = static_cast<float>((*borders)["south"].GetDouble());
    cameraMapBorders_.west = static_cast<float>((*borders)["west"].GetDouble());
    cameraMapBorders_.north = static_cast<float>((*borders)["north"].GetDouble());
    cameraMapBorders_.east = static_cast<float>((*borders)["east"].GetDouble());
  }

  // Relies on readFonts() having already set the normal offset. If it ran later, mods without the
  // large key would get an offset that had not been read yet.
  hitPointsFontOffsetLarge_ = findMember(root, "hitpointsfontoffsetlarge") != nullptr
                                  ? getJsonVector2F(root, "hitpointsfontoffsetlarge")
                                  : hitPointsFontOffset_;
  lossesMetersOffset_ = getJsonVector2F(root, "lossesMetersOffset");
  lossExpectationMeterOffset_ = getJsonVector2F(root, "lossExpectationMeterOffset");
  lossExpectationMeterIconOffset_ = getJsonVector2F(root, "lossExpectationMeterIconOffset");
  areaOutlineColour_ = z2d::utils::getJsonByteRGB(root, "areaoutlinecolour", engine::ByteRGB(255, 127, 0));
  hexHighlightColourCharge_ =
      z2d::utils::getJsonByteRGB(root, "hexhighlightcolourcharge", engine::ByteRGB(255, 255, 0));
  loadProgressColour_ =
      z2d::utils::getJsonByteRGBA(root, "loadprogresscolour", engine::ByteRGBA(255, 255, 255, 127));
  targetHighlightPercentage_ = isJsonTrue(root, "targetHighlightPercentage");
  helpUnitImageScale_ = z2d::utils::getJsonFloat(root, "helpUnitImageScale", 1.5f);

  showAllWeaponsInGroup_ = isJsonTrue(root, "showAllWeaponsInGroup");
  showStatStrengthRange_ = isJsonTrue(root, "showStatStrengthRange");
  showStatROFMoving_ = isJsonTrue(root, "showStatROFMoving");
  showNormalTerrainValues_ = isJsonTrue(root, "showNormalTerrainValues");
  autoSelectRangedWeapon_ = isJsonTrue(root, "autoSelectRangedWeapon");

  if (!readFileName(root, "deploymentPreviewTexture", deploymentPreviewTexture_))
  {
    return false;
  }
  // findMember() gives null for a missing key, and that null is passed on as it is, so the
  // StatTypeLists constructor has to accept null for either list.
  statTypes_ =
      std::make_unique<StatTypeLists>(findMember(root, "weaponStatTypes"), findMember(root, "unitStatTypes"));
  if (!readFileName(root, "mainMenuWindow", mainMenuWindow_))
  {
    return false;
  }

  const rapidjson::Value* meters = findMember(root, "lossesMeters");
  // Anything other than an array is ignored without an error, which leaves the mod with no losses
  // meters.
  if (meters != nullptr && meters->IsArray())
  {
    // The order of the array fixes the index that lossesMeterAt() takes. Each missing value gets
    // its own fallback, so a meter may give only some of them.
    for (const rapidjson::Value& element : meters->GetArray())
    {
      auto meter = std::make_unique<LossesMeterDefinition>();
      meter->radius = z2d::utils::getJsonFloat(element, "radius", 50.0f);
      meter->startAngle = z2d::utils::getJsonFloat(element, "startAngle", 0.0f);
      meter->endAngle = z2d::utils::getJsonFloat(element, "endAngle", 180.0f);
      lossesMeters_.push_back(std::move(meter));
    }
  }

  directButtonCaptionsOK_ = isJsonTrue(root, "directButtonCaptionsOK");
  floatingVPs_ = isJsonTrue(root, "floatingVPs");
  return true;
}

// The HUD windows are the one required key here. The others may be missing, but a statMaxima of
// the wrong type still rejects the mod.
bool Mod::readInterfaceLists(const rapidjson::Value& root)
{
  const rapidjson::Value* windows = findMember(root, "hudWindows");
  // The order of the tests matters: the pointer must be non-null before IsArray(), and Begin() may
  // be called only on an array. An empty array passes and means that no window is a HUD window.
  if (windows == nullptr || !windows->IsArray() ||
      !std::all_of(windows->Begin(), windows->End(),
                   [](const rapidjson::Value& name) { return name.IsString(); }))
  {
    return reject("Required key 'hudWindows' is missing or not an array of strings");
  }
  for (const rapidjson::Value& name : windows->GetArray())
  {
    hudWindows_.insert(name.GetString());
  }

  if (const rapidjson::Value* maxima = findMember(root, "statMaxima"))
  {
    if (!maxima->IsObject())
    {
      return reject("Key 'statMaxima' must be an object of numbers");
    }
    for (const auto& member : maxima->GetObject())
    {
      // One value that is not a number rejects the whole mod, and the message names the statistic.
      // Integers count as numbers and are converted to float.
      if (!member.value.IsNumber())
      {
        return reject(std::string("statMaxima: '") + member.name.GetString() + "' is not a number");
      }
      statMaxima_[member.name.GetString()] = static_cast<float>(member.value.GetDouble());
    }
  }

  if (!readAnimationNames(root, "fogOfWarAnimations", fogOfWarAnimations_) ||
      !readAnimationNames(root, "fogOfWarAnimationsFar", fogOfWarAnimationsFar_))
  {
    return false;
  }
  // These names are only compared by pointer in isAnimatedFogOfWarBaseTerrain(), so they do not go
  // through the plain-name check that the animation names need.
  if (const rapidjson::Value* terrains = findMember(root, "animatedFogOfWarBaseTerrains"))
  {
    z2d::utils::readInternedStringArray(*terrains, animatedFogOfWarBaseTerrains_);
  }
  return true;
}

bool Mod::readHealthBars(const rapidjson::Value& root)
{
  showHealthBars_ = isJsonTrue(root, "healthBars");
  suppressHealthBarsIfMaxOne_ = isJsonTrue(root, "suppressHealthBarsIfMaxOne");
  // With the bars off the two sizes are not read at all, so a bad value there does not reject the
  // mod and both stay 0.
  if (!showHealthBars_)
  {
    return true;
  }
  if (!readOptionalInt(root, "maxHealthBarValue", maxHealthBarValue_) ||
      !readOptionalInt(root, "healthBarBorderSize", healthBarBorderSize_))
  {
    return false;
  }
  // A missing key leaves 0, which becomes 1, as does any negative value; 12 stays 12. The border
  // may be 0, so it is raised only from below that.
  maxHealthBarValue_ = std::max(maxHealthBarValue_, 1);
  healthBarBorderSize_ = std::max(healthBarBorderSize_, 0);
  return true;
}

bool Mod::isHudWindow(const std::string& windowName) const
{
  return hudWindows_.count(windowName) != 0;
}

float Mod::statMaximum(const std::string& statName) const
{
  // Uses find() because operator[] would insert an entry for an unknown name, which a const method
  // cannot do.
  auto found = statMaxima_.find(statName);
  return found == statMaxima_.end() ? 5.0f : found->second;
}

bool Mod::isAnimatedFogOfWarBaseTerrain(const z2d::utils::InternedString* baseTerrain) const
{
  // A linear search by pointer. It gives false for every terrain when the mod lists none.
  return std::find(animatedFogOfWarBaseTerrains_.begin(), animatedFogOfWarBaseTerrains_.end(), baseTerrain) !=
         animatedFogOfWarBaseTerrains_.end();
}

} // namespace staticmodel
