#pragma once
// The commands through which scenario scripts (and every other caller of the command registry) change
// the battle: victory and draw, spawning, side changes, objectives, the computer player's orders for a
// unit, camera pans, fog and reserve settings, and trigger variables.

#include <cstdint>
#include <string>

namespace state
{
class EntityManager;
class SpawnableManager;
class Spawner;
} // namespace state

namespace staticmodel
{
class World;
}

namespace systems
{
class BehaviourTreeSystem;
class ControlPointSystem;
} // namespace systems

namespace gameui
{
class CameraHandler;
class InGameUI;
} // namespace gameui

namespace armies
{
class DeploymentPlanner;
}

namespace components
{
class Blueprint;
}

namespace scripting
{

class CommandManager;
class EventManager;

class StateCommands
{
public:
  // Registers every command with the registry (empty help, this object as owner); the references
  // must outlive this object.
  StateCommands(state::EntityManager& entities, state::SpawnableManager& spawnables, state::Spawner& spawner,
                CommandManager& commands, EventManager& events);
  // Withdraws the commands, so that no command text reaches a destroyed object.
  ~StateCommands();
  StateCommands(const StateCommands&) = delete;
  StateCommands& operator=(const StateCommands&) = delete;

  // The map of the running scenario, for spawning; clearing it also drops the scenario's templates,
  // so that the next scenario starts with only its own.
  void setWorld(const staticmodel::World* world);
  void clearWorld();

  // Set once by the composition root; until then the commands that need them do nothing.
  void setBehaviourTreeSystem(systems::BehaviourTreeSystem* trees) { trees_ = trees; }
  void setControlPointSystem(systems::ControlPointSystem* controlPoints) { controlPoints_ = controlPoints; }
  void setCameraHandler(gameui::CameraHandler* camera) { camera_ = camera; }
  void setInGameUI(gameui::InGameUI* ui) { ui_ = ui; }
  void setDeploymentPlanner(armies::DeploymentPlanner* planner) { planner_ = planner; }

  void victory(uint32_t side);
  void draw();
  void setObjectiveState(uint32_t entity, uint32_t objectiveState);
  // A negative id asks for an automatic one; a type flag of 1 leaves the unit out of the side's
  // spawn statistics.
  void spawn(int32_t id, const std::string& spawnable, uint32_t typeFlag);
  void spawnInArea(int32_t id, const std::string& spawnable, uint32_t typeFlag, const std::string& area);
  void spawnAtIDLocation(int32_t id, const std::string& spawnable, uint32_t positionEntity);
  void setTriggerVar(const std::string& trigger, const std::string& variable, const std::string& value);
  void removeEntity(uint32_t entity);
  void moveCamera(uint32_t side, float x, float y);
  void moveCameraToUnit(uint32_t side, uint32_t entity);
  void inflictStrengthLoss(uint32_t entity, int32_t loss);
  void setControl(uint32_t entity, uint32_t side);
  void setAiStance(uint32_t entity, uint32_t stance);
  void setAiDestinationArea(uint32_t entity, const std::string& area);
  void setAiAvoidArea(uint32_t entity, const std::string& area);
  void setAiDestinationPriority(uint32_t entity, int32_t flag);
  void setLossesLimitLine(uint32_t side, float value);
  void setSide(uint32_t entity, uint32_t side);
  void setFogOfWarSightRange(uint32_t range);
  void setActionPoints(uint32_t side, uint32_t points);
  void setRandomActionPoints(uint32_t side, uint32_t points);
  void morph(uint32_t entity, const std::string& blueprint);
  void setScenarioPoints(uint32_t side, uint32_t points);
  void setCeasefire(uint32_t flag);
  void promptEndTurn();
  void addReserves(uint32_t side, uint32_t count);
  void setReservesPercentage(float percentage);
  void setQuality(uint32_t entity, uint32_t quality);
  void scoreAdHocVPs(uint32_t side, int32_t points);
  void iterateUnits();

private:
  void registerCommands(CommandManager& commands);
  // The template of that name; null, with a warning, when there is none.
  const components::Blueprint* findSpawnable(const std::string& name) const;
  bool namesSide(uint32_t id) const;

  state::EntityManager& entities_;
  state::SpawnableManager& spawnables_;
  state::Spawner& spawner_;
  CommandManager& commands_;
  EventManager& events_;
  systems::BehaviourTreeSystem* trees_ = nullptr;
  systems::ControlPointSystem* controlPoints_ = nullptr;
  gameui::CameraHandler* camera_ = nullptr;
  gameui::InGameUI* ui_ = nullptr;
  armies::DeploymentPlanner* planner_ = nullptr;
};

} // namespace scripting
