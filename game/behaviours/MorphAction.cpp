/*
 * Turns a unit into another blueprint while it stays the same entity. A tick picks a target by the
 * kind of morph, then either puts back a recorded earlier state or replaces the unit's components
 * with clones of the target's, carrying over state such as moves made, shots fired and attached
 * units. The replay system holds the snapshot taken before a standard morph, and a morph back to
 * the recorded blueprint uses it up. Both ways share the rebuilding of child links and end by
 * setting the blueprint and invalidating the occupancy. Events raised afterwards tell listeners,
 * AutoReformAction among them, what changed.
 */
#include "game/behaviours/MorphAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/Order.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/Spawner.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/utils/InternedString.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace behaviours
{

using components::Blueprint;
using components::ComponentType;
using components::MorphTo;
using components::MorphType;
using components::NapoleonicFormation;
using logic::componentOf;
using logic::isLeader;

namespace
{

template <class T> const T* blueprintPart(const Blueprint* blueprint, ComponentType type)
{
  return blueprint == nullptr ? nullptr : static_cast<const T*>(blueprint->component(type));
}

bool endsWith(const std::string& text, const std::string& tail)
{
  // The length test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than the tail: "formed" has 6 letters against the 8 of "unformed" and is refused
  // before it.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The formation a kind asks for; false for kinds that do not name one.
bool formationOfKind(MorphTo kind, NapoleonicFormation& formation)
{
  switch (kind)
  {
  case MorphTo::Column:
    formation = NapoleonicFormation::Column;
    return true;
  case MorphTo::Line:
    formation = NapoleonicFormation::Line;
    return true;
  case MorphTo::Square:
    formation = NapoleonicFormation::Square;
    return true;
  case MorphTo::OpenOrder:
    formation = NapoleonicFormation::OpenOrder;
    return true;
  default:
    return false;
  }
}

// Child links whose formation is one of the "unformed" layouts.
bool unformedLayout(const components::ChildLinksComponent* links)
{
  return links != nullptr && links->formationLayout != nullptr &&
         endsWith(links->formationLayout->name(), "unformed");
}

// The map-plane offset of a formation slot; the origin when the layout has no such slot.
engine::Vector3F slotPosition(const components::ChildLinksComponent& links, int32_t slot)
{
  if (links.formationLayout == nullptr || slot < 0 ||
      static_cast<size_t>(slot) >= links.formationLayout->figures().size())
  {
    return engine::Vector3F();
  }
  return links.formationLayout->figures()[static_cast<size_t>(slot)].pos();
}

} // namespace

MorphAction::MorphAction(uint32_t id, components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                         state::Spawner* spawner, MorphTo kind, bool obstacle, const staticmodel::Mod& mod)
    : BehaviourNode(id), blueprints_(blueprints), replay_(replay), spawner_(spawner), kind_(kind),
      obstacle_(obstacle), mod_(mod)
{
}

NodeStatus MorphAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                             uint32_t entity, float) const
{
  return morphTo(component, context, entity, nullptr);
}

// Succeeds after a morph, when the unit already has the wanted form, or for a lone leader on a
// move; a missing target means Failed. The blueprint argument matters for the Scripting kind
// alone, as the other kinds look up their own. The morale step at the end runs after any morph.
NodeStatus MorphAction::morphTo(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                uint32_t entity, const Blueprint* blueprint) const
{
  state::EntityManager& store = context.entities;
  NodeStatus result = NodeStatus::Failed;
  bool recovers = false;
  bool wasUnformed = false;
  const auto kindNumber = static_cast<int32_t>(kind_);

  // An entity without a Morphable component goes on to the morph only for kind numbers 4 to 7, so
  // reordering the MorphTo enum would shift that window.
  if (store.getComponent(entity, components::Morphable) == nullptr && (kindNumber < 4 || kindNumber > 7))
  {
    // A leader on its own has nothing to morph into; its move must not be blocked by terrain.
    const bool movingLeader =
        isLeader(store, entity) && component.order != nullptr && component.order->type() == orders::Move;
    result = movingLeader ? NodeStatus::Succeeded : NodeStatus::Failed;
  }
  else
  {
    const auto* defence =
        componentOf<components::NapoleonicDefenceComponent>(store, entity, components::NapoleonicDefence);
    if (defence != nullptr)
    {
      wasUnformed = defence->formation == NapoleonicFormation::Unformed;
      // A disrupted artillery unit, or a disrupted vehicle that morphs into artillery, spends this
      // action on recovering: the flag blocks the morph below and leads to the morale step at the
      // end.
      if (context.entityInfo != nullptr && context.entityInfo->isDisrupted(entity))
      {
        if (context.entityInfo->troopCategory(entity) == logic::TroopCategory::Artillery)
        {
          recovers = true;
        }
        else if (defence->formation == NapoleonicFormation::Vehicle)
        {
          recovers = context.entityInfo->morphsFromVehicleToArtillery(entity);
        }
      }
    }

    MorphType recorded = MorphType::Formation;
    bool finishedEarly = false;
    const Blueprint* target = chooseTarget(context, entity, blueprint, recorded, finishedEarly);
    if (finishedEarly)
    {
      result = NodeStatus::Succeeded;
    }
    else if (target != nullptr && !recovers)
    {
      // Saved before the components are replaced, because the defence pointer must not be used
      // after that. A unit without the component reports Line.
      const NapoleonicFormation before = defence != nullptr ? defence->formation : NapoleonicFormation::Line;
      systems::ReplaySystem* replay = replay_ != nullptr ? replay_ : context.replaySystem;
      // The unit is going back to the blueprint it had when the snapshot was taken, so its
      // recorded components return instead of fresh clones that would lack their state.
      if (replay != nullptr && replay->morphSnapshotEntity() == entity &&
          replay->morphSnapshotBlueprint() == target)
      {
        restore(context, entity, *replay);
      }
      else
      {
        // A snapshot already held for this unit is kept: after standard morphs from A to B to C it
        // still describes A, and a later morph to A restores from it. A snapshot of another unit
        // is replaced.
        if (replay != nullptr && replay->morphSnapshotEntity() != entity && kind_ == MorphTo::Standard)
        {
          std::vector<std::unique_ptr<components::Component>> copies;
          for (uint32_t type = 0; type < components::COUNT; ++type)
          {
            if (const components::Component* held =
                    store.getComponent(entity, static_cast<ComponentType>(type)))
            {
              copies.push_back(held->clone());
            }
          }
          replay->snapshotBeforeMorph(entity, store.blueprintOf(entity), std::move(copies));
          logger_log(LOG_LEVEL_INFO, "Recorded pre-morph state of %u", entity);
        }
        apply(context, entity, *target, recorded);
      }

      context.events.raise(scripting::EventDataU(scripting::events::Morph, entity));
      switch (recorded)
      {
      case MorphType::Mount:
        context.events.raise(scripting::EventDataUU(scripting::events::MountDismount, entity, 1));
        break;
      case MorphType::Dismount:
        context.events.raise(scripting::EventDataUU(scripting::events::MountDismount, entity, 0));
        break;
      case MorphType::Formation:
        // Carries the obstacle flag and the old formation, from which AutoReformAction decides
        // whether the unit reforms and into what.
        context.events.raise(scripting::EventDataUII(scripting::events::FormationChanged, entity,
                                                     obstacle_ ? 1 : 0, static_cast<int32_t>(before)));
        break;
      default:
        break;
      }
      result = NodeStatus::Succeeded;
      recovers = false;
    }
  }

  // Only a Morph order is used up here; a unit that morphs in the course of another order, such as
  // a move, keeps that order.
  if (component.order != nullptr && component.order->type() == orders::Morph)
  {
    component.order.reset();
  }

  if (recovers || wasUnformed)
  {
    // Looked up afresh, because the morph may have replaced the component fetched earlier.
    const auto* defence =
        componentOf<components::NapoleonicDefenceComponent>(store, entity, components::NapoleonicDefence);
    auto* morale = componentOf<components::MoralePointsComponent>(store, entity, components::MoralePoints);
    // Gives the single point back to a unit whose full morale is 1 and which stands at 0, provided
    // it is not unformed now. Leaving the unformed state by a morph clears rallyUsed, while
    // recovering in place sets it and reports the action as completed. A unit with a full morale
    // of 3 is not touched.
    if (defence != nullptr && defence->formation != NapoleonicFormation::Unformed && morale != nullptr &&
        morale->current == 0 && morale->full == 1)
    {
      morale->current = 1;
      morale->rallyUsed = recovers;
      context.events.raise(scripting::EventDataU(scripting::events::ChangeMorale, entity));
      if (recovers)
      {
        context.events.raise(scripting::EventData(scripting::events::ActionCompleted));
      }
    }
  }
  return result;
}

// Returns null when the kind has no target for this unit, which the caller turns into Failed
// unless finishedEarly is set. The recorded type decides which events are raised and is noted on
// the unit by apply; for Standard it comes from the Morphable step that was found.
const Blueprint* MorphAction::chooseTarget(BehaviourContext& context, uint32_t entity,
                                           const Blueprint* scripted, MorphType& recorded,
                                           bool& finishedEarly) const
{
  state::EntityManager& store = context.entities;
  logic::EntityInfo* info = context.entityInfo;
  NapoleonicFormation wanted = NapoleonicFormation::Line;
  switch (kind_)
  {
  case MorphTo::Standard:
    return standardTarget(context, entity, recorded);
  case MorphTo::Unformed:
  {
    recorded = MorphType::Formation;
    // A unit with tank defence shows its state through the name of its child-link layout instead
    // of a formation value. If it is already unformed, the kind is satisfied without a morph or an
    // event.
    if (store.getComponent(entity, components::TankDefence) != nullptr &&
        unformedLayout(componentOf<components::ChildLinksComponent>(store, entity, components::ChildLinks)))
    {
      finishedEarly = true;
      return nullptr;
    }
    const auto* defence =
        componentOf<components::NapoleonicDefenceComponent>(store, entity, components::NapoleonicDefence);
    if ((defence != nullptr && defence->formation == NapoleonicFormation::Cavalry) || info == nullptr)
    {
      return nullptr;
    }
    for (const Blueprint* step : info->morphChain(entity))
    {
      // The first match in chain order wins. A step with Napoleonic defence is judged by its
      // formation alone; the layout name counts only for a step that lacks it.
      const auto* stepDefence =
          blueprintPart<components::NapoleonicDefenceComponent>(step, components::NapoleonicDefence);
      if (stepDefence != nullptr)
      {
        if (stepDefence->formation == NapoleonicFormation::Unformed)
        {
          return step;
        }
      }
      else if (step->component(components::TankDefence) != nullptr &&
               unformedLayout(blueprintPart<components::ChildLinksComponent>(step, components::ChildLinks)))
      {
        return step;
      }
    }
    return nullptr;
  }
  case MorphTo::Column:
  case MorphTo::Line:
  case MorphTo::Square:
  case MorphTo::OpenOrder:
  {
    recorded = MorphType::Formation;
    formationOfKind(kind_, wanted);
    if (info == nullptr)
    {
      return nullptr;
    }
    for (const Blueprint* step : info->morphChain(entity))
    {
      const auto* stepDefence =
          blueprintPart<components::NapoleonicDefenceComponent>(step, components::NapoleonicDefence);
      if (stepDefence != nullptr && stepDefence->formation == wanted)
      {
        return step;
      }
    }
    return nullptr;
  }
  case MorphTo::WithLeader:
    recorded = MorphType::MergeUnmerge;
    return info != nullptr ? info->leaderVariantBlueprint(entity) : nullptr;
  case MorphTo::WithoutLeader:
    recorded = MorphType::MergeUnmerge;
    return info != nullptr ? info->withoutLeaderBlueprint(entity) : nullptr;
  case MorphTo::WithArtillery:
    recorded = MorphType::MergeUnmerge;
    return info != nullptr ? info->artilleryVariantBlueprint(entity) : nullptr;
  case MorphTo::WithoutArtillery:
    recorded = MorphType::MergeUnmerge;
    return info != nullptr ? info->withoutArtilleryBlueprint(entity) : nullptr;
  case MorphTo::PostAttack:
  {
    recorded = MorphType::Scripting;
    const auto* weapons =
        componentOf<components::RangedWeaponComponent>(store, entity, components::RangedWeapon);
    if (weapons == nullptr)
    {
      return nullptr;
    }
    for (const components::WeaponLink& link : weapons->links)
    {
      if (link.spec != nullptr && !link.spec->postAttackBlueprint().empty())
      {
        return blueprints_.getBlueprint(link.spec->postAttackBlueprint(), true);
      }
    }
    return nullptr;
  }
  case MorphTo::Scripting:
  {
    recorded = MorphType::Scripting;
    const Blueprint* target = scripted;
    const auto* links = componentOf<components::ChildLinksComponent>(store, entity, components::ChildLinks);
    if (target != nullptr && links != nullptr)
    {
      std::vector<uint32_t> children;
      for (const components::ChildLink& link : links->links)
      {
        if (!link.permanent && store.entityExists(link.entity))
        {
          children.push_back(link.entity);
        }
      }
      // Living attached units are weighed against the target's non-permanent slots; when they do
      // not fit, a variant with room for them is sought by name.
      size_t slots = 0;
      if (const auto* targetLinks =
              blueprintPart<components::ChildLinksComponent>(target, components::ChildLinks))
      {
        slots = static_cast<size_t>(std::count_if(targetLinks->links.begin(), targetLinks->links.end(),
                                                  [](const components::ChildLink& link)
                                                  { return !link.permanent; }));
      }
      // With a leader and a battery attached and one free slot in the target, 1 < 2 holds and the
      // name gains "-leader" and then "-artillery", an order the blueprint names have to follow.
      // With two attached units and two slots the target stays as it is.
      if (!children.empty() && slots < children.size())
      {
        std::string adapted = target->name();
        const auto leader = std::find_if(children.begin(), children.end(),
                                         [&store](uint32_t child) { return isLeader(store, child); });
        if (leader != children.end())
        {
          adapted += "-leader";
        }
        for (uint32_t child : children)
        {
          // The leader already counted is left out, and the break adds the suffix once however
          // many batteries are attached.
          if (child != (leader != children.end() ? *leader : state::NO_ENTITY) && info != nullptr &&
              info->troopCategory(child) == logic::TroopCategory::Artillery)
          {
            adapted += "-artillery";
            break;
          }
        }
        // An unchanged name means there is no variant to look up. In that case, as when the
        // variant does not exist, the given target is used after the warning.
        const Blueprint* found =
            adapted == target->name() ? nullptr : blueprints_.getBlueprint(adapted, false);
        if (found != nullptr)
        {
          target = found;
        }
        else
        {
          logger_log(LOG_LEVEL_WARNING,
                     "When trying to scripting-morph entity %u to a '%s', couldn't adapt to accommodate "
                     "non-permanent child entities.",
                     entity, target->name().c_str());
        }
      }
    }
    store.notifyEntityChanged(entity);
    return target;
  }
  }
  return nullptr;
}

// Without entity info no search is possible, and this is reported like a search that found
// nothing. A null moveInfo merely skips the hex filter.
const Blueprint* MorphAction::standardTarget(BehaviourContext& context, uint32_t entity,
                                             MorphType& recorded) const
{
  const Blueprint* found = context.entityInfo == nullptr
                               ? nullptr
                               : searchMorphTarget(entity, recorded, *context.entityInfo, context.moveInfo,
                                                   context.positionInfo, context.entities, blueprints_);
  if (found == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "When trying to morph %u, no valid blueprint found.", entity);
  }
  return found;
}

