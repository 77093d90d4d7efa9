#pragma once
// The controller of the window "unit-info": the reference card of one kind of unit (picture, side and
// name, movement, armour and defence, its ranged weapon's effect by range, whether it fires after
// moving, a help text), filled from the kind's named blueprint. The player steps through the kinds of
// the unit's side with "showPreviousUnit" and "showNextUnit"; the army editor shows a kind that has no
// entity yet.

#include "game/wincontrollers/UnitRoster.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{
class Node;
namespace ui
{
class ScrollView;
}
} // namespace engine
namespace art
{
class Frames;
}
namespace components
{
class Blueprint;
class MobilityComponent;
} // namespace components
namespace logic
{
class CombatInfo;
class EntityInfo;
} // namespace logic
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class BlueprintHelp;
class Mod;
class SideSpec;
} // namespace staticmodel

namespace wincontrollers
{

class UnitInfoController : public WindowController
{
public:
  // The frames may be null: pictures then keep their design scale.
  UnitInfoController(const art::Frames* frames, engine::Node* root, state::EntityManager& entityManager,
                     logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                     scripting::CommandManager& commandManager, const staticmodel::Mod& mod,
                     staticmodel::BlueprintHelp& blueprintHelp);
  ~UnitInfoController() override;

  // Fills the window for a unit on the field (0xFFFFFFFF only logs).
  void showEntity(uint32_t entity);
  // Fills the window for a unit kind that has no entity; the stepping buttons hide.
  void showBlueprint(const components::Blueprint* blueprint, const staticmodel::SideSpec* sideSpec);

  void windowClosing() override {}
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Anywhere over the window: a few lines of the help a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  uint32_t shownEntity() const { return currentEntity; }

private:
  void fill(uint32_t entity, const components::Blueprint* blueprint, const staticmodel::SideSpec* sideSpec);
  void fillTitle(const components::Blueprint& named, const staticmodel::SideSpec* sideSpec);
  void fillPicture(const components::Blueprint& named);
  void fillSpeed(uint32_t entity, const components::MobilityComponent* mobility);
  float fillDefence(const components::Blueprint& named);
  float fillWeapons(uint32_t entity, float runningY, const components::MobilityComponent* mobility);
  float fillHelp(const components::Blueprint& named, float runningY);
  void fitScrollArea(float runningY);
  void showPreviousUnit();
  void showNextUnit();

  const art::Frames* frames;
  engine::Node* root;
  state::EntityManager& entityManager;
  logic::CombatInfo& combatInfo;
  logic::EntityInfo& entityInfo;
  scripting::CommandManager& commandManager;
  staticmodel::BlueprintHelp& blueprintHelp;
  engine::ui::ScrollView* scrollView = nullptr;
  std::unique_ptr<UnitRoster> roster;
  uint32_t currentEntity = UnitRoster::kNone;
  std::vector<engine::Node*> rowCopies;
  bool hasWeapons = true;
  float imageScale = 1.5f;
};

} // namespace wincontrollers
