#pragma once
// A unit changes what it is (formation, with or without an attached leader or artillery, after an
// attack, or by script) by taking the components of another blueprint while it keeps its identity,
// place, facing, losses and morale. A morph made and undone within one turn puts back the exact
// state from before the first one, through the replay system's pre-morph snapshot.

#include "game/behaviours/BehaviourNode.h"
#include "game/components/MorphableComponent.h"
#include "game/components/ObstructionComponent.h"

namespace components
{
class Blueprint;
class BlueprintManager;
} // namespace components

namespace staticmodel
{
class Mod;
}

namespace state
{
class EntityManager;
class Spawner;
} // namespace state

namespace logic
{
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic

namespace systems
{
class ReplaySystem;
}

namespace behaviours
{

class MorphAction : public BehaviourNode
{
public:
  // The replay system and the spawner may be null; the context's replay system stands in for the
  // first.
  MorphAction(uint32_t id, components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
              state::Spawner* spawner, components::MorphTo kind, bool obstacle, const staticmodel::Mod& mod);

  uint32_t nodeType() const override { return Morph; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
  // The morph; the blueprint is the target of a scripted morph and ignored by every other kind.
  // Succeeded when the unit changed (or needed no change), Failed otherwise.
  virtual NodeStatus morphTo(components::BehaviourTreeComponent& component, BehaviourContext& context,
                             uint32_t entity, const components::Blueprint* blueprint) const;

  components::MorphTo kind() const { return kind_; }

  // The form the unit's next standard morph takes: the first step of its morph chain that its hex
  // admits and whose stepping form stops there (an unformed step also when the hex refused some form
  // of the chain); recorded receives the stepping form's morph type. Null when none is found or the
  // form found is the unit's present blueprint. Logs nothing, so that listings may ask freely.
  static const components::Blueprint*
  findMorphTarget(uint32_t entity, components::MorphType& recorded, const logic::EntityInfo& entityInfo,
                  logic::MoveInfo& moveInfo, logic::PositionInfo& positions,
                  const state::EntityManager& store, components::BlueprintManager& blueprints);

private:
  // The blueprint the kind turns the unit into, with the morph type to record; null for none.
  const components::Blueprint* chooseTarget(BehaviourContext& context, uint32_t entity,
                                            const components::Blueprint* scripted,
                                            components::MorphType& recorded, bool& finishedEarly) const;
  const components::Blueprint* standardTarget(BehaviourContext& context, uint32_t entity,
                                              components::MorphType& recorded) const;
  static const components::Blueprint*
  searchMorphTarget(uint32_t entity, components::MorphType& recorded, const logic::EntityInfo& entityInfo,
                    logic::MoveInfo* moveInfo, logic::PositionInfo& positions,
                    const state::EntityManager& store, components::BlueprintManager& blueprints);
  void restore(BehaviourContext& context, uint32_t entity, systems::ReplaySystem& replay) const;
  void apply(BehaviourContext& context, uint32_t entity, const components::Blueprint& target,
             components::MorphType recorded) const;
  void rebuildChildLinks(BehaviourContext& context, uint32_t entity, const components::Component& fresh,
                         const components::Blueprint& target) const;

  components::BlueprintManager& blueprints_;
  systems::ReplaySystem* replay_;
  state::Spawner* spawner_;
  components::MorphTo kind_;
  bool obstacle_;
  const staticmodel::Mod& mod_;
};

} // namespace behaviours
