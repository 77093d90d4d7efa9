#include "game/gamerules/HexPathSearch.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/RoutEvadeHexPath.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <bit>

namespace gamerules
{

namespace
{

constexpr float SMALLEST_ALLOWANCE = 1.1920929e-7f;

// What the search driver needs of a path type, for standard and rout paths alike.
bool pathEnds(const StandardHexPath& path)
{
  return path.ends();
}

bool pathEnds(const RoutEvadeHexPath& path)
{
  return path.isExhausted();
}

// A path is kept only when it is cheaper than the known one, or as cheap and not ending where the
// known one ends.
template <typename Path> bool improves(float cost, bool ends, const std::shared_ptr<Path>& known)
{
  return !known || cost < known->cost() || (pathEnds(*known) && !ends);
}

// The step into the hex when it improves on the known path there; null otherwise. A standard step is
// priced before its path is made, so the steps the search throws away cost no allocation.
std::shared_ptr<StandardHexPath> stepInto(StandardHexPath& path, int32_t hex,
                                          const std::shared_ptr<StandardHexPath>& known)
{
  StandardHexPath::Step step;
  if (!path.tryStep(hex, step) || !improves(step.cost, step.ends, known))
  {
    return nullptr;
  }
  return path.extendWith(hex, step);
}

std::shared_ptr<RoutEvadeHexPath> stepInto(RoutEvadeHexPath& path, int32_t hex,
                                           const std::shared_ptr<RoutEvadeHexPath>& known)
{
  std::shared_ptr<RoutEvadeHexPath> next = path.extendTo(hex);
  if (!next || !improves(next->cost(), next->isExhausted(), known))
  {
    return nullptr;
  }
  return next;
}

// Best-first search from the start path. The open list holds hex indices from the dearest to the
// cheapest, so the cheapest is taken from the back; a new entry goes in behind every hex of equal
// cost, so among equals the newest is expanded first. A hex may stand in the list more than once and
// is then expanded again with its current best path. With targeted set, the first accepted path into
// a target hex ends the search.
template <typename Path>
std::shared_ptr<Path> search(const std::shared_ptr<Path>& start, const staticmodel::World& world,
                             bool targeted, std::vector<std::shared_ptr<Path>>& best)
{
  best.assign(static_cast<std::size_t>(world.hexCount()), nullptr);
  std::vector<float> bestCost(static_cast<std::size_t>(world.hexCount()), 0.0f);
  const auto startIndex = static_cast<std::size_t>(start->hex());
  if (startIndex >= best.size())
  {
    return nullptr;
  }
  best[startIndex] = start;
  bestCost[startIndex] = start->cost();
  std::vector<int32_t> open{start->hex()};
  while (!open.empty())
  {
    const int32_t current = open.back();
    open.pop_back();
    const std::shared_ptr<Path> path = best[static_cast<std::size_t>(current)];
    const staticmodel::Hex* hex = world.hexAt(current);
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* neighbour = hex->getNeighbour(d);
      if (neighbour == nullptr)
      {
        continue;
      }
      const auto index = static_cast<std::size_t>(neighbour->getIndex());
      std::shared_ptr<Path> candidate = stepInto(*path, neighbour->getIndex(), best[index]);
      if (!candidate)
      {
        continue;
      }
      const float cost = candidate->cost();
      const bool isTarget = candidate->isTarget();
      best[index] = std::move(candidate);
      bestCost[index] = cost;
      open.push_back(neighbour->getIndex());
      for (std::size_t i = open.size() - 1; i > 0 && bestCost[static_cast<std::size_t>(open[i - 1])] < cost;
           --i)
      {
        std::swap(open[i - 1], open[i]);
      }
      if (targeted && isTarget)
      {
        return best[index];
      }
    }
  }
  return nullptr;
}

// The per-hex state of a standard search, kept from one search to the next on the thread so that a
// search touches only the hexes it reaches. The list of reached hexes says what to clear.
struct SearchScratch
{
  struct Open
  {
    float cost;
    uint32_t seq;
    int32_t hex;
  };

  std::vector<std::shared_ptr<StandardHexPath>> best;
  // The order number of the newest open entry of each hex; older entries of the hex are stale.
  std::vector<uint32_t> newest;
  std::vector<int32_t> reached;
  std::vector<Open> open;
  std::vector<uint64_t> marks;
  StepFacts facts;
  bool busy = false;

