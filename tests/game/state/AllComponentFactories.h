#pragma once
// The bundled sample mod set up as start-up sets it up, and the game's component factories built on
// the real static-data managers of a mod and registered with one entity factory; movement abilities
// and the behaviour trees' services are this object's own.

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/components/BlueprintManager.h"
#include "game/shell/ComponentFactories.h"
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
      : treeMod(mod), all(entityFactory, sides, mod,
                          core::ComponentFactoryServices{land, air, sea, weapons, modelSpecs, modelResources,
                                                         layouts, transporters, trees})
  {
    for (uint32_t type = 0; type < components::COUNT; ++type)
    {
      byType[type] = all.factoryOf(static_cast<components::ComponentType>(type));
    }
  }
  AllComponentFactories(const AllComponentFactories&) = delete;
  AllComponentFactories& operator=(const AllComponentFactories&) = delete;

  state::EntityFactory entityFactory;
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

  // The game's factories, registered in the game's order.
  core::ComponentFactories all;
  // The factory registered for each type; null for a type without one.
  std::array<components::ComponentFactory*, components::COUNT> byType{};
};

} // namespace statetest
