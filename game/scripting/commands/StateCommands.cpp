/*
 * Carries out the script commands that change the game's state, from victory and spawning to AI
 * orders and action points. registerCommands binds each command name to a lambda that captures
 * this object, and the destructor takes them out again by owner. Component lookups by entity id
 * can yield null and are tested before use, as are the camera, user interface, planner and similar
 * helpers. Where a handler itself announces a change, it writes the state first and raises the
 * event afterwards, so listeners see the new values.
 */
#include "game/scripting/commands/StateCommands.h"

#include "game/armies/DeploymentPlanner.h"
#include "game/components/AIComponent.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"
#include "game/state/SpawnableManager.h"
#include "game/state/Spawner.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/ControlPointSystem.h"
#include "game/utils/InternedString.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace scripting
{

namespace
{

using components::ComponentType;

constexpr uint32_t NO_ENTITY = state::NO_ENTITY;
// Script.cpp compares the counter's state with its own constant of the same value to stop triggers
// and actions.
constexpr uint32_t GAME_OVER = 2;
constexpr uint32_t IN_PLAY = 1;

// The cast is unchecked, so T must be the class stored under type. A missing component stays null
// through the cast.
template <class T> T* find(const state::EntityManager& store, uint32_t id, ComponentType type)
{
  return static_cast<T*>(store.getComponent(id, type));
}

// The world's one turn counter; null when none.
components::TurnCounterComponent* turnCounterOf(const state::EntityManager& store)
{
  const auto& map = store.componentMap(components::TurnCounter);
  return map.empty() ? nullptr : static_cast<components::TurnCounterComponent*>(map.begin()->second.get());
}

// Counters grow by what scripts and unit values give them; they stop at the ends of their range
// rather than wrap.
void addClamped(int32_t& counter, int64_t amount)
{
  // Added in 64 bits so the sum itself cannot wrap for the amounts passed here: 2147483000 + 1000
  // gives 2147484000, which is stored as 2147483647.
  const int64_t sum = int64_t{counter} + amount;
  counter = static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The integer part of a float sum, kept inside the counters' range.
int64_t wholePart(float value)
{
  // NaN is the one value unequal to itself. It has to be caught here because clamp would let it
  // through, and converting it to an integer is undefined.
  if (!(value == value)) // not a number
    return 0;
  // The upper limit is the largest float below 2^31, where neighbouring floats lie 128 apart;
  // 2147483647 itself has no float form. The cast cuts towards zero, so 12.9 becomes 12 and -3.7
  // becomes -3.
  return static_cast<int64_t>(std::clamp(value, -2147483648.0f, 2147483520.0f));
}

// Just the flag 1 selects the uncounted type; other values, not only 0, give the ordinary one.
uint32_t spawnTypeOf(uint32_t typeFlag)
{
  return typeFlag == 1 ? state::ScriptSpawnUncounted : state::ScriptSpawn;
}

// Negative ids all become NO_ENTITY. A plain cast would turn -2 into 4294967294, which looks like
// a real id.
uint32_t spawnIdOf(int32_t id)
{
  return id < 0 ? NO_ENTITY : static_cast<uint32_t>(id);
}

// The entity's AI component, made when it has none and the command sets something other than the
// default; null when there is none to change.
components::AIComponent* aiComponentFor(state::EntityManager& store, uint32_t entity, bool setsNonDefault)
{
  if (auto* ai = find<components::AIComponent>(store, entity, components::AI))
    return ai;
  // Setting the default on an entity without the component would change nothing, so none is made.
  if (!setsNonDefault)
    return nullptr;
  // The move hands ownership to the store, so the component is looked up again for a usable
  // pointer. Callers test the result for null in either case.
  store.addComponent(std::make_unique<components::AIComponent>(), entity);
  return find<components::AIComponent>(store, entity, components::AI);
}

} // namespace

StateCommands::StateCommands(state::EntityManager& entities, state::SpawnableManager& spawnables,
                             state::Spawner& spawner, CommandManager& commands, EventManager& events)
    : entities_(entities), spawnables_(spawnables), spawner_(spawner), commands_(commands), events_(events)
{
  // Comes after the member initialisers, as the registered lambdas reach those members through
  // this.
  registerCommands(commands);
}

StateCommands::~StateCommands()
{
  // The lambdas hold this object's address; left registered, they would be called on a destroyed
  // object. The key is the same pointer that registerCommands passes as owner.
  commands_.removeOwner(this);
}

void StateCommands::setWorld(const staticmodel::World* world)
{
  spawner_.setWorld(world);
}

void StateCommands::clearWorld()
{
  spawner_.clearWorld();
  spawnables_.clear();
}

// An id counts as a side when it has a Side component, whatever else it carries.
bool StateCommands::namesSide(uint32_t id) const
{
  return entities_.getComponent(id, components::Side) != nullptr;
}

void StateCommands::victory(uint32_t side)
{
  components::TurnCounterComponent* counter = turnCounterOf(entities_);
  // The first result stands: once the state is GAME_OVER, a second victory changes nothing and
  // raises no event. Lower states are accepted here, whereas draw asks for IN_PLAY exactly.
  if (!namesSide(side) || counter == nullptr || counter->state >= GAME_OVER)
    return;
  // From this write on, Script::onEvent fires no further triggers and Trigger::fire runs no
  // further actions, including the rest of the trigger that called victory.
  counter->state = GAME_OVER;
  counter->winnerSide = side;
  events_.raise(EventData(events::GameOver));
}

void StateCommands::draw()
{
  components::TurnCounterComponent* counter = turnCounterOf(entities_);
  if (counter == nullptr || counter->state != IN_PLAY)
    return;
  counter->state = GAME_OVER;
  // A drawn game is told apart from a won one by having no winner side.
  counter->winnerSide = NO_ENTITY;
  events_.raise(EventData(events::GameOver));
}

void StateCommands::setObjectiveState(uint32_t entity, uint32_t objectiveState)
{
  auto* objective = find<components::ObjectiveComponent>(entities_, entity, components::Objective);
  // Info is the highest state accepted. The value is unsigned, so no lower limit needs testing.
  if (objective == nullptr || objectiveState > static_cast<uint32_t>(components::ObjectiveState::Info))
    return;
  objective->state = objectiveState;
}

// Logs the failure itself, so the spawn commands can simply do nothing on null.
const components::Blueprint* StateCommands::findSpawnable(const std::string& name) const
{
  const components::Blueprint* spawnable = spawnables_.find(name);
  if (spawnable == nullptr)
    logger_log(LOG_LEVEL_WARNING, "spawn failed: no such spawnable '%s'", name.c_str());
  return spawnable;
}

// The position handed over is a default vector and no area is named; spawnInArea differs by
// passing an area name.
void StateCommands::spawn(int32_t id, const std::string& spawnable, uint32_t typeFlag)
{
  if (const components::Blueprint* found = findSpawnable(spawnable))
    spawner_.spawnWithoutName(found, spawnIdOf(id), spawnTypeOf(typeFlag), engine::Vector3F(), NO_ENTITY);
}

void StateCommands::spawnInArea(int32_t id, const std::string& spawnable, uint32_t typeFlag,
                                const std::string& area)
{
  if (const components::Blueprint* found = findSpawnable(spawnable))
    spawner_.spawn(found, spawnIdOf(id), spawnTypeOf(typeFlag), engine::Vector3F(), NO_ENTITY, area);
}

void StateCommands::spawnAtIDLocation(int32_t id, const std::string& spawnable, uint32_t positionEntity)
{
  const components::Blueprint* found = findSpawnable(spawnable);
  if (found == nullptr)
    return;
  // If the reference entity has no position, the spawn still goes ahead with this default vector
  // after a warning.
  engine::Vector3F at;
  if (const auto* position =
          find<components::PositionComponent>(entities_, positionEntity, components::Position))
    at = position->position;
  else
    logger_log(LOG_LEVEL_WARNING, "spawnAtIDLocation: No positioned entity %u", positionEntity);
  // The spawn type is fixed here, which is why this command takes no type flag.
  spawner_.spawnWithoutName(found, spawnIdOf(id), state::AtEntityLocation, at, NO_ENTITY);
}

void StateCommands::setTriggerVar(const std::string& trigger, const std::string& variable,
                                  const std::string& value)
{
  const auto& map = entities_.componentMap(components::ScriptUI);
  if (map.empty())
    return;
  auto* script = static_cast<components::ScriptComponent*>(map.begin()->second.get());
  // Missing levels are created on the way, so the first write to a variable needs no preparation.
  // The outer key is the trigger's name, the same one Trigger::fire looks up to offer the
  // variables to conditions and actions.
  script->variables[trigger][variable] = value;
}

void StateCommands::removeEntity(uint32_t entity)
{
  const auto* allegiance = find<components::AllegianceComponent>(entities_, entity, components::Allegiance);
  const auto* points = find<components::VictoryPointsComponent>(entities_, entity, components::VictoryPoints);
  // Points are credited before destroyEntity, while the unit's components can still be read.
  // Control points are left out, so removing one scores nothing for its owner.
  if (allegiance != nullptr && points != nullptr &&
      entities_.getComponent(entity, components::ControlPoint) == nullptr)
  {
    if (auto* side = find<components::SideComponent>(entities_, allegiance->side, components::Side))
    {
      // The sum is formed in float and then cut to a whole number: 10 exited points plus a unit
      // worth 2.5 gives 12. The fraction is lost at each removal, so two such units add 4, not 5.
      const float sum = static_cast<float>(side->exitedUnitVictoryPoints) + points->value;
      side->exitedUnitVictoryPoints = static_cast<int32_t>(wholePart(sum));
    }
  }
  entities_.destroyEntity(entity, systems::RemovalReason::Removed);
  // The event carries the id alone, and is raised after the entity has been handed over for
  // destruction.
  events_.raise(EventDataU(events::EntityRemoved, entity));
}

void StateCommands::moveCamera(uint32_t side, float x, float y)
{
  if (camera_ != nullptr)
    camera_->startPan(static_cast<int32_t>(side), engine::Vector2F(x, y));
}

// Pans to where the entity stands at the time of the call, using x and y and ignoring height. An
// entity without a position leaves the camera alone.
void StateCommands::moveCameraToUnit(uint32_t side, uint32_t entity)
{
  const auto* position = find<components::PositionComponent>(entities_, entity, components::Position);
  if (camera_ != nullptr && position != nullptr)
    camera_->startPan(static_cast<int32_t>(side),
                      engine::Vector2F(position->position.x, position->position.y));
}

void StateCommands::inflictStrengthLoss(uint32_t entity, int32_t loss)
{
  auto* points = find<components::HitPointsComponent>(entities_, entity, components::HitPoints);
  if (points == nullptr)
    return;
  // Worked out in signed 64 bits because the points are unsigned: 30 points and a loss of 50 give
  // -20, stored as 0. A negative loss adds strength, so 10 with a loss of -5 becomes 15.
  const int64_t left = int64_t{points->current} - int64_t{loss};
  points->current = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, std::numeric_limits<uint32_t>::max()));
  // Tests the unclamped result, so reaching exactly 0 destroys the entity as well. points is not
  // used after this call, as the component may be gone with its entity.
  if (left <= 0)
    state::destroyEntityTree(entity, NO_ENTITY, entities_, events_, false);
}

