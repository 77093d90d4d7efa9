#pragma once
// Shows every entity with a ModelDraw component as an animated sprite on the unit layer of the map: it
// chooses each sprite's frame (walking by distance, actions by time, idle animations, standing frames
// by facing, wrecks), places it with pixel alignment and a depth that lets lower units cover those
// behind, and hides what the local side may not see. It works once per displayed frame, on the frame's
// last simulation step, and never changes the simulation.

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "game/systems/System.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine

namespace art
{
class ArtInfo;
class ArtSubstitutionSet;
class Frames;
class ModelResource;
} // namespace art

namespace core
{
class Config;
class PlayerManager;
} // namespace core

namespace gameui
{
class CameraHandler;
}

namespace logic
{
class CombatInfo;
class PositionInfo;
} // namespace logic

namespace scripting
{
class EventManager;
}

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class Mod;
class WeaponSpecManager;
} // namespace staticmodel

namespace components
{
class ModelDrawComponent;
class TurnCounterComponent;
} // namespace components

namespace systems
{

class BehaviourTreeSystem;
class NonRuleRandom;

class DrawSystem final : public System
{
public:
  // The per-entity action animation being played.
  struct AnimationState
  {
    int32_t action = 0;
    float time = 0.0f;
    int32_t rate = 1;
  };
  struct RecoilState
  {
    engine::Vector2F direction;
    float distance = 0.0f;
    int32_t step = 1;
  };

  // Subscribes Morph, Fire, PreFire, Hit, EntitySpawned, EntityWillMove and DoorOpenClose. The camera
  // tells which units are in view for idle animations. The random source times idle animations and
  // idle turning; it is not the rule die.
  DrawSystem(state::EntityManager& store, const staticmodel::Mod& mod, engine::Node& unitLayer,
             core::PlayerManager& players, scripting::EventManager& events, core::Config& settings,
             const art::ArtInfo& artInfo, const art::Frames& frames, staticmodel::WeaponSpecManager& weapons,
             logic::CombatInfo& combatInfo, logic::PositionInfo& positions, gameui::CameraHandler& camera,
             NonRuleRandom& random);
  ~DrawSystem();
  DrawSystem(const DrawSystem&) = delete;
  DrawSystem& operator=(const DrawSystem&) = delete;

  // Member turn requests go to its facing-request queue.
  void setBehaviourTreeSystem(BehaviourTreeSystem* behaviourTrees) { behaviourTrees_ = behaviourTrees; }

  void update(bool moreStepsFollow, float dt) override;
  void reset() override;
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override;
  void entityRemoved(uint32_t entity) override { (void)entity; }
  void scenarioLoaded(const staticmodel::World& world) override;
  // Forgets the world: nothing is drawn until the next scenario.
  void gameClosed() override { world_ = nullptr; }
  // The standing sheets of every drawn model, for the loading screen.
  void collectResources(std::set<std::string>& sheets) override;

  // The standing frame among n that a facing shows: frame 0 faces straight up the map and the frames
  // run clockwise, except that six frames (with the six-frame rule) start at 60 degrees like the facing
  // animations.
  static int32_t standingFrameIndex(engine::Vector2F facing, int32_t frames, bool sixFrameRule);

  // Seconds of the longest animation of that action over the entity and its linked members.
  float longestActionDuration(uint32_t entity, int32_t action) const;

  // The sprites, for the battle screen and tests; null when the entity has none.
  engine::Sprite* unitSprite(uint32_t entity) const { return find(unitSprites_, entity); }
  // The colour of the side the entity (or the unit it stands in) belongs to; white for none.
  engine::ByteRGB sideColourOf(uint32_t entity) const;
  engine::Sprite* shadowSprite(uint32_t entity) const { return find(shadowSprites_, entity); }
  engine::Sprite* remnantSprite(uint32_t entity) const { return find(remnantSprites_, entity); }
  const AnimationState* animationState(uint32_t entity) const;

private:
  using SpriteMap = std::unordered_map<uint32_t, engine::Sprite*>;
  static engine::Sprite* find(const SpriteMap& map, uint32_t entity);

  engine::Sprite* takeSprite();
  void releaseSprite(engine::Sprite* sprite);
  void releaseFrom(SpriteMap& map, uint32_t entity);

  void countDownIdles(const components::TurnCounterComponent& counter);
  void turnMembers(const components::TurnCounterComponent& counter);
  // The first present member with Facing, ModelDraw and at least 24 standing frames; its slot in slot.
  uint32_t idleTurningMember(uint32_t entity, int32_t* slot) const;
  void chooseFrame(uint32_t entity, components::ModelDrawComponent& draw, engine::Sprite& sprite, float dt);
  void playAnimation(uint32_t entity, AnimationState& state, components::ModelDrawComponent& draw,
                     engine::Sprite& sprite, float dt);
  void drawRemnant(uint32_t entity, components::ModelDrawComponent& draw, engine::Sprite& sprite);
  void place(uint32_t entity, const components::ModelDrawComponent& draw, engine::Sprite& sprite,
             const components::TurnCounterComponent& counter);
  bool hidden(uint32_t entity, const components::ModelDrawComponent& draw,
              const components::TurnCounterComponent& counter) const;
  engine::Vector2F applyRecoil(uint32_t entity);
  void createShadow(uint32_t entity);
  bool isMoving(uint32_t entity) const;
  bool isFlying(uint32_t entity) const;
  // +1, or -1 for a closing door: the door flag of the entity's (else its parent's) ChildLinks.
  bool doorsOpen(uint32_t entity) const;
  uint32_t nextRandom();
  void startIdleCountdown(uint32_t entity, int32_t multiplier);

  void onMorph(uint32_t entity);
  void onFire(uint32_t attacker);
  void onPreFire(uint32_t attacker, const std::string& weapon, int32_t rate);
  void onHit(uint32_t hitEntity, int32_t type);
  void onSpawned(uint32_t entity);
  void onWillMove(uint32_t entity, uint32_t directions);
  void onDoorOpenClose(uint32_t entity);

  state::EntityManager& store_;
  const staticmodel::Mod& mod_;
  core::Config& settings_;
  engine::Node& unitLayer_;
  staticmodel::WeaponSpecManager& weapons_;
  BehaviourTreeSystem* behaviourTrees_ = nullptr;
  SpriteMap unitSprites_;
  SpriteMap remnantSprites_;
  SpriteMap shadowSprites_;
  std::vector<engine::Sprite*> pool_;
  std::unordered_map<uint32_t, RecoilState> recoils_;
  std::unordered_map<uint32_t, AnimationState> animations_;
  std::unordered_map<uint32_t, int32_t> idleCountdowns_;
  std::unordered_map<uint32_t, engine::Vector2F> memberTurnTargets_;
  core::PlayerManager& players_;
  const staticmodel::World* world_ = nullptr;
  const art::ArtInfo& artInfo_;
  const art::Frames& frames_;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positions_;
  gameui::CameraHandler& camera_;
  const art::ArtSubstitutionSet* substitutions_ = nullptr;
  scripting::EventManager& events_;
  NonRuleRandom& random_;
  // Read once per update.
  const std::vector<bool>* visibleHexes_ = nullptr;
  bool fogOff_ = true;
  std::set<int32_t> concealedHexes_;
};

} // namespace systems
