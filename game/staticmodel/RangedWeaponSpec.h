// The ranged view of a weapon file data/weapons/<name>.json: projectile, ranges and effect per
// range for each formation of the firing unit, rate of fire, sounds and art.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace z2d::utils
{
class InternedString;
}

namespace staticmodel
{

// One attack entry of "attacks": the effect of the weapon by range, for one formation.
class RangeEffectTable
{
public:
  // Fills the entry from one element of "attacks".
  void read(const rapidjson::Value& object);

  int32_t minRange() const { return minRange_; }
  int32_t maxRange() const { return maxRange_; }
  float vsCharging() const { return vsCharging_; }
  int32_t guaranteedHitRange() const { return guaranteedHitRange_; }
  int32_t guaranteedHitRangeVsArmoured() const { return guaranteedHitRangeVsArmoured_; }
  bool hasEffect() const { return hasEffect_; }
  const std::vector<float>& byRange() const { return byRange_; }
  const std::vector<float>& byRangeVsArmoured() const { return byRangeVsArmoured_; }

  // The effect at a range in hexes from the list for the target kind: 0 below range 1 and past
  // the end of that list (there is no fall-back from one list to the other).
  float effectAtRange(int32_t range, bool vsArmoured) const;

private:
  std::vector<float> byRange_;
  std::vector<float> byRangeVsArmoured_;
  float vsCharging_ = 0.0f;
  int32_t minRange_ = 0;
  int32_t maxRange_ = 0;
  int32_t guaranteedHitRange_ = 0;
  int32_t guaranteedHitRangeVsArmoured_ = 0;
  bool hasEffect_ = false;
};

class RangedWeaponSpec
{
public:
  enum class IndirectFire : int32_t
  {
    None = 0,
    OverUnits = 1,
    OverEverything = 2,
  };
  enum class Blast : int32_t
  {
    None = 0,
    Small = 1,
    Large = 2,
    Massive = 3,
    Apocalyptic = 4,
  };
  using SoundList = std::vector<const z2d::utils::InternedString*>;

  // Reads the weapon file's document. With quiet on, the debug lines about a missing, wrongly
  // typed or empty "attacks" are not written.
  RangedWeaponSpec(const rapidjson::Value& document, const std::string& name, bool quiet);

  const std::string& name() const { return name_; }
  const std::string& projectileName() const { return projectile_; }
  const std::string& displayName() const { return displayName_; }
  const std::string& helpIcon() const { return helpIcon_; }
  const std::string& buttonImage() const { return buttonImage_; }
  const SoundList& shootSounds() const { return shootSounds_; }
  const SoundList& hitSoftSounds() const { return hitSoftSounds_; }
  const SoundList& hitArmouredSounds() const { return hitArmouredSounds_; }
  int32_t minimumRange() const { return minimumRange_; }
  int32_t maximumRange() const { return maximumRange_; }
  bool isAirBomb() const { return airBomb_; }
  // Null when the weapon has no muzzle flash.
  const z2d::utils::InternedString* muzzleFlashName() const { return muzzleFlashName_; }
  float muzzleFlashEmitterScale() const { return muzzleFlashEmitterScale_; }
  int32_t muzzleFlashReleaseFrame() const { return muzzleFlashReleaseFrame_; }
  bool isValid() const { return valid_; }
  IndirectFire indirectFire() const { return indirectFire_; }
  int32_t rateOfFire() const { return rateOfFire_; }
  int32_t movingRateOfFire() const { return movingRateOfFire_; }
  int32_t armourPiercing() const { return armourPiercing_; }
  bool isRending() const { return rending_; }
  bool isOrdnance() const { return ordnance_; }
  bool isPrimary() const { return primary_; }
  bool isSpawning() const { return spawning_; }
  Blast blast() const { return blast_; }
  bool isHeavyBeam() const { return heavyBeam_; }
  const std::string& animHitSoft() const { return animHitSoft_; }
  const std::string& animHitArmoured() const { return animHitArmoured_; }
  float projectileSpeed() const { return projectileSpeed_; }
  bool isGuided() const { return guided_; }
  bool isHighAngle() const { return highAngle_; }
  // Empty for none.
  const std::string& postAttackBlueprint() const { return postAttackBlueprint_; }
  bool hitsInstantly() const { return hitsInstantly_; }
  // 0 or less: the weapon needs no ammunition.
  int32_t maxAmmoLevel() const { return maxAmmoLevel_; }
  bool hasNoAmmoRecovery() const { return noAmmoRecovery_; }
  bool hasEffectiveRange() const { return hasEffectiveRange_; }
  int32_t antiAircraftEffectiveness() const { return antiAircraftEffectiveness_; }
  int32_t antiAircraftRange() const { return antiAircraftRange_; }
  // Attack entries by formation number, in formation order.
  const std::map<int32_t, RangeEffectTable>& attacks() const { return attacks_; }

  // The entry of formation 0; else the entry of the lowest formation number; null when none.
  const RangeEffectTable* defaultAttack() const;
  // The entry filed under exactly that formation number, or null.
  const RangeEffectTable* findAttackForFormation(int32_t formation) const;

private:
  void readAttacks(const rapidjson::Value& attacks, bool quiet);
  void readRemainingKeys(const rapidjson::Value& document);

  std::string name_;
  std::string projectile_;
  std::string displayName_;
  std::string helpIcon_;
  std::string buttonImage_;
  SoundList shootSounds_;
  SoundList hitSoftSounds_;
  SoundList hitArmouredSounds_;
  int32_t minimumRange_ = 0;
  int32_t maximumRange_ = 0;
  std::map<int32_t, RangeEffectTable> attacks_;
  bool airBomb_ = false;
  const z2d::utils::InternedString* muzzleFlashName_ = nullptr;
  float muzzleFlashEmitterScale_ = 1.0f;
  int32_t muzzleFlashReleaseFrame_ = 0;
  bool valid_ = true;
  IndirectFire indirectFire_ = IndirectFire::None;
  int32_t rateOfFire_ = 1;
  int32_t movingRateOfFire_ = 1;
  int32_t armourPiercing_ = 0;
  bool rending_ = false;
  bool ordnance_ = false;
  bool primary_ = false;
  bool spawning_ = false;
  Blast blast_ = Blast::None;
  bool heavyBeam_ = false;
  std::string animHitSoft_;
  std::string animHitArmoured_;
  float projectileSpeed_ = 30.0f;
  bool guided_ = false;
  bool highAngle_ = false;
  std::string postAttackBlueprint_;
  bool hitsInstantly_ = false;
  int32_t maxAmmoLevel_ = -1;
  bool noAmmoRecovery_ = false;
  bool hasEffectiveRange_ = false;
  int32_t antiAircraftEffectiveness_ = 0;
  int32_t antiAircraftRange_ = 0;
};

// The rings of hexes around the target that a blast reaches: Large 1, Massive 2, Apocalyptic 3,
// None and Small 0.
int blastRadiusInHexes(RangedWeaponSpec::Blast blast);

} // namespace staticmodel