void StateCommands::setControl(uint32_t entity, uint32_t side)
{
  auto* allegiance = find<components::AllegianceComponent>(entities_, entity, components::Allegiance);
  // allegiance is tested for null before its side is read, so the order of these tests matters.
  // Giving a control point to its present owner raises no capture event.
  if (controlPoints_ == nullptr || allegiance == nullptr ||
      entities_.getComponent(entity, components::ControlPoint) == nullptr || !namesSide(side) ||
      allegiance->side == side)
    return;
  allegiance->side = side;
  events_.raise(EventDataUU(events::ControlPointCapture, entity, NO_ENTITY));
  // Called after the allegiance is written, so the look can follow the new owner.
  controlPoints_->refreshLook(entity);
}

void StateCommands::setAiStance(uint32_t entity, uint32_t stance)
{
  // Entities without a behaviour tree are skipped silently, and this comes before the range test,
  // so they give no warning either.
  if (entities_.getComponent(entity, components::BehaviourTree) == nullptr)
    return;
  if (stance > static_cast<uint32_t>(components::AIStance::Fanatical))
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid AI stance '%u'", stance);
    return;
  }
  // Stance 0 makes no new component but still overwrites the stance in an existing one.
  if (auto* ai = aiComponentFor(entities_, entity, stance != 0))
    ai->stance = static_cast<components::AIStance>(stance);
}

