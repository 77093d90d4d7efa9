/*
 * Builds the component factories and enters each one in two registries: the caller's entity
 * factory and the local table that factoryOf reads. The member initialisers first hand each
 * factory the static data or services it needs. One loop then registers the finished factories and
 * files each under the type number that registration returns. The table is therefore complete once
 * the constructor ends, and nothing here alters it afterwards.
 */
#include "game/shell/ComponentFactories.h"

#include "game/state/EntityFactory.h"
#include "game/staticmodel/Mod.h"

#include <initializer_list>

namespace core
{

// Members are built in the order the header declares them, whatever order is written here, so the
// two are kept alike. Factories left out of the list are built by default and need no outside
// data. The interpenetration types are asked of the mod during construction, so the mod must be
// able to supply them by then.
ComponentFactories::ComponentFactories(state::EntityFactory& entityFactory, staticmodel::SideSpecList& sides,
                                       const staticmodel::Mod& mod, const ComponentFactoryServices& services)
    : modelDraw(services.modelSpecs, services.modelResources), move(mod), side(sides), allegiance(sides),
      behaviourTree(services.trees), mobility(services.land, services.air, services.sea),
      obstruction(mod.interpenetrationTypes()), rangedWeapon(services.weapons, mod),
      closeWeapon(services.weapons), projectile(services.weapons),
      childLinks(services.layouts, services.transporters)
{
  // The element type is spelled out because the addresses have different pointer types, and a bare
  // braced list could not be deduced from them. Registration follows this list, not the
  // declarations, so a new factory must be added here too: left out, it would still compile and be
  // built, but factoryOf would give null for its type.
  for (components::ComponentFactory* factory :
       std::initializer_list<components::ComponentFactory*>{&position,
                                                            &facing,
                                                            &modelDraw,
                                                            &move,
                                                            &side,
                                                            &allegiance,
                                                            &behaviourTree,
                                                            &mobility,
                                                            &obstruction,
                                                            &turnCounter,
                                                            &rangedWeapon,
                                                            &closeWeapon,
                                                            &hitPoints,
                                                            &projectile,
                                                            &sightBlock,
                                                            &script,
                                                            &camera,
                                                            &objective,
                                                            &victoryPoints,
                                                            &selectable,
                                                            &controlPoint,
                                                            &vision,
                                                            &tankDefence,
                                                            &quality,
                                                            &staticDraw,
                                                            &cover,
                                                            &childLinks,
                                                            &parentLink,
                                                            &morphable,
                                                            &bridge,
                                                            &emitters,
                                                            &sound,
                                                            &remnant,
                                                            &napoleonicDefence,
                                                            &spaceDefence,
                                                            &buff,
                                                            &ai,
                                                            &coreForce,
                                                            &actionPoints,
                                                            &moralePoints,
                                                            &scenarioPoints,
                                                            &inventory,
                                                            &ancientDefence,
                                                            &deployment,
                                                            &airSupport})
  {
    // The type comes from the registration and not from the place in the list, so reordering the
    // list cannot file a factory under another one's type.
    const components::ComponentType type = entityFactory.addFactory(*factory);
    // The table has COUNT entries, so COUNT itself would already be one past the end. A factory
    // reporting such a type has been registered by now and merely gets no table entry.
    if (type < components::COUNT)
    {
      // Should two factories report the same type, the later one in the list takes the entry.
      byType_[type] = factory;
    }
  }
}

} // namespace core
