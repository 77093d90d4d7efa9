/*
 * Grows flight paths one hex at a time and marks the hexes where the unit may end its flight. The
 * search object holds the parameters of one decision and answers questions about a single hex. A
 * path node holds its hex, its step count and a shared link to the node before it, so branches
 * share their common beginning. extendTo has the search judge a step, then narrows the new node's
 * flags. Nodes read the search through a pointer, so router, costLimit and the hex sets must be
 * filled in before paths are grown.
 */
#include "game/gamerules/RoutEvadeHexPath.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>

namespace gamerules
{

RoutEvadeSearch::RoutEvadeSearch(const MovementAbility* movementAbility, const staticmodel::World& world,
                                 const components::SideComponent* sideRecord,
                                 const components::ObstructionComponent* obstruction,
                                 EnemyDistanceMap* enemyDistances, int32_t side, int32_t abilityFlag,
                                 const components::QualityComponent* quality, int32_t troopCategory,
                                 int32_t hitPoints, const components::RangedWeaponComponent* rangedWeapon,
                                 const staticmodel::SideSpec* sideSpec,
                                 const components::Blueprint* blueprint, logic::PositionInfo& positionInfo,
                                 const state::EntityManager& entityManager)
    : movementAbility(movementAbility), world(world), sideRecord(sideRecord), obstruction(obstruction),
      quality(quality), troopCategory(troopCategory), hitPoints(hitPoints), enemyDistances(enemyDistances),
      side(side), abilityFlag(abilityFlag), rangedWeapon(rangedWeapon), sideSpec(sideSpec),
      blueprint(blueprint), positionInfo(positionInfo), entityManager(entityManager)
{
}

StepResult RoutEvadeSearch::stepResult(int32_t fromHex, int32_t toHex, int32_t direction,
                                       StepNote& note) const
{
  MoverContext context;
  context.sideRecord = sideRecord;
  // A router without an obstruction record has no interpenetration type, covers no neighbouring
  // hexes and counts as not loadable.
  context.interpenetrationType = obstruction != nullptr ? obstruction->interpenetrationType : nullptr;
  context.neighbourMask = obstruction != nullptr ? obstruction->neighbourMask : 0;
  context.loadable = obstruction != nullptr && obstruction->lt;
  context.fromHex = fromHex;
  context.toHex = toHex;
  context.world = &world;
  context.side = static_cast<uint32_t>(side);
  context.purpose = abilityFlag;
  context.zoneOfControlRule = routMode;
  context.quality = quality;
  context.troopCategory = troopCategory;
  context.mover = router;
  context.hitPoints = hitPoints;
  context.rangedWeapon = rangedWeapon;
  context.sideSpec = sideSpec;
  context.blueprint = blueprint;
  context.direction = direction;
  return movementAbility->stepResult(context, note);
}

bool RoutEvadeSearch::nextToVisibleEnemy(int32_t hex) const
{
  const staticmodel::Hex* centre = world.hexAt(hex);
  // Without a distance map the answer is false, so the path constructor then accepts the hex as a
  // target.
  if (centre == nullptr || enemyDistances == nullptr)
  {
    return false;
  }
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* neighbour = centre->getNeighbour(d);
    // Distance 0 marks a hex held by an enemy. The centre hex itself is not tested.
    if (neighbour != nullptr && enemyDistances->distanceAt(neighbour->getIndex()) == 0)
    {
      return true;
    }
  }
  return false;
}

bool RoutEvadeSearch::friendsAt(int32_t hex) const
{
  std::vector<uint32_t> units;
  // Asking for both components here is what lets the test below read them without null checks.
  const uint64_t mask =
      components::componentBit(components::Allegiance) | components::componentBit(components::HitPoints);
  positionInfo.entitiesInAndAroundHex(world.hexAt(hex), mask, units);
  return std::any_of(units.begin(), units.end(),
                     [this](uint32_t id)
                     {
                       const auto* allegiance = static_cast<const components::AllegianceComponent*>(
                           entityManager.getComponent(id, components::Allegiance));
                       const auto* hits = static_cast<const components::HitPointsComponent*>(
                           entityManager.getComponent(id, components::HitPoints));
                       // The router must be left out, or it would count as its own friend near its
                       // start.
                       return id != router && static_cast<int32_t>(allegiance->side) == side &&
                              hits->current > 0;
                     });
}

bool RoutEvadeSearch::isLeader() const
{
  return quality != nullptr && quality->leader;
}

RoutEvadeHexPath::RoutEvadeHexPath(int32_t hex, const RoutEvadeSearch& search) : hex_(hex), search_(&search)
{
  // This is the only condition put to the start path; the others are added by extendTo for later
  // nodes.
  isTarget_ = !search.nextToVisibleEnemy(hex);
}

std::shared_ptr<RoutEvadeHexPath> RoutEvadeHexPath::extendTo(int32_t neighbour)
{
  if (exhausted_)
  {
    return nullptr;
  }
  const staticmodel::Hex* from = search_->world.hexAt(hex_);
  const staticmodel::Hex* to = search_->world.hexAt(neighbour);
  if (from == nullptr || to == nullptr)
  {
    return nullptr;
  }
  StepNote note = StepNote::None;
  const StepResult result = search_->stepResult(hex_, neighbour, from->directionTo(to), note);
  // A forbidden hex cannot even be crossed, while one in excludedEnds can be crossed but is no
  // target.
  if (result == StepResult::Blocked || search_->forbiddenHexes.contains(neighbour))
  {
    return nullptr;
  }
  auto next = std::make_shared<RoutEvadeHexPath>(neighbour, *search_);
  next->stepValue_ = note;
  next->cost_ = cost_ + 1.0f;
  // The limit is tested after the step is paid for: with costLimit 2.5 the costs 1 and 2 leave the
  // path open, and the third step is still made but is the last. An exhausted node can still be a
  // target.
  next->exhausted_ = next->cost_ >= search_->costLimit || result == StepResult::EnterAndStop;
  if (result == StepResult::PassThrough)
  {
    // The mark stays off from here on, because the checks below can only take it away.
    next->isTarget_ = false;
    next->mayEndHere_ = false;
  }
  // shared_from_this needs this node to be owned by a shared_ptr, so the start path must be
  // created as one too.
  next->predecessor_ = shared_from_this();

  const staticmodel::Hex* avoid = search_->world.hexAt(search_->avoidHex);
  if (avoid != nullptr && avoid->directionOfNeighbour(to) >= 0)
  {
    next->isTarget_ = false;
  }
  else if (search_->excludedEnds.contains(neighbour))
  {
    next->isTarget_ = false;
  }
  else if (search_->isLeader())
  {
    // A leader only ends its flight among friends.
    next->isTarget_ = next->isTarget_ && search_->friendsAt(neighbour);
  }
  return next;
}

std::vector<int32_t> RoutEvadeHexPath::hexSequence() const
{
  std::vector<int32_t> hexes;
  for (const RoutEvadeHexPath* path = this; path != nullptr; path = path->predecessor_.get())
  {
    hexes.push_back(path->hex_);
  }
  // The links run from the end to the start: for a flight 5, 6, 7 the loop collects 7, 6, 5.
  std::reverse(hexes.begin(), hexes.end());
  return hexes;
}

} // namespace gamerules
