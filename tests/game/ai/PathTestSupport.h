// Test helpers of the computer player's hex searches: a movement ability whose answers come from a
// per-hex table, and plain maps of a few hexes on a minimal mod.
#pragma once

#include "game/gamerules/MovementAbility.h"
#include "game/staticmodel/World.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <map>
#include <memory>
#include <set>

namespace aitest
{

using gamerules::StepResult;

// Answers every step into a hex from the table (Enter for hexes it does not name); setting a mover
// down in a hex (no origin) from its own table first. Hexes in largeBlocked refuse movers that fill
// their neighbours too, and hexes in typedBlocked refuse movers of the given interpenetration type.
class TableAbility : public gamerules::MovementAbility
{
public:
  StepResult stepResult(const gamerules::MoverContext&, gamerules::StepNote& note) const override
  {
    note = gamerules::StepNote::None;
    return StepResult::Enter;
  }
  StepResult terrainStepResult(const staticmodel::InterpenetrationType* type, int32_t fromHex, int32_t toHex,
                               const staticmodel::World&, bool large,
                               const components::ChildLinksComponent*) const override
  {
    ++calls;
    if ((large && largeBlocked.count(toHex) != 0) ||
        (type != nullptr && type == blockedType && typedBlocked.count(toHex) != 0))
    {
      return StepResult::Blocked;
    }
    if (fromHex < 0)
    {
      const auto standing = setDown.find(toHex);
      if (standing != setDown.end())
      {
        return standing->second;
      }
    }
    const auto entry = enter.find(toHex);
    return entry != enter.end() ? entry->second : StepResult::Enter;
  }
  gamerules::MovementAbilityType abilityType() const override { return gamerules::MovementAbilityType::Land; }

  std::map<int32_t, StepResult> enter;
  std::map<int32_t, StepResult> setDown;
  std::set<int32_t> largeBlocked;
  std::set<int32_t> typedBlocked;
  const staticmodel::InterpenetrationType* blockedType = nullptr;
  mutable int64_t calls = 0;
};

// A flat open map of columns x rows hexes on the minimal mod.
class PlainMap
{
public:
  PlainMap(int32_t columns, int32_t rows) : world_(staticmodel::testing::makeWorld(mod_.mod(), columns, rows))
  {
  }

  const staticmodel::World& world() const { return *world_; }
  int32_t at(int32_t column, int32_t row) const { return column + row * world_->columnCount(); }
  const staticmodel::Hex& hex(int32_t index) const { return *world_->hexAt(index); }
  // Every hex of one column.
  std::set<int32_t> column(int32_t c) const
  {
    std::set<int32_t> hexes;
    for (int32_t r = 0; r < world_->rowCount(); ++r)
    {
      hexes.insert(at(c, r));
    }
    return hexes;
  }

private:
  staticmodel::testing::MapMod mod_;
  std::unique_ptr<staticmodel::World> world_;
};

} // namespace aitest
