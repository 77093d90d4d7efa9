/*
 * Each handler below leads to one of two jobs: rebuilding the visible hexes of all sides, or
 * adding what a single viewer sees. Both end in revealFrom, which tests hexes by distance and line
 * of sight and writes into the visibleHexes of the side records. Between rebuilds the sets only
 * grow, so a hex once revealed stays visible until the next StartGame or StartTurn. Revealing
 * needs the world handed over by scenarioLoaded; until then the viewer handlers and the rebuild do
 * nothing.
 */
#include "game/systems/FogOfWarSystem.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VisionComponent.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <string>

namespace systems
{

namespace
{

using components::ComponentType;
using logic::componentOf;

// revealFrom dereferences these three components without null checks, relying on a test against
// this mask.
constexpr uint64_t VIEWER_MASK = components::componentBit(components::Position) |
                                 components::componentBit(components::Allegiance) |
                                 components::componentBit(components::Vision);
// A viewer this far above the ground under it looks down over every hill and blocker.
constexpr float ELEVATED_HEIGHT = std::bit_cast<float>(0x3EAAAA9Fu);

// Sets the flag; true when it was clear.
bool setVisible(components::SideComponent& side, std::size_t index)
{
  // An index past the end changes nothing, so a side whose set has no size yet gains no hexes and
  // is not reported as changed.
  if (index >= side.visibleHexes.size() || side.visibleHexes[index])
  {
    return false;
  }
  side.visibleHexes[index] = true;
  return true;
}

} // namespace

FogOfWarSystem::FogOfWarSystem(scripting::EventManager& events, state::EntityManager& entities,
                               logic::PositionInfo& positionInfo, const staticmodel::Mod* mod)
    : entities_(entities), events_(events), positionInfo_(positionInfo), mod_(mod)
{
  events_.subscribe(scripting::events::StartGame, this, [this] { recomputeAll(); });
  events_.subscribe(scripting::events::StartTurn, this, [this] { recomputeAll(); });
  events_.subscribeUU(scripting::events::EntitySpawned, this,
                      [this](uint32_t entity, uint32_t) { revealFromCurrentHex(entity); });
  events_.subscribeU(scripting::events::ChangeSides, this,
                     [this](uint32_t unit) { revealFromCurrentHex(unit); });
  // The destination hex comes from the event, so the choice of hex does not depend on the unit's
  // position.
  events_.subscribeUII(scripting::events::ChangeHexes, this,
                       [this](uint32_t entity, int32_t, int32_t to) { revealFromHex(entity, to); });
  events_.subscribeU(scripting::events::EnterDeployment, this,
                     [this](uint32_t side) { revealAllForSide(side); });
  events_.subscribeUU(scripting::events::Deployment, this,
                      [this](uint32_t entity, uint32_t) { revealFromCurrentHex(entity); });
}

FogOfWarSystem::~FogOfWarSystem()
{
  // This list has to match the subscriptions in the constructor: each handler captures this and
  // must not outlive the object.
  for (int32_t event :
       {scripting::events::StartGame, scripting::events::StartTurn, scripting::events::EntitySpawned,
        scripting::events::ChangeSides, scripting::events::ChangeHexes, scripting::events::EnterDeployment,
        scripting::events::Deployment})
  {
    events_.unsubscribe(event, this);
  }
}

int32_t FogOfWarSystem::sightCap() const
{
  const auto& counters = entities_.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    // Callers take the smaller of this and a viewer's range, so the largest integer leaves the
    // range as it is.
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get())->sightRange;
}

void FogOfWarSystem::recomputeAll()
{
  if (world_ == nullptr)
  {
    return;
  }
  const int32_t cap = sightCap();
  const auto& sides = entities_.componentMap(components::Side);
  if (mod_ != nullptr && mod_->usesActionPoints())
  {
    for (const auto& [id, component] : sides)
    {
      auto& side = static_cast<components::SideComponent&>(*component);
      // The set is refilled at its present size; nothing in this class gives it a size.
      side.visibleHexes.assign(side.visibleHexes.size(), true);
    }
  }
  else
  {
    for (const auto& [id, component] : sides)
    {
      auto& side = static_cast<components::SideComponent&>(*component);
      side.visibleHexes.assign(side.visibleHexes.size(), false);
      // The area is found by a name built from the side's id: side 2 looks for "always-visible-2".
      // A side without such an area starts from an empty set.
      if (const staticmodel::Area* area = world_->findArea("always-visible-" + std::to_string(id)))
      {
        for (int32_t hex : area->hexes())
        {
          // A negative index marks no hex and would become a huge number in the unsigned cast.
          if (hex >= 0)
          {
            setVisible(side, static_cast<std::size_t>(hex));
          }
        }
      }
    }
    for (const auto& [viewer, component] : entities_.componentMap(components::Vision))
    {
      auto* position = componentOf<components::PositionComponent>(entities_, viewer, components::Position);
      if (position == nullptr || !entities_.hasAllComponents(viewer, VIEWER_MASK))
      {
        continue;
      }
      if (const staticmodel::Hex* hex = world_->hexAtPosition(position->position))
      {
        // Passing false keeps the viewer's own side quiet here, since the loop at the end reports
        // every side anyway.
        revealFrom(viewer, hex->getIndex(), cap, false);
      }
    }
  }
  // The whole picture is new: every side hears of it once, after all viewers have been added.
  for (const auto& [id, component] : sides)
  {
    events_.raise(scripting::EventDataU(scripting::events::FogOfWarChange, id));
  }
}

