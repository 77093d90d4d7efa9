/*
 * Holds the component factories by value and lets callers reach them in two ways: as a named
 * member with its concrete type, or through factoryOf as a base pointer chosen by component type.
 * Both ways lead to the same object. The constructor does all the wiring from the entity factory,
 * the sides, the mod and the bundle of services, so there is no later setup call. Nothing here
 * withdraws a registration, so the object has to live as long as its factories are in use.
 */
#pragma once
// One reader and writer of every component type, registered with the entity factory in the game's
// fixed order (position first, air support last; the deployment reader after the inventory and
// ancient-defence ones). The static data and rule services they resolve names with are the caller's.

#include "game/behaviours/BehaviourTreeComponentFactory.h"
#include "game/components/AIComponent.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AirSupportComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/BridgeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/CameraComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ControlPointComponent.h"
#include "game/components/CoreForceComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/EmittersComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/RemnantComponent.h"
#include "game/components/ScenarioPointsComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SightBlockComponent.h"
#include "game/components/SoundComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/components/VisionComponent.h"

#include <array>

namespace state
{
// A declaration is enough for the reference parameter; the source file includes the full class
// because it calls addFactory.
class EntityFactory;
}
namespace gamerules
{
class MovementAbility;
}

namespace core
{

// What the readers need besides the mod and the sides; every object must outlive the factories.
struct ComponentFactoryServices
{
  // The three abilities share one type, so exchanging two of them compiles without complaint and
  // gives the mobility reader the wrong rules. As reference members they must all be bound when
  // the struct is made and cannot be pointed elsewhere later. The struct itself may be a
  // temporary, since the constructor passes on the objects it refers to.
  const gamerules::MovementAbility& land;
  const gamerules::MovementAbility& air;
  const gamerules::MovementAbility& sea;
  // Shared by the ranged weapon, close weapon and projectile readers, so all three resolve against
  // the same set of weapons.
  staticmodel::WeaponSpecManager& weapons;
  staticmodel::ModelSpecManager& modelSpecs;
  art::ModelResourceManager& modelResources;
  staticmodel::FormationLayoutManager& layouts;
  staticmodel::TransporterSpecManager& transporters;
  behaviours::BehaviourTreeLibrary& trees;
};

// The table holds addresses of this object's own members, so the object must stay where it was
// built.
class ComponentFactories
{
public:
  // Makes every factory and registers each with the entity factory.
  ComponentFactories(state::EntityFactory& entityFactory, staticmodel::SideSpecList& sides,
                     const staticmodel::Mod& mod, const ComponentFactoryServices& services);
  // A copy would take over the table's pointers, which would still lead to the source's factories
  // and dangle once the source was gone. Declaring this also suppresses the implicit move, which
  // would have the same fault.
  ComponentFactories(const ComponentFactories&) = delete;
  ComponentFactories& operator=(const ComponentFactories&) = delete;

  // The factory registered for each type, by the type its registration reported; null for a type
  // without one.
  components::ComponentFactory* factoryOf(components::ComponentType type) const { return byType_[type]; }

  // The factories are declared in the order in which the constructor registers them. Keeping the
  // two alike makes a missing entry easy to spot, for the compiler does not compare them. They
  // stand before the table, so on destruction the table goes first and its pointers never outlast
  // what they point to.
  components::PositionComponentFactory position;
  components::FacingComponentFactory facing;
  components::ModelDrawComponentFactory modelDraw;
  components::MoveComponentFactory move;
  // Shares one side list with the allegiance reader, so both work from the same sides.
  components::SideComponentFactory side;
  components::AllegianceComponentFactory allegiance;
  components::BehaviourTreeComponentFactory behaviourTree;
  // Takes the land, air and sea abilities, in that order.
  components::MobilityComponentFactory mobility;
  components::ObstructionComponentFactory obstruction;
  components::TurnCounterComponentFactory turnCounter;
  // Needs the mod besides the weapons, unlike the close weapon and projectile readers.
  components::RangedWeaponComponentFactory rangedWeapon;
  components::CloseWeaponComponentFactory closeWeapon;
  components::HitPointsComponentFactory hitPoints;
  components::ProjectileComponentFactory projectile;
  components::SightBlockComponentFactory sightBlock;
  components::ScriptComponentFactory script;
  components::CameraComponentFactory camera;
  components::ObjectiveComponentFactory objective;
  components::VictoryPointsComponentFactory victoryPoints;
  components::SelectableComponentFactory selectable;
  components::ControlPointComponentFactory controlPoint;
  components::VisionComponentFactory vision;
  components::TankDefenceComponentFactory tankDefence;
  components::QualityComponentFactory quality;
  components::StaticDrawComponentFactory staticDraw;
  components::CoverComponentFactory cover;
  // Given both the formation layouts and the transporter specs, which no other reader here
  // receives.
  components::ChildLinksComponentFactory childLinks;
  components::ParentLinkComponentFactory parentLink;
  components::MorphableComponentFactory morphable;
  components::BridgeComponentFactory bridge;
  components::EmittersComponentFactory emitters;
  components::SoundComponentFactory sound;
  components::RemnantComponentFactory remnant;
  components::NapoleonicDefenceComponentFactory napoleonicDefence;
  components::SpaceDefenceComponentFactory spaceDefence;
  components::BuffComponentFactory buff;
  components::AIComponentFactory ai;
  components::CoreForceComponentFactory coreForce;
  components::ActionPointsComponentFactory actionPoints;
  components::MoralePointsComponentFactory moralePoints;
  components::ScenarioPointsComponentFactory scenarioPoints;
  components::InventoryComponentFactory inventory;
  components::AncientDefenceComponentFactory ancientDefence;
  components::DeploymentComponentFactory deployment;
  components::AirSupportComponentFactory airSupport;

private:
  // Indexed by component type and not by registration order: if a factory's registration reports
  // 7, its address is in entry 7. The braces set every entry to null before the constructor body
  // runs, which is what makes null mean that no factory reported that type. The pointers do not
  // own anything. factoryOf indexes without a range test, so its argument must be below COUNT.
  std::array<components::ComponentFactory*, components::COUNT> byType_{};
};

} // namespace core
