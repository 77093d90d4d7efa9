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

// One kept path of a standard search, as an index into the search's record list: what a path
// object would hold, with its predecessor as an index. Path objects are made only for the paths the
// search hands back (and their predecessors), so the paths it replaces or never returns cost no
// allocation.
struct PathRecord
{
  int32_t hex;
  // -1 for the start record.
  int32_t previous;
  float cost;
  bool ends;
  bool canStop;
  bool nearEnemy;
  StepNote note;
};

// The per-hex state of a standard search, kept from one search to the next on the thread so that a
// search touches only the hexes it reaches. The list of reached hexes says what to clear.
struct SearchScratch
{
  // An open entry: its cost and order number in one key, so that the heap compares one number.
  struct Open
  {
    uint64_t key;
    int32_t hex;

    uint32_t seq() const { return ~static_cast<uint32_t>(key); }
  };

  // The record of the best path into each hex (-1: none yet), from the heap search.
  std::vector<int32_t> bestRecord;
  std::vector<PathRecord> records;
  // The path object of each record, made when first asked for.
  std::vector<std::shared_ptr<StandardHexPath>> made;
  // The best path into each hex when the list search had to run instead.
  std::vector<std::shared_ptr<StandardHexPath>> listBest;
  bool listed = false;
  // The order number of the newest open entry of each hex; older entries of the hex are stale.
  std::vector<uint32_t> newest;
  std::vector<int32_t> reached;
  std::vector<Open> open;
  std::vector<uint64_t> marks;
  std::vector<int32_t> chain;
  StepFacts facts;
  bool busy = false;

  void prepare(std::size_t hexes)
  {
    if (bestRecord.size() < hexes)
    {
      bestRecord.resize(hexes, -1);
      newest.resize(hexes, 0);
    }
    reached.clear();
    open.clear();
    records.clear();
    made.clear();
    listed = false;
  }