void StateCommands::setAiDestinationArea(uint32_t entity, const std::string& area)
{
  if (entities_.getComponent(entity, components::BehaviourTree) == nullptr)
    return;
  // An empty area name clears the destination of an entity that has an AI component and makes none
  // for one that lacks it.
  if (auto* ai = aiComponentFor(entities_, entity, !area.empty()))
    ai->destinationArea = z2d::utils::InternedString::internString(area);
}

void StateCommands::setAiAvoidArea(uint32_t entity, const std::string& area)
{
  if (entities_.getComponent(entity, components::BehaviourTree) == nullptr)
    return;
  // Follows the same rule as the destination: an empty name resets an existing component and
  // creates nothing.
  if (auto* ai = aiComponentFor(entities_, entity, !area.empty()))
    ai->avoidArea = z2d::utils::InternedString::internString(area);
}

void StateCommands::setAiDestinationPriority(uint32_t entity, int32_t flag)
{
  if (entities_.getComponent(entity, components::BehaviourTree) == nullptr)
    return;
  // Only 1 switches the priority on. Other values, such as 0 or 2, switch it off where the
  // component exists.
  if (auto* ai = aiComponentFor(entities_, entity, flag == 1))
    ai->destinationPriority = flag == 1;
}

void StateCommands::setLossesLimitLine(uint32_t side, float value)
{
  auto* record = find<components::SideComponent>(entities_, side, components::Side);
  if (record == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "setLossesLimitLine: No such side %u", side);
    return;
  }
  record->lossesLimitLine = value;
}