// Tells which blueprint a standard morph would lead to, without changing the entity. It shares its
// search with standardTarget, so both follow the same rules.
const Blueprint* MorphAction::findMorphTarget(uint32_t entity, MorphType& recorded,
                                              const logic::EntityInfo& entityInfo, logic::MoveInfo& moveInfo,
                                              logic::PositionInfo& positions,
                                              const state::EntityManager& store,
                                              components::BlueprintManager& blueprints)
{
  return searchMorphTarget(entity, recorded, entityInfo, &moveInfo, positions, store, blueprints);
}

// Follows the Morphable links from blueprint to blueprint until it reaches one that the hex allows
// and where the walk may end. The result is null when the unit is not morphable, when a link leads
// nowhere, or when the walk ends at the blueprint the unit already has.
const Blueprint* MorphAction::searchMorphTarget(uint32_t entity, MorphType& recorded,
                                                const logic::EntityInfo& entityInfo,
                                                logic::MoveInfo* moveInfo, logic::PositionInfo& positions,
                                                const state::EntityManager& store,
                                                components::BlueprintManager& blueprints)
{
  const auto* own = componentOf<components::MorphableComponent>(store, entity, components::Morphable);
  const Blueprint* found = nullptr;
  if (own != nullptr)
  {
    std::vector<const Blueprint*> chain = entityInfo.morphChain(entity);
    const size_t fullLength = chain.size();
    const int32_t hex = positions.hexIndexOfEntity(entity);
    if (hex >= 0 && moveInfo != nullptr)
    {
      moveInfo->filterMorphCandidates(chain, hex, entity);
    }
    // Once the hex has ruled something out, an unformed step may also end the walk. If the chain
    // has three steps and the filter leaves two, 2 < 3 holds, and the first remaining unformed
    // step is taken even without a stop mark.
    const bool hexRemovedSome = chain.size() < fullLength;
    const components::MorphableComponent* step = own;
    // The unfiltered length bounds the walk, so links that form a cycle cannot loop forever: a
    // chain of 3 allows at most 4 steps.
    for (size_t walked = 0; walked <= fullLength && step != nullptr; ++walked)
    {
      const Blueprint* next = step->targetBlueprint != nullptr
                                  ? blueprints.getBlueprint(step->targetBlueprint->str(), false)
                                  : nullptr;
      if (next == nullptr)
      {
        break;
      }
      const bool inChain = std::find(chain.begin(), chain.end(), next) != chain.end();
      const auto* nextDefence =
          blueprintPart<components::NapoleonicDefenceComponent>(next, components::NapoleonicDefence);
      const bool unformed = nextDefence != nullptr && nextDefence->formation == NapoleonicFormation::Unformed;
      // A step that the hex removed is passed over, not treated as the end, so the walk can still
      // reach a later form.
      if (inChain && (step->stop || (hexRemovedSome && unformed)))
      {
        found = next;
        // The type belongs to the link that leads to the target, not to the target's own Morphable
        // component.
        recorded = step->morphType;
        break;
      }
      step = blueprintPart<components::MorphableComponent>(next, components::Morphable);
    }
  }
  return found == store.blueprintOf(entity) ? nullptr : found;
}