  // Calls the function with each reached hex in index order.
  template <typename Visit> void inHexOrder(Visit&& visit)
  {
    marks.assign((bestRecord.size() + 63) / 64, 0);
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

  // The path object of a record, made with those of its predecessors that were not made yet; the
  // start record's is the search's start path.
  std::shared_ptr<StandardHexPath> pathOf(int32_t record)
  {
    made.resize(records.size());
    chain.clear();
    for (int32_t r = record; !made[static_cast<std::size_t>(r)];
         r = records[static_cast<std::size_t>(r)].previous)
    {
      chain.push_back(r);
    }
    for (auto r = chain.rbegin(); r != chain.rend(); ++r)
    {
      const PathRecord& step = records[static_cast<std::size_t>(*r)];
      made[static_cast<std::size_t>(*r)] = made[static_cast<std::size_t>(step.previous)]->extendWith(
          step.hex, StandardHexPath::Step{step.cost, step.ends, step.canStop, step.nearEnemy, step.note});
    }
    return made[static_cast<std::size_t>(record)];
  }

  // The best path found into the hex, null when none.
  std::shared_ptr<StandardHexPath> bestPath(int32_t hex)
  {
    const auto index = static_cast<std::size_t>(hex);
    if (listed)
    {
      return listBest[index];
    }
    return bestRecord[index] >= 0 ? pathOf(bestRecord[index]) : nullptr;
  }

  void release()
  {
    for (const int32_t hex : reached)
    {
      bestRecord[static_cast<std::size_t>(hex)] = -1;
    }
    reached.clear();
    made.clear();
    listBest.clear();
    busy = false;
  }
};

// The open entry's key: the cost's bits, which order as the costs do for costs of zero and above
// (the two zeros alike), above the order number turned so that newer entries come first. False for
// a cost below zero or not a number: the caller leaves such a search to the sorted list.
bool openKey(float cost, uint32_t seq, uint64_t& key)
{
  if (!(cost >= 0.0f))
  {
    return false;
  }
  const uint32_t bits = cost == 0.0f ? 0u : std::bit_cast<uint32_t>(cost);
  key = (uint64_t{bits} << 32) | ~seq;
  return true;
}

// The cheapest open entry on top; among equal costs the newest, as the sorted list takes them.
struct DearerOrOlder
{
  bool operator()(const SearchScratch::Open& a, const SearchScratch::Open& b) const { return a.key > b.key; }
};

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
// then takes the live entries in the list's order and may skip the stale ones. The record of the
// first accepted path into a target hex, when targeted, is left in found (else -1).
QuickSearch quickSearch(const std::shared_ptr<StandardHexPath>& start, const staticmodel::World& world,
                        bool targeted, SearchScratch& scratch, int32_t& found)
{
  found = -1;
  const auto startIndex = static_cast<std::size_t>(start->hex());
  if (start->hex() < 0 || startIndex >= static_cast<std::size_t>(world.hexCount()))
  {
    return QuickSearch::Done;
  }
  const HexPathSearch& parameters = start->search();
  std::vector<int32_t>& bestRecord = scratch.bestRecord;
  std::vector<PathRecord>& records = scratch.records;
  std::vector<uint32_t>& newest = scratch.newest;
  std::vector<SearchScratch::Open>& open = scratch.open;
  uint32_t seq = 0;
  records.push_back(
      {start->hex(), -1, start->cost(), start->ends(), start->canStop(), start->nearEnemy(), start->note()});
  scratch.made.assign(1, start);
  bestRecord[startIndex] = 0;
  newest[startIndex] = seq;
  scratch.reached.push_back(start->hex());
  uint64_t key = 0;
  if (!openKey(start->cost(), seq, key))
  {
    return QuickSearch::Unsure;
  }
  open.push_back({key, start->hex()});
  const bool startIsFirst = start->previous() == nullptr;
  const bool anyTarget = targeted && !parameters.targetHexes.empty();
  StandardHexPath::Step step;
  // Built once: only the step's hexes and direction change from one step to the next.
  scratch.facts.begin(world.hexCount());
  MoverContext context = parameters.moverContext(&scratch.facts);
  while (!open.empty())
  {
    std::pop_heap(open.begin(), open.end(), DearerOrOlder{});
    const SearchScratch::Open entry = open.back();
    open.pop_back();
    if (entry.seq() != newest[static_cast<std::size_t>(entry.hex)])
    {
      continue;
    }
    // Not replaced while it is expanded: a step never leads back into its own hex.
    const int32_t current = bestRecord[static_cast<std::size_t>(entry.hex)];
    const PathRecord path = records[static_cast<std::size_t>(current)];
    if (path.ends)
    {
      continue;
    }
    const StandardHexPath::From from{path.hex, path.cost, path.nearEnemy, current == 0 && startIsFirst};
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
      int32_t& known = bestRecord[index];
      // A hex's neighbours are distinct, so the direction is the side the step crosses.
      if (!StandardHexPath::stepFrom(parameters, context, from, *hex, *neighbour, d, step))
      {
        continue;
      }
      if (known >= 0)
      {
        const PathRecord& old = records[static_cast<std::size_t>(known)];
        if (!(step.cost < old.cost || (old.ends && !step.ends)))
        {
          continue;
        }
        if (!(step.cost < old.cost) || (step.ends && !old.ends))
        {
          return QuickSearch::Unsure;
        }
      }
      else
      {
        scratch.reached.push_back(next);
      }
      if (!openKey(step.cost, seq + 1, key))
      {
        return QuickSearch::Unsure;
      }
      known = static_cast<int32_t>(records.size());
      records.push_back({next, current, step.cost, step.ends, step.canStop, step.nearEnemy, step.note});
      newest[index] = ++seq;
      open.push_back({key, next});
      std::push_heap(open.begin(), open.end(), DearerOrOlder{});
      if (anyTarget && parameters.targetHexes.contains(next))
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
  int32_t foundRecord = -1;
  std::shared_ptr<StandardHexPath> found;
  if (quickSearch(start, world, targeted, scratch, foundRecord) == QuickSearch::Unsure)
  {
    scratch.release();
    scratch.busy = true;
    scratch.listed = true;
    found = search(start, world, targeted, scratch.listBest);
    for (std::size_t hex = 0; hex < scratch.listBest.size(); ++hex)
    {
      if (scratch.listBest[hex])
      {
        scratch.reached.push_back(static_cast<int32_t>(hex));
      }
    }
  }
  else if (foundRecord >= 0)
  {
    found = scratch.pathOf(foundRecord);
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
                           table.emplace_hint(table.end(), hex, scratch.bestPath(hex));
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

float StandardHexPath::stepCost(const HexPathSearch& search, const staticmodel::Hex& from,
                                const staticmodel::Hex& to, int32_t k)
{
  const staticmodel::SecondaryHexTerrainSpec* secondary = to.getSecondaryTerrain();
  float cost = secondary != nullptr ? secondary->cost() : 1.0f;
  const components::MobilityComponent* mobility = search.mobility;
  if (k >= 0 && from.hasSideTerrain(k, staticmodel::kRoadSide))
  {
    cost = std::min(cost, mobility != nullptr ? mobility->rc : components::MobilityComponent::DEFAULT_COST);
  }
  else if (k >= 0 && from.hasSideTerrain(k, staticmodel::kPavedRoadSide))
  {
    cost = std::min(cost, mobility != nullptr ? mobility->prc : components::MobilityComponent::DEFAULT_COST);
  }
  else if (k >= 0 && search.interpenetrationType != nullptr)
  {
    // In type order, so that the crossing costs add up as they always did.
    for (uint32_t types = from.sideTypesTowards(k); types != 0; types &= types - 1)
    {
      const int32_t type = std::countr_zero(types);
      const staticmodel::InterpenetrationType* crossing = search.hexSideTypes[static_cast<std::size_t>(type)];
      if (type == staticmodel::kRoadSide || type == staticmodel::kRailroadSide ||
          type == staticmodel::kPavedRoadSide || crossing == nullptr)
      {
        continue;
      }
      cost += crossing->moveCostFor(search.interpenetrationType->index());
    }
  }
  if (from.getElevation() < to.getElevation())
  {
    cost += search.uphillCost;
  }
  else if (from.getElevation() > to.getElevation())
  {
    cost += search.downhillCost;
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
  return stepFrom(*search_, context, From{hex_, cost_, nearEnemy_, previous_ == nullptr}, from, to, side,
                  step);
}

bool StandardHexPath::stepFrom(const HexPathSearch& search, MoverContext& context, const From& path,
                               const staticmodel::Hex& from, const staticmodel::Hex& to, int32_t side,
                               Step& step)
{
  const int32_t neighbour = to.getIndex();
  // The facing towards a neighbour is kept by the hex; only a step to a hex further away works it out.
  const int32_t direction = side >= 0 ? from.facingOfNeighbour(side) : from.directionTo(&to);
  step.note = StepNote::None;
  context.fromHex = path.hex;
  context.toHex = neighbour;
  context.direction = direction;
  context.neighbourSide = side;
  context.fromRecord = &from;
  context.toRecord = &to;
  const StepResult result = search.movementAbility->stepResult(context, step.note);
  if (result == StepResult::Blocked)
  {
    return false;
  }
  step.cost = path.cost + stepCost(search, from, to, side);

  const float allowance = search.allowance;
  // A path near an enemy stays near one whatever the next hex, so its distance need not be asked.
  const bool nearNext = !path.nearEnemy && search.enemyDistanceAt(neighbour) < search.enemyDistanceThreshold;
  // Keeping away from every visible enemy earns the strategic bonus.
  const float limit =
      allowance > 0.001f && !nearNext && !path.nearEnemy ? allowance + search.strategicBonus : allowance;
  // The first step is always allowed when any allowance exists, however dear.
  if (!(allowance < 0.0f || step.cost <= limit || (limit > SMALLEST_ALLOWANCE && path.first)))
  {
    return false;
  }
  step.ends = limit <= step.cost || result == StepResult::EnterAndStop;
  step.canStop = result != StepResult::PassThrough;
  step.nearEnemy = nearNext || path.nearEnemy;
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