void StateCommands::setSide(uint32_t entity, uint32_t side)
{
  auto* allegiance = find<components::AllegianceComponent>(entities_, entity, components::Allegiance);
  if (allegiance == nullptr)
  {
    // An id that no longer exists is passed over quietly; the warning is for entities that are
    // present but belong to no side.
    if (entities_.entityExists(entity))
      logger_log(LOG_LEVEL_WARNING, "setSide: Entity %u does not have allegiance to a Side", entity);
    return;
  }
  // Without this return, a unit given to its own side would be booked there both as a loss and as
  // newly spawned.
  if (allegiance->side == side)
    return;

  // The unit counts as a loss of its old side and as a spawned unit of the new one.
  int64_t value = 0;
  // The unit itself counts as one, also when it has no victory points component.
  int64_t count = 1;
  if (const auto* points =
          find<components::VictoryPointsComponent>(entities_, entity, components::VictoryPoints))
  {
    // Units merged into this one move with it. With 12.5 points, 7 merged points and a mergedCount
    // of 2, value is 19 and count is 3.
    value = wholePart(points->value + points->mergedValue);
    count = int64_t{points->mergedCount} + 1;
  }
  // The old side is found through the allegiance, so this must come before the allegiance is
  // overwritten. A side without a record skips its own bookkeeping but does not stop the change.
  if (auto* old = find<components::SideComponent>(entities_, allegiance->side, components::Side))
  {
    addClamped(old->lossesCount, count);
    addClamped(old->lossesVictoryPoints, value);
  }
  if (auto* fresh = find<components::SideComponent>(entities_, side, components::Side))
  {
    addClamped(fresh->spawnedUnitCount, count);
    addClamped(fresh->spawnedUnitVictoryPoints, value);
  }
  allegiance->side = side;
  events_.raise(EventDataU(events::ChangeSides, entity));
}

void StateCommands::setFogOfWarSightRange(uint32_t range)
{
  // Compared unsigned: a huge range is the widest sight, never a negative one.
  if (components::TurnCounterComponent* counter = turnCounterOf(entities_))
    counter->sightRange = static_cast<int32_t>(
        std::min(range, static_cast<uint32_t>(components::TurnCounterComponent::MAX_SIGHT_RANGE)));
}

void StateCommands::setActionPoints(uint32_t side, uint32_t points)
{
  // Changes the allowance per turn and leaves the points available at the moment as they are.
  if (components::ActionPointsComponent* record = entities_.findSideActionPoints(side))
    record->perTurn = points;
}

void StateCommands::setRandomActionPoints(uint32_t side, uint32_t points)
{
  components::ActionPointsComponent* record = entities_.findSideActionPoints(side);
  if (record == nullptr)
    return;
  // Capping at the per-turn allowance first keeps repeated calls from piling up. With 5 per turn,
  // 8 available and 3 extra points the result is 5 + 3 = 8, and a second call gives 8 again. With
  // 2 available it is 2 + 3 = 5. The 64-bit type keeps the addition below from wrapping.
  const uint64_t base = std::min(record->available, record->perTurn);
  record->available =
      static_cast<uint32_t>(std::min<uint64_t>(base + points, std::numeric_limits<uint32_t>::max()));
}

void StateCommands::morph(uint32_t entity, const std::string& blueprint)
{
  if (trees_ != nullptr)
    trees_->morphEntity(entity, blueprint);
}

