// The era's factory: what the in-game interface builds for the rules of the mod's era. Only one
// thing differs by era here, the view that explains the modifiers of a ranged attack; the interface
// makes that view from the kind the factory names.
#pragma once

#include <cstdint>
#include <memory>

namespace staticmodel
{
class Mod;
}

namespace gamerules
{

// The shooting-modifier view of the combat analysis: the Napoleonic one lists the modifiers of the
// twelve-sided die, the tank one the attack, armour and loss-per-shot figures.
enum class ShootingModifierViewKind : int32_t
{
  Napoleonic = 0,
  Tank = 1,
};

class EraFactory
{
public:
  virtual ~EraFactory() = default;
  virtual ShootingModifierViewKind shootingModifierViewKind() const = 0;

protected:
  EraFactory() = default;
};

class AncientEraFactory final : public EraFactory
{
public:
  ShootingModifierViewKind shootingModifierViewKind() const override
  {
    return ShootingModifierViewKind::Napoleonic;
  }
};

class NapoleonicEraFactory final : public EraFactory
{
public:
  ShootingModifierViewKind shootingModifierViewKind() const override
  {
    return ShootingModifierViewKind::Napoleonic;
  }
};

class TankEraFactory final : public EraFactory
{
public:
  ShootingModifierViewKind shootingModifierViewKind() const override
  {
    return ShootingModifierViewKind::Tank;
  }
};

class SpaceEraFactory final : public EraFactory
{
public:
  ShootingModifierViewKind shootingModifierViewKind() const override
  {
    return ShootingModifierViewKind::Tank;
  }
};

// The factory of the mod's era: Ancient and Renaissance the ancient one, Napoleonic and ACW the
// Napoleonic one, WW2 the tank one, Space and Modern the space one. Any other era ("Medieval", or a
// value outside the list) logs "Unsupported era ..." and falls back on the tank factory.
std::unique_ptr<EraFactory> makeEraFactory(const staticmodel::Mod& mod);

} // namespace gamerules