// Relies on morphTo having matched the snapshot's entity and blueprint. Type by type the recorded
// copy replaces the current component, and one without a copy in the snapshot is generally
// removed. Position, facing, this turn's movement and the attached units come from the present
// state, not from the snapshot.
void MorphAction::restore(BehaviourContext& context, uint32_t entity, systems::ReplaySystem& replay) const
{
  state::EntityManager& store = context.entities;
  std::vector<std::unique_ptr<components::Component>> copies = replay.takeMorphSnapshotComponents();
  const Blueprint* blueprint = replay.morphSnapshotBlueprint();
  // Sorted by type so that the loop below can weigh the copy against the current component of the
  // same type; either may be null.
  std::vector<std::unique_ptr<components::Component>> byType(components::COUNT);
  for (auto& copy : copies)
  {
    if (copy != nullptr)
    {
      const ComponentType type = copy->type();
      byType[type] = std::move(copy);
    }
  }

  bool spawnChildren = false;
  for (uint32_t number = 0; number < components::COUNT; ++number)
  {
    const auto type = static_cast<ComponentType>(number);
    std::unique_ptr<components::Component>& copy = byType[number];
    components::Component* current = store.getComponent(entity, type);
    switch (type)
    {
    case components::Position:
    case components::Facing:
      // The unit stays where it now stands, facing where it now faces.
      if (copy != nullptr && current != nullptr)
      {
        copy = current->clone();
      }
      break;
    case components::BehaviourTree:
      // Queued instead of swapped here, because morphTo still reads the order from the current
      // tree component after this returns. Without the system the current tree stays in place.
      if (copy != nullptr && context.behaviourTreeSystem != nullptr)
      {
        std::unique_ptr<components::BehaviourTreeComponent> swapped(
            static_cast<components::BehaviourTreeComponent*>(copy.release()));
        context.behaviourTreeSystem->queueReplacement(entity, std::move(swapped));
      }
      copy.reset();
      continue;
    case components::Mobility:
      if (copy != nullptr)
      {
        const auto* mobility = static_cast<const components::MobilityComponent*>(current);
        // Movement made since the snapshot still counts; otherwise morphing back would give the
        // unit its move again.
        static_cast<components::MobilityComponent&>(*copy).movedThisTurn =
            mobility != nullptr ? mobility->movedThisTurn : components::MovedThisTurn::No;
      }
      break;
    case components::ChildLinks:
      // If only the copy exists, children are spawned later, once the component and the blueprint
      // are in place. If both exist, the helper reassigns the living children and replaces the
      // component itself, hence the continue. If only the current one exists, its children are
      // destroyed before the component goes.
      if (copy != nullptr && current == nullptr)
      {
        spawnChildren = true;
      }
      else if (copy != nullptr)
      {
        rebuildChildLinks(context, entity, *copy, *blueprint);
        copy.reset();
        continue;
      }
      else if (current != nullptr)
      {
        const auto links = static_cast<const components::ChildLinksComponent*>(current)->links;
        for (const components::ChildLink& link : links)
        {
          if (store.entityExists(link.entity))
          {
            store.destroyEntity(link.entity, systems::RemovalReason::Replaced);
          }
        }
      }
      break;
    case components::ModelDraw:
      if (copy != nullptr)
      {
        static_cast<components::ModelDrawComponent&>(*copy).redraw = true;
      }
      break;
    default:
      break;
    }
    if (current != nullptr)
    {
      store.removeComponent(entity, type);
    }
    if (copy != nullptr)
    {
      store.addComponent(std::move(copy), entity);
    }
  }
  store.setBlueprint(entity, blueprint);
  if (spawnChildren && spawner_ != nullptr)
  {
    spawner_->spawnChildLinks(entity, state::MorphChild, blueprint);
  }
  replay.clearMorphSnapshot(true);
  logger_log(LOG_LEVEL_INFO, "Restored %u to its pre-morph state (blueprint '%s')", entity,
             blueprint != nullptr ? blueprint->name().c_str() : "");
  context.positionInfo.invalidateOccupancy();
}

