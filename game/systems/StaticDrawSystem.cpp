/*
 * Keeps one scene node per entity and level, built on the first step that finds an image name
 * without a node. Each update walks the StaticDraw components, drops the nodes of those marked for
 * refresh, places what is missing, then does the same for bare bridges. Released nodes stay
 * attached to their layer, hidden, and wait in a pool per level for the next entity. A node's
 * image, position and visibility are set when it is placed, so later changes to the component show
 * only after its refresh flag is set. Nothing is placed until scenarioLoaded() has supplied a
 * world.
 */
#include "game/systems/StaticDrawSystem.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/art/Frames.h"
#include "game/art/WorldRepresentation.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BridgeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/MapDrawingOrder.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <cmath>

namespace systems
{

using logic::componentOf;

StaticDrawSystem::StaticDrawSystem(state::EntityManager& store, const staticmodel::Mod& mod,
                                   engine::Node& bottomLayer, engine::Node& middleLayer,
                                   engine::Node& topLayer, const art::ArtInfo& artInfo,
                                   const art::Frames& frames, core::PlayerManager& players,
                                   scripting::EventManager& events)
    : store_(store), players_(players), mod_(mod), layers_{&bottomLayer, &middleLayer, &topLayer},
      artInfo_(artInfo), frames_(frames), events_(events)
{
  // The callback captures this object, so the destructor must unsubscribe before the members go
  // away.
  events_.subscribe(scripting::events::StartTurn, this, [this] { onStartTurn(); });
}

StaticDrawSystem::~StaticDrawSystem()
{
  events_.unsubscribe(scripting::events::StartTurn, this);
}

engine::Node* StaticDrawSystem::node(Level level, uint32_t entity) const
{
  const NodeMap& map = nodes_[level];
  const auto found = map.find(entity);
  return found != map.end() ? found->second : nullptr;
}

bool StaticDrawSystem::isMinefield(uint32_t entity) const
{
  // An entity without a side is not treated as a minefield, which lets update() read the
  // allegiance of a minefield without a null test.
  if (store_.getComponent(entity, components::Allegiance) == nullptr)
  {
    return false;
  }
  const auto* weapon = componentOf<components::CloseWeaponComponent>(store_, entity, components::CloseWeapon);
  return weapon != nullptr && weapon->spec != nullptr && weapon->spec->isMinefield();
}

void StaticDrawSystem::update(bool moreStepsFollow, float dt)
{
  (void)moreStepsFollow;
  const uint32_t localSide = players_.localSide();
  if (world_ == nullptr)
  {
    return;
  }
  // Indexed by Level, so the order here must stay bottom, middle, top.
  const z2d::utils::InternedString* components::StaticDrawComponent::*const names[LevelCount] = {
      &components::StaticDrawComponent::base, &components::StaticDrawComponent::middle,
      &components::StaticDrawComponent::top};
  for (const auto& [entity, component] : store_.componentMap(components::StaticDraw))
  {
    auto& draw = static_cast<components::StaticDrawComponent&>(*component);
    bool hidden = draw.hidden;
    if (isMinefield(entity))
    {
      const auto* allegiance =
          componentOf<components::AllegianceComponent>(store_, entity, components::Allegiance);
      // A minefield of side 1 is hidden while side 0 is local; one of side 0 then follows its own
      // hidden flag.
      hidden = allegiance->side != localSide || draw.hidden;
    }
    if (draw.refresh)
    {
      // Releasing first empties the entity's entries in the maps, so the loop below builds every
      // named level anew.
      release(entity);
    }
    for (int32_t level = 0; level < LevelCount; ++level)
    {
      const z2d::utils::InternedString* name = draw.*names[level];
      // The map entry alone counts as placed, even when its node holds no sprite. A missing frame
      // is therefore not looked up again on each step.
      if (name == nullptr || nodes_[level].count(entity) != 0)
      {
        continue;
      }
      const std::string& frameName =
          substitutions_ != nullptr ? substitutions_->substitute(name->str()) : name->str();
      engine::Sprite* sprite =
          level == Bottom ? frames_.createSprite(frameName) : frames_.findSprite(frameName);
      place(static_cast<Level>(level), entity, sprite, hidden);
    }
    draw.refresh = false;
  }
  placeBridges();
  if (representation_ != nullptr)
  {
    representation_->advanceAnimations(dt);
  }
}

void StaticDrawSystem::place(Level level, uint32_t entity, engine::Sprite* sprite, bool hidden)
{
  engine::Node* holder = nullptr;
  // Pools are separate per level because a pooled node is still a child of its layer; reusing it
  // on another level would draw it in the wrong layer.
  if (!pools_[level].empty())
  {
    holder = pools_[level].back();
    pools_[level].pop_back();
  }
  else
  {
    holder = engine::Node::make();
    layers_[level]->attachChild(holder);
  }
  nodes_[level][entity] = holder;
  if (sprite != nullptr)
  {
    sprite->assignTag(1);
    holder->attachChild(sprite);
    sprite->assignPositionXY(0.0f, 0.0f);
  }
  // An entity without a position keeps its node at the layer's origin.
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  if (position != nullptr)
  {
    const float w = mod_.hexSize().width;
    const float h = mod_.hexSize().height;
    const float s = mod_.hexSideAngleSine();
    const engine::Vector3F& p = position->position;
    // Rounding puts the node on whole units. With a hex width of 100, p.x = 1.234 gives 123.
    holder->assignPositionXY(std::rint(w * p.x), std::rint(h * (p.y + s * p.z)));
    // The middle images share the units' layer: they go behind the units of their own hex.
    const float back = level == Middle ? staticmodel::kStaticObjectsBehindUnitsOfTheirHex : 0.0f;
    // A smaller p.y gives a larger depth: with a hex height of 100 and no offset, p.y = 2 gives
    // -200 and p.y = 1 gives -100.
    holder->assignLocalDepth(static_cast<int32_t>((p.y - p.z + back) * -h));
  }
  holder->assignVisibility(!hidden);
}

std::string StaticDrawSystem::bridgeFrameName(uint32_t direction)
{
  // Opposite directions share an axis: direction 4 gives 4 % 3 = 1 and so "bridge-b.png", the same
  // as direction 1.
  return std::string("core-ingame-4444/bridge-") + static_cast<char>('a' + direction % 3) + ".png";
}

void StaticDrawSystem::placeBridges()
{
  // A bridge that a scenario places with no art of its own would leave the water under it looking
  // impassable: it is drawn as a plain bridge along its axis, on the bottom level under the units.
  for (const auto& [entity, component] : store_.componentMap(components::Bridge))
  {
    // A bridge with its own StaticDraw component was handled by the loop in update(), and one
    // already on the bottom level needs no second node.
    if (store_.getComponent(entity, components::StaticDraw) != nullptr || nodes_[Bottom].count(entity) != 0)
    {
      continue;
    }
    const std::string name =
        bridgeFrameName(static_cast<const components::BridgeComponent&>(*component).direction);
    // The terrain's variant of the bridge is tried first; the plain frame stands in when there is
    // no set or no such frame.
    engine::Sprite* sprite =
        substitutions_ != nullptr ? frames_.findSprite(substitutions_->substitute(name)) : nullptr;
    place(Bottom, entity, sprite != nullptr ? sprite : frames_.createSprite(name), false);
  }
}

void StaticDrawSystem::release(uint32_t entity)
{
  for (int32_t level = 0; level < LevelCount; ++level)
  {
    const auto found = nodes_[level].find(entity);
    if (found == nodes_[level].end())
    {
      continue;
    }
    engine::Node* holder = found->second;
    holder->assignVisibility(false);
    // Only the image is removed. The node itself stays under its layer so that place() can reuse
    // it without attaching it again.
    holder->detachAllChildren(true);
    pools_[level].push_back(holder);
    nodes_[level].erase(found);
  }
}

void StaticDrawSystem::entityWillBeRemoved(uint32_t entity, RemovalReason reason)
{
  (void)reason;
  release(entity);
}

void StaticDrawSystem::reset()
{
  for (int32_t level = 0; level < LevelCount; ++level)
  {
    while (!nodes_[level].empty())
    {
      // release() erases map entries, which would invalidate a running iterator, so each round
      // takes the first entry afresh. The loop ends because each call removes at least that entry.
      release(nodes_[level].begin()->first);
    }
  }
}

void StaticDrawSystem::scenarioLoaded(const staticmodel::World& world)
{
  // Only the address is kept, so the world must outlive its use here, until gameClosed() or the
  // next scenario.
  world_ = &world;
  substitutions_ = nullptr;
  if (world.baseTerrain() != nullptr && !world.baseTerrain()->str().empty())
  {
    substitutions_ = artInfo_.substitutionSet(world.baseTerrain()->str());
  }
  // Reached both when the world names no base terrain and when no set exists for the name it
  // gives.
  if (substitutions_ == nullptr)
  {
    substitutions_ = artInfo_.defaultSubstitutionSet();
  }
}

void StaticDrawSystem::gameClosed()
{
  world_ = nullptr;
  substitutions_ = nullptr;
  representation_ = nullptr;
}

void StaticDrawSystem::onStartTurn()
{
  for (const auto& [entity, component] : store_.componentMap(components::StaticDraw))
  {
    // This only marks the entities; the next update() rebuilds them with the side that is local by
    // then. The close weapon's spec is not checked, so the test is wider than isMinefield().
    if (store_.getComponent(entity, components::Allegiance) != nullptr &&
        store_.getComponent(entity, components::CloseWeapon) != nullptr)
    {
      static_cast<components::StaticDrawComponent&>(*component).refresh = true;
    }
  }
}

} // namespace systems
