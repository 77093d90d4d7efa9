/*
 * Changes the side recorded on control points and redraws them to match. Loading a scenario sets
 * the first holders from the units in each point's hex; after that ChangeHexes events drive
 * vacating and capture, and entityWillBeRemoved covers units that disappear without moving. The
 * side is written to the point's AllegianceComponent before refreshLook is called, because
 * refreshLook reads it from there. While world_ is null, before a scenario is loaded and after the
 * game closes, capture and removal change nothing.
 */
#include "game/systems/ControlPointSystem.h"

#include "game/art/ModelResourceManager.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ControlPointComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <string>

namespace systems
{

namespace
{

using components::ComponentType;
using logic::componentOf;

// An entity must carry every component in a mask to match. Points found with this one can
// therefore have their allegiance and control point components dereferenced without a null check.
constexpr uint64_t CONTROL_POINT_MASK =
    components::componentBit(components::Allegiance) | components::componentBit(components::ControlPoint);
constexpr uint64_t OCCUPANT_MASK =
    components::componentBit(components::Allegiance) | components::componentBit(components::HitPoints);
// Only occupants that also have a behaviour tree can defend a point against capture; the plain
// occupant mask is used at load and on removal.
constexpr uint64_t CAPTURING_MASK = OCCUPANT_MASK | components::componentBit(components::BehaviourTree);
constexpr uint64_t MOVER_MASK =
    components::componentBit(components::Allegiance) | components::componentBit(components::Mobility);
constexpr uint64_t SPAWNED_POINT_MASK = CONTROL_POINT_MASK | components::componentBit(components::Position) |
                                        components::componentBit(components::ModelDraw);
// A unit more than this above the ground flies and takes no point.
constexpr float GROUND_TOLERANCE = 0.1f;

// "base-code" for a held point, "base" for a neutral one.
std::string heldName(const std::string& base, const std::string* code)
{
  return code != nullptr ? base + "-" + *code : base;
}

} // namespace

ControlPointSystem::ControlPointSystem(scripting::EventManager& events, state::EntityManager& entities,
                                       staticmodel::ModelSpecManager& modelSpecs,
                                       art::ModelResourceManager& modelResources,
                                       logic::PositionInfo& positionInfo)
    : events_(events), entities_(entities), modelSpecs_(modelSpecs), modelResources_(modelResources),
      positionInfo_(positionInfo)
{
  // The this pointer is both the subscriber key and the captured object, so the destructor has to
  // unsubscribe both events or a later one would call into a dead system.
  events_.subscribeUII(scripting::events::ChangeHexes, this,
                       [this](uint32_t unit, int32_t from, int32_t to) { unitChangedHexes(unit, from, to); });
  events_.subscribeUU(scripting::events::EntitySpawned, this,
                      [this](uint32_t entity, uint32_t)
                      {
                        if (entities_.hasAllComponents(entity, SPAWNED_POINT_MASK))
                        {
                          refreshLook(entity);
                        }
                      });
}

ControlPointSystem::~ControlPointSystem()
{
  events_.unsubscribe(scripting::events::ChangeHexes, this);
  events_.unsubscribe(scripting::events::EntitySpawned, this);
}

void ControlPointSystem::refreshLook(uint32_t point)
{
  auto* allegiance = componentOf<components::AllegianceComponent>(entities_, point, components::Allegiance);
  auto* control = componentOf<components::ControlPointComponent>(entities_, point, components::ControlPoint);
  if (allegiance == nullptr || control == nullptr)
  {
    return;
  }
  const std::string* code = nullptr;
  if (allegiance->side != components::AllegianceComponent::NO_SIDE)
  {
    // A side number is itself the id of the entity that carries the SideComponent. If that
    // component or its spec is missing, code stays null and the point is drawn as neutral.
    auto* side = componentOf<components::SideComponent>(entities_, allegiance->side, components::Side);
    if (side != nullptr && side->sideSpec != nullptr)
    {
      code = &side->sideSpec->code();
    }
  }

  if (control->baseModelName != nullptr)
  {
    // With base name "flag" and code "red" the model looked up is "flag-red"; a neutral point uses
    // "flag". If no such spec is found the present model stays.
    const staticmodel::ModelSpec* spec = modelSpecs_.modelSpec(heldName(control->baseModelName->str(), code));
    auto* draw = componentOf<components::ModelDrawComponent>(entities_, point, components::ModelDraw);
    if (spec != nullptr && draw != nullptr)
    {
      draw->modelResource = modelResources_.getResource(spec);
      draw->redraw = true;
    }
  }
  auto* staticDraw = componentOf<components::StaticDrawComponent>(entities_, point, components::StaticDraw);
  if (staticDraw == nullptr)
  {
    return;
  }
  const auto setImage = [&](const z2d::utils::InternedString* base, const z2d::utils::InternedString*& image)
  {
    if (base == nullptr)
    {
      return;
    }
    // Interned strings with equal text share one pointer, so the pointer comparison below compares
    // names, and a refresh is asked for only when the image really changes.
    const z2d::utils::InternedString* wanted =
        z2d::utils::InternedString::internString(heldName(base->str(), code) + ".png");
    if (image != wanted)
    {
      image = wanted;
      staticDraw->refresh = true;
    }
  };
  setImage(control->baseStaticDrawName, staticDraw->middle);
  setImage(control->baseTopLevelStaticDrawName, staticDraw->top);
}

void ControlPointSystem::scenarioLoaded(const staticmodel::World& world)
{
  world_ = &world;
  std::vector<uint32_t> occupants;
  for (const auto& [point, component] : entities_.componentMap(components::ControlPoint))
  {
    auto* control = static_cast<components::ControlPointComponent*>(component.get());
    auto* allegiance = componentOf<components::AllegianceComponent>(entities_, point, components::Allegiance);
    auto* position = componentOf<components::PositionComponent>(entities_, point, components::Position);
    if (allegiance == nullptr || position == nullptr)
    {
      continue;
    }
    const staticmodel::Hex* hex = world.hexAtPosition(position->position);
    // Points with cbt set, or off the map, keep the side they already have but are still redrawn
    // below.
    if (!control->cbt && hex != nullptr)
    {
      occupants.clear();
      positionInfo_.entitiesInHex(hex->getIndex(), OCCUPANT_MASK, occupants);
      uint32_t holder = components::AllegianceComponent::NO_SIDE;
      for (uint32_t occupant : occupants)
      {
        if (occupant != point)
        {
          // Each occupant overwrites the one before, so the last in the hex's list decides. The
          // point is left out because it may match the occupant mask itself.
          holder =
              componentOf<components::AllegianceComponent>(entities_, occupant, components::Allegiance)->side;
        }
      }
      // With no holder found, the point keeps its present side unless it is one that turns neutral
      // when vacated.
      if (holder != components::AllegianceComponent::NO_SIDE)
      {
        allegiance->side = holder;
      }
      else if (control->neutralWhenVacated)
      {
        allegiance->side = components::AllegianceComponent::NO_SIDE;
      }
    }
    refreshLook(point);
  }
}

void ControlPointSystem::controlPointsIn(int32_t hexIndex, std::vector<uint32_t>& out)
{
  out.clear();
  positionInfo_.entitiesInHex(hexIndex, CONTROL_POINT_MASK, out);
}

// The point must have an allegiance component, which is dereferenced unchecked; both callers take
// their points from controlPointsIn, whose mask ensures it.
void ControlPointSystem::makeNeutral(uint32_t point)
{
  componentOf<components::AllegianceComponent>(entities_, point, components::Allegiance)->side =
      components::AllegianceComponent::NO_SIDE;
  refreshLook(point);
}

// Handles the hex left before the hex entered, reusing one vector that controlPointsIn empties on
// each call. A unit without mobility or allegiance affects no point.
void ControlPointSystem::unitChangedHexes(uint32_t unit, int32_t fromHex, int32_t toHex)
{
  if (!entities_.hasAllComponents(unit, MOVER_MASK))
  {
    return;
  }
  std::vector<uint32_t> points;
  controlPointsIn(fromHex, points);
  for (uint32_t point : points)
  {
    if (componentOf<components::ControlPointComponent>(entities_, point, components::ControlPoint)
            ->neutralWhenVacated)
    {
      makeNeutral(point);
    }
  }
  controlPointsIn(toHex, points);
  for (uint32_t point : points)
  {
    tryCapture(unit, point);
  }
}

// Gives the point to the unit's side if that differs from the holder, the unit is on the ground
// and no defender remains. Points with cbt set are never captured here.
void ControlPointSystem::tryCapture(uint32_t unit, uint32_t point)
{
  auto* unitSide = componentOf<components::AllegianceComponent>(entities_, unit, components::Allegiance);
  auto* pointSide = componentOf<components::AllegianceComponent>(entities_, point, components::Allegiance);
  auto* control = componentOf<components::ControlPointComponent>(entities_, point, components::ControlPoint);
  if (unitSide == nullptr || pointSide == nullptr || control == nullptr ||
      unitSide->side == pointSide->side || control->cbt || world_ == nullptr)
  {
    return;
  }
  auto* position = componentOf<components::PositionComponent>(entities_, unit, components::Position);
  if (position == nullptr)
  {
    return;
  }
  const engine::Vector3F& p = position->position;
  // With ground at 2.0, a unit at 2.05 is standing and can capture, while one at 2.5 is flying and
  // returns here.
  if (p.z > world_->elevationModel().heightAt(p.x, p.y) + GROUND_TOLERANCE)
  {
    return;
  }
  std::vector<uint32_t> defenders;
  positionInfo_.entitiesInHex(positionInfo_.hexIndexOfEntity(point), CAPTURING_MASK, defenders);
  for (uint32_t defender : defenders)
  {
    // The point's own side always equals pointSide->side, so without the exclusion a point that
    // matches the mask would defend itself.
    if (defender != unit && defender != point &&
        componentOf<components::AllegianceComponent>(entities_, defender, components::Allegiance)->side ==
            pointSide->side)
    {
      return;
    }
  }
  pointSide->side = unitSide->side;
  refreshLook(point);
  // Raised last, so that handlers find the new holder and look already in place.
  events_.raise(scripting::EventDataUU(scripting::events::ControlPointCapture, point, unit));
}

// Runs before the entity is gone, so its side and hex can still be read. It may also still be
// listed in that hex, which is why it is filtered out of the occupants below.
void ControlPointSystem::entityWillBeRemoved(uint32_t entity, RemovalReason)
{
  auto* side = componentOf<components::AllegianceComponent>(entities_, entity, components::Allegiance);
  if (side == nullptr || world_ == nullptr ||
      !entities_.hasAllComponents(entity, components::componentBit(components::Position)))
  {
    return;
  }
  const int32_t hex = positionInfo_.hexIndexOfEntity(entity);
  if (hex < 0)
  {
    return;
  }
  std::vector<uint32_t> points;
  controlPointsIn(hex, points);
  std::vector<uint32_t> occupants;
  positionInfo_.entitiesInHex(hex, OCCUPANT_MASK, occupants);
  for (uint32_t point : points)
  {
    if (point == entity ||
        !componentOf<components::ControlPointComponent>(entities_, point, components::ControlPoint)
             ->neutralWhenVacated)
    {
      continue;
    }
    bool friendStays = false;
    for (uint32_t occupant : occupants)
    {
      // A friend is another occupant of the removed entity's side; the point itself does not
      // count, as it could otherwise hold itself.
      friendStays =
          friendStays ||
          (occupant != entity && occupant != point &&
           componentOf<components::AllegianceComponent>(entities_, occupant, components::Allegiance)->side ==
               side->side);
    }
    if (!friendStays)
    {
      makeNeutral(point);
    }
  }
}

} // namespace systems
