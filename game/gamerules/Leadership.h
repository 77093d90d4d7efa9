// Leadership tests of the Napoleonic rules: a unit that loses strength to fire, or that is charged,
// rolls two six-sided dice plus the mod's leadership modifiers against a target set by its quality,
// and falters when it fails. Also the pass-chance estimates that close combat weighs closing fire
// with, and the names of the formations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace logic
{
class CombatInfo;
class PositionInfo;
} // namespace logic
namespace scripting
{
class EventManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class LeadershipModifier;
class LeadershipModifierTable;
} // namespace staticmodel

namespace gamerules
{

class Die;

// What a volley did to the unit that takes the test after it.
struct LeadershipLosses
{
  uint32_t attacker = 0xFFFFFFFF;
  // The unit that takes the test.
  uint32_t unit = 0xFFFFFFFF;
  int32_t hits = 0;
  int32_t strengthLost = 0;
  // The tested unit was charging when it was shot.
  bool charging = false;
};

// The kind LeadershipTest reports for a test when charged (after shooting it is 0, or 1 for a unit
// shot while charging).
inline constexpr int32_t LEADERSHIP_TEST_WHEN_CHARGED = 2;

using LeadershipModifierList = std::vector<const staticmodel::LeadershipModifier*>;

// The general's modifier type for a general of quality q that many hexes away.
int32_t generalLeadershipModifierType(int32_t quality, int32_t distance);

LeadershipModifierList shootingLeadershipModifiers(const staticmodel::LeadershipModifierTable& table,
                                                   const LeadershipLosses& losses,
                                                   logic::CombatInfo& combatInfo,
                                                   logic::PositionInfo& positions);
LeadershipModifierList chargedLeadershipModifiers(const staticmodel::LeadershipModifierTable& table,
                                                  uint32_t unit, bool formingSquare, uint32_t attacker,
                                                  int32_t hexesCharged, state::EntityManager& entityManager,
                                                  logic::CombatInfo& combatInfo,
                                                  logic::PositionInfo& positions);

// Rolls the test after shooting and raises LeadershipTest with its outcome.
void takeShootingLeadershipTest(const staticmodel::LeadershipModifierTable& table,
                                const LeadershipLosses& losses, state::EntityManager& entityManager,
                                logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                scripting::EventManager& events, Die& die);
// Rolls the test when charged, raises LeadershipTest, and answers true when the unit passed.
bool takeChargedLeadershipTest(const staticmodel::LeadershipModifierTable& table, uint32_t unit,
                               uint32_t attacker, int32_t hexesCharged, state::EntityManager& entityManager,
                               logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                               scripting::EventManager& events, bool formingSquare, Die& die);

// The chance of passing, between 0.028 and 0.972 (double 1 always fails, double 6 always passes);
// no die is drawn.
float chargedLeadershipPassChance(const staticmodel::LeadershipModifierTable& table, uint32_t unit,
                                  uint32_t attacker, int32_t hexesCharged,
                                  state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                                  logic::PositionInfo& positions, bool formingSquare);
float shootingLeadershipPassChance(const staticmodel::LeadershipModifierTable& table,
                                   const LeadershipLosses& losses, state::EntityManager& entityManager,
                                   logic::CombatInfo& combatInfo, logic::PositionInfo& positions);

// The translated name of a NapoleonicFormation ("Line" ... "Vehicle"); empty out of range.
std::string formationDisplayName(int32_t formation);

} // namespace gamerules