// Clones the target's components into the unit, then removes what the old kind had and the new one
// lacks, and sets the blueprint last. The old blueprint is fetched at the start because it is
// still needed for the victory points and the removal.
void MorphAction::apply(BehaviourContext& context, uint32_t entity, const Blueprint& target,
                        MorphType recorded) const
{
  state::EntityManager& store = context.entities;
  const Blueprint* oldBlueprint = store.blueprintOf(entity);

  for (const auto& [type, model] : target.components())
  {
    // Where the unit stands and how hurt or shaken it is must survive a change of form, so these
    // four keep the unit's own values; a clone from the blueprint would reset them.
    if (model == nullptr || type == components::Position || type == components::Facing ||
        type == components::HitPoints || type == components::MoralePoints)
    {
      continue;
    }
    components::Component* current = store.getComponent(entity, type);
    std::unique_ptr<components::Component> copy = model->clone();
    switch (type)
    {
    case components::BehaviourTree:
      if (context.behaviourTreeSystem != nullptr)
      {
        std::unique_ptr<components::BehaviourTreeComponent> swapped(
            static_cast<components::BehaviourTreeComponent*>(copy.release()));
        context.behaviourTreeSystem->queueReplacement(entity, std::move(swapped));
      }
      continue;
    case components::Mobility:
      if (current != nullptr)
      {
        static_cast<components::MobilityComponent&>(*copy).movedThisTurn =
            static_cast<const components::MobilityComponent*>(current)->movedThisTurn;
      }
      break;
    case components::RangedWeapon:
      if (current != nullptr)
      {
        auto& fresh = static_cast<components::RangedWeaponComponent&>(*copy);
        const auto& old = static_cast<const components::RangedWeaponComponent&>(*current);
        // Shots are matched by index: with three old weapons and two new ones, the first two keep
        // their fired mark. A new weapon beyond the old count keeps the state its blueprint gives
        // it.
        const size_t shared = std::min(fresh.links.size(), old.links.size());
        for (size_t i = 0; i < shared; ++i)
        {
          fresh.links[i].fired = old.links[i].fired;
        }
      }
      break;
    case components::VictoryPoints:
      if (current != nullptr)
      {
        auto& fresh = static_cast<components::VictoryPointsComponent&>(*copy);
        const auto& old = static_cast<const components::VictoryPointsComponent&>(*current);
        fresh.mergedValue += old.mergedValue;
        fresh.mergedCount += old.mergedCount;
        const Blueprint* ancestor = oldBlueprint != nullptr ? oldBlueprint->namedAncestor() : nullptr;
        if (ancestor != nullptr)
        {
          const auto* ancestral =
              blueprintPart<components::VictoryPointsComponent>(ancestor, components::VictoryPoints);
          // Tells a value set for this unit from one that merely came with its blueprint. If the
          // named ancestor says 5 and the unit holds 8, the 8 is kept; if the unit holds 5, it
          // takes the new blueprint's value.
          if (ancestral == nullptr || ancestral->value != old.value)
          {
            fresh.value = old.value;
          }
        }
      }
      break;
    case components::Selectable:
      // Outside the Modern era a unit keeps its name through a morph; in that era the name comes
      // from the new blueprint.
      if (current != nullptr && mod_.era() != staticmodel::Era::Modern)
      {
        static_cast<components::SelectableComponent&>(*copy).name =
            static_cast<const components::SelectableComponent*>(current)->name;
      }
      break;
    case components::Morphable:
      if (current != nullptr)
      {
        static_cast<components::MorphableComponent&>(*copy).morphTypesDone =
            static_cast<const components::MorphableComponent*>(current)->morphTypesDone;
      }
      break;
    case components::ChildLinks:
      if (current != nullptr)
      {
        // The helper has already replaced the component, so the removal and insertion after the
        // switch must be skipped.
        rebuildChildLinks(context, entity, *copy, target);
        continue;
      }
      store.addComponent(std::move(copy), entity);
      if (spawner_ != nullptr)
      {
        spawner_->spawnChildLinks(entity, state::MorphChild, &target);
      }
      continue;
    default:
      break;
    }
    if (current != nullptr)
    {
      store.removeComponent(entity, type);
    }
    store.addComponent(std::move(copy), entity);
  }

  // What the old kind of unit had and the new kind lacks goes.
  const Blueprint* oldAncestor = oldBlueprint != nullptr ? oldBlueprint->namedAncestor() : nullptr;
  const Blueprint* newAncestor = target.namedAncestor();
  if (oldAncestor != nullptr)
  {
    for (uint32_t number = 0; number < components::COUNT; ++number)
    {
      const auto type = static_cast<ComponentType>(number);
      // A component goes when the old ancestor has it, the new one lacks it and the unit still
      // holds it. One that the old ancestor does not list, such as a component added during play,
      // stays.
      if (oldAncestor->component(type) == nullptr ||
          (newAncestor != nullptr && newAncestor->component(type) != nullptr) ||
          store.getComponent(entity, type) == nullptr)
      {
        continue;
      }
      if (type == components::ChildLinks)
      {
        // The list is copied, so the loop stays valid whatever destroying a child does to the live
        // component.
        const auto links = componentOf<components::ChildLinksComponent>(store, entity, type)->links;
        for (const components::ChildLink& link : links)
        {
          if (store.entityExists(link.entity))
          {
            store.destroyEntity(link.entity, systems::RemovalReason::Replaced);
          }
        }
      }
      store.removeComponent(entity, type);
    }
  }
  store.setBlueprint(entity, &target);

  if (auto* morphable = componentOf<components::MorphableComponent>(store, entity, components::Morphable))
  {
    if (static_cast<int32_t>(recorded) >= static_cast<int32_t>(MorphType::COUNT))
    {
      logger_log(LOG_LEVEL_WARNING, "Unknown MorphType %d", static_cast<int32_t>(recorded));
    }
    else
    {
      morphable->morphTypesDone.insert(recorded);
    }
    // True after a WithLeader morph and cleared by a later morph of another kind that passes
    // through here.
    morphable->reserved = kind_ == MorphTo::WithLeader;
  }
  logger_log(LOG_LEVEL_INFO, "Morphed %u to '%s'", entity, target.name().c_str());
  context.positionInfo.invalidateOccupancy();
}

