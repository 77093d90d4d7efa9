#pragma once
// The bundled sample mod set up as start-up sets it up, and one factory of every component type that
// has one, built on the real static-data managers of a mod and registered with one entity factory,
// as the composition root wires them.

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/BehaviourTreeComponentFactory.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/components/AIComponent.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AirSupportComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/BlueprintManager.h"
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
#include "game/gamerules/base/Die.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/SystemManager.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/FixedMovementAbility.h"

#include <array>
#include <initializer_list>
#include <string>

namespace statetest
{

// The platform's file service searching the sample bundle's standard-definition art set, its shared
// art folder and the bundle itself; then the sides and the mod read from it.
class SampleModBundle
{
public:
  static std::string root() { return std::string(TARVEL_BUNDLE_DIR) + "/"; }

  SampleModBundle() = default;
  SampleModBundle(const SampleModBundle&) = delete;
  SampleModBundle& operator=(const SampleModBundle&) = delete;

  // The bundle variable is set before the file service is made, so that the service's default
  // folder is the sample bundle.
  z2d::utils::testing::ScopedEnv bundle{"BUNDLE_DIR", root()};
  z2d::utils::testing::SharedFiles files;
  bool searchListSet = (files->assignSearchDirectories({root() + "art/sd/", root() + "art/", root()}), true);
  staticmodel::SideSpecList sides;
  staticmodel::Mod mod{sides, false, 1.0f, 1.0f};
};

// The managers read their catalogues through the file service, which must already search the mod's
// bundle.
class AllComponentFactories
{
public:
  // The sides and the mod must outlive this object.
  AllComponentFactories(staticmodel::SideSpecList& sides, const staticmodel::Mod& mod)
      : side(sides), allegiance(sides), move(mod), obstruction(mod.interpenetrationTypes()),
        rangedWeapon(weapons, mod), treeMod(mod)
  {
    for (components::ComponentFactory* factory : std::initializer_list<components::ComponentFactory*>{
             &position,    &facing,      &modelDraw,         &move,         &side,
             &allegiance,  &mobility,    &obstruction,       &turnCounter,  &rangedWeapon,
             &closeWeapon, &hitPoints,   &projectile,        &sightBlock,   &script,
             &camera,      &objective,   &victoryPoints,     &selectable,   &controlPoint,
             &vision,      &tankDefence, &quality,           &staticDraw,   &cover,
             &childLinks,  &parentLink,  &morphable,         &bridge,       &emitters,
             &sound,       &remnant,     &napoleonicDefence, &spaceDefence, &buff,
             &ai,          &coreForce,   &actionPoints,      &moralePoints, &scenarioPoints,
             &deployment,  &inventory,   &ancientDefence,    &airSupport,   &behaviourTree})
    {
      byType[entityFactory.addFactory(*factory)] = factory;
    }
  }
  AllComponentFactories(const AllComponentFactories&) = delete;
  AllComponentFactories& operator=(const AllComponentFactories&) = delete;

  // The static data the readers resolve names with, read from the bundle on demand.
  art::ArtInfo artInfo;
  staticmodel::WeaponSpecManager weapons;
  staticmodel::ModelSpecManager modelSpecs{artInfo};
  staticmodel::FormationLayoutManager layouts;
  staticmodel::TransporterSpecManager transporters;
  art::FrameAnimationManager frameSets{artInfo};
  art::ModelResourceManager modelResources{frameSets, artInfo};
  testsupport::FixedMovementAbility land{gamerules::MovementAbilityType::Land};
  testsupport::FixedMovementAbility air{gamerules::MovementAbilityType::Air};
  testsupport::FixedMovementAbility sea{gamerules::MovementAbilityType::Sea};

  components::TurnCounterComponentFactory turnCounter;
  components::SideComponentFactory side;
  components::AllegianceComponentFactory allegiance;
  components::ActionPointsComponentFactory actionPoints;
  components::VictoryPointsComponentFactory victoryPoints;
  components::ScenarioPointsComponentFactory scenarioPoints;
  components::ObjectiveComponentFactory objective;
  components::ControlPointComponentFactory controlPoint;
  components::PositionComponentFactory position;
  components::FacingComponentFactory facing;
  components::MoveComponentFactory move;
  components::MobilityComponentFactory mobility{land, air, sea};
  components::HitPointsComponentFactory hitPoints;
  components::MoralePointsComponentFactory moralePoints;
  components::QualityComponentFactory quality;
  components::BuffComponentFactory buff;
  components::AIComponentFactory ai;
  components::CoreForceComponentFactory coreForce;
  components::TankDefenceComponentFactory tankDefence;
  components::SpaceDefenceComponentFactory spaceDefence;
  components::NapoleonicDefenceComponentFactory napoleonicDefence;
  components::AncientDefenceComponentFactory ancientDefence;
  components::SightBlockComponentFactory sightBlock;
  components::CoverComponentFactory cover;
  components::BridgeComponentFactory bridge;
  components::RemnantComponentFactory remnant;
  components::MorphableComponentFactory morphable;
  components::DeploymentComponentFactory deployment;
  components::AirSupportComponentFactory airSupport;
  components::ObstructionComponentFactory obstruction;
  components::RangedWeaponComponentFactory rangedWeapon;
  components::CloseWeaponComponentFactory closeWeapon{weapons};
  components::ProjectileComponentFactory projectile{weapons};
  components::InventoryComponentFactory inventory;
  components::SelectableComponentFactory selectable;
  components::VisionComponentFactory vision;
  components::StaticDrawComponentFactory staticDraw;
  components::CameraComponentFactory camera;
  components::EmittersComponentFactory emitters;
  components::SoundComponentFactory sound;
  components::ScriptComponentFactory script;
  components::ParentLinkComponentFactory parentLink;
  components::ModelDrawComponentFactory modelDraw{modelSpecs, modelResources};
  components::ChildLinksComponentFactory childLinks{layouts, transporters};

  // The behaviour trees that units name, read from the bundle's data/behaviours/ on demand; their
  // services are this object's own, as no node kind built so far calls them while a tree is read.
  systems::SystemManager treeSystems;
  state::EntityManager treeEntities{treeSystems, entityFactory};
  components::BlueprintManager treeBlueprints{entityFactory};
  scripting::EventManager treeEvents;
  gamerules::Die treeDie;
  const staticmodel::Mod& treeMod;
  behaviours::BehaviourTreeLibrary trees{treeBlueprints, nullptr, treeMod, treeEvents, weapons,
                                         treeEntities,   nullptr, nullptr, nullptr,    treeDie};
  components::BehaviourTreeComponentFactory behaviourTree{trees};

  // The factory registered for each type, by the type its registration reported; null for a type
  // without one.
  std::array<components::ComponentFactory*, components::COUNT> byType{};
  state::EntityFactory entityFactory;
};

} // namespace statetest
