/*
 * Judges one step of a land mover into a hex: whether it may enter, must stop there, may merely
 * pass through or is blocked, and whether it would load, merge or join something. stepResult
 * resolves the hexes, handles leaving the origin, then weighs occupants, border, terrain and enemy
 * zones, merging the partial answers with combineStepResults and returning early on Blocked.
 * plainStep is its shortcut between two empty hexes, working from values the search keeps per hex
 * in StepFacts. terrainStepResult judges an interpenetration type without a mover. Entity lists
 * are gathered in member buffers reused between calls, so one object must not be used by two
 * threads at once.
 */
#include "game/gamerules/LandMovementAbility.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/BridgeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/StepRules.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/staticmodel/World.h"

#include <bit>

namespace gamerules
{

using namespace steprules;
using components::ComponentType;
using staticmodel::HexSideTerrainEffectType;
using staticmodel::HexTerrainType;
using staticmodel::TerrainEndsMovement;

namespace
{

// Stands for no entity in links and parents, and for no side in what sideOf returns.
constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;
constexpr int32_t CHARGE = 1;
// Compared with the mover's troopCategory, which occupants also casts to logic::TroopCategory, so
// the number has to stay in step with that enum.
constexpr int32_t ARTILLERY = 2;
constexpr int32_t HEX_SIDE_TYPES = 12;

// The cast is unchecked: type must name the very component that T is. Callers test the result for
// null unless the id came from a list already filtered by that component's bit.
template <typename T> const T* get(const state::EntityManager& store, uint32_t id, ComponentType type)
{
  return static_cast<const T*>(store.getComponent(id, type));
}

bool isLeader(const components::QualityComponent* quality)
{
  return quality != nullptr && quality->leader;
}

// The side of an entity's Allegiance, NO_ENTITY without one.
uint32_t sideOf(const state::EntityManager& store, uint32_t id)
{
  const auto* allegiance = get<components::AllegianceComponent>(store, id, components::Allegiance);
  return allegiance != nullptr ? allegiance->side : NO_ENTITY;
}

// An entity without mobility, or whose mobility has no ability, counts as not seagoing.
bool isSeaUnit(const state::EntityManager& store, uint32_t id)
{
  const auto* mobility = get<components::MobilityComponent>(store, id, components::Mobility);
  return mobility != nullptr && mobility->movementAbility != nullptr &&
         mobility->movementAbility->abilityType() == MovementAbilityType::Sea;
}

bool isTransport(const components::ChildLinksComponent* links)
{
  return links != nullptr && links->transport;
}

} // namespace

// The running state of one land step.
struct LandMovementAbility::Step
{
  // Null when the mover is placed on the map rather than moved from a hex; stepResult then calls
  // placeWithoutOrigin instead of leaveFrom.
  const staticmodel::Hex* from = nullptr;
  const staticmodel::Hex* to = nullptr;
  // The from hex's side towards the target; -1 without a from hex or when not adjacent.
  int32_t d = -1;
  // What leaving the origin, or being placed, allows. It is merged with the occupants' and the
  // terrain's answers later.
  StepResult m = StepResult::Enter;
  // True while the target is water and neither a bridge along the step nor a suitable ship has
  // opened it.
  bool waterBlocked = false;
  // A bridge in the target runs along the step, so enteringTerrain leaves out the features that
  // act on the whole hex.
  bool bridgeAlong = false;
  bool edgeBlocked = false;
  bool roadMove = false;
  // The ship this step uses. occupants skips it, so that the ship does not obstruct its own
  // passenger.
  uint32_t transport = NO_ENTITY;
  // This flag and the next are gathered over all occupants that count, because the one that set
  // the note need not be the one that rules it out.
  bool leaderPresent = false;
  bool artilleryPresent = false;
};

LandMovementAbility::LandMovementAbility(const state::EntityManager& entityManager,
                                         const staticmodel::SecondaryHexTerrainTable& secondaryTerrains,
                                         const staticmodel::HexSideTerrainTable& hexSideTerrains,
                                         const logic::MoveInfo& moveInfo, logic::PositionInfo& positionInfo,
                                         const logic::EntityInfo& entityInfo, const staticmodel::Mod& mod)
    : entityManager_(entityManager), secondaryTerrains_(secondaryTerrains), hexSideTerrains_(hexSideTerrains),
      moveInfo_(moveInfo), positionInfo_(positionInfo), entityInfo_(entityInfo), mod_(mod)
{
}

// The answer is kept per hex in the facts, so the occupancy is looked up once in a search. A false
// answer is certain and lets callers skip the entity store, while true only means that a real
// query is needed.
bool LandMovementAbility::mayHoldEntities(StepFacts& facts, const staticmodel::Hex& hex) const
{
  return facts.fact(hex.getIndex(), StepFacts::Occupied,
                    [&](int32_t index)
                    {
                      // Most hexes hold nothing: their empty list answers without the entity store.
                      const std::span<const std::vector<uint32_t>> table =
                          facts.occupancy([this] { return positionInfo_.occupancyTable(); });
                      // A hex outside the table is not taken as empty; it falls through to the
                      // query below. A negative index turns into a huge number in the cast and
                      // goes the same way.
                      if (const auto at = static_cast<std::size_t>(index);
                          at < table.size() && table[at].empty())
                      {
                        return false;
                      }
                      return positionInfo_.anyEntityInHexWith(index, 0);
                    });
}

// The kept answer is filed under the hex alone, so one StepFacts must serve a single side; sharing
// it between sides would return the first side's answer to the second.
bool LandMovementAbility::claimedByOther(const MoverContext& context, int32_t hex) const
{
  if (context.facts == nullptr)
  {
    return moveInfo_.hexClaimedByOther(context.side, hex);
  }
  return context.facts->fact(hex, StepFacts::ClaimedByOther,
                             [&](int32_t index) { return moveInfo_.hexClaimedByOther(context.side, index); });
}

// Returns a reference to entities_, which every call clears and refills, so a caller must be done
// with one list before asking for the next. With facts, the entity query is skipped when the hex,
// and with withNeighbours each neighbour too, is known to be empty.
const std::vector<uint32_t>& LandMovementAbility::entitiesAt(StepFacts* facts, const staticmodel::Hex& hex,
                                                             uint64_t mask, bool withNeighbours) const
{
  entities_.clear();
  if (facts != nullptr)
  {
    bool any = mayHoldEntities(*facts, hex);
    // Stops at the first neighbour that may hold something, since one is enough to make the full
    // query necessary.
    for (int32_t d = 0; withNeighbours && !any && d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* neighbour = hex.getNeighbour(d);
      any = neighbour != nullptr && mayHoldEntities(*facts, *neighbour);
    }
    if (!any)
    {
      return entities_;
    }
  }
  if (withNeighbours)
  {
    positionInfo_.entitiesInAndAroundHex(&hex, mask, entities_);
  }
  else
  {
    positionInfo_.entitiesInHex(hex.getIndex(), mask, entities_);
  }
  return entities_;
}

// False for a hex without bridges, in contrast to everyBridgeAlong, so the two cannot be swapped.
bool LandMovementAbility::anyBridgeAlong(StepFacts* facts, const staticmodel::Hex& hex,
                                         int32_t direction) const
{
  for (uint32_t id : entitiesAt(facts, hex, components::componentBit(components::Bridge), false))
  {
    if (bridgeRunsAlong(get<components::BridgeComponent>(entityManager_, id, components::Bridge)->direction,
                        direction))
    {
      return true;
    }
  }
  return false;
}

// True for a hex without bridges. leaveFrom relies on this: an origin with no bridge is not closed
// by the test, and one bridge running another way is enough to close it.
bool LandMovementAbility::everyBridgeAlong(StepFacts* facts, const staticmodel::Hex& hex,
                                           int32_t direction) const
{
  for (uint32_t id : entitiesAt(facts, hex, components::componentBit(components::Bridge), false))
  {
    if (!bridgeRunsAlong(get<components::BridgeComponent>(entityManager_, id, components::Bridge)->direction,
                         direction))
    {
      return false;
    }
  }
  return true;
}

// False without a side record, for a negative index and for a hex beyond the end of the visibility
// list, so whatever is not recorded as visible counts as unseen.
bool LandMovementAbility::visibleTo(const MoverContext& context, int32_t hex) const
{
  if (context.sideRecord == nullptr || hex < 0)
  {
    return false;
  }
  const auto index = static_cast<std::size_t>(hex);
  return index < context.sideRecord->visibleHexes.size() && context.sideRecord->visibleHexes[index];
}

// Works out step.m from what the origin imposes. It may also clear waterBlocked and set transport,
// so it has to run before stepResult tests the water and before occupants skips the ship.
void LandMovementAbility::leaveFrom(const MoverContext& context, Step& step, StepNote& note) const
{
  (void)note;
  const staticmodel::Hex& from = *step.from;
  // Something in the hex that holds whoever stands there.
  for (uint32_t id :
       entitiesAt(context.facts, from, components::componentBit(components::Obstruction), context.isLarge()))
  {
    // An obstruction that acts on leaving as well lets the mover go, but just one hex. For a large
    // mover the obstructions in the neighbouring hexes count too.
    if (get<components::ObstructionComponent>(entityManager_, id, components::Obstruction)->endsMovement ==
        components::TerrainEndsMovement::OnEnterAndLeave)
    {
      step.m = StepResult::EnterAndStop;
    }
  }
  // Disembarking from a ship that faces the step, onto water next to a shore.
  if (terrainIs(from, HexTerrainType::Water) && terrainIs(*step.to, HexTerrainType::Water))
  {
    occupantList_ = entitiesAt(context.facts, from, components::componentBit(components::ChildLinks), false);
    for (uint32_t id : occupantList_)
    {
      // The ship must be another entity than the mover, a transport, a sea unit, and face exactly
      // the side the step crosses.
      const auto* facing = get<components::FacingComponent>(entityManager_, id, components::Facing);
      if (id == context.mover ||
          !isTransport(get<components::ChildLinksComponent>(entityManager_, id, components::ChildLinks)) ||
          !isSeaUnit(entityManager_, id) || facing == nullptr ||
          facingFromVector(facing->direction) != step.d)
      {
        continue;
      }
      // The target water hex needs at least one open or beach neighbour, otherwise the ship offers
      // no way out.
      bool shore = false;
      for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
      {
        const staticmodel::Hex* neighbour = step.to->getNeighbour(d);
        shore = shore || (neighbour != nullptr && (terrainIs(*neighbour, HexTerrainType::Open) ||
                                                   terrainIs(*neighbour, HexTerrainType::Beach)));
      }
      if (shore)
      {
        // The mover may cross this water hex but not end its move on it, so it has to go on to the
        // shore.
        step.m = combineStepResults(step.m, StepResult::PassThrough);
        step.waterBlocked = false;
        step.transport = id;
      }
    }
  }
  // Under rule 1 a mover that starts in a hex claimed by another side gets one hex and must stop.
  // Rule 2 has no part here; it acts on entering, in zonesOfControl.
  if (context.zoneOfControlRule == 1 && claimedByOther(context, from.getIndex()))
  {
    step.m = combineStepResults(step.m, StepResult::EnterAndStop);
  }
  bool held = false;
  // Features are examined just when nothing above has restricted the step, because the loop
  // assigns step.m outright and would otherwise overwrite a stricter answer.
  if (step.m == StepResult::Enter)
  {
    // Each bit set stands for one hex side type. countr_zero gives the lowest and types &= types -
    // 1 clears it: from binary 101000 the loop takes type 3, then type 5, then ends.
    for (uint32_t types = from.sideTypesOnAnySide(); types != 0; types &= types - 1)
    {
      const int32_t type = std::countr_zero(types);
      const staticmodel::HexSideTerrainSpec* feature = hexSideTerrains_.spec(type);
      if (feature == nullptr || feature->effectType() != HexSideTerrainEffectType::HexTerrain)
      {
        continue;
      }
      if (feature->hexTerrainEffect() == TerrainEndsMovement::OnEnterAndLeave)
      {
        // A bridge in the step's direction lifts the feature's hold entirely. Either way the first
        // feature of this kind settles the matter and the remaining types are not looked at.
        step.m = anyBridgeAlong(context.facts, from, context.direction) ? StepResult::Enter
                                                                        : StepResult::EnterAndStop;
        break;
      }
      // A feature closed to the mover's type does not block at once: held is weighed against the
      // bridges below.
      if (context.interpenetrationType != nullptr &&
          codeFor(feature->interpenetrationType(), context.interpenetrationType) == StepResult::Blocked)
      {
        held = true;
        break;
      }
    }
  }
  // Leaving water, or a hex whose feature is closed to the mover, is refused when a bridge there
  // runs another way. This replaces whatever step.m held, including the PassThrough given by a
  // ship.
  if ((terrainIs(from, HexTerrainType::Water) || held) &&
      !everyBridgeAlong(context.facts, from, context.direction))
  {
    step.m = StepResult::Blocked;
  }
  // The road must leave the origin through the side being crossed; a road elsewhere in the hex
  // does not count. Without a direction there is no road move, which also keeps -1 from being used
  // as a side.
  step.roadMove =
      context.direction >= 0 && (from.hasSideTerrain(context.direction, staticmodel::kRoadSide) ||
                                 from.hasSideTerrain(context.direction, staticmodel::kPavedRoadSide));
}

// Lets a mover without an origin onto a water hex by way of a ship there. Other targets need
// nothing from it, and if no ship fits, waterBlocked stays set and stepResult blocks the step.
void LandMovementAbility::placeWithoutOrigin(const MoverContext& context, Step& step, StepNote& note) const
{
  if (!terrainIs(*step.to, HexTerrainType::Water))
  {
    return;
  }
  occupantList_ =
      entitiesAt(context.facts, *step.to, components::componentBit(components::ChildLinks), false);
  for (uint32_t id : occupantList_)
  {
    const auto* links = get<components::ChildLinksComponent>(entityManager_, id, components::ChildLinks);
    if (id == context.mover || !isTransport(links) || !isSeaUnit(entityManager_, id))
    {
      continue;
    }
    bool aboard = false;
    bool freePlace = false;
    for (const components::ChildLink& link : links->links)
    {
      aboard = aboard || link.entity == context.mover;
      // Permanent links never count as free places, even when they are empty.
      freePlace = freePlace || (!link.permanent && link.entity == NO_ENTITY);
    }
    // A mover already aboard is accepted whatever the ship's side, but a free place counts only on
    // a ship of the mover's own side. The first ship that fits is taken.
    if (aboard || (freePlace && sideOf(entityManager_, id) == context.side))
    {
      step.m = combineStepResults(step.m, StepResult::Enter);
      step.waterBlocked = false;
      step.transport = id;
      // A mover already aboard has nothing to load, so its note stays None.
      if (!aboard)
      {
        note = StepNote::Load;
      }
      return;
    }
  }
}

// Merges the answers of everything standing in the target, and for a large mover around it, and
// sets the note for what the mover would do there. The note is provisional: stepResult may still
// withdraw it using leaderPresent and artilleryPresent.
StepResult LandMovementAbility::occupants(const MoverContext& context, Step& step, StepNote& note) const
{
  // Without an interpenetration type there is nothing to look up, so occupants neither hinder the
  // step nor set a note.
  if (context.interpenetrationType == nullptr)
  {
    return StepResult::Enter;
  }
  StepResult o = StepResult::Enter;
  occupantList_ = entitiesAt(context.facts, *step.to, components::componentBit(components::Obstruction),
                             context.isLarge());
  if (occupantList_.empty())
  {
    return o;
  }
  const bool moverIsLeader = isLeader(context.quality);
  const bool moverIsArtillery = context.troopCategory == ARTILLERY;
  // The mover's side of the merge test is the same for each occupant, so it is filled once before
  // the loop.
  logic::MergeMover mergeMover;
  mergeMover.category = static_cast<logic::TroopCategory>(context.troopCategory);
  mergeMover.strength = context.hitPoints;
  mergeMover.rangedWeapon = context.rangedWeapon;
  mergeMover.side = context.side;
  mergeMover.sideSpec = context.sideSpec;
  mergeMover.quality = context.quality;
  mergeMover.childLinks = context.childLinks;
  mergeMover.disrupted = context.disrupted;
  mergeMover.blueprint = context.blueprint;

  for (uint32_t id : occupantList_)
  {
    const auto* obstruction =
        get<components::ObstructionComponent>(entityManager_, id, components::Obstruction);
    const auto* parent = get<components::ParentLinkComponent>(entityManager_, id, components::ParentLink);
    // These do not count: the mover itself, the ship in use, things without a type, things carried
    // by a parent, airborne units, and on a road move obstructions with ro set. They also leave
    // the note and both presence flags alone.
    if (id == context.mover || id == step.transport || obstruction->interpenetrationType == nullptr ||
        (parent != nullptr && parent->parent != NO_ENTITY) || positionInfo_.isAirborne(id) ||
        (step.roadMove && obstruction->ro))
    {
      continue;
    }
    // A mover that is being placed never merges, because merging needs an origin hex.
    const bool merge = context.fromHex >= 0 && entityInfo_.canMergeInto(mergeMover, id);
    const StepResult c = codeFor(obstruction->interpenetrationType, context.interpenetrationType);
    // An obstruction that ends movement tightens Enter to EnterAndStop. PassThrough and Blocked
    // are kept as they are, so it never loosens a stricter code.
    const StepResult r = obstruction->endsMovement != components::TerrainEndsMovement::None &&
                                 (c == StepResult::Enter || c == StepResult::EnterAndStop)
                             ? StepResult::EnterAndStop
                             : c;
    const uint32_t occupantSide = sideOf(entityManager_, id);
    // An occupant without a side is not an enemy, so ordinary obstacles are judged by their code
    // alone.
    const bool enemy = occupantSide != NO_ENTITY && occupantSide != context.side;
    const bool leader = isLeader(get<components::QualityComponent>(entityManager_, id, components::Quality));
    const auto* links = get<components::ChildLinksComponent>(entityManager_, id, components::ChildLinks);
    bool canLoad = false;
    // Loading is considered only while no note is set, so the first transport with room wins. Its
    // side must be the mover's or none.
    if (isTransport(links) && note == StepNote::None && context.loadable &&
        (occupantSide == NO_ENTITY || occupantSide == context.side))
    {
      int32_t carried = 0;
      bool freePlace = false;
      for (const components::ChildLink& link : links->links)
      {
        if (!link.permanent)
        {
          freePlace = freePlace || link.entity == NO_ENTITY;
          carried += link.entity != NO_ENTITY ? 1 : 0;
        }
      }
      const int32_t capacity = links->transporterSpec != nullptr ? links->transporterSpec->capacity : 1;
      // Both tests are needed. With capacity 2 and three ordinary places, one taken gives carried
      // 1 and loading is possible; two taken give 2 < 2, which is false, although a place is still
      // empty.
      canLoad = freePlace && carried < capacity;
    }

    if (r == StepResult::Enter)
    {
      // Even where the code would let the mover in freely, an enemy closes the hex. The exception
      // is a leader in a mod that uses action points.
      if (enemy && !(leader && mod_.usesActionPoints()))
      {
        o = StepResult::Blocked;
      }
    }
    else
    {
      // An occupant counts here if it is drawn as static, if there is no fog, if the side sees the
      // hex, or if its model shows under fog. Otherwise it leaves o unchanged, so the step is not
      // restricted by something the side cannot see.
      const bool known =
          entityManager_.hasAllComponents(id, components::componentBit(components::StaticDraw)) ||
          !context.fog || visibleTo(context, step.to->getIndex()) ||
          [&]
      {
        const auto* draw = get<components::ModelDrawComponent>(entityManager_, id, components::ModelDraw);
        return draw != nullptr && draw->visibleUnderFog;
      }();
      if (known)
      {
        const auto* weapon =
            get<components::CloseWeaponComponent>(entityManager_, id, components::CloseWeapon);
        const bool minefield = weapon != nullptr && weapon->spec != nullptr && weapon->spec->isMinefield();
        const bool armed = weapon != nullptr || entityManager_.hasAllComponents(
                                                    id, components::componentBit(components::RangedWeapon));
        const staticmodel::Era era = mod_.era();
        // Enemy minefields and leaders are left to the branches below, where their own code
        // decides.
        if (enemy && !minefield && !leader)
        {
          o = StepResult::Blocked;
        }
        else if (canLoad || merge)
        {
          // Loading or merging takes the place of the occupant's code r, so a unit that would
          // block the hex can still be joined. The merge with o keeps a Blocked from an earlier
          // occupant.
          o = combineStepResults(o, StepResult::EnterAndStop);
        }
        else if (armed || !(enemy && leader) || era > staticmodel::Era::ACW ||
                 era == staticmodel::Era::Medieval)
        {
          // An unarmed enemy leader alone does not hold a hex in the earlier eras.
          o = combineStepResults(o, r);
        }
      }
    }

    const bool hasHitPoints =
        entityManager_.hasAllComponents(id, components::componentBit(components::HitPoints));
    // The mover's kind picks one line of notes: a leader never loads or merges here, and neither
    // does artillery.
    if (moverIsLeader)
    {
      if (entityInfo_.leaderVariantBlueprint(id) != nullptr)
      {
        note = StepNote::JoinLeader;
      }
      else if (hasHitPoints)
      {
        // A leader that cannot join this unit may pass it but not end its move in the same hex.
        o = combineStepResults(o, StepResult::PassThrough);
      }
    }
    else if (moverIsArtillery)
    {
      if (entityInfo_.artilleryVariantBlueprint(id) != nullptr)
      {
        note = StepNote::AttachArtillery;
      }
      else if (!mod_.usesActionPoints() && hasHitPoints)
      {
        // Artillery that cannot attach is limited in the same way, but not in mods that use action
        // points.
        o = combineStepResults(o, StepResult::PassThrough);
      }
    }
    else if (canLoad)
    {
      note = StepNote::Load;
    }
    else if (merge)
    {
      // Unlike loading, merging does not ask whether a note is set: a transport found first gives
      // Load, and a merge partner found after it turns that into Merge.
      note = StepNote::Merge;
    }
    step.leaderPresent = step.leaderPresent || leader;
    step.artilleryPresent =
        step.artilleryPresent || entityInfo_.troopCategory(id) == logic::TroopCategory::Artillery;
  }
  return o;
}

// Adds the features lying on the border being crossed. Those that act on the whole hex are left
// out because leaveFrom and enteringTerrain handle them. Without an adjacent origin no border is
// crossed and o comes back unchanged.
StepResult LandMovementAbility::borderFeatures(const MoverContext& context, const Step& step,
                                               StepResult o) const
{
  if (step.d < 0 || context.interpenetrationType == nullptr)
  {
    return o;
  }
  for (uint32_t types = step.from->sideTypesTowards(step.d); types != 0; types &= types - 1)
  {
    const staticmodel::HexSideTerrainSpec* feature = hexSideTerrains_.spec(std::countr_zero(types));
    if (feature != nullptr && feature->effectType() != HexSideTerrainEffectType::HexTerrain)
    {
      o = combineStepResults(o, codeFor(feature->interpenetrationType(), context.interpenetrationType));
    }
  }
  return o;
}

// Depends on the origin hex alone, which is what allows plainStep to keep its answer per hex. A
// mover without an origin is not restricted.
StepResult LandMovementAbility::leavingTerrain(const staticmodel::Hex* from)
{
  if (from == nullptr)
  {
    return StepResult::Enter;
  }
  if (secondaryIsImpassable(from))
  {
    return StepResult::Blocked;
  }
  if (secondaryEndsMovement(from) == TerrainEndsMovement::OnEnterAndLeave)
  {
    return StepResult::EnterAndStop;
  }
  return StepResult::Enter;
}

// Splits the target's terrain answer in two: base, which with overrides set replaces the origin's
// leaving rule, and rest, which is merged in either case. Keeping them apart lets plainStep store
// both without knowing the origin.
LandMovementAbility::Entering LandMovementAbility::enteringTerrain(const MoverContext& context,
                                                                   const staticmodel::Hex& to,
                                                                   bool bridgeAlong) const
{
  Entering e;
  if (secondaryIsImpassable(&to))
  {
    e.overrides = true;
    e.base = StepResult::Blocked;
  }
  else if (secondaryEndsMovement(&to) != TerrainEndsMovement::None)
  {
    e.overrides = true;
    e.base = StepResult::EnterAndStop;
  }
  StepResult& t = e.rest;
  if (const staticmodel::SecondaryHexTerrainSpec* secondary = to.getSecondaryTerrain();
      secondary != nullptr && context.interpenetrationType != nullptr)
  {
    t = combineStepResults(t, codeFor(secondary->interpenetrationType(), context.interpenetrationType));
  }
  // A mover on the bridge does not touch the features that fill the hex, so neither their codes
  // nor their stops apply.
  if (!bridgeAlong)
  {
    for (uint32_t types = to.sideTypesOnAnySide(); types != 0; types &= types - 1)
    {
      const staticmodel::HexSideTerrainSpec* feature = hexSideTerrains_.spec(std::countr_zero(types));
      if (feature == nullptr || feature->effectType() != HexSideTerrainEffectType::HexTerrain)
      {
        continue;
      }
      if (context.interpenetrationType != nullptr)
      {
        t = combineStepResults(t, codeFor(feature->interpenetrationType(), context.interpenetrationType));
      }
      if (feature->hexTerrainEffect() != TerrainEndsMovement::None)
      {
        t = combineStepResults(t, StepResult::EnterAndStop);
      }
    }
  }
  return e;
}

// Every partial answer merges by combineStepResults, which is commutative and associative over the
// four results, so the halves may be merged in any order.
StepResult LandMovementAbility::terrain(const MoverContext& context, const Step& step) const
{
  const Entering e = enteringTerrain(context, *step.to, step.bridgeAlong);
  // The origin's rule counts just when the target has no override. If leaving alone would give
  // EnterAndStop and the target is impassable, base makes it Blocked and the leaving rule is not
  // consulted.
  StepResult t = combineStepResults(e.overrides ? e.base : leavingTerrain(step.from), e.rest);
  if (mod_.hillsEndMovement() && step.from != nullptr && step.to->getElevation() > step.from->getElevation())
  {
    // Climbing ends the move, but never opens a hex that is closed: it merges like every other
    // terrain rule, so Blocked stays Blocked.
    t = combineStepResults(t, StepResult::EnterAndStop);
  }
  return t;
}

// Applies the enemy zones last, to a result that is not Blocked. A charge wants to end beside an
// enemy, so a zone stops it there; other moves follow zoneOfControlRule, and a value other than 1
// or 2 leaves the result unchanged.
StepResult LandMovementAbility::zonesOfControl(const MoverContext& context, const Step& step,
                                               StepResult result) const
{
  const int32_t to = step.to->getIndex();
  bool z = false;
  // A large mover is tested by its neighbouring hexes as well as by its size's own queries, and
  // under fog only visible enemies' zones are asked for.
  const auto zoneAt = [&](int32_t hex)
  {
    if (!context.isLarge())
    {
      return context.fog ? moveInfo_.hexInVisibleEnemyZone(context.side, hex)
                         : moveInfo_.hexClaimedByOther(context.side, hex);
    }
    return context.fog ? moveInfo_.neighbourInVisibleEnemyZone(context.side, hex)
                       : moveInfo_.neighbourInEnemyZone(context.side, hex);
  };
  // The kept answer is filed by hex only, yet it depends on side, fog and size. These must
  // therefore stay the same for as long as the facts are used.
  z = context.facts != nullptr ? context.facts->fact(to, StepFacts::InEnemyZone, zoneAt) : zoneAt(to);
  if (context.purpose == CHARGE)
  {
    if (z)
    {
      return combineStepResults(result, StepResult::EnterAndStop);
    }
    // Away from enemy zones a charging large mover may only pass through; the search for enemies
    // without a zone below is not made for it.
    if (context.isLarge())
    {
      return combineStepResults(result, StepResult::PassThrough);
    }
    // A charge may also end next to a living enemy that exerts no zone of control.
    bool enemyWithoutZone = false;
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount && !enemyWithoutZone; ++d)
    {
      const staticmodel::Hex* neighbour = step.to->getNeighbour(d);
      if (neighbour == nullptr)
      {
        continue;
      }
      for (uint32_t id : entitiesAt(context.facts, *neighbour,
                                    components::componentBit(components::HitPoints) |
                                        components::componentBit(components::Allegiance),
                                    false))
      {
        const auto* hits = get<components::HitPointsComponent>(entityManager_, id, components::HitPoints);
        const uint32_t side = sideOf(entityManager_, id);
        // The enemy must have hit points left and no zone of control. One with a zone is already
        // covered by z, and a dead one gives a charge no reason to stop.
        if (side != context.side && hits->current > 0 && !hits->zoc)
        {
          enemyWithoutZone = true;
          break;
        }
      }
    }
    // Without an enemy next to it the hex is no place to end a charge, though the charge may run
    // on through it.
    return enemyWithoutZone ? result : combineStepResults(result, StepResult::PassThrough);
  }
  if (z && context.zoneOfControlRule == 2)
  {
    return StepResult::Blocked;
  }
  if (z && context.zoneOfControlRule == 1)
  {
    return combineStepResults(result, StepResult::EnterAndStop);
  }
  return result;
}

