/*
 * Answers questions about what a unit is and what it may do: its actions this turn, troop class,
 * morph chain, leader and artillery variants, merging, parts, names, losses and model timing. Most
 * answers are read afresh from the entity store, and blueprint questions go through blueprint
 * names, where a missing blueprint counts as a plain no. The one cached result is the base morph
 * type, which the event subscriptions made in the constructor discard when an entity changes.
 * Morph questions about a whole chain share walkMorphChain, and both merge checks share one
 * required set of components.
 */
#include "game/logic/EntityInfo.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResource.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/logic/UnitOrderQueries.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/TroopList.h"
#include "game/utils/InternedString.h"

#include <fmt/format.h>

#include <algorithm>

namespace logic
{

namespace
{

using components::Blueprint;
using components::ComponentType;
using components::MorphType;
using components::NapoleonicFormation;
using components::NapoleonicTroopType;

// Bounds the search in baseMorphType, which would otherwise not end on blueprints that target each
// other and are all of type Formation.
constexpr int32_t BASE_MORPH_TYPE_LOOKUPS = 33;

// The model resource drawn for the entity; null without ModelDraw or a model.
art::ModelResource* modelOf(const state::EntityManager& entities, uint32_t entity)
{
  const auto* draw = static_cast<const components::ModelDrawComponent*>(
      entities.getComponent(entity, components::ModelDraw));
  return draw != nullptr ? draw->modelResource : nullptr;
}

// 3 x 2 pi / frames in double precision, as a float.
float turnStepOfFrames(uint32_t frames)
{
  // With 36 frames one frame covers 10 degrees, so the step is 30 degrees or about 0.5236 radians,
  // the same as the fallback in modelTurnStep.
  constexpr double TWO_PI = 6.283185307179586;
  return static_cast<float>(TWO_PI / static_cast<double>(frames) * 3.0);
}

// The duration of the model's action, and its shot time when the action is Shoot; false when the model
// has no frames for the action.
bool modelActionTiming(art::ModelResource* model, int32_t action, float& duration, float& shotTime)
{
  // On failure the two outputs are left untouched, so a caller must set them beforehand, as
  // actionDuration does with 0.
  art::FacingAnimationSet* set = model != nullptr ? model->actionFrames(action) : nullptr;
  if (set == nullptr)
  {
    return false;
  }
  duration = set->getDuration();
  shotTime = 0.0f;
  if (action == staticmodel::ModelSpec::Shoot)
  {
    // The shot falls at a share of the whole duration: 2 seconds, a shoot attack time of 3 and 11
    // frames give 2 * 3 / 12 = 0.5 seconds. The maximum below keeps a negative attack time from
    // giving a negative shot time.
    const float shot = duration * static_cast<float>(model->modelSpec().getShootAttackTime()) /
                       static_cast<float>(set->frameCount() + 1);
    shotTime = std::max(shotTime, shot);
  }
  return true;
}

// The length test must come first, since the subtraction is unsigned and would wrap around for a
// text shorter than the suffix.
bool endsWith(const std::string& text, const std::string& suffix)
{
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Cuts by length alone and does not look at the ending, so callers test with endsWith first.
std::string withoutSuffix(const std::string& text, const std::string& suffix)
{
  return text.substr(0, text.size() - suffix.size());
}

// Accepts a null blueprint, so the result of findBlueprint can be passed straight in. The cast is
// unchecked, which means T must be the class that belongs to the given type.
template <typename T> const T* blueprintComponent(const Blueprint* blueprint, ComponentType type)
{
  return blueprint != nullptr ? static_cast<const T*>(blueprint->component(type)) : nullptr;
}

// Used by both categoryOf and mergeClassOf, so a troop type added here becomes cavalry for display
// classes and merge limits alike.
bool isCavalryType(NapoleonicTroopType type)
{
  return type == NapoleonicTroopType::ArmouredCavalry || type == NapoleonicTroopType::HeavyCavalry ||
         type == NapoleonicTroopType::Lancers || type == NapoleonicTroopType::LightCavalry;
}

// Chariots, beasts and monsters are grouped with the cavalry, so categoryOf reports them as such
// unless the mod lists their troop as foot.
bool isMountedAncientType(staticmodel::AncientTroopType type)
{
  using T = staticmodel::AncientTroopType;
  return type == T::LightCavalry || type == T::MediumCavalry || type == T::HeavyCavalry ||
         type == T::LightChariots || type == T::HeavyChariots || type == T::Beast || type == T::Monster;
}

// Serves live entities and blueprints alike, as it takes just the components. A Napoleonic defence
// decides on its own when present; the ancient one is consulted only without it, and a unit with
// neither is Other.
TroopCategory categoryOf(const components::NapoleonicDefenceComponent* napoleonic,
                         const components::AncientDefenceComponent* ancient, const staticmodel::Mod& mod)
{
  if (napoleonic != nullptr)
  {
    // The formation comes first: cavalry unlimbered as guns counts as artillery.
    if (napoleonic->formation == NapoleonicFormation::Artillery)
    {
      return TroopCategory::Artillery;
    }
    if (napoleonic->troopType == NapoleonicTroopType::Infantry)
    {
      return TroopCategory::Infantry;
    }
    // Troops of type Artillery that are not in Artillery formation end up here and count as Other,
    // so guns on the move are not artillery for this function.
    return isCavalryType(napoleonic->troopType) ? TroopCategory::Cavalry : TroopCategory::Other;
  }
  if (ancient != nullptr)
  {
    // Tested before the foot test below, so that guns listed as foot troops are still Artillery.
    if (ancient->troopType == staticmodel::AncientTroopType::Artillery)
    {
      return TroopCategory::Artillery;
    }
    const staticmodel::AncientTroop* troop =
        mod.ancientTroops().troop(static_cast<int32_t>(ancient->troopType));
    // A troop type the mod does not list is Other, even when it is one of the mounted types.
    if (troop == nullptr)
    {
      return TroopCategory::Other;
    }
    if (troop->isFoot())
    {
      return TroopCategory::Infantry;
    }
    return isMountedAncientType(ancient->troopType) ? TroopCategory::Cavalry : TroopCategory::Other;
  }
  return TroopCategory::Other;
}

// The troop class that a merge limit belongs to, chosen by a NapoleonicDefence troop type.
TroopCategory mergeClassOf(NapoleonicTroopType type)
{
  // The formation is ignored, unlike in categoryOf: guns in Vehicle formation are Other there but
  // keep the class Artillery here.
  if (type == NapoleonicTroopType::Infantry)
  {
    return TroopCategory::Infantry;
  }
  if (isCavalryType(type))
  {
    return TroopCategory::Cavalry;
  }
  return type == NapoleonicTroopType::Artillery ? TroopCategory::Artillery : TroopCategory::Other;
}

std::size_t weaponCount(const components::RangedWeaponComponent* weapons)
{
  return weapons != nullptr ? weapons->links.size() : 0;
}

// Both carry the same weapon specs in the same order (none counts as an empty list).
bool sameWeapons(const components::RangedWeaponComponent* a, const components::RangedWeaponComponent* b)
{
  // Equal counts keep the index valid for both lists. They also cover null pointers, because with
  // a count of 0 the loop never dereferences either one.
  if (weaponCount(a) != weaponCount(b))
  {
    return false;
  }
  for (std::size_t i = 0; i < weaponCount(a); ++i)
  {
    if (a->links[i].spec != b->links[i].spec)
    {
      return false;
    }
  }
  return true;
}

// A unit without a Quality counts as 2, so it compares equal to one whose quality value is really
// 2.
uint32_t qualityValue(const components::QualityComponent* quality)
{
  return quality != nullptr ? static_cast<uint32_t>(quality->quality) : 2;
}

bool isLeader(const components::QualityComponent* quality)
{
  return quality != nullptr && quality->leader;
}

// The base a merge compares: the nearest named blueprint's parent's parent, each step taken only
// where a parent exists.
const Blueprint* mergeBaseOf(const Blueprint* blueprint)
{
  if (blueprint == nullptr)
  {
    return nullptr;
  }
  const Blueprint* base = blueprint->namedAncestor();
  // If the named ancestor A has parent B and B has parent C, the base is C. If B has no parent the
  // base is B, and if A has none it is A itself.
  for (int step = 0; step < 2 && base != nullptr && base->parent() != nullptr; ++step)
  {
    base = base->parent();
  }
  return base;
}

// Once a unit passes this mask, the merge methods dereference these components without a null
// test. Quality, RangedWeapon and MoralePoints are not in it, so they are still tested for null
// wherever they are read. Removing a bit here would need new tests there.
constexpr uint64_t MERGE_MASK =
    components::componentBit(components::Position) | components::componentBit(components::Allegiance) |
    components::componentBit(components::Mobility) | components::componentBit(components::HitPoints) |
    components::componentBit(components::ChildLinks) |
    components::componentBit(components::NapoleonicDefence);

} // namespace

// The cached morph type is dropped when an entity is spawned, destroyed, removed or morphed. Since
// baseMorphType fills the cache on demand, an unneeded drop costs no more than a new lookup.
EntityInfo::EntityInfo(state::EntityManager& entityManager, systems::ReplaySystem& replaySystem,
                       PositionInfo& positionInfo, const staticmodel::Mod& mod,
                       components::BlueprintManager& blueprintManager, scripting::EventManager& eventManager)
    : entityManager_(entityManager), replaySystem_(replaySystem), positionInfo_(positionInfo), mod_(mod),
      blueprintManager_(blueprintManager), eventManager_(eventManager)
{
  // The two-argument events pass the entity first; the second value has no bearing on the cache.
  const auto forgetFirst = [this](uint32_t entity, uint32_t) { forgetMorphType(entity); };
  eventManager_.subscribeUU(scripting::events::EntitySpawned, this, forgetFirst);
  eventManager_.subscribeUU(scripting::events::EntityDestroyed, this, forgetFirst);
  eventManager_.subscribeU(scripting::events::EntityRemoved, this,
                           [this](uint32_t entity) { forgetMorphType(entity); });
  eventManager_.subscribeU(scripting::events::Morph, this,
                           [this](uint32_t entity) { forgetMorphType(entity); });
}

// The handlers capture this object, so they must be gone before it is. The list has to name each
// event the constructor subscribes to.
EntityInfo::~EntityInfo()
{
  for (int32_t event : {scripting::events::EntitySpawned, scripting::events::EntityDestroyed,
                        scripting::events::EntityRemoved, scripting::events::Morph})
  {
    eventManager_.unsubscribe(event, this);
  }
}

// The event subscriptions and the connected services stay in place, so the object can go on
// serving after a new map is set.
void EntityInfo::reset()
{
  world_ = nullptr;
  morphTypes_.clear();
}

// The cast is unchecked, so T must be the class stored under that type. Null comes back when the
// entity has no such component.
template <typename T> T* EntityInfo::component(uint32_t entity, ComponentType type) const
{
  return static_cast<T*>(entityManager_.getComponent(entity, type));
}

const Blueprint* EntityInfo::blueprintOfEntity(uint32_t entity) const
{
  return entityManager_.blueprintOf(entity);
}

// Every caller treats a null result as no such blueprint, which is how the variant methods learn
// whether a variant exists.
const Blueprint* EntityInfo::findBlueprint(const std::string& name) const
{
  return blueprintManager_.getBlueprint(name, false);
}

// Merges and scripted morphs do not use up the unit's morph. A list with only MergeUnmerge gives
// false; MergeUnmerge together with Formation gives true.
bool EntityInfo::hasMorphedThisTurn(uint32_t entity) const
{
  const auto* morphable = component<components::MorphableComponent>(entity, components::Morphable);
  if (morphable == nullptr)
  {
    return false;
  }
  for (MorphType type : morphable->morphTypesDone)
  {
    if (type != MorphType::MergeUnmerge && type != MorphType::Scripting)
    {
      return true;
    }
  }
  return false;
}

bool EntityInfo::hasRalliedThisTurn(uint32_t entity) const
{
  const auto* morale = component<components::MoralePointsComponent>(entity, components::MoralePoints);
  return morale != nullptr && morale->rallyUsed;
}

// Asks in turn about movement, firing, morphing and facing, and stops at the first yes. A unit
// already done for the turn gives false, so this means acted but not finished; actionState reports
// such a unit as Finished.
bool EntityInfo::hasActedThisTurn(uint32_t entity) const
{
  const auto* tree = component<components::BehaviourTreeComponent>(entity, components::BehaviourTree);
  if (tree == nullptr || tree->doneForTurn)
  {
    return false;
  }
  const auto* mobility = component<components::MobilityComponent>(entity, components::Mobility);
  if (mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No)
  {
    return true;
  }
  // Used for the entity and for its children, so both follow the same rule: one fired entry is
  // enough.
  auto fired = [this](uint32_t id)
  {
    const auto* weapons = component<components::RangedWeaponComponent>(id, components::RangedWeapon);
    return weapons != nullptr && std::any_of(weapons->links.begin(), weapons->links.end(),
                                             [](const components::WeaponLink& entry) { return entry.fired; });
  };
  if (fired(entity))
  {
    return true;
  }
  if (const auto* children = component<components::ChildLinksComponent>(entity, components::ChildLinks))
  {
    for (const components::ChildLink& link : children->links)
    {
      // Links without the permanent flag count here too, so a shot by an attached unit marks this
      // one as having acted. The entity itself was asked above and is not asked again.
      if (link.entity != NO_ENTITY && link.entity != entity && fired(link.entity))
      {
        return true;
      }
    }
  }
  // The replay system names one entity for its morph snapshot, so the morph counts only while that
  // entity is this unit. Facing below works the same way with the last faced entity.
  if (entityManager_.getComponent(entity, components::Morphable) != nullptr &&
      replaySystem_.morphSnapshotEntity() == entity)
  {
    return true;
  }
  return entityManager_.getComponent(entity, components::Facing) != nullptr &&
         replaySystem_.lastFacedEntity() == entity;
}

// Applies to units whose full morale is a single point and is now lost; a unit at 0 of 3 is not
// disrupted. In a mod with action points the result is false.
bool EntityInfo::isDisrupted(uint32_t entity) const
{
  const auto* morale = component<components::MoralePointsComponent>(entity, components::MoralePoints);
  return morale != nullptr && morale->current == 0 && morale->full == 1 && !mod_.usesActionPoints();
}

// Reads the dedicated leader field of the links and applies only in mods with action points,
// whereas hasLeaderChild searches the attached units themselves.
bool EntityInfo::hasJoinedLeader(uint32_t entity) const
{
  const auto* links = component<components::ChildLinksComponent>(entity, components::ChildLinks);
  return mod_.usesActionPoints() && links != nullptr && links->leader != NO_ENTITY;
}

bool EntityInfo::hasLeaderChild(uint32_t entity) const
{
  const auto* links = component<components::ChildLinksComponent>(entity, components::ChildLinks);
  if (links == nullptr)
  {
    return false;
  }
  for (const components::ChildLink& link : links->links)
  {
    // Permanent links are the unit's own parts, so only an attached entity whose Quality marks it
    // as a leader counts.
    if (!link.permanent && link.entity != NO_ENTITY &&
        isLeader(component<components::QualityComponent>(link.entity, components::Quality)))
    {
      return true;
    }
  }
  return false;
}

bool EntityInfo::hasArtilleryChild(uint32_t entity) const
{
  const auto* links = component<components::ChildLinksComponent>(entity, components::ChildLinks);
  if (links == nullptr)
  {
    return false;
  }
  for (const components::ChildLink& link : links->links)
  {
    // The class comes from the formation first, so Napoleonic guns attached in Vehicle formation
    // are not counted.
    if (!link.permanent && link.entity != NO_ENTITY && troopCategory(link.entity) == TroopCategory::Artillery)
    {
      return true;
    }
  }
  return false;
}

TroopCategory EntityInfo::troopCategory(uint32_t entity) const
{
  return categoryOf(component<components::NapoleonicDefenceComponent>(entity, components::NapoleonicDefence),
                    component<components::AncientDefenceComponent>(entity, components::AncientDefence), mod_);
}

// Shares categoryOf with the live query, so a unit and the blueprint of its form are classed by
// the same rule. A null blueprint gives Other.
TroopCategory EntityInfo::troopCategoryOfBlueprint(const Blueprint* blueprint) const
{
  return categoryOf(
      blueprintComponent<components::NapoleonicDefenceComponent>(blueprint, components::NapoleonicDefence),
      blueprintComponent<components::AncientDefenceComponent>(blueprint, components::AncientDefence), mod_);
}

// A unit whose own type is not Formation answers at once. Otherwise its target blueprints are
// followed until one has another type: if the unit and its first target are Formation and the
// second target is not, the second target's type is the result. Without such a blueprint the
// answer is Formation.
MorphType EntityInfo::baseMorphType(uint32_t entity)
{
  const auto cached = morphTypes_.find(entity);
  if (cached != morphTypes_.end())
  {
    return cached->second;
  }
  MorphType result = MorphType::Formation;
  const auto* morphable = component<components::MorphableComponent>(entity, components::Morphable);
  if (morphable != nullptr && morphable->morphType != MorphType::Formation)
  {
    result = morphable->morphType;
  }
  else if (morphable != nullptr)
  {
    const z2d::utils::InternedString* target = morphable->targetBlueprint;
    // Each pass resolves one target name. The bound ends a chain that returns to itself without
    // meeting another type.
    for (int32_t lookups = 0; lookups < BASE_MORPH_TYPE_LOOKUPS && target != nullptr; ++lookups)
    {
      const Blueprint* blueprint = findBlueprint(target->str());
      const auto* next = blueprintComponent<components::MorphableComponent>(blueprint, components::Morphable);
      // A missing blueprint, or one that cannot morph, ends the chain and leaves the result at
      // Formation.
      if (next == nullptr)
      {
        break;
      }
      if (next->morphType != MorphType::Formation)
      {
        result = next->morphType;
        break;
      }
      target = next->targetBlueprint;
    }
  }
  // The fallback of Formation is stored as well, so a fruitless search is not repeated until an
  // event drops the entry.
  morphTypes_[entity] = result;
  return result;
}

// Visits the target forms in chain order, beginning with the unit's first target, not with its
// present form. The visitor returns true to stop. The result is false only when there is no first
// form to visit, so true says that a chain exists, not that the visitor found anything.
template <typename Visit> bool EntityInfo::walkMorphChain(uint32_t entity, Visit visit) const
{
  const auto* morphable = component<components::MorphableComponent>(entity, components::Morphable);
  if (morphable == nullptr || morphable->targetBlueprint == nullptr)
  {
    return false;
  }
  const Blueprint* first = findBlueprint(morphable->targetBlueprint->str());
  if (first == nullptr)
  {
    return false;
  }
  std::size_t count = 1;
  if (visit(first))
  {
    return true;
  }
  const Blueprint* current = first;
  for (;;)
  {
    const auto* step = blueprintComponent<components::MorphableComponent>(current, components::Morphable);
    if (step == nullptr || step->targetBlueprint == nullptr)
    {
      return true;
    }
    const Blueprint* next = findBlueprint(step->targetBlueprint->str());
    // The usual chain is a ring: A to B to C to A visits A, B and C once each. Only a return to
    // the first form is recognised; a ring that closes on a later form, such as A to B to C to B,
    // runs on to the limit below.
    if (next == nullptr || next == first)
    {
      return true;
    }
    // The count includes the first form, so the visitor is called at most MORPH_WALK_LIMIT times
    // even when the blueprints never close the ring.
    if (count >= MORPH_WALK_LIMIT)
    {
      logger_log(LOG_LEVEL_WARNING,
                 "Possible morph blueprint mismatch. Start blueprint '%s'. Current blueprint '%s'.",
                 first->name().c_str(), next->name().c_str());
      return true;
    }
    ++count;
    if (visit(next))
    {
      return true;
    }
    current = next;
  }
}

// The visitor never asks to stop, so the whole chain is gathered. An empty result means that the
// unit has no target blueprint that can be found, which collectMorphChainWeapons takes as its sign
// to use the present weapons.
std::vector<const Blueprint*> EntityInfo::morphChain(uint32_t entity) const
{
  std::vector<const Blueprint*> chain;
  walkMorphChain(entity,
                 [&chain](const Blueprint* blueprint)
                 {
                   chain.push_back(blueprint);
                   return false;
                 });
  return chain;
}

// The first match in chain order wins. The unit's present form is tested only if the chain leads
// back to it.
const Blueprint* EntityInfo::morphTargetInFormation(uint32_t entity, NapoleonicFormation formation) const
{
  const Blueprint* found = nullptr;
  walkMorphChain(entity,
                 [&found, formation](const Blueprint* blueprint)
                 {
                   const auto* defence = blueprintComponent<components::NapoleonicDefenceComponent>(
                       blueprint, components::NapoleonicDefence);
                   // A form without a Napoleonic defence is passed over and the walk goes on.
                   if (defence != nullptr && defence->formation == formation)
                   {
                     found = blueprint;
                     return true;
                   }
                   return false;
                 });
  return found;
}

bool EntityInfo::canMorphToFormation(uint32_t entity, NapoleonicFormation formation) const
{
  // The same bounded walk as the others: a chain that never closes must still end.
  return morphTargetInFormation(entity, formation) != nullptr;
}

// Looks just one step ahead: the direct target must be in Artillery formation. A chain that
// reaches Artillery only at its second step gives false.
bool EntityInfo::morphsFromVehicleToArtillery(uint32_t entity) const
{
  const auto* defence =
      component<components::NapoleonicDefenceComponent>(entity, components::NapoleonicDefence);
  const auto* morphable = component<components::MorphableComponent>(entity, components::Morphable);
  if (defence == nullptr || defence->formation != NapoleonicFormation::Vehicle || morphable == nullptr ||
      morphable->targetBlueprint == nullptr)
  {
    return false;
  }
  const auto* target = blueprintComponent<components::NapoleonicDefenceComponent>(
      findBlueprint(morphable->targetBlueprint->str()), components::NapoleonicDefence);
  return target != nullptr && target->formation == NapoleonicFormation::Artillery;
}

// The variants are tried in the order the blueprint manager lists them, and the first whose
// Morphable is marked representative is taken. A name that cannot be resolved is passed over,
// because blueprintComponent accepts null.
const Blueprint* EntityInfo::morphableBlueprintOf(const Blueprint* blueprint) const
{
  if (blueprint == nullptr)
  {
    return nullptr;
  }
  std::vector<std::string> variants;
  blueprintManager_.variantsOf(*blueprint, variants);
  for (const std::string& name : variants)
  {
    const Blueprint* variant = findBlueprint(name);
    const auto* morphable =
        blueprintComponent<components::MorphableComponent>(variant, components::Morphable);
    if (morphable != nullptr && morphable->representative)
    {
      return variant;
    }
  }
  return nullptr;
}

// Variants are found by name alone, with the leader suffix before the artillery suffix. A
// blueprint named line leads to line-leader, and line-artillery leads to line-leader-artillery.
// The result is null when no blueprint has the built name.
const Blueprint* EntityInfo::leaderVariantBlueprint(uint32_t entity) const
{
  const Blueprint* own = blueprintOfEntity(entity);
  if (own == nullptr)
  {
    return nullptr;
  }
  const std::string& name = own->name();
  if (endsWith(name, "-artillery"))
  {
    return findBlueprint(withoutSuffix(name, "-artillery") + "-leader-artillery");
  }
  // A form that already has the leader suffix has no further leader variant.
  if (endsWith(name, "-leader"))
  {
    return nullptr;
  }
  return findBlueprint(name + "-leader");
}

// Reverses leaderVariantBlueprint: line-leader leads back to line, and line-leader-artillery to
// line-artillery. A name with neither ending has no leader to take away and gives null.
const Blueprint* EntityInfo::withoutLeaderBlueprint(uint32_t entity) const
{
  const Blueprint* own = blueprintOfEntity(entity);
  if (own == nullptr)
  {
    return nullptr;
  }
  const std::string& name = own->name();
  if (endsWith(name, "-leader"))
  {
    return findBlueprint(withoutSuffix(name, "-leader"));
  }
  if (endsWith(name, "-leader-artillery"))
  {
    return findBlueprint(withoutSuffix(name, "-leader-artillery") + "-artillery");
  }
  return nullptr;
}

// The suffix goes at the end, after any leader suffix, so line-leader leads to
// line-leader-artillery.
const Blueprint* EntityInfo::artilleryVariantBlueprint(uint32_t entity) const
{
  const Blueprint* own = blueprintOfEntity(entity);
  return own != nullptr ? findBlueprint(own->name() + "-artillery") : nullptr;
}

// The leader part of the name survives the cut: line-leader-artillery becomes line-leader.
const Blueprint* EntityInfo::withoutArtilleryBlueprint(uint32_t entity) const
{
  const Blueprint* own = blueprintOfEntity(entity);
  if (own == nullptr || !endsWith(own->name(), "-artillery"))
  {
    return nullptr;
  }
  return findBlueprint(withoutSuffix(own->name(), "-artillery"));
}

// Builds the name from the given blueprint with the suffixes in the order used by the methods
// above, so it should be the plain form. With both flags false it looks up the blueprint's own
// name.
const Blueprint* EntityInfo::variantBlueprint(const Blueprint* blueprint, bool leader, bool artillery) const
{
  if (blueprint == nullptr)
  {
    return nullptr;
  }
  return findBlueprint(blueprint->name() + (leader ? "-leader" : "") + (artillery ? "-artillery" : ""));
}

bool EntityInfo::anyUnitHasArtilleryVariant() const
{
  const uint64_t mask =
      components::componentBit(components::Selectable) | components::componentBit(components::Position) |
      components::componentBit(components::ChildLinks) | components::componentBit(components::Morphable);
  for (const auto& [id, selectable] : entityManager_.componentMap(components::Selectable))
  {
    (void)selectable;
    // Only units that are on the map, can hold attached units and can morph are considered. The
    // first with an artillery variant ends the search.
    if (entityManager_.hasAllComponents(id, mask) && artilleryVariantBlueprint(id) != nullptr)
    {
      return true;
    }
  }
  return false;
}

// Other troops have a limit of 0, so a merge with any strength in it exceeds the limit.
int32_t EntityInfo::mergeLimitOf(TroopCategory category) const
{
  switch (category)
  {
  case TroopCategory::Infantry:
    return mod_.maxMergeHPInfantry();
  case TroopCategory::Cavalry:
    return mod_.maxMergeHPCavalry();
  case TroopCategory::Artillery:
    return mod_.maxMergeHPArtillery();
  default:
    return 0;
  }
}

// Checks two live units against each other. Units failing the component mask are refused first,
// because the tests after it rely on those components. Unlike canMergeInto, this compares neither
// base blueprints nor quality.
bool EntityInfo::canMerge(uint32_t a, uint32_t b) const
{
  if (!entityManager_.hasAllComponents(a, MERGE_MASK) || !entityManager_.hasAllComponents(b, MERGE_MASK))
  {
    return false;
  }
  const auto* defenceA = component<components::NapoleonicDefenceComponent>(a, components::NapoleonicDefence);
  const auto* defenceB = component<components::NapoleonicDefenceComponent>(b, components::NapoleonicDefence);
  const TroopCategory mergeClass = mergeClassOf(defenceB->troopType);
  // Both must belong to the same class, and Other is refused outright since it has no limit of its
  // own. Formation does not matter here, so guns in different formations can still match.
  if (mergeClass == TroopCategory::Other || mergeClassOf(defenceA->troopType) != mergeClass)
  {
    return false;
  }
  const auto* hitsA = component<components::HitPointsComponent>(a, components::HitPoints);
  const auto* hitsB = component<components::HitPointsComponent>(b, components::HitPoints);
  // Widened to 64 bits so that the sum of two large values cannot overflow. With a limit of 12, 7
  // and 5 may merge but 7 and 6 may not.
  if (int64_t{hitsA->current} + int64_t{hitsB->current} > mergeLimitOf(mergeClass))
  {
    return false;
  }
  const auto* weaponsA = component<components::RangedWeaponComponent>(a, components::RangedWeapon);
  const auto* weaponsB = component<components::RangedWeaponComponent>(b, components::RangedWeapon);
  const auto* sideA = component<components::AllegianceComponent>(a, components::Allegiance);
  const auto* sideB = component<components::AllegianceComponent>(b, components::Allegiance);
  // The number of weapons is a quick first test; the specs themselves are compared at the very
  // end.
  if (weaponCount(weaponsA) != weaponCount(weaponsB) || sideA->side != sideB->side ||
      sideA->sideSpec != sideB->sideSpec)
  {
    return false;
  }
  // The merged unit would receive the attachments of both, so at most one of the two may bring a
  // leader and at most one may bring artillery.
  if ((hasLeaderChild(a) && hasLeaderChild(b)) || (hasArtilleryChild(a) && hasArtilleryChild(b)))
  {
    return false;
  }
  // Leaders do not merge themselves, and a disrupted unit on either side rules the merge out.
  if (isLeader(component<components::QualityComponent>(a, components::Quality)) ||
      isLeader(component<components::QualityComponent>(b, components::Quality)) || isDisrupted(a) ||
      isDisrupted(b))
  {
    return false;
  }
  return sameWeapons(weaponsA, weaponsB);
}

// The mover is described by values instead of an entity id, so the check can be made for a form or
// strength it does not have at present. It is stricter than canMerge in comparing the blueprint
// base and the quality as well.
bool EntityInfo::canMergeInto(const MergeMover& mover, uint32_t b) const
{
  const Blueprint* moverBase = mergeBaseOf(mover.blueprint);
  const Blueprint* otherBase = mergeBaseOf(blueprintOfEntity(b));
  // Bases are compared by name, and only when both are known; a unit without a blueprint is not
  // refused for that reason.
  if (moverBase != nullptr && otherBase != nullptr && moverBase->name() != otherBase->name())
  {
    return false;
  }
  // The class here comes from troopCategory, which looks at the formation first, so guns in
  // Artillery formation do not match guns in Vehicle formation.
  if (mover.category != troopCategory(b) || !entityManager_.hasAllComponents(b, MERGE_MASK))
  {
    return false;
  }
  const auto* hits = component<components::HitPointsComponent>(b, components::HitPoints);
  const auto* weapons = component<components::RangedWeaponComponent>(b, components::RangedWeapon);
  // The strength is the mover's stated value, not read from a component, and is added in 64 bits
  // to avoid overflow. Two units of class Other get past the class test but meet a limit of 0
  // here.
  if (int64_t{hits->current} + int64_t{mover.strength} > mergeLimitOf(mover.category) ||
      weaponCount(weapons) != weaponCount(mover.rangedWeapon))
  {
    return false;
  }
  const auto* side = component<components::AllegianceComponent>(b, components::Allegiance);
  if (side->side != mover.side || side->sideSpec != mover.sideSpec)
  {
    return false;
  }
  if (isLeader(mover.quality))
  {
    return false;
  }
  if (mover.childLinks != nullptr)
  {
    for (const components::ChildLink& link : mover.childLinks->links)
    {
      // The mover's own parts and empty links bring nothing that could clash, so only its attached
      // units are compared with those of the target.
      if (link.permanent || link.entity == NO_ENTITY)
      {
        continue;
      }
      if (isLeader(component<components::QualityComponent>(link.entity, components::Quality)) &&
          hasLeaderChild(b))
      {
        return false;
      }
      if (troopCategory(link.entity) == TroopCategory::Artillery && hasArtilleryChild(b))
      {
        return false;
      }
    }
  }
  const auto* quality = component<components::QualityComponent>(b, components::Quality);
  if (isLeader(quality) || mover.disrupted || isDisrupted(b))
  {
    return false;
  }
  // Qualities must be equal, with a missing one counted as 2, because the merged unit has room for
  // a single value.
  return sameWeapons(mover.rangedWeapon, weapons) && qualityValue(quality) == qualityValue(mover.quality);
}

bool EntityInfo::isBelowMergeLimit(uint32_t entity) const
{
  if (!entityManager_.hasAllComponents(entity, MERGE_MASK))
  {
    return false;
  }
  const auto* defence =
      component<components::NapoleonicDefenceComponent>(entity, components::NapoleonicDefence);
  const TroopCategory mergeClass = mergeClassOf(defence->troopType);
  const auto* hits = component<components::HitPointsComponent>(entity, components::HitPoints);
  // The comparison is strict: with a limit of 12, a unit at 11 can still take one more point and
  // one at 12 cannot. Class Other never qualifies.
  return mergeClass != TroopCategory::Other && int64_t{hits->current} < mergeLimitOf(mergeClass);
}

// Returns the parent only when both directions agree: the entity names the parent, and the parent
// lists it as permanent. An attached leader or passenger is therefore its own owner, as is an
// entity without a parent.
uint32_t EntityInfo::partOwner(uint32_t entity) const
{
  const auto* parentLink = component<components::ParentLinkComponent>(entity, components::ParentLink);
  if (parentLink == nullptr || parentLink->parent == NO_ENTITY)
  {
    return entity;
  }
  const auto* links = component<components::ChildLinksComponent>(parentLink->parent, components::ChildLinks);
  if (links == nullptr)
  {
    // The parent link points to an entity that lists no children, so the two sides disagree; the
    // entity is then treated as independent.
    logger_log(LOG_LEVEL_WARNING, "Entity %u is missing a child links component", parentLink->parent);
    return entity;
  }
  for (const components::ChildLink& link : links->links)
  {
    if (link.entity == entity && link.permanent)
    {
      return parentLink->parent;
    }
  }
  return entity;
}

// Searches the permanent children, not the entity's own weapons, and returns the child's id or -1.
// The index counts all links, including empty and temporary ones: an empty link followed by a
// permanent child 7 with the weapon gives 7 and index 1. It therefore does not match positions in
// a list of permanent children only.
int32_t EntityInfo::partWithWeapon(uint32_t entity, const staticmodel::RangedWeaponSpec* weapon,
                                   int32_t& index) const
{
  index = -1;
  const auto* links = component<components::ChildLinksComponent>(entity, components::ChildLinks);
  if (links == nullptr)
  {
    return -1;
  }
  for (std::size_t i = 0; i < links->links.size(); ++i)
  {
    const components::ChildLink& link = links->links[i];
    if (!link.permanent || link.entity == NO_ENTITY)
    {
      continue;
    }
    const auto* weapons = component<components::RangedWeaponComponent>(link.entity, components::RangedWeapon);
    if (weapons == nullptr)
    {
      continue;
    }
    for (const components::WeaponLink& weaponLink : weapons->links)
    {
      if (weaponLink.spec == weapon)
      {
        index = static_cast<int32_t>(i);
        return static_cast<int32_t>(link.entity);
      }
    }
  }
  return -1;
}

// Starts from the owner, so a question about one part of a carried unit is answered for the whole
// unit. The owner's parent must have Air movement and list the owner as an attached unit before
// its airborne state is asked.
bool EntityInfo::isAboardAirborneAircraft(uint32_t entity) const
{
  const uint32_t owner = partOwner(entity);
  const auto* parentLink = component<components::ParentLinkComponent>(owner, components::ParentLink);
  if (parentLink == nullptr || parentLink->parent == NO_ENTITY)
  {
    return false;
  }
  const uint32_t parent = parentLink->parent;
  const auto* links = component<components::ChildLinksComponent>(parent, components::ChildLinks);
  const auto* mobility = component<components::MobilityComponent>(parent, components::Mobility);
  if (links == nullptr || mobility == nullptr || mobility->movementAbility == nullptr ||
      mobility->movementAbility->abilityType() != gamerules::MovementAbilityType::Air)
  {
    return false;
  }
  for (const components::ChildLink& link : links->links)
  {
    // Permanent links are parts of the aircraft, not passengers, so a match needs a link without
    // that flag.
    if (link.entity == owner && !link.permanent)
    {
      return positionInfo_.isAirborne(parent);
    }
  }
  return false;
}

// Without a Selectable there is no name to translate, and the bare id stands in for it.
std::string EntityInfo::displayName(uint32_t entity) const
{
  const auto* selectable = component<components::SelectableComponent>(entity, components::Selectable);
  if (selectable == nullptr)
  {
    return std::to_string(entity);
  }
  return MessageCatalogue::translate(selectable->name.c_str());
}

std::string EntityInfo::fullDisplayName(uint32_t entity) const
{
  const auto* selectable = component<components::SelectableComponent>(entity, components::Selectable);
  if (selectable == nullptr)
  {
    return std::to_string(entity);
  }
  std::string prefix;
  if (const auto* allegiance = component<components::AllegianceComponent>(entity, components::Allegiance))
  {
    const staticmodel::SideSpec* spec = allegiance->sideSpec;
    // The unit's own side spec takes precedence; otherwise the one on its side's entity is used,
    // since the allegiance stores the side as an entity id. If neither exists, the name gets no
    // prefix.
    if (spec == nullptr)
    {
      const auto* side = component<components::SideComponent>(allegiance->side, components::Side);
      spec = side != nullptr ? side->sideSpec : nullptr;
    }
    if (spec != nullptr)
    {
      prefix = std::string(MessageCatalogue::translate(spec->displayName().c_str())) + " ";
    }
  }
  return prefix + MessageCatalogue::translate(selectable->name.c_str());
}

// Gives the id together with the untranslated name, so the text does not depend on the language:
// 12 'name' for a selectable unit, entity 12 for another one. An unused id is recognised before
// components are looked up.
std::string EntityInfo::describeEntity(uint32_t entity) const
{
  if (entity == NO_ENTITY)
  {
    return "(no entity)";
  }
  if (!entityManager_.entityExists(entity))
  {
    return fmt::format("{} (nonexistent entity)", entity);
  }
  const auto* selectable = component<components::SelectableComponent>(entity, components::Selectable);
  if (selectable == nullptr)
  {
    return fmt::format("entity {}", entity);
  }
  return fmt::format("{} '{}'", entity, selectable->name);
}

// Starts from the losses already recorded for the side and adds a share for each living unit whose
// single morale point is lost. The caller supplies that share. A side without a Side component
// gives 0, whatever the start.
template <typename Add> float EntityInfo::sideLosses(uint32_t side, float start, Add add) const
{
  if (component<components::SideComponent>(side, components::Side) == nullptr)
  {
    return 0.0f;
  }
  float total = start;
  const uint64_t mask = components::componentBit(components::Allegiance) |
                        components::componentBit(components::HitPoints) |
                        components::componentBit(components::MoralePoints);
  // Sums run in ascending entity id so that every machine adds the same floats in the same order.
  std::vector<uint32_t> ids;
  for (const auto& [id, points] : entityManager_.componentMap(components::VictoryPoints))
  {
    (void)points;
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  for (uint32_t id : ids)
  {
    if (!entityManager_.hasAllComponents(id, mask))
    {
      continue;
    }
    const auto* hits = component<components::HitPointsComponent>(id, components::HitPoints);
    const auto* allegiance = component<components::AllegianceComponent>(id, components::Allegiance);
    const auto* morale = component<components::MoralePointsComponent>(id, components::MoralePoints);
    // Units without hit points left add nothing here, so they count only through the recorded
    // start value. The morale test matches isDisrupted, but applies in mods with action points
    // too.
    if (hits->current > 0 && allegiance->side == side && morale->full == 1 && morale->current == 0)
    {
      total += add(*component<components::VictoryPointsComponent>(id, components::VictoryPoints));
    }
  }
  return total;
}

// A disrupted unit counts as half of each unit merged into it and half of itself: a merged count
// of 0 gives 0.5, and a merged count of 1 gives (1 + 1) * 0.5 = 1.
float EntityInfo::lossesUnitCount(uint32_t side) const
{
  const auto* record = component<components::SideComponent>(side, components::Side);
  const float start = record != nullptr ? static_cast<float>(record->lossesCount) : 0.0f;
  return sideLosses(side, start,
                    [](const components::VictoryPointsComponent& points)
                    { return static_cast<float>(points.mergedCount + 1) * 0.5f; });
}

// Each disrupted unit adds half of its victory point value to the recorded points, by the same
// walk as the unit count.
float EntityInfo::lossesVictoryPoints(uint32_t side) const
{
  const auto* record = component<components::SideComponent>(side, components::Side);
  const float start = record != nullptr ? static_cast<float>(record->lossesVictoryPoints) : 0.0f;
  return sideLosses(side, start,
                    [](const components::VictoryPointsComponent& points) { return points.value * 0.5f; });
}

// An entity with a ModelDraw answers from its own model, even if that means the fallback step.
// Only an entity without one looks at its children, and there 0 means that none has standing
// frames.
float EntityInfo::modelTurnStep(uint32_t entity) const
{
  // Without standing frames a model turns at 30 degrees per unit of time.
  constexpr float NO_STANDING_FRAMES_STEP = 0.5235988f;
  if (entityManager_.getComponent(entity, ComponentType::ModelDraw) != nullptr)
  {
    art::ModelResource* model = modelOf(entityManager_, entity);
    const art::FrameAnimation* standing = model != nullptr ? model->standingFrames() : nullptr;
    return standing != nullptr ? turnStepOfFrames(standing->frameCount()) : NO_STANDING_FRAMES_STEP;
  }
  const auto* links = component<components::ChildLinksComponent>(entity, ComponentType::ChildLinks);
  if (links == nullptr)
  {
    return 0.0f;
  }
  for (const components::ChildLink& link : links->links)
  {
    art::ModelResource* model = modelOf(entityManager_, link.entity);
    const art::FrameAnimation* standing = model != nullptr ? model->standingFrames() : nullptr;
    // The first linked child with standing frames sets the step for the whole unit; later children
    // are not compared.
    if (standing != nullptr)
    {
      return turnStepOfFrames(standing->frameCount());
    }
  }
  return 0.0f;
}

// As with the turn step, an entity with a ModelDraw answers alone, and a model lacking the action
// gives 0. Otherwise the longest duration among the linked children counts.
float EntityInfo::actionDuration(uint32_t entity, int32_t action, float& shotTime) const
{
  shotTime = 0.0f;
  float duration = 0.0f;
  if (entityManager_.getComponent(entity, ComponentType::ModelDraw) != nullptr)
  {
    modelActionTiming(modelOf(entityManager_, entity), action, duration, shotTime);
    return duration;
  }
  const auto* links = component<components::ChildLinksComponent>(entity, ComponentType::ChildLinks);
  if (links == nullptr)
  {
    return 0.0f;
  }
  for (const components::ChildLink& link : links->links)
  {
    float childDuration = 0.0f;
    float childShot = 0.0f;
    if (modelActionTiming(modelOf(entityManager_, link.entity), action, childDuration, childShot))
    {
      // The two maxima are taken separately, so they may come from different children: durations 2
      // and 3 with shot times 1.5 and 1 give 3 and 1.5.
      duration = std::max(duration, childDuration);
      shotTime = std::max(shotTime, childShot);
    }
  }
  return duration;
}

// Narrows the state step by step: done for the turn, not acted at all, all weapons fired, and
// finally whether anything is left to do. The order matters, since each later test assumes the
// earlier ones did not apply.
UnitActionState EntityInfo::actionState(uint32_t entity) const
{
  const auto* tree = component<components::BehaviourTreeComponent>(entity, components::BehaviourTree);
  if (tree == nullptr || tree->doneForTurn)
  {
    return UnitActionState::Finished;
  }
  const auto* mobility = component<components::MobilityComponent>(entity, components::Mobility);
  const bool moved = mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No;
  std::vector<EntityRangedWeapon> weapons;
  // Until a CombatInfo is connected the list stays empty and the unit is judged as if it had no
  // usable weapon. Destroyed weapons are left out, so they cannot keep a unit from being finished.
  if (combatInfo_ != nullptr)
  {
    combatInfo_->collectUsableRangedWeapons(entity, weapons);
  }
  bool anyFired = false;
  // Starts as false for a unit without weapons, which would otherwise count as having fired
  // everything and be reported as Finished.
  bool allFired = !weapons.empty();
  for (const EntityRangedWeapon& weapon : weapons)
  {
    for (const components::WeaponLink& link : weapon.component->links)
    {
      anyFired = anyFired || link.fired;
      allFired = allFired && link.fired;
    }
  }
  const bool morphable = entityManager_.getComponent(entity, components::Morphable) != nullptr;
  const bool morphed = morphable && replaySystem_.morphSnapshotEntity() == entity;
  // Facing alone is not considered here, so a unit that has only turned is still NotActed, while
  // hasActedThisTurn may count it.
  if (!moved && !anyFired && !morphed)
  {
    return UnitActionState::NotActed;
  }
  if (allFired)
  {
    return UnitActionState::Finished;
  }
  // From here on the unit has acted but has not fired everything. One that can morph, or has no
  // usable weapon, is left open without asking for targets.
  if (morphable || weapons.empty())
  {
    return UnitActionState::CanStillAct;
  }
  // Whether it may still fire is the ranged listing's to say; it needs a loaded game.
  const bool canFire = orderQueries_ != nullptr && world_ != nullptr && combatFactory_ != nullptr &&
                       orderQueries_->hasPossibleRangedAttack(entity, *world_, *combatFactory_);
  // When one of the needed services or the map is not set, no attack can be looked up and the unit
  // counts as Finished.
  return canFire ? UnitActionState::CanStillAct : UnitActionState::Finished;
}

} // namespace logic
