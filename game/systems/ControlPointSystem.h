#pragma once
// Keeps control points in the hands of the side whose units hold their hex: a unit on the ground that
// enters a point's hex takes it unless a unit of the holder stands there, a point that turns neutral
// when left does so, and the point's model and images show the holder's colours.

#include "game/systems/System.h"

#include <cstdint>
#include <vector>

namespace state
{
class EntityManager;
}

namespace scripting
{
class EventManager;
}

namespace staticmodel
{
class ModelSpecManager;
class World;
} // namespace staticmodel

namespace art
{
class ModelResourceManager;
}

namespace logic
{
class PositionInfo;
}

namespace systems
{

class ControlPointSystem : public System
{
public:
  // Subscribes to ChangeHexes and EntitySpawned.
  ControlPointSystem(scripting::EventManager& events, state::EntityManager& entities,
                     staticmodel::ModelSpecManager& modelSpecs, art::ModelResourceManager& modelResources,
                     logic::PositionInfo& positionInfo);
  ~ControlPointSystem();
  ControlPointSystem(const ControlPointSystem&) = delete;
  ControlPointSystem& operator=(const ControlPointSystem&) = delete;

  void update(bool, float) override {}
  void reset() override {}
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override;
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World& world) override;
  void gameClosed() override { world_ = nullptr; }

  // Sets the point's model and images from its holder's side code (the bare base names when neutral).
  void refreshLook(uint32_t controlPoint);

private:
  void unitChangedHexes(uint32_t unit, int32_t fromHex, int32_t toHex);
  void tryCapture(uint32_t unit, uint32_t point);
  void makeNeutral(uint32_t point);
  // Every control point listed in the hex, in the hex's order.
  void controlPointsIn(int32_t hexIndex, std::vector<uint32_t>& out);

  scripting::EventManager& events_;
  state::EntityManager& entities_;
  staticmodel::ModelSpecManager& modelSpecs_;
  art::ModelResourceManager& modelResources_;
  logic::PositionInfo& positionInfo_;
  const staticmodel::World* world_ = nullptr;
};

} // namespace systems