namespace
{

// The per-hex value plainStep keeps in the search's facts: what leaving and entering an empty hex
// add, and whether it may not be entered at all.
constexpr uint16_t PLAIN_KNOWN = 0x8000;
// Positions inside the packed value: bits 0-1 leaving, 2 overrides, 3-4 base, 5-6 rest, 7 blocked,
// 8-9 held. The known bit at the top keeps a worked-out value from being 0, which means not
// computed yet.
constexpr int32_t PLAIN_LEAVING = 0;
constexpr int32_t PLAIN_OVERRIDES = 2;
constexpr int32_t PLAIN_BASE = 3;
constexpr int32_t PLAIN_REST = 5;
constexpr int32_t PLAIN_BLOCKED = 7;
constexpr int32_t PLAIN_HELD = 8;

// Reads back what plainBits stored. A result numbered 3 at shift 5 is stored as 0x60, and (0x60 >>
// 5) & 3 gives 3 again.
StepResult plainField(uint16_t value, int32_t shift)
{
  return static_cast<StepResult>((value >> shift) & 3);
}

// The result must fit in two bits; a fifth StepResult would spill into the next field and corrupt
// it.
uint16_t plainBits(StepResult result, int32_t shift)
{
  return static_cast<uint16_t>(static_cast<uint32_t>(result) << shift);
}

} // namespace

