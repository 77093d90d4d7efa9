// The close-combat view of a weapon file data/weapons/<name>.json: melee weapons and minefields,
// with strength, shock, the formations that cannot use them, sounds and art.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace z2d::utils
{
class InternedString;
}

namespace staticmodel
{

class CloseWeaponSpec
{
public:
  enum class ShockType : int32_t
  {
    None = 0,
    Normal = 1,
    Heavy = 2,
  };
  using SoundList = std::vector<const z2d::utils::InternedString*>;

  // Reads the weapon file's document; the button image and display name come from the manager.
  CloseWeaponSpec(const rapidjson::Value& document, const std::string& name, const std::string& buttonImage,
                  const std::string& displayName);

  const std::string& name() const { return name_; }
  const std::string& buttonImage() const { return buttonImage_; }
  const std::string& displayName() const { return displayName_; }
  bool isCloseCombat() const { return closeCombat_; }
  bool isMinefield() const { return minefield_; }
  // The strength comes from the unit, not from the weapon.
  bool hasUserStrength() const { return userStrength_; }
  int32_t strength() const { return strength_; }
  const SoundList& shootSounds() const { return shootSounds_; }
  const SoundList& hitSoftSounds() const { return hitSoftSounds_; }
  const SoundList& hitArmouredSounds() const { return hitArmouredSounds_; }
  const std::string& animHitSoft() const { return animHitSoft_; }
  const std::string& animHitArmoured() const { return animHitArmoured_; }
  const std::string& helpIcon() const { return helpIcon_; }
  ShockType shockType() const { return shock_; }
  std::vector<int32_t> unavailableFormations() const { return unavailableFormations_; }
  int32_t rateOfFire() const { return rateOfFire_; }
  int32_t armourPiercing() const { return armourPiercing_; }

  // True when no unavailable formation is listed or the number is not among them.
  bool isAvailableInFormation(int32_t formation) const;

private:
  std::string name_;
  std::string buttonImage_;
  std::string displayName_;
  bool closeCombat_ = false;
  bool minefield_ = false;
  bool userStrength_ = false;
  int32_t strength_ = 1;
  SoundList shootSounds_;
  SoundList hitSoftSounds_;
  SoundList hitArmouredSounds_;
  std::string animHitSoft_;
  std::string animHitArmoured_;
  std::string helpIcon_;
  ShockType shock_ = ShockType::None;
  std::vector<int32_t> unavailableFormations_;
  int32_t rateOfFire_ = 1;
  int32_t armourPiercing_ = 0;
};

} // namespace staticmodel