  void prepare(std::size_t hexes)
  {
    if (best.size() < hexes)
    {
      best.resize(hexes);
      newest.resize(hexes, 0);
    }
    reached.clear();
    open.clear();
  }

  // Calls the function with each reached hex in index order.
  template <typename Visit> void inHexOrder(Visit&& visit)
  {
    marks.assign((best.size() + 63) / 64, 0);
    for (const int32_t hex : reached)
    {
      marks[static_cast<std::size_t>(hex) / 64] |= uint64_t{1} << (static_cast<uint32_t>(hex) % 64);
    }
    for (std::size_t word = 0; word < marks.size(); ++word)
    {
      for (uint64_t bits = marks[word]; bits != 0; bits &= bits - 1)
      {
        visit(static_cast<int32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
      }
    }
  }

  void release()
  {
    for (const int32_t hex : reached)
    {
      best[static_cast<std::size_t>(hex)].reset();
    }
    reached.clear();
    busy = false;
  }
};

// The cheapest open entry on top; among equal costs the newest, as the sorted list takes them.
bool dearerOrOlder(const SearchScratch::Open& a, const SearchScratch::Open& b)
{
  return b.cost < a.cost || (!(a.cost < b.cost) && a.seq < b.seq);
}

enum class QuickSearch
{
  Done,
  // A path was kept that is not cheaper than the one it replaced, or that ends where the one it
  // replaced did not: from there the sorted list's order also depends on its stale entries, which
  // the heap does not keep, so the caller searches again with the list.
  Unsure
};

// The list search above over a binary heap, for standard paths. As long as every kept path is cheaper
// than the one it replaces and ends only where that one ended, each hex's cost only falls, the list
// stays sorted apart from stale entries, and expanding a stale entry again keeps nothing; the heap
// then takes the live entries in the list's order and may skip the stale ones.
QuickSearch quickSearch(const std::shared_ptr<StandardHexPath>& start, const staticmodel::World& world,
                        bool targeted, SearchScratch& scratch, std::shared_ptr<StandardHexPath>& found)
{
  const auto startIndex = static_cast<std::size_t>(start->hex());
  if (start->hex() < 0 || startIndex >= static_cast<std::size_t>(world.hexCount()))
  {
    return QuickSearch::Done;
  }
  std::vector<std::shared_ptr<StandardHexPath>>& best = scratch.best;
  std::vector<uint32_t>& newest = scratch.newest;
  std::vector<SearchScratch::Open>& open = scratch.open;
  uint32_t seq = 0;
  best[startIndex] = start;
  newest[startIndex] = seq;
  scratch.reached.push_back(start->hex());
  open.push_back({start->cost(), seq, start->hex()});
  StandardHexPath::Step step;
  // Built once: only the step's hexes and direction change from one step to the next.
  scratch.facts.begin(world.hexCount());
  MoverContext context = start->search().moverContext(&scratch.facts);
  while (!open.empty())
  {
    std::pop_heap(open.begin(), open.end(), dearerOrOlder);
    const SearchScratch::Open entry = open.back();
    open.pop_back();
    if (entry.seq != newest[static_cast<std::size_t>(entry.hex)])
    {
      continue;
    }
    // Not replaced while it is expanded: a step never leads back into its own hex.
    StandardHexPath& path = *best[static_cast<std::size_t>(entry.hex)];
    const staticmodel::Hex* hex = world.hexAt(entry.hex);
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* neighbour = hex->getNeighbour(d);
      if (neighbour == nullptr)
      {
        continue;
      }
      const int32_t next = neighbour->getIndex();
      const auto index = static_cast<std::size_t>(next);
      std::shared_ptr<StandardHexPath>& known = best[index];
      // A hex's neighbours are distinct, so the direction is the side the step crosses.
      if (!path.tryStepIn(context, *hex, *neighbour, d, step) || !improves(step.cost, step.ends, known))
      {
        continue;
      }
      if (known)
      {
        if (!(step.cost < known->cost()) || (step.ends && !known->ends()))
        {
          return QuickSearch::Unsure;
        }
      }
      else
      {
        scratch.reached.push_back(next);
      }
      known = path.extendWith(next, step);
      newest[index] = ++seq;
      open.push_back({step.cost, seq, next});
      std::push_heap(open.begin(), open.end(), dearerOrOlder);
      if (targeted && known->isTarget())
      {
        found = known;
        return QuickSearch::Done;
      }
    }
  }
  return QuickSearch::Done;
}

// Runs the heap search on the thread's scratch (or a fresh one when a search is already running on
// the thread), falls back on the list when the heap cannot be sure of the list's order, and hands
// the scratch to the reader of its result before clearing it.
template <typename Read>
std::shared_ptr<StandardHexPath> standardSearch(const std::shared_ptr<StandardHexPath>& start,
                                                const staticmodel::World& world, bool targeted, Read&& read)
{
  thread_local SearchScratch shared;
  SearchScratch own;
  SearchScratch& scratch = shared.busy ? own : shared;
  scratch.busy = true;
  // Cleared however the search ends, so that the thread's next search finds it free and empty.
  struct Release
  {
    SearchScratch& scratch;
    ~Release() { scratch.release(); }
  } release{scratch};
  scratch.prepare(static_cast<std::size_t>(std::max(world.hexCount(), 0)));
  std::shared_ptr<StandardHexPath> found;
  if (quickSearch(start, world, targeted, scratch, found) == QuickSearch::Unsure)
  {
    scratch.release();
    scratch.busy = true;
    std::vector<std::shared_ptr<StandardHexPath>> best;
    found = search(start, world, targeted, best);
    for (std::size_t hex = 0; hex < best.size(); ++hex)
    {
      if (best[hex])
      {
        scratch.best[hex] = std::move(best[hex]);
        scratch.reached.push_back(static_cast<int32_t>(hex));
      }
    }
  }
  read(scratch);
  return found;
}
} // namespace