// Gives the answer of the full path for two hexes where nothing stands. It needs facts, and the
// caller must have ruled out large movers, charges and occupants, since none of these is looked at
// here.
StepResult LandMovementAbility::plainStep(const MoverContext& context, const staticmodel::Hex& from,
                                          const staticmodel::Hex& to, int32_t d, StepNote& note) const
{
  const auto valueOf = [&](const staticmodel::Hex& hex)
  {
    // The value also depends on the mover's type, side and zone rule, so the facts must belong to
    // a single mover and set of rules.
    uint16_t& value = context.facts->value(hex.getIndex());
    if (value == 0)
    {
      // What stepResult works out for a hex where nothing stands: no bridge, no transport, no
      // occupant, so the step's direction plays no part.
      Step step;
      // The hex stands in as its own target because leaveFrom reads step.to. With no ship in the
      // hex the target has no effect on step.m.
      step.from = &hex;
      step.to = &hex;
      StepNote ignored = StepNote::None;
      leaveFrom(context, step, ignored);
      const Entering e = enteringTerrain(context, hex, false);
      // Water is closed outright here: what could open it, a bridge or a ship, is an entity, and
      // the hex holds none.
      const bool blocked = isImpassableOrBlocked(hex) || terrainIs(hex, HexTerrainType::Water);
      value = static_cast<uint16_t>(PLAIN_KNOWN | plainBits(leavingTerrain(&hex), PLAIN_LEAVING) |
                                    (e.overrides ? 1u << PLAIN_OVERRIDES : 0u) |
                                    plainBits(e.base, PLAIN_BASE) | plainBits(e.rest, PLAIN_REST) |
                                    (blocked ? 1u << PLAIN_BLOCKED : 0u) | plainBits(step.m, PLAIN_HELD));
    }
    return value;
  };
  // The target is checked first, so a closed one ends the step before the origin's value has to be
  // worked out.
  const uint16_t target = valueOf(to);
  if ((target & (1u << PLAIN_BLOCKED)) != 0)
  {
    return StepResult::Blocked;
  }
  const uint16_t origin = valueOf(from);
  Step step;
  step.from = &from;
  step.to = &to;
  step.d = d;
  // Most borders carry no feature.
  StepResult result =
      from.sideTypesTowards(d) != 0 ? borderFeatures(context, step, StepResult::Enter) : StepResult::Enter;
  // The stored parts are merged as in the full path: held is step.m, then base or leaving, then
  // rest. A rule added to leaveFrom or enteringTerrain gets here through the stored value, but one
  // added to terrain must be repeated here.
  result = combineStepResults(result, plainField(origin, PLAIN_HELD));
  result =
      combineStepResults(result, (target & (1u << PLAIN_OVERRIDES)) != 0 ? plainField(target, PLAIN_BASE)
                                                                         : plainField(origin, PLAIN_LEAVING));
  result = combineStepResults(result, plainField(target, PLAIN_REST));
  // Climbing compares two hexes, so it cannot be part of the value kept for one.
  if (mod_.hillsEndMovement() && to.getElevation() > from.getElevation())
  {
    result = combineStepResults(result, StepResult::EnterAndStop);
  }
  if (result == StepResult::Blocked)
  {
    return StepResult::Blocked;
  }
  (void)note;
  return zonesOfControl(context, step, result);
}

