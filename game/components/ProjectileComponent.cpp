/*
 * Reads a projectile from a keyed JSON object and writes it back. A string that arrives while no
 * key is pending names the next field, and the value event after it takes that key, clears it and
 * stores into the component behind reading_. Weapon names are resolved through the weapon manager
 * and art names are interned.
 */
#include "game/components/ProjectileComponent.h"

#include "game/staticmodel/WeaponSpecManager.h"
#include "game/utils/InternedString.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{

std::unique_ptr<Component> ProjectileComponent::clone() const
{
  return std::make_unique<ProjectileComponent>(*this);
}

bool ProjectileComponent::equals(const Component&) const
{
  return false;
}

// Maps a key to the flag it sets, or null for a key that is no flag. readBool turns the null into
// a failed read; readUint calls this for the two flag keys alone, so it can dereference the result
// unchecked.
bool* ProjectileComponentFactory::flagOf(Key key)
{
  switch (key)
  {
  case Key::Animated:
    return &reading_->animated;
  case Key::Secondary:
    return &reading_->secondary;
  default:
    return nullptr;
  }
}

bool ProjectileComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  // The key is taken and cleared before the switch, so whatever the outcome no old key stays
  // pending; only the None case sets a new one.
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::None:
    if (value == "a")
    {
      key_ = Key::Attacker;
    }
    else if (value == "ia")
    {
      key_ = Key::InnerAttacker;
    }
    else if (value == "t")
    {
      key_ = Key::Target;
    }
    else if (value == "w")
    {
      key_ = Key::Weapon;
    }
    else if (value == "f")
    {
      key_ = Key::Art;
    }
    else if (value == "anim")
    {
      key_ = Key::Animated;
    }
    else if (value == "s")
    {
      key_ = Key::Secondary;
    }
    else
    {
      return fail("ProjectileComponent unrecognised key " + value);
    }
    return true;
  case Key::Weapon:
    // The projectile system resolves the hit with this weapon, so a name that no longer resolves
    // is refused here rather than leaving a projectile without one.
    reading_->spec = weapons_.rangedWeaponSpec(value);
    return reading_->spec != nullptr || fail("ProjectileComponent missing weapon " + value);
  case Key::Art:
    reading_->art = z2d::utils::InternedString::internString(value);
    return true;
  default:
    return fail();
  }
}

bool ProjectileComponentFactory::readBool(bool value)
{
  bool* flag = flagOf(key_);
  key_ = Key::None;
  if (flag == nullptr)
  {
    return fail();
  }
  *flag = value;
  return true;
}

bool ProjectileComponentFactory::readUint(uint32_t value)
{
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::Attacker:
    reading_->attacker = value;
    return true;
  case Key::InnerAttacker:
    reading_->innerAttacker = value;
    return true;
  case Key::Target:
    reading_->target = value;
    return true;
  // A flag may also come as a number: 1 sets it, while 0 or 2 clears it.
  case Key::Animated:
  case Key::Secondary:
    *flagOf(key) = value == 1;
    return true;
  default:
    return fail();
  }
}

void ProjectileComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& projectile = static_cast<const ProjectileComponent&>(component);
  writer.StartObject();
  writer.Key("a");
  writer.Uint(projectile.attacker);
  writer.Key("ia");
  writer.Uint(projectile.innerAttacker);
  writer.Key("t");
  writer.Uint(projectile.target);
  // A null weapon, null or empty art and false flags are left out, while the three entity ids are
  // written even when 0.
  if (projectile.spec != nullptr)
  {
    writer.Key("w");
    writer.String(projectile.spec->name().c_str());
  }
  if (projectile.art != nullptr && !projectile.art->str().empty())
  {
    writer.Key("f");
    writer.String(projectile.art->cStr());
  }
  if (projectile.animated)
  {
    writer.Key("anim");
    writer.Bool(true);
  }
  if (projectile.secondary)
  {
    writer.Key("s");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components