// ---- Enemy distances ----

EnemyDistanceMap::EnemyDistanceMap(const state::EntityManager& entityManager, const staticmodel::World& world,
                                   int32_t side)
    : sideRecord_(static_cast<const components::SideComponent*>(
          entityManager.getComponent(static_cast<uint32_t>(side), components::Side))),
      entityManager_(entityManager), world_(world), side_(side)
{
}

void EnemyDistanceMap::collectEnemies()
{
  collected_ = true;
  cache_.assign(static_cast<std::size_t>(world_.hexCount()), -1);
  if (sideRecord_ == nullptr)
  {
    return;
  }
  const uint64_t mask =
      components::componentBit(components::Position) | components::componentBit(components::HitPoints);
  for (const auto& [id, component] : entityManager_.componentMap(components::Allegiance))
  {
    const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
    if (static_cast<int32_t>(allegiance.side) == side_ || !entityManager_.hasAllComponents(id, mask))
    {
      continue;
    }
    const auto* position = static_cast<const components::PositionComponent*>(
        entityManager_.getComponent(id, components::Position));
    const staticmodel::Hex* hex = world_.hexAtPosition(position->position);
    if (hex == nullptr)
    {
      continue;
    }
    const auto index = static_cast<std::size_t>(hex->getIndex());
    if (index < sideRecord_->visibleHexes.size() && sideRecord_->visibleHexes[index])
    {
      enemyHexes_.push_back(hex);
    }
  }
}

int32_t EnemyDistanceMap::distanceAt(int32_t hex)
{
  if (!collected_)
  {
    collectEnemies();
  }
  const staticmodel::Hex* at = world_.hexAt(hex);
  if (at == nullptr)
  {
    return 0;
  }
  int32_t& cached = cache_[static_cast<std::size_t>(hex)];
  if (cached < 0)
  {
    cached = NO_ENEMY;
    for (const staticmodel::Hex* enemy : enemyHexes_)
    {
      cached = std::min(cached, at->distanceTo(enemy));
    }
  }
  return cached;
}

// ---- Search block ----

HexPathSearch::HexPathSearch(const MovementAbility* movementAbility, const staticmodel::World& world,
                             const components::SideComponent* sideRecord,
                             const components::MobilityComponent* mobility,
                             const staticmodel::InterpenetrationType* interpenetrationType,
                             EnemyDistanceMap* enemyDistances, uint32_t side, float uphillCost,
                             float downhillCost, int32_t purpose, const components::QualityComponent* quality,
                             int32_t troopCategory, int32_t hitPoints,
                             const components::RangedWeaponComponent* rangedWeapon,
                             const staticmodel::SideSpec* sideSpec, bool disrupted,
                             const HexSideTypes& hexSideTypes, const components::Blueprint* blueprint)
    : movementAbility(movementAbility), world(world), sideRecord(sideRecord), mobility(mobility),
      interpenetrationType(interpenetrationType), quality(quality), troopCategory(troopCategory),
      enemyDistances(enemyDistances), side(side), purpose(purpose), hitPoints(hitPoints),
      rangedWeapon(rangedWeapon), sideSpec(sideSpec), disrupted(disrupted), blueprint(blueprint),
      hexSideTypes(hexSideTypes), uphillCost(uphillCost), downhillCost(downhillCost)
{
}