// Answers for one step and always resets note first, so a note left by an earlier step does not
// carry over. On a Blocked result the note may still be set and means nothing.
StepResult LandMovementAbility::stepResult(const MoverContext& context, StepNote& note) const
{
  note = StepNote::None;
  Step step;
  // Records handed in by the search spare the lookup by index. Without an origin the step is a
  // placement; without a target it is Blocked.
  step.from = context.fromRecord != nullptr ? context.fromRecord : context.world->hexAt(context.fromHex);
  step.to = context.toRecord != nullptr ? context.toRecord : context.world->hexAt(context.toHex);
  if (step.to == nullptr)
  {
    return StepResult::Blocked;
  }
  // The side given by the caller is trusted when it is not negative; otherwise it is worked out
  // from the two hexes.
  step.d = step.from == nullptr         ? -1
           : context.neighbourSide >= 0 ? context.neighbourSide
                                        : step.from->directionOfNeighbour(step.to);
  // Between two empty hexes a small mover that does not charge meets only the terrain and the zones,
  // which the search keeps per hex.
  if (context.facts != nullptr && step.from != nullptr && !context.isLarge() && context.purpose != CHARGE &&
      !mayHoldEntities(*context.facts, *step.from) && !mayHoldEntities(*context.facts, *step.to))
  {
    return plainStep(context, *step.from, *step.to, step.d, note);
  }

  // Must be set before the bridges, leaveFrom and placeWithoutOrigin are consulted, because each
  // of them can only clear it.
  step.waterBlocked = terrainIs(*step.to, HexTerrainType::Water);
  for (uint32_t id : entitiesAt(context.facts, *step.to, components::componentBit(components::Bridge), false))
  {
    if (bridgeRunsAlong(get<components::BridgeComponent>(entityManager_, id, components::Bridge)->direction,
                        step.d))
    {
      step.waterBlocked = false;
      step.bridgeAlong = true;
    }
  }
  // A large mover also needs the hexes around the target to be passable.
  step.edgeBlocked = context.isLarge() && !neighboursPassable(*step.to);
  if (step.from != nullptr)
  {
    leaveFrom(context, step, note);
  }
  else
  {
    placeWithoutOrigin(context, step, note);
  }
  // Tested only after the origin was handled, since a ship found there can open the water.
  if (step.edgeBlocked || isImpassableOrBlocked(*step.to) || step.waterBlocked)
  {
    return StepResult::Blocked;
  }

  StepResult o = occupants(context, step, note);
  o = borderFeatures(context, step, o);
  // Joining a leader is pointless where an occupant is already a leader, and likewise for
  // artillery. This has to wait until all occupants have been seen.
  if ((note == StepNote::JoinLeader && step.leaderPresent) ||
      (note == StepNote::AttachArtillery && step.artilleryPresent))
  {
    note = StepNote::None;
  }
  if (o == StepResult::Blocked)
  {
    return StepResult::Blocked;
  }
  // Zones are left out until the merged result is known not to be Blocked, which saves their
  // queries for closed hexes.
  StepResult result = combineStepResults(step.m, combineStepResults(o, terrain(context, step)));
  if (result == StepResult::Blocked)
  {
    return StepResult::Blocked;
  }
  result = zonesOfControl(context, step, result);
  // A charge cannot end by climbing into a transport, so a stop that would load is refused.
  if (result == StepResult::EnterAndStop && note == StepNote::Load && context.purpose == CHARGE)
  {
    return StepResult::Blocked;
  }
  return result;
}

