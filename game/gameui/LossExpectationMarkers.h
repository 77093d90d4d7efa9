#pragma once
// Marks every unit the selected unit could attack with what the attack is expected to do: a meter of
// the target's expected losses (and, for a charge or melee, a second one of the attacker's), an icon
// where a shot cannot hurt the target or a charged unit will evade, or, when the mod asks for
// percentages, the chance of an effect as a text over each ranged target. The numbers are the
// estimates that the possible orders carry. Sprites and labels are made on demand and reused.

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class Label;
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine
namespace art
{
class Frames;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace orders
{
struct PossibleOrder;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Hex;
class Mod;
class World;
} // namespace staticmodel
namespace systems
{
class ReplaySystem;
}

namespace gameui
{

class LossExpectationMarkers
{
public:
  // Target entity to the order that would attack it.
  using TargetOrders = std::map<uint32_t, std::shared_ptr<orders::PossibleOrder>>;

  LossExpectationMarkers(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node& parent,
                         const art::Frames& frames, logic::CombatInfo& combatInfo,
                         logic::PositionInfo& positions, logic::EntityInfo& entityInfo,
                         systems::ReplaySystem& replay);
  ~LossExpectationMarkers();
  LossExpectationMarkers(const LossExpectationMarkers&) = delete;
  LossExpectationMarkers& operator=(const LossExpectationMarkers&) = delete;

  void setWorld(const staticmodel::World* world) { world_ = world; }
  void clearWorld() { world_ = nullptr; }
  void show(const TargetOrders& orders);
  void hideAll();
  static void addSpriteSheets(std::set<std::string>& sheets);

  const std::vector<engine::Sprite*>& meters() const { return meters_; }
  const std::vector<engine::Sprite*>& cannotDamageIcons() const { return cannotDamageIcons_; }
  const std::vector<engine::Sprite*>& willEvadeIcons() const { return willEvadeIcons_; }
  const std::vector<engine::Label*>& labels() const { return labels_; }

private:
  const staticmodel::Hex* hexOf(uint32_t entity) const;
  void placeMeter(std::size_t index, const staticmodel::Hex& hex, engine::SpriteFrame* frame, bool charge,
                  float value, float lift);
  void placeIcon(std::size_t index, const staticmodel::Hex& hex, bool willEvade);
  void placeLabel(const std::string& text, const staticmodel::Hex& hex);
  engine::Vector2F iconPosition(const staticmodel::Hex& hex) const;
  // The ranged attack's secondary factor, anew for the Modern era.
  float rangedSecondValue(const orders::PossibleOrder& entry);

  const staticmodel::World* world_ = nullptr;
  state::EntityManager& entities_;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positions_;
  logic::EntityInfo& entityInfo_;
  systems::ReplaySystem& replay_;
  bool percentages_;
  const staticmodel::Mod& mod_;
  engine::Node& parent_;
  // Each list holds a reference on its sprites and labels.
  std::vector<engine::Sprite*> meters_;
  std::vector<engine::Sprite*> cannotDamageIcons_;
  std::vector<engine::Sprite*> willEvadeIcons_;
  engine::SpriteFrame* lossFrame_ = nullptr;
  engine::SpriteFrame* attackerLossFrame_ = nullptr;
  engine::SpriteFrame* cannotDamageFrame_ = nullptr;
  engine::SpriteFrame* willEvadeFrame_ = nullptr;
  engine::Extent2F hexSize_;
  engine::Vector2F meterOffset_;
  engine::Vector2F iconOffset_;
  float hillHeight_;
  float sinA_;
  const art::Frames& frames_;
  std::vector<engine::Label*> labels_;
  std::vector<engine::Label*> spareLabels_;
};

} // namespace gameui