HexPathSearch::PathTable HexPathSearch::reachablePaths(const std::shared_ptr<StandardHexPath>& start,
                                                       const staticmodel::World& map) const
{
  PathTable table;
  standardSearch(start, map, false,
                 [&](SearchScratch& scratch)
                 {
                   scratch.inHexOrder(
                       [&](int32_t hex)
                       {
                         if (hex != start->hex())
                         {
                           table.emplace_hint(table.end(), hex,
                                              std::move(scratch.best[static_cast<std::size_t>(hex)]));
                         }
                       });
                 });
  return table;
}

std::shared_ptr<StandardHexPath> HexPathSearch::pathToTarget(const std::shared_ptr<StandardHexPath>& start,
                                                             const staticmodel::World& map) const
{
  return standardSearch(start, map, true, [](SearchScratch&) {});
}

std::shared_ptr<RoutEvadeHexPath>
HexPathSearch::routPathToTarget(const std::shared_ptr<RoutEvadeHexPath>& start, const staticmodel::World& map)
{
  std::vector<std::shared_ptr<RoutEvadeHexPath>> best;
  return search(start, map, true, best);
}

StepResult HexPathSearch::stepResult(int32_t fromHex, int32_t toHex, int32_t direction, StepNote& note) const
{
  MoverContext context = moverContext(nullptr);
  context.fromHex = fromHex;
  context.toHex = toHex;
  context.direction = direction;
  return movementAbility->stepResult(context, note);
}

MoverContext HexPathSearch::moverContext(StepFacts* facts) const
{
  MoverContext context;
  context.sideRecord = sideRecord;
  context.interpenetrationType = interpenetrationType;
  context.fog = fog;
  context.world = &world;
  context.side = side;
  context.purpose = purpose;
  context.quality = quality;
  context.troopCategory = troopCategory;
  context.mover = mover;
  context.neighbourMask = neighbourMask;
  context.loadable = loadable;
  context.zoneOfControlRule = zoneOfControlRule;
  context.childLinks = childLinks;
  context.disrupted = disrupted;
  context.hitPoints = hitPoints;
  context.rangedWeapon = rangedWeapon;
  context.sideSpec = sideSpec;
  context.blueprint = blueprint;
  context.facts = facts;
  return context;
}

int32_t HexPathSearch::enemyDistanceAt(int32_t hex) const
{
  return enemyDistances != nullptr ? enemyDistances->distanceAt(hex) : EnemyDistanceMap::NO_ENEMY;
}

// ---- Paths ----

StandardHexPath::StandardHexPath(int32_t hex, std::shared_ptr<const HexPathSearch> search)
    : hex_(hex), search_(std::move(search))
{
  isTarget_ = search_->targetHexes.contains(hex);
  nearEnemy_ = search_->strategicBonus <= SMALLEST_ALLOWANCE ||
               search_->enemyDistanceAt(hex) < search_->enemyDistanceThreshold;
}

StandardHexPath::StandardHexPath(Extension, int32_t hex, const std::shared_ptr<const HexPathSearch>& search)
    : hex_(hex), search_(search)
{
  isTarget_ = !search_->targetHexes.empty() && search_->targetHexes.contains(hex);
}

float StandardHexPath::stepCost(const staticmodel::Hex& from, const staticmodel::Hex& to, int32_t k) const
{
  const staticmodel::SecondaryHexTerrainSpec* secondary = to.getSecondaryTerrain();
  float cost = secondary != nullptr ? secondary->cost() : 1.0f;
  const components::MobilityComponent* mobility = search_->mobility;
  if (k >= 0 && from.hasSideTerrain(k, staticmodel::kRoadSide))
  {
    cost = std::min(cost, mobility != nullptr ? mobility->rc : components::MobilityComponent::DEFAULT_COST);
  }
  else if (k >= 0 && from.hasSideTerrain(k, staticmodel::kPavedRoadSide))
  {
    cost = std::min(cost, mobility != nullptr ? mobility->prc : components::MobilityComponent::DEFAULT_COST);
  }
  else if (k >= 0 && search_->interpenetrationType != nullptr)
  {
    // In type order, so that the crossing costs add up as they always did.
    for (uint32_t types = from.sideTypesTowards(k); types != 0; types &= types - 1)
    {
      const int32_t type = std::countr_zero(types);
      const staticmodel::InterpenetrationType* crossing =
          search_->hexSideTypes[static_cast<std::size_t>(type)];
      if (type == staticmodel::kRoadSide || type == staticmodel::kRailroadSide ||
          type == staticmodel::kPavedRoadSide || crossing == nullptr)
      {
        continue;
      }
      cost += crossing->moveCostFor(search_->interpenetrationType->index());
    }
  }
  if (from.getElevation() < to.getElevation())
  {
    cost += search_->uphillCost;
  }
  else if (from.getElevation() > to.getElevation())
  {
    cost += search_->downhillCost;
  }
  return cost;
}

