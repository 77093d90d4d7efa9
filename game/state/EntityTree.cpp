#include "game/state/EntityTree.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"

#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

namespace state
{

namespace
{

constexpr float kTolerance = 1.1920929e-7f;

// Position, Move, Allegiance and Mobility: a transport that can drive off the map.
constexpr uint64_t kMovingTransportMask =
    (uint64_t{1} << components::Position) | (uint64_t{1} << components::Move) |
    (uint64_t{1} << components::Allegiance) | (uint64_t{1} << components::Mobility);

template <typename T>
T* componentOf(const EntityManager& entities, uint32_t id, components::ComponentType type)
{
  return static_cast<T*>(entities.getComponent(id, type));
}

// The integer part of a victory-point sum; a value read from a file that does not fit the tally
// leaves it at the nearest end instead of being undefined.
int32_t truncatedTally(float sum)
{
  if (std::isnan(sum))
  {
    return 0;
  }
  if (sum >= static_cast<float>(std::numeric_limits<int32_t>::max()))
  {
    return std::numeric_limits<int32_t>::max();
  }
  if (sum <= static_cast<float>(std::numeric_limits<int32_t>::min()))
  {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(sum);
}

void countLoss(const EntityManager& entities, uint32_t id)
{
  const auto* allegiance = componentOf<components::AllegianceComponent>(entities, id, components::Allegiance);
  if (allegiance == nullptr || allegiance->uncounted)
  {
    return;
  }
  auto* side = componentOf<components::SideComponent>(entities, allegiance->side, components::Side);
  if (side == nullptr)
  {
    return;
  }
  side->lossesCount += 1;
  const auto* points =
      componentOf<components::VictoryPointsComponent>(entities, id, components::VictoryPoints);
  if (points == nullptr)
  {
    return;
  }
  side->lossesVictoryPoints = truncatedTally(points->value + static_cast<float>(side->lossesVictoryPoints));
  side->lossesVictoryPoints =
      truncatedTally(points->mergedValue + static_cast<float>(side->lossesVictoryPoints));
  side->lossesCount += static_cast<int32_t>(points->mergedCount);
}

// A leader that can still move gets away when ranged fire destroys the unit carrying it.
bool leaderEscapes(const EntityManager& entities, uint32_t id)
{
  const auto* quality = componentOf<components::QualityComponent>(entities, id, components::Quality);
  const auto* mobility = componentOf<components::MobilityComponent>(entities, id, components::Mobility);
  return quality != nullptr && quality->leader && mobility != nullptr && mobility->speed > kTolerance;
}

// The transport to remove with the unit it last unloaded: of the entity's side, set to leave the map
// after unloading, and empty apart from its permanent slots. The last one found counts.
uint32_t emptiedTransportOf(const EntityManager& entities, uint32_t unloaded, uint32_t side)
{
  uint32_t found = NO_ENTITY;
  for (const auto& [id, component] : entities.componentMap(components::ChildLinks))
  {
    const auto& links = static_cast<const components::ChildLinksComponent&>(*component);
    if (!entities.hasAllComponents(id, kMovingTransportMask) || !links.transport ||
        !links.leavesMapOnUnload || links.lastUnloaded != unloaded)
    {
      continue;
    }
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(entities, id, components::Allegiance);
    if (allegiance == nullptr || allegiance->side != side)
    {
      continue;
    }
    bool empty = true;
    for (const components::ChildLink& link : links.links)
    {
      empty = empty && (link.permanent || link.entity == NO_ENTITY);
    }
    if (empty)
    {
      found = id;
    }
  }
  return found;
}

class TreeRemoval
{
public:
  TreeRemoval(EntityManager& entities, scripting::EventManager& events, uint32_t attacker,
              bool leadersMaySurvive)
      : entities_(entities), events_(events), attacker_(attacker), leadersMaySurvive_(leadersMaySurvive)
  {
  }

  void remove(uint32_t id)
  {
    if (!entities_.entityExists(id) || !underWay_.insert(id).second)
    {
      return;
    }
    countLoss(entities_, id);
    events_.raise(scripting::EventDataUU(scripting::events::EntityWillBeDestroyed, id, attacker_));
    releaseCarried(id);

    const auto* allegiance =
        componentOf<components::AllegianceComponent>(entities_, id, components::Allegiance);
    const bool hadSide = allegiance != nullptr;
    const uint32_t side = hadSide ? allegiance->side : NO_ENTITY;
    entities_.destroyEntity(id, systems::RemovalReason::Destroyed);
    events_.raise(scripting::EventDataUU(scripting::events::EntityDestroyed, id, attacker_));

    if (hadSide)
    {
      const uint32_t transport = emptiedTransportOf(entities_, id, side);
      if (transport != NO_ENTITY)
      {
        remove(transport);
      }
    }
    underWay_.erase(id);
  }

private:
  // The units in the entity's non-permanent slots: freed leaders or removed trees. Permanent slots
  // and children without a side are left to the store, which destroys them with their parent.
  void releaseCarried(uint32_t id)
  {
    for (std::size_t i = 0;; ++i)
    {
      // Looked up again each time: the handlers of the events below may change the links.
      auto* links = componentOf<components::ChildLinksComponent>(entities_, id, components::ChildLinks);
      if (links == nullptr || i >= links->links.size())
      {
        return;
      }
      const components::ChildLink link = links->links[i];
      if (link.permanent || link.entity == NO_ENTITY ||
          !entities_.hasAllComponents(link.entity, uint64_t{1} << components::Allegiance))
      {
        continue;
      }
      const uint32_t carried = link.entity;
      if (leadersMaySurvive_ && leaderEscapes(entities_, carried))
      {
        if (auto* parent =
                componentOf<components::ParentLinkComponent>(entities_, carried, components::ParentLink))
        {
          parent->parent = NO_ENTITY;
        }
        events_.raise(scripting::EventDataUU(scripting::events::LeaderSurvived, carried, attacker_));
      }
      else
      {
        remove(carried);
      }
      links = componentOf<components::ChildLinksComponent>(entities_, id, components::ChildLinks);
      if (links != nullptr && i < links->links.size() && links->links[i].entity == carried)
      {
        links->links[i].entity = NO_ENTITY;
      }
    }
  }

  EntityManager& entities_;
  scripting::EventManager& events_;
  uint32_t attacker_;
  bool leadersMaySurvive_;
  // Entities whose removal has begun and not ended; a link back to one of them is not followed.
  std::unordered_set<uint32_t> underWay_;
};

} // namespace

void destroyEntityTree(uint32_t entity, uint32_t attacker, EntityManager& entities,
                       scripting::EventManager& events, bool leadersMaySurvive)
{
  TreeRemoval(entities, events, attacker, leadersMaySurvive).remove(entity);
}

} // namespace state
