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

#include <algorithm>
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
    components::componentBit(components::Position) | components::componentBit(components::Move) |
    components::componentBit(components::Allegiance) | components::componentBit(components::Mobility);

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

// Loss counts saturate: a count read from a saved state may already stand at the top of the range.
int32_t saturatedSum(int32_t count, int64_t added)
{
  const int64_t sum = static_cast<int64_t>(count) + added;
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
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
  side->lossesCount = saturatedSum(side->lossesCount, 1);
  const auto* points =
      componentOf<components::VictoryPointsComponent>(entities, id, components::VictoryPoints);
  if (points == nullptr)
  {
    return;
  }
  side->lossesVictoryPoints = truncatedTally(points->value + static_cast<float>(side->lossesVictoryPoints));
  side->lossesVictoryPoints =
      truncatedTally(points->mergedValue + static_cast<float>(side->lossesVictoryPoints));
  side->lossesCount = saturatedSum(side->lossesCount, points->mergedCount);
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

// Removes a tree of carried units with an explicit stack instead of recursion, so that a long chain
// of units carried by one another cannot exhaust the call stack. The order of losses, events and
// removals is that of a depth-first removal: an entity's carried units go before the entity, and the
// transport it emptied goes after it.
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
    begin(id);
    while (!frames_.empty())
    {
      const std::size_t top = frames_.size() - 1;
      if (frames_[top].destroyed)
      {
        underWay_.erase(frames_[top].id);
        frames_.pop_back();
        if (!frames_.empty())
        {
          childRemoved(frames_.back());
        }
        continue;
      }
      uint32_t carried = NO_ENTITY;
      if (nextCarriedToRemove(frames_[top], carried))
      {
        frames_[top].child = carried;
        if (!begin(carried))
        {
          childRemoved(frames_[top]);
        }
        continue;
      }
      destroy(frames_[top]);
    }
  }

private:
  // One entity whose removal has begun: the next of its slots to look at, the carried unit being
  // removed from slot `slot`, and whether the entity itself is gone.
  struct Frame
  {
    uint32_t id = NO_ENTITY;
    std::size_t next = 0;
    std::size_t slot = 0;
    uint32_t child = NO_ENTITY;
    bool destroyed = false;
  };

  // Counts the loss and announces the removal; false when the entity is gone or already under way.
  bool begin(uint32_t id)
  {
    if (!entities_.entityExists(id) || !underWay_.insert(id).second)
    {
      return false;
    }
    countLoss(entities_, id);
    events_.raise(scripting::EventDataUU(scripting::events::EntityWillBeDestroyed, id, attacker_));
    frames_.push_back(Frame{id});
    return true;
  }

  // Destroys the entity once its carried units are dealt with; the transport it emptied follows.
  void destroy(Frame& frame)
  {
    const uint32_t id = frame.id;
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(entities_, id, components::Allegiance);
    const bool hadSide = allegiance != nullptr;
    const uint32_t side = hadSide ? allegiance->side : NO_ENTITY;
    entities_.destroyEntity(id, systems::RemovalReason::Destroyed);
    events_.raise(scripting::EventDataUU(scripting::events::EntityDestroyed, id, attacker_));
    frame.destroyed = true;
    frame.child = NO_ENTITY;
    if (hadSide)
    {
      const uint32_t transport = emptiedTransportOf(entities_, id, side);
      if (transport != NO_ENTITY)
      {
        begin(transport);
      }
    }
  }

  // The next unit in the entity's non-permanent slots that goes with it; freed leaders are let go
  // on the way. Permanent slots and children without a side are left to the store, which destroys
  // them with their parent.
  bool nextCarriedToRemove(Frame& frame, uint32_t& carried)
  {
    for (;; ++frame.next)
    {
      // Looked up again each time: event handlers may change the links.
      auto* links = componentOf<components::ChildLinksComponent>(entities_, frame.id, components::ChildLinks);
      if (links == nullptr || frame.next >= links->links.size())
      {
        return false;
      }
      const components::ChildLink link = links->links[frame.next];
      if (link.permanent || link.entity == NO_ENTITY ||
          !entities_.hasAllComponents(link.entity, components::componentBit(components::Allegiance)))
      {
        continue;
      }
      if (leadersMaySurvive_ && leaderEscapes(entities_, link.entity))
      {
        if (auto* parent =
                componentOf<components::ParentLinkComponent>(entities_, link.entity, components::ParentLink))
        {
          parent->parent = NO_ENTITY;
        }
        events_.raise(scripting::EventDataUU(scripting::events::LeaderSurvived, link.entity, attacker_));
        clearSlot(frame.id, frame.next, link.entity);
        continue;
      }
      frame.slot = frame.next++;
      carried = link.entity;
      return true;
    }
  }

  void childRemoved(Frame& frame)
  {
    if (frame.child != NO_ENTITY)
    {
      clearSlot(frame.id, frame.slot, frame.child);
      frame.child = NO_ENTITY;
    }
  }

  // Empties the slot unless a handler has put another unit there meanwhile.
  void clearSlot(uint32_t id, std::size_t slot, uint32_t carried)
  {
    auto* links = componentOf<components::ChildLinksComponent>(entities_, id, components::ChildLinks);
    if (links != nullptr && slot < links->links.size() && links->links[slot].entity == carried)
    {
      links->links[slot].entity = NO_ENTITY;
    }
  }

  EntityManager& entities_;
  scripting::EventManager& events_;
  uint32_t attacker_;
  bool leadersMaySurvive_;
  // Entities whose removal has begun and not ended; a link back to one of them is not followed.
  std::unordered_set<uint32_t> underWay_;
  std::vector<Frame> frames_;
};

} // namespace

void destroyEntityTree(uint32_t entity, uint32_t attacker, EntityManager& entities,
                       scripting::EventManager& events, bool leadersMaySurvive)
{
  TreeRemoval(entities, events, attacker, leadersMaySurvive).remove(entity);
}

} // namespace state