void StateCommands::setScenarioPoints(uint32_t side, uint32_t points)
{
  if (components::ActionPointsComponent* record = entities_.findSideActionPoints(side))
    record->scenarioPoints = points;
}

void StateCommands::setCeasefire(uint32_t flag)
{
  // Only 1 starts a ceasefire; other values end it.
  if (components::TurnCounterComponent* counter = turnCounterOf(entities_))
    counter->ceasefire = flag == 1;
}

void StateCommands::promptEndTurn()
{
  if (ui_ == nullptr)
    return;
  // The button can be missing even when the interface exists, so it gets a test of its own.
  if (gameui::EndTurnButton* button = ui_->endTurnButton())
    button->setHighlighted(true);
}

void StateCommands::addReserves(uint32_t side, uint32_t count)
{
  if (planner_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "addReserves: no deployment planner");
    return;
  }
  // The planner takes a signed count. Capping keeps a large one positive: 3000000000 is passed as
  // 2147483647 and not as a negative number.
  planner_->addReserves(side,
                        static_cast<int32_t>(std::min<uint32_t>(count, std::numeric_limits<int32_t>::max())));
}

void StateCommands::setReservesPercentage(float percentage)
{
  if (components::TurnCounterComponent* counter = turnCounterOf(entities_))
    counter->reservesPercentage = percentage;
}

void StateCommands::setQuality(uint32_t entity, uint32_t quality)
{
  // The mask describes an entity that is placed, belongs to a side and is driven by a behaviour
  // tree; all three are required, and others are ignored without a warning.
  constexpr uint64_t kUnit = components::componentBit(components::Position) |
                             components::componentBit(components::Allegiance) |
                             components::componentBit(components::BehaviourTree);
  if (!entities_.hasAllComponents(entity, kUnit))
    return;
  if (quality > static_cast<uint32_t>(components::TroopQuality::Elite))
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid quality: %u", quality);
    return;
  }
  auto* record = find<components::QualityComponent>(entities_, entity, components::Quality);
  if (record == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u does not have variable quality", entity);
    return;
  }
  const auto value = static_cast<components::TroopQuality>(quality);
  // Setting the quality a unit already has raises no event, so listeners hear of real changes
  // only.
  if (record->quality == value)
    return;
  record->quality = value;
  events_.raise(EventDataU(events::ChangeQuality, entity));
}

void StateCommands::scoreAdHocVPs(uint32_t side, int32_t points)
{
  auto* record = find<components::SideComponent>(entities_, side, components::Side);
  if (record == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No such Side in scoreAdHocVPs: %u", side);
    return;
  }
  // Points may be negative, which lets a script take them away again; addClamped stops at the ends
  // of the range.
  addClamped(record->adHocVictoryPoints, points);
}

void StateCommands::iterateUnits()
{
  // Handlers may remove units: the ids are taken first, and each is checked when its turn comes.
  std::vector<uint32_t> units;
  for (const auto& [id, component] : entities_.componentMap(components::HitPoints))
  {
    (void)component;
    units.push_back(id);
  }
  // An entity with hit points but no position or no side is not reported. The test is made when
  // the id's turn comes, so a unit that an earlier handler stripped of these components is skipped
  // too.
  constexpr uint64_t kPlaced =
      components::componentBit(components::Position) | components::componentBit(components::Allegiance);
  // Works on the ids taken above, so units that handlers add during the loop are not visited in
  // this run.
  for (uint32_t id : units)
  {
    if (entities_.hasAllComponents(id, kPlaced))
      events_.raise(EventDataU(events::IterateEntity, id));
  }
}