// Two ranges are served in one pass over the map: the first reveals hexes to the viewer's own
// side, the second reveals them to all other sides. Events are raised only after the pass, so
// listeners find the finished sets.
void FogOfWarSystem::revealFrom(uint32_t viewer, int32_t hexIndex, int32_t cap, bool incremental)
{
  if (world_ == nullptr || hexIndex < 0 || hexIndex >= world_->hexCount() ||
      !entities_.hasAllComponents(viewer, VIEWER_MASK))
  {
    return;
  }
  const uint32_t ownSide =
      componentOf<components::AllegianceComponent>(entities_, viewer, components::Allegiance)->side;
  auto* own = componentOf<components::SideComponent>(entities_, ownSide, components::Side);
  // A viewer whose allegiance names no side record reveals nothing, not even to the other sides.
  if (own == nullptr)
  {
    return;
  }
  const auto& vision = *componentOf<components::VisionComponent>(entities_, viewer, components::Vision);
  const auto& position =
      componentOf<components::PositionComponent>(entities_, viewer, components::Position)->position;
  // The cap can only shorten a range: a range of 10 under a cap of 6 becomes 6, while a range of 4
  // stays 4.
  const int32_t ownRange = std::min(vision.range, cap);
  const int32_t othersRange = std::min(vision.secondRange, cap);
  const bool elevated =
      position.z > world_->elevationModel().heightAt(position.x, position.y) + ELEVATED_HEIGHT;

  // Everything the other sides are shown; ascending side ids come from the store's ordered map.
  std::vector<components::SideComponent*> others;
  std::vector<uint32_t> otherIds;
  // A negative second range means the other sides are shown nothing, so they need not be
  // collected. Zero still counts and covers the viewer's own hex.
  if (othersRange >= 0)
  {
    for (const auto& [id, component] : entities_.componentMap(components::Side))
    {
      if (id != ownSide)
      {
        others.push_back(static_cast<components::SideComponent*>(component.get()));
        otherIds.push_back(id);
      }
    }
  }
  // Runs parallel to others and otherIds: the same index means the same side in all three.
  std::vector<bool> othersChanged(others.size(), false);
  bool ownChanged = false;

  gamerules::StandardLineOfSightRule rule{*world_, entities_, positionInfo_, false};
  const gamerules::HexGrid& grid = world_->gridGeometry();
  const staticmodel::Hex* from = world_->hexAt(hexIndex);
  const int32_t largerRange = std::max(ownRange, othersRange);
  for (const auto& hexPtr : world_->hexes())
  {
    const staticmodel::Hex* hex = hexPtr.get();
    const int32_t distance = from->distanceTo(hex);
    // The distance test comes first because it spares the line of sight trace for hexes that
    // neither range reaches.
    if (distance > largerRange)
    {
      continue;
    }
    const int32_t index = hex->getIndex();
    // An elevated viewer skips the trace but not the range tests, so height never lets it see
    // further than its range.
    if (!elevated && !grid.traceLineOfSight(hexIndex, index, from->getElevation(), hex->getElevation(), rule))
    {
      continue;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (distance <= ownRange && setVisible(*own, slot))
    {
      // The hex is set in either mode; only the report to the own side depends on incremental.
      ownChanged = ownChanged || incremental;
    }
    if (distance <= othersRange)
    {
      for (std::size_t i = 0; i < others.size(); ++i)
      {
        if (setVisible(*others[i], slot))
        {
          othersChanged[i] = true;
        }
      }
    }
  }

  // What a viewer shows the other sides is news to them even during a full recomputation; its own
  // side hears of a full recomputation once, when it is done.
  std::set<uint32_t> changed;
  if (ownChanged)
  {
    changed.insert(ownSide);
  }
  for (std::size_t i = 0; i < others.size(); ++i)
  {
    if (othersChanged[i])
    {
      changed.insert(otherIds[i]);
    }
  }
  // Each changed side is reported once, in ascending id order, however many hexes it gained.
  for (uint32_t side : changed)
  {
    events_.raise(scripting::EventDataU(scripting::events::FogOfWarChange, side));
  }
}

void FogOfWarSystem::revealFromCurrentHex(uint32_t viewer)
{
  if (world_ == nullptr)
  {
    return;
  }
  auto* position = componentOf<components::PositionComponent>(entities_, viewer, components::Position);
  if (position == nullptr)
  {
    return;
  }
  if (const staticmodel::Hex* hex = world_->hexAtPosition(position->position))
  {
    revealFrom(viewer, hex->getIndex(), sightCap(), true);
  }
}

void FogOfWarSystem::revealFromHex(uint32_t viewer, int32_t hexIndex)
{
  if (world_ == nullptr)
  {
    return;
  }
  // Only the hex is given by the caller; whether the viewer is elevated is still judged from its
  // position component.
  revealFrom(viewer, hexIndex, sightCap(), true);
}

void FogOfWarSystem::revealAllForSide(uint32_t sideId)
{
  const auto& counters = entities_.componentMap(components::TurnCounter);
  // State 0 lets the reveal through, as does a game without a turn counter; in any other state the
  // side keeps the set it has.
  if (!counters.empty() &&
      static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get())->state != 0)
  {
    return;
  }
  if (auto* side = componentOf<components::SideComponent>(entities_, sideId, components::Side))
  {
    // The set is filled without raising FogOfWarChange.
    side->visibleHexes.assign(side->visibleHexes.size(), true);
  }
}

} // namespace systems
