/*
 * Tests whether a unit keeps its nerve on two dice, after being shot at or when charged, and works
 * out the odds of passing. Each request first builds a list of modifiers from the unit's
 * situation. That list then goes either to rollTest, which rolls the dice and raises an event, or
 * to passChance, which computes a probability and changes nothing. Both paths share the same list
 * builders and equivalent thresholds, so a forecast matches the real test only while the two are
 * changed together.
 */
#include "game/gamerules/Leadership.h"

#include "game/components/CoverComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/LeadershipModifierTable.h"
#include "game/staticmodel/MessageCatalogue.h"

#include <algorithm>
#include <array>

namespace gamerules
{

namespace
{

using LeadershipModifier = staticmodel::LeadershipModifierType;

// Double 1 and double 6 decide a test whatever the modifiers.
constexpr float LOWEST_PASS_CHANCE = 0.028f;
// These are 1/36 and 35/36 rounded to three decimals, the chances of one particular double and of
// anything but it.
constexpr float HIGHEST_PASS_CHANCE = 0.972f;

// The list holds pointers into the table, so the table must outlive every list built from it.
void add(LeadershipModifierList& list, const staticmodel::LeadershipModifierTable& table,
         LeadershipModifier type)
{
  list.push_back(&table.entry(static_cast<int32_t>(type)));
}

// Adds at most one entry, for the nearest friendly general. With no general found the list stays
// as it is, which differs from the poor general's entry that unmatched qualities and distances
// receive.
void addGeneral(LeadershipModifierList& list, const staticmodel::LeadershipModifierTable& table,
                uint32_t unit, logic::CombatInfo& combatInfo)
{
  int32_t distance = 0;
  int32_t quality = 0;
  if (combatInfo.nearestFriendlyGeneral(unit, nullptr, distance, quality))
  {
    list.push_back(&table.entry(generalLeadershipModifierType(quality, distance)));
  }
}

int32_t sumOf(const LeadershipModifierList& list)
{
  int32_t sum = 0;
  for (const staticmodel::LeadershipModifier* modifier : list)
  {
    sum += modifier->amount();
  }
  return sum;
}

// Null when the unit has no quality component. Both callers then use the threshold that quality 2
// would give.
const components::QualityComponent* qualityOf(const state::EntityManager& store, uint32_t unit)
{
  return logic::componentOf<components::QualityComponent>(store, unit, components::Quality);
}

// Rolls two dice against the unit's target and raises LeadershipTest; true when the unit failed.
bool rollTest(const LeadershipModifierList& modifiers, uint32_t unit, int32_t kind,
              const state::EntityManager& entityManager, scripting::EventManager& events, Die& die)
{
  // Both dice are kept apart rather than summed at once, because the doubles below are judged on
  // the faces.
  const int32_t first = die.rollD6();
  const int32_t second = die.rollD6();
  const int32_t sum = sumOf(modifiers);
  int32_t target = 3;
  if (const components::QualityComponent* quality = qualityOf(entityManager, unit))
  {
    const auto q = static_cast<int32_t>(quality->quality);
    // Higher quality lowers the score that fails. Quality 3 gives 2, so a modified total of 2 or
    // less fails; from quality 5 on it stays at 1, which an unmodified roll cannot reach, leaving
    // only double 1 to fail.
    target = q < 5 ? 5 - q : 1;
  }
  bool failed = first + second + sum <= target;
  if (first == 1 && second == 1)
  {
    // Overrides the modified total: with modifiers of +5 a double 1 totals 7, yet still fails.
    failed = true;
  }
  else if (first == 6 && second == 6)
  {
    failed = false;
  }
  // Raised for passes as well as failures, with 1 meaning failed. The kind tells listeners which
  // sort of test it was.
  events.raise(scripting::EventDataUII(scripting::events::LeadershipTest, unit, failed ? 1 : 0, kind));
  return failed;
}

// Computes the odds of rollTest without rolling. Its threshold is one higher, because rollTest
// fails at or below its target while this counts the rolls that reach the passing score. For
// quality 3 and modifiers of -1, t is 3 and a roll of 4 or more passes, 33 chances in 36; rollTest
// likewise fails rolls of 2 and 3.
float passChance(const LeadershipModifierList& modifiers, uint32_t unit,
                 const state::EntityManager& entityManager)
{
  int32_t t = 4;
  if (const components::QualityComponent* quality = qualityOf(entityManager, unit))
  {
    const auto q = static_cast<int32_t>(quality->quality);
    t = q < 5 ? 6 - q : 2;
  }
  const float chance = chanceOf2d6AtLeast(t - sumOf(modifiers));
  // The clamp stands for the deciding doubles. They matter only when the needed roll is 2 or less,
  // or above 12, where the plain chance would be 1 or 0.
  return std::clamp(chance, LOWEST_PASS_CHANCE, HIGHEST_PASS_CHANCE);
}

} // namespace

// Picks the row by quality and the entry by distance, 0 being the general's own hex. Row length is
// the general's reach: quality 3 at distance 2 gives General2AwayVeteran, but at distance 3 it
// falls back to WithGeneralPoor, as do negative distances and qualities outside 2 to 4.
int32_t generalLeadershipModifierType(int32_t quality, int32_t distance)
{
  static constexpr std::array<LeadershipModifier, 2> average = {
      LeadershipModifier::WithFriendlyGeneral, LeadershipModifier::AdjacentToFriendlyGeneral};
  static constexpr std::array<LeadershipModifier, 3> veteran = {LeadershipModifier::WithGeneralVeteran,
                                                                LeadershipModifier::AdjacentGeneralVeteran,
                                                                LeadershipModifier::General2AwayVeteran};
  static constexpr std::array<LeadershipModifier, 4> elite = {
      LeadershipModifier::WithGeneralElite, LeadershipModifier::AdjacentGeneralElite,
      LeadershipModifier::General2AwayElite, LeadershipModifier::General3AwayElite};
  const auto pick = [distance](const auto& row)
  {
    return distance >= 0 && static_cast<std::size_t>(distance) < row.size()
               ? static_cast<int32_t>(row[static_cast<std::size_t>(distance)])
               : static_cast<int32_t>(LeadershipModifier::WithGeneralPoor);
  };
  switch (quality)
  {
  case 2:
    return pick(average);
  case 3:
    return pick(veteran);
  case 4:
    return pick(elite);
  default:
    return static_cast<int32_t>(LeadershipModifier::WithGeneralPoor);
  }
}

// Losses count one by one: two strength points lost and one hit add three entries, which sumOf
// later totals. Zero counts add nothing.
LeadershipModifierList shootingLeadershipModifiers(const staticmodel::LeadershipModifierTable& table,
                                                   const LeadershipLosses& losses,
                                                   logic::CombatInfo& combatInfo,
                                                   logic::PositionInfo& positions)
{
  (void)positions;
  LeadershipModifierList list;
  addGeneral(list, table, losses.unit, combatInfo);
  for (int32_t i = 0; i < losses.strengthLost; ++i)
  {
    add(list, table, LeadershipModifier::CurrentStrengthPointLoss);
  }
  for (int32_t i = 0; i < losses.hits; ++i)
  {
    add(list, table, LeadershipModifier::HitFromShooting);
  }
  return list;
}

// Gathers the modifiers for a unit facing a charge. The charge distance matters only when it tries
// to form square, while lancers count either way.
LeadershipModifierList chargedLeadershipModifiers(const staticmodel::LeadershipModifierTable& table,
                                                  uint32_t unit, bool formingSquare, uint32_t attacker,
                                                  int32_t hexesCharged, state::EntityManager& entityManager,
                                                  logic::CombatInfo& combatInfo,
                                                  logic::PositionInfo& positions)
{
  LeadershipModifierList list;
  addGeneral(list, table, unit, combatInfo);
  const int32_t hex = positions.hexIndexOfEntity(unit);
  // A unit without a hex keeps only the general's modifier; even the lancers' entry is skipped.
  if (hex < 0)
  {
    return list;
  }
  std::vector<uint32_t> covers;
  positions.entitiesInHex(hex, components::componentBit(components::Cover), covers);
  // One entry however many covers stand in the hex. The lookup result is used without a null check
  // because the query asked only for entities with a cover component.
  if (std::any_of(covers.begin(), covers.end(),
                  [&](uint32_t id)
                  {
                    return logic::componentOf<components::CoverComponent>(entityManager, id,
                                                                          components::Cover)
                               ->softCover != components::TerrainCover::None;
                  }))
  {
    add(list, table, LeadershipModifier::InBuildings);
  }
  if (formingSquare)
  {
    add(list, table, LeadershipModifier::AttemptToFormSquare);
    // Only distances 2, 4 and 5 have an entry of their own; a charge from 3 hexes adds nothing
    // beyond the attempt itself.
    if (hexesCharged == 2)
    {
      add(list, table, LeadershipModifier::ChargedFrom2Hexes);
    }
    else if (hexesCharged == 4)
    {
      add(list, table, LeadershipModifier::ChargedFrom4Hexes);
    }
    else if (hexesCharged == 5)
    {
      add(list, table, LeadershipModifier::ChargedFrom5Hexes);
    }
  }
  const auto* charger = logic::componentOf<components::NapoleonicDefenceComponent>(
      entityManager, attacker, components::NapoleonicDefence);
  // An attacker without this component simply adds nothing.
  if (charger != nullptr && charger->troopType == components::NapoleonicTroopType::Lancers)
  {
    add(list, table, LeadershipModifier::ChargedByLancers);
  }
  return list;
}

void takeShootingLeadershipTest(const staticmodel::LeadershipModifierTable& table,
                                const LeadershipLosses& losses, state::EntityManager& entityManager,
                                logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                scripting::EventManager& events, Die& die)
{
  // The result is dropped here, so the outcome reaches the rest of the game only through the
  // event. Kind is 1 for a unit that was charging and 0 otherwise.
  rollTest(shootingLeadershipModifiers(table, losses, combatInfo, positions), losses.unit,
           losses.charging ? 1 : 0, entityManager, events, die);
}

bool takeChargedLeadershipTest(const staticmodel::LeadershipModifierTable& table, uint32_t unit,
                               uint32_t attacker, int32_t hexesCharged, state::EntityManager& entityManager,
                               logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                               scripting::EventManager& events, bool formingSquare, Die& die)
{
  const LeadershipModifierList modifiers = chargedLeadershipModifiers(
      table, unit, formingSquare, attacker, hexesCharged, entityManager, combatInfo, positions);
  // Inverted, since rollTest returns true for failure while this function returns true for a pass.
  return !rollTest(modifiers, unit, LEADERSHIP_TEST_WHEN_CHARGED, entityManager, events, die);
}

float chargedLeadershipPassChance(const staticmodel::LeadershipModifierTable& table, uint32_t unit,
                                  uint32_t attacker, int32_t hexesCharged,
                                  state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                                  logic::PositionInfo& positions, bool formingSquare)
{
  return passChance(chargedLeadershipModifiers(table, unit, formingSquare, attacker, hexesCharged,
                                               entityManager, combatInfo, positions),
                    unit, entityManager);
}

float shootingLeadershipPassChance(const staticmodel::LeadershipModifierTable& table,
                                   const LeadershipLosses& losses, state::EntityManager& entityManager,
                                   logic::CombatInfo& combatInfo, logic::PositionInfo& positions)
{
  return passChance(shootingLeadershipModifiers(table, losses, combatInfo, positions), losses.unit,
                    entityManager);
}

// The formation number indexes the list directly, so the order of names must follow the numbering.
// Numbers outside 0 to 10 give an empty string. The English name serves as the key for
// translation.
std::string formationDisplayName(int32_t formation)
{
  static constexpr std::array<const char*, 11> names = {"Line",      "Column",  "Square",   "Open Order",
                                                        "Unformed",  "Cavalry", "Deployed", "Limbered",
                                                        "Artillery", "Ship",    "Vehicle"};
  if (formation < 0 || static_cast<std::size_t>(formation) >= names.size())
  {
    return "";
  }
  return MessageCatalogue::translate(names[static_cast<std::size_t>(formation)]);
}

} // namespace gamerules