// Judges the ground without a mover, so occupants, enemy zones and the climbing rule play no part;
// of what stands in the hex, only bridges, static obstructions and minefields count.
StepResult LandMovementAbility::terrainStepResult(const staticmodel::InterpenetrationType* type,
                                                  int32_t fromHex, int32_t toHex,
                                                  const staticmodel::World& world, bool large,
                                                  const components::ChildLinksComponent* childLinks) const
{
  (void)childLinks;
  const staticmodel::Hex* from = world.hexAt(fromHex);
  const staticmodel::Hex* to = world.hexAt(toHex);
  if (to == nullptr)
  {
    return StepResult::Blocked;
  }
  const int32_t d = from != nullptr ? from->directionOfNeighbour(to) : -1;
  // No facts exist here, so the bridges are queried directly. They matter only for a water target,
  // as the test before it shows.
  if ((large && !neighboursPassable(*to)) || isImpassableOrBlocked(*to) ||
      (terrainIs(*to, HexTerrainType::Water) && !anyBridgeAlong(nullptr, *to, d)))
  {
    return StepResult::Blocked;
  }
  StepResult e = StepResult::Enter;
  if (type != nullptr)
  {
    // d >= 0 also guarantees that from is not null, which the border test below relies on. Without
    // an adjacent origin the loop does not run at all, so the target's own hex features are
    // skipped too.
    for (int32_t sideType = 0; d >= 0 && sideType < HEX_SIDE_TYPES; ++sideType)
    {
      const staticmodel::HexSideTerrainSpec* feature = hexSideTerrains_.spec(sideType);
      if (feature == nullptr)
      {
        continue;
      }
      if (feature->effectType() == HexSideTerrainEffectType::HexTerrain)
      {
        if (to->hasSideTerrainOnAnySide(sideType))
        {
          e = combineStepResults(e, codeFor(feature->interpenetrationType(), type));
          if (feature->hexTerrainEffect() != TerrainEndsMovement::None)
          {
            e = combineStepResults(e, StepResult::EnterAndStop);
          }
        }
      }
      else if (from->hasSideTerrainTowards(sideType, d))
      {
        e = combineStepResults(e, codeFor(feature->interpenetrationType(), type));
      }
    }
    e = combineStepResults(e, codeFor(moveInfo_.staticInterpenetrationAt(toHex), type));
    if (e == StepResult::Blocked)
    {
      return StepResult::Blocked;
    }
  }
  // Lies outside the type test, so a minefield closes the hex even when no interpenetration type
  // was given.
  if (moveInfo_.isMinefieldHex(toHex))
  {
    return StepResult::Blocked;
  }
  const bool g = secondaryEndsMovement(to) != TerrainEndsMovement::None;
  const bool f = secondaryEndsMovement(from) == TerrainEndsMovement::OnEnterAndLeave;
  // One rule forbids stopping in the hex and another demands it, so no legal step is left. With e
  // PassThrough and g true, the answer is Blocked.
  if (e == StepResult::PassThrough && (g || f))
  {
    return StepResult::Blocked;
  }
  if (g || f || e == StepResult::EnterAndStop)
  {
    return StepResult::EnterAndStop;
  }
  return e == StepResult::PassThrough ? StepResult::PassThrough : StepResult::Enter;
}

} // namespace gamerules