void StateCommands::registerCommands(CommandManager& commands)
{
  // Identifies these registrations, so the destructor can remove them together.
  const void* owner = this;
  const std::string help;
  commands.registerCommandU(
      "victory", [this](uint32_t side) { victory(side); }, help, owner);
  commands.registerCommand(
      "draw", [this] { draw(); }, help, owner);
  commands.registerCommandUU(
      "setObjectiveState", [this](uint32_t entity, uint32_t value) { setObjectiveState(entity, value); },
      help, owner);
  commands.registerCommandISU(
      "spawn", [this](int32_t id, const std::string& name, uint32_t flag) { spawn(id, name, flag); }, help,
      owner);
  // Scripts can also reach this through setVar, which Script::rewriteSetVar turns into this
  // command by putting the trigger's name in front.
  commands.registerCommandSSS(
      "setTriggerVar",
      [this](const std::string& trigger, const std::string& variable, const std::string& value)
      { setTriggerVar(trigger, variable, value); },
      help, owner);
  commands.registerCommandU(
      "removeEntity", [this](uint32_t entity) { removeEntity(entity); }, help, owner);
  commands.registerCommandUFF(
      "moveCamera", [this](uint32_t side, float x, float y) { moveCamera(side, x, y); }, help, owner);
  commands.registerCommandUU(
      "moveCameraToUnit", [this](uint32_t side, uint32_t entity) { moveCameraToUnit(side, entity); }, help,
      owner);
  // The loss is registered as signed, which is what makes negative losses possible.
  commands.registerCommandUI(
      "inflictStrengthLoss", [this](uint32_t entity, int32_t loss) { inflictStrengthLoss(entity, loss); },
      help, owner);
  commands.registerCommandUU(
      "setControl", [this](uint32_t entity, uint32_t side) { setControl(entity, side); }, help, owner);
  commands.registerCommandUU(
      "setAiStance", [this](uint32_t entity, uint32_t stance) { setAiStance(entity, stance); }, help, owner);
  commands.registerCommandUS(
      "setAiDestinationArea",
      [this](uint32_t entity, const std::string& area) { setAiDestinationArea(entity, area); }, help, owner);
  commands.registerCommandUS(
      "setAiAvoidArea", [this](uint32_t entity, const std::string& area) { setAiAvoidArea(entity, area); },
      help, owner);
  commands.registerCommandUF(
      "setLossesLimitLine", [this](uint32_t side, float value) { setLossesLimitLine(side, value); }, help,
      owner);
  commands.registerCommandUU(
      "setSide", [this](uint32_t entity, uint32_t side) { setSide(entity, side); }, help, owner);
  commands.registerCommandU(
      "setFogOfWarSightRange", [this](uint32_t range) { setFogOfWarSightRange(range); }, help, owner);
  commands.registerCommandUU(
      "setActionPoints", [this](uint32_t side, uint32_t points) { setActionPoints(side, points); }, help,
      owner);
  commands.registerCommandUU(
      "setRandomActionPoints",
      [this](uint32_t side, uint32_t points) { setRandomActionPoints(side, points); }, help, owner);
  commands.registerCommandUS(
      "morph", [this](uint32_t entity, const std::string& blueprint) { morph(entity, blueprint); }, help,
      owner);
  commands.registerCommandUU(
      "setScenarioPoints", [this](uint32_t side, uint32_t points) { setScenarioPoints(side, points); }, help,
      owner);
  // The area comes last, so the first three arguments match those of spawn.
  commands.registerCommandISUS(
      "spawnInArea",
      [this](int32_t id, const std::string& name, uint32_t flag, const std::string& area)
      { spawnInArea(id, name, flag, area); },
      help, owner);
  commands.registerCommandU(
      "setCeasefire", [this](uint32_t flag) { setCeasefire(flag); }, help, owner);
  commands.registerCommand(
      "promptEndTurn", [this] { promptEndTurn(); }, help, owner);
  // This flag is registered as signed, unlike the one of setCeasefire; both handlers compare it
  // with 1.
  commands.registerCommandUI(
      "setAiDestinationPriority",
      [this](uint32_t entity, int32_t flag) { setAiDestinationPriority(entity, flag); }, help, owner);
  commands.registerCommandUU(
      "addReserves", [this](uint32_t side, uint32_t count) { addReserves(side, count); }, help, owner);
  commands.registerCommandF(
      "setReservesPercentage", [this](float value) { setReservesPercentage(value); }, help, owner);
  commands.registerCommandUU(
      "setQuality", [this](uint32_t entity, uint32_t quality) { setQuality(entity, quality); }, help, owner);
  // Has the same parameter types as spawn, but the last number is the entity whose position is
  // used and not a type flag.
  commands.registerCommandISU(
      "spawnAtIDLocation",
      [this](int32_t id, const std::string& name, uint32_t at) { spawnAtIDLocation(id, name, at); }, help,
      owner);
  commands.registerCommandUI(
      "scoreAdHocVPs", [this](uint32_t side, int32_t points) { scoreAdHocVPs(side, points); }, help, owner);
  commands.registerCommand(
      "iterateUnits", [this] { iterateUnits(); }, help, owner);
}

} // namespace scripting