std::shared_ptr<StandardHexPath> StandardHexPath::extend(int32_t neighbour)
{
  Step step;
  return tryStep(neighbour, step) ? extendWith(neighbour, step) : nullptr;
}

bool StandardHexPath::tryStep(int32_t neighbour, Step& step) const
{
  if (ends_)
  {
    return false;
  }
  const staticmodel::World& world = search_->world;
  const staticmodel::Hex* from = world.hexAt(hex_);
  const staticmodel::Hex* to = world.hexAt(neighbour);
  if (from == nullptr || to == nullptr)
  {
    return false;
  }
  return tryStepTo(*from, *to, from->directionOfNeighbour(to), step);
}

bool StandardHexPath::tryStepTo(const staticmodel::Hex& from, const staticmodel::Hex& to, int32_t side,
                                Step& step) const
{
  if (ends_)
  {
    return false;
  }
  MoverContext context = search_->moverContext(nullptr);
  return tryStepIn(context, from, to, side, step);
}

bool StandardHexPath::tryStepIn(MoverContext& context, const staticmodel::Hex& from,
                                const staticmodel::Hex& to, int32_t side, Step& step) const
{
  if (ends_)
  {
    return false;
  }
  const int32_t neighbour = to.getIndex();
  // The facing towards a neighbour is kept by the hex; only a step to a hex further away works it out.
  const int32_t direction = side >= 0 ? from.facingOfNeighbour(side) : from.directionTo(&to);
  step.note = StepNote::None;
  context.fromHex = hex_;
  context.toHex = neighbour;
  context.direction = direction;
  context.neighbourSide = side;
  const StepResult result = search_->movementAbility->stepResult(context, step.note);
  if (result == StepResult::Blocked)
  {
    return false;
  }
  step.cost = cost_ + stepCost(from, to, side);

  const float allowance = search_->allowance;
  const bool nearNext = search_->enemyDistanceAt(neighbour) < search_->enemyDistanceThreshold;
  // Keeping away from every visible enemy earns the strategic bonus.
  const float limit =
      allowance > 0.001f && !nearNext && !nearEnemy_ ? allowance + search_->strategicBonus : allowance;
  // The first step is always allowed when any allowance exists, however dear.
  const bool firstStep = previous_ == nullptr;
  if (!(allowance < 0.0f || step.cost <= limit || (limit > SMALLEST_ALLOWANCE && firstStep)))
  {
    return false;
  }
  step.ends = limit <= step.cost || result == StepResult::EnterAndStop;
  step.canStop = result != StepResult::PassThrough;
  step.nearEnemy = nearNext || nearEnemy_;
  return true;
}

std::shared_ptr<StandardHexPath> StandardHexPath::extendWith(int32_t neighbour, const Step& step)
{
  auto next = std::make_shared<StandardHexPath>(Extension{}, neighbour, search_);
  next->note_ = step.note;
  next->cost_ = step.cost;
  next->ends_ = step.ends;
  next->canStop_ = step.canStop;
  next->nearEnemy_ = step.nearEnemy;
  next->previous_ = shared_from_this();
  return next;
}

int32_t StandardHexPath::length() const
{
  int32_t count = 0;
  for (const StandardHexPath* path = this; path != nullptr; path = path->previous_.get())
  {
    ++count;
  }
  return count;
}

std::vector<int32_t> StandardHexPath::hexSequence() const
{
  std::vector<int32_t> hexes;
  for (const StandardHexPath* path = this; path != nullptr; path = path->previous_.get())
  {
    hexes.push_back(path->hex_);
  }
  std::reverse(hexes.begin(), hexes.end());
  return hexes;
}

} // namespace gamerules