// Replaces the child links with a clone of the fresh ones, filled from the living old children.
// The old links are copied by value first, because their component is removed near the end.
// Attached units are placed before the figures, figures without a place are destroyed, and the
// spawner is called last, with unfilled slots still at NO_ENTITY.
void MorphAction::rebuildChildLinks(BehaviourContext& context, uint32_t entity,
                                    const components::Component& fresh, const Blueprint& target) const
{
  state::EntityManager& store = context.entities;
  const auto* current = componentOf<components::ChildLinksComponent>(store, entity, components::ChildLinks);
  const components::ChildLinksComponent old =
      current != nullptr ? *current : components::ChildLinksComponent();
  auto rebuilt = std::unique_ptr<components::ChildLinksComponent>(
      static_cast<components::ChildLinksComponent*>(fresh.clone().release()));

  // Non-permanent passengers and attached units keep their places in order.
  std::vector<uint32_t> passengers;
  for (const components::ChildLink& link : old.links)
  {
    if (!link.permanent && store.entityExists(link.entity))
    {
      passengers.push_back(link.entity);
    }
  }
  size_t nextPassenger = 0;
  for (components::ChildLink& link : rebuilt->links)
  {
    if (!link.permanent)
    {
      // Attached units 7 and 9 with three non-permanent slots give 7, 9 and NO_ENTITY.
      link.entity = nextPassenger < passengers.size() ? passengers[nextPassenger++] : state::NO_ENTITY;
      // A joined leader stays joined through a change of form as long as he keeps his place: the new
      // form's links come from its blueprint, which names nobody.
      if (link.entity != state::NO_ENTITY && link.entity == old.leader)
      {
        rebuilt->leader = old.leader;
      }
    }
  }

  // Each figure slot of the new formation takes the nearest old figure of the same kind, so that
  // the figures walk the least to their new places.
  std::vector<bool> used(old.links.size(), false);
  const Blueprint* named = target.namedAncestor();
  // Maps a slot's index in the link list to the blueprint name of its figure. That index is not
  // the link's attachment, which picks the position within the formation layout.
  const Blueprint::ChildMap& childNames = named != nullptr ? named->children() : target.children();
  for (size_t slot = 0; slot < rebuilt->links.size(); ++slot)
  {
    components::ChildLink& link = rebuilt->links[slot];
    if (!link.permanent)
    {
      continue;
    }
    // Cleared because the fresh links may carry entity ids of their own, as a recorded copy can on
    // restore. A slot that finds no match stays empty.
    link.entity = state::NO_ENTITY;
    const auto childName = childNames.find(static_cast<int>(slot));
    const engine::Vector3F wanted = slotPosition(*rebuilt, link.attachment);
    float best = std::numeric_limits<float>::max();
    size_t bestIndex = old.links.size();
    for (size_t i = 0; i < old.links.size(); ++i)
    {
      const components::ChildLink& candidate = old.links[i];
      if (used[i] || !candidate.permanent || !store.entityExists(candidate.entity))
      {
        continue;
      }
      const Blueprint* candidateBlueprint = store.blueprintOf(candidate.entity);
      // A figure may have a blueprint derived from a named one, so the named ancestor, where there
      // is one, is compared with the slot's child name.
      if (candidateBlueprint != nullptr && candidateBlueprint->namedAncestor() != nullptr)
      {
        candidateBlueprint = candidateBlueprint->namedAncestor();
      }
      if (childName == childNames.end() || candidateBlueprint == nullptr ||
          candidateBlueprint->name() != childName->second)
      {
        continue;
      }
      const engine::Vector3F was = slotPosition(old, candidate.attachment);
      const float dx = was.x - wanted.x;
      const float dy = was.y - wanted.y;
      // The squared distance gives the same order as the true one without a root. For a wanted
      // place at (3, 3), an old figure at (0, 0) scores 18 and one at (3, 4) scores 1, so the
      // second is taken. On a tie the strict comparison keeps the earlier figure.
      const float distance = dx * dx + dy * dy;
      if (distance < best)
      {
        best = distance;
        bestIndex = i;
      }
    }
    if (bestIndex < old.links.size())
    {
      used[bestIndex] = true;
      link.entity = old.links[bestIndex].entity;
    }
  }
  for (size_t i = 0; i < old.links.size(); ++i)
  {
    // Figures that no slot took, for instance 3 of 12 when the new form has 9 slots, would
    // otherwise live on without a link to their unit.
    if (old.links[i].permanent && !used[i] && store.entityExists(old.links[i].entity))
    {
      store.destroyEntity(old.links[i].entity, systems::RemovalReason::Replaced);
    }
  }
  if (current != nullptr)
  {
    store.removeComponent(entity, components::ChildLinks);
  }
  store.addComponent(std::move(rebuilt), entity);
  if (spawner_ != nullptr)
  {
    spawner_->spawnChildLinks(entity, state::MorphChild, &target);
  }
}

} // namespace behaviours
