/*
 * Turns a map of targets and possible orders into markers on the map. show() reads the target from
 * the order's type, finds its hex and passes the estimates to placeMeter, placeIcon or placeLabel.
 * Sprites are pooled by slot: a counter per list hands out slots from 0, and whatever lies past
 * the final count is hidden, not freed. Labels instead move between a list in use and a spare
 * list. A world must be set before show() has any effect, while hideAll() works without one.
 */
#include "game/gameui/LossExpectationMarkers.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "game/art/Frames.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/RangedCombat.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <cmath>

namespace gameui
{

namespace
{

// A ranged result at or below this counts as no damage: the target then gets the cannot-damage
// icon, not a meter of no visible width.
constexpr float kNoMarkedEffect = 1.1920929e-7f;
// A full meter stands for this value.
constexpr float kFullMeterValue = 10.0f;

// Gives up the reference that placeMeter or placeIcon took when it made the sprite. Detaching
// comes first, while that reference still keeps the sprite alive.
void dropMarkerSprites(std::vector<engine::Sprite*>& sprites)
{
  for (engine::Sprite* sprite : sprites)
  {
    sprite->detachFromParent();
    sprite->dropReference();
  }
  sprites.clear();
}

} // namespace

LossExpectationMarkers::LossExpectationMarkers(const staticmodel::Mod& mod, state::EntityManager& entities,
                                               engine::Node& parent, const art::Frames& frames,
                                               logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                               logic::EntityInfo& entityInfo, systems::ReplaySystem& replay)
    : entities_(entities), combatInfo_(combatInfo), positions_(positions), entityInfo_(entityInfo),
      replay_(replay), percentages_(mod.targetHighlightPercentage()), mod_(mod), parent_(parent),
      hexSize_(mod.hexSize()), meterOffset_(mod.lossExpectationMeterOffset()),
      iconOffset_(mod.lossExpectationMeterIconOffset()), hillHeight_(mod.hillHeight()),
      sinA_(mod.hexSideAngleSine()), frames_(frames)
{
  engine::SpriteFrameCache& cache = frames.frameCache();
  lossFrame_ = cache.lookupFrameNamed("core-ingame-4444/loss-expectation.png");
  attackerLossFrame_ = cache.lookupFrameNamed("core-ingame-4444/loss-expectation-attacker.png");
  cannotDamageFrame_ = cache.lookupFrameNamed("core-ingame-4444/icon-cannot-damage.png");
  willEvadeFrame_ = cache.lookupFrameNamed("core-ingame-4444/will-evade.png");
  // The frames are kept for the markers' life; the cache may be purged between battles.
  for (engine::SpriteFrame* frame : {lossFrame_, attackerLossFrame_, cannotDamageFrame_, willEvadeFrame_})
  {
    // A lookup may yield null. The destructor makes the same test, so each reference taken here is
    // dropped once.
    if (frame != nullptr)
    {
      frame->addReference();
    }
  }
}

// A label sits in either labels_ or spareLabels_, not in both, so walking the two lists releases
// each label once.
LossExpectationMarkers::~LossExpectationMarkers()
{
  dropMarkerSprites(meters_);
  dropMarkerSprites(cannotDamageIcons_);
  dropMarkerSprites(willEvadeIcons_);
  for (std::vector<engine::Label*>* list : {&labels_, &spareLabels_})
  {
    for (engine::Label* label : *list)
    {
      label->detachFromParent();
      label->dropReference();
    }
  }
  for (engine::SpriteFrame* frame : {lossFrame_, attackerLossFrame_, cannotDamageFrame_, willEvadeFrame_})
  {
    if (frame != nullptr)
    {
      frame->dropReference();
    }
  }
}

void LossExpectationMarkers::addSpriteSheets(std::set<std::string>& sheets)
{
  sheets.insert("core-ingame-4444/core-ingame-4444.plist");
}

// Null when the entity has no position component or the world has no hex there. It reads world_
// unchecked, so the caller must have made sure that a world is set.
const staticmodel::Hex* LossExpectationMarkers::hexOf(uint32_t entity) const
{
  const auto* position =
      logic::componentOf<const components::PositionComponent>(entities_, entity, components::Position);
  return position != nullptr ? world_->hexAtPosition(position->position) : nullptr;
}

// Sprites keep their slots, hidden, and the next show() fills them again from slot 0. Labels have
// no fixed slots, so they go back to the spare list.
void LossExpectationMarkers::hideAll()
{
  for (const std::vector<engine::Sprite*>* list : {&meters_, &cannotDamageIcons_, &willEvadeIcons_})
  {
    for (engine::Sprite* sprite : *list)
    {
      sprite->assignVisibility(false);
    }
  }
  for (engine::Label* label : labels_)
  {
    label->assignVisibility(false);
    spareLabels_.push_back(label);
  }
  labels_.clear();
}

// Yields the chance that the shot has no effect, where 1 means it surely does nothing. Other eras
// read it from the entry; the Modern era builds the combat and asks it. Whatever cannot be worked
// out also counts as 1, which show() turns into 0%.
float LossExpectationMarkers::rangedSecondValue(const orders::PossibleOrder& entry)
{
  const auto* ranged = dynamic_cast<const orders::PossibleRangedAttack*>(&entry);
  if (mod_.era() != staticmodel::Era::Modern)
  {
    return ranged != nullptr ? ranged->chanceOfNoEffect : 1.0f;
  }
  // The cast is unchecked: the entry must hold a ranged attack order, which show() has established
  // from the order's type.
  const auto& order = static_cast<const orders::RangedAttackOrder&>(*entry.order);
  const std::unique_ptr<gamerules::RangedCombat> combat =
      order.makeCombat(*world_, entities_, mod_, combatInfo_, positions_, entityInfo_, replay_);
  if (combat == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Did not create a ranged combat.");
    return 1.0f;
  }
  return combat->secondaryFactor(entities_, *world_, combatInfo_, positions_, mod_, replay_);
}

// Without a world it returns before touching anything, so markers from an earlier call stay as
// they were; hideAll() is the way to remove them.
void LossExpectationMarkers::show(const TargetOrders& orders)
{
  if (world_ == nullptr)
  {
    return;
  }
  // Labels are handed back before the loop so that placeLabel can take them again. With three
  // labels in use and two targets now, two are reused and the third stays hidden among the spares.
  for (engine::Label* label : labels_)
  {
    label->assignVisibility(false);
    spareLabels_.push_back(label);
  }
  labels_.clear();
  // The next free slots: k in meters_, j in cannotDamageIcons_ and i in willEvadeIcons_.
  std::size_t k = 0;
  std::size_t j = 0;
  std::size_t i = 0;
  for (const auto& [target, entry] : orders)
  {
    if (entry == nullptr || entry->order == nullptr)
    {
      continue;
    }
    const int32_t type = entry->order->type();
    uint32_t targetEntity = 0;
    // The type decides which class the order is cast to. For any other type, continue leaves the
    // switch and moves on to the next target, which gets no marker.
    switch (type)
    {
    case orders::RangedAttack:
      targetEntity = static_cast<const orders::RangedAttackOrder&>(*entry->order).targetEntity();
      break;
    case orders::Charge:
      targetEntity = static_cast<const orders::ChargeOrder&>(*entry->order).targetEntity();
      break;
    case orders::Melee:
      targetEntity = static_cast<const orders::MeleeOrder&>(*entry->order).targetEntity();
      break;
    default:
      continue;
    }
    const staticmodel::Hex* hex = hexOf(targetEntity);
    if (hex == nullptr)
    {
      continue;
    }
    const auto* obstruction = logic::componentOf<const components::ObstructionComponent>(
        entities_, targetEntity, components::Obstruction);
    // In hex heights, added to the hex's y before scaling: with a hex 100 high, -0.6 moves the
    // meter by -60. Icons and labels do not use it.
    const float lift = obstruction != nullptr && obstruction->neighbourMask != 0 ? -0.6f : 0.0f;
    if (type == orders::RangedAttack)
    {
      const auto* ranged = dynamic_cast<const orders::PossibleRangedAttack*>(entry.get());
      const float first = ranged != nullptr ? ranged->expectedResult : 0.0f;
      if (percentages_)
      {
        const float b = rangedSecondValue(*entry);
        // A value this close to 1 would read 0%. That label is left out once the attacker has made
        // a ranged attack this player turn; before that it is shown. A value of 0.35 gives "65%".
        if (b < 0.9999f || !combatInfo_.hasRangedAttackedThisPlayerTurn(entry->order->entity()))
        {
          placeLabel(std::to_string(static_cast<int>(std::nearbyint((1.0f - b) * 100.0f))) + "%", *hex);
        }
      }
      else if (first > kNoMarkedEffect)
      {
        placeMeter(k++, *hex, lossFrame_, false, first, lift);
      }
      else
      {
        placeIcon(j++, *hex, false);
      }
      continue;
    }
    // These stay 0 when the entry is neither a possible charge nor a possible melee, so both
    // meters are then placed with no width.
    float defender = 0.0f;
    float attacker = 0.0f;
    bool evades = false;
    if (const auto* charge = dynamic_cast<const orders::PossibleCharge*>(entry.get()))
    {
      defender = charge->expectedDefenderLosses;
      attacker = charge->expectedAttackerLosses;
      evades = charge->targetEvades;
    }
    else if (const auto* melee = dynamic_cast<const orders::PossibleMelee*>(entry.get()))
    {
      defender = melee->expectedDefenderLosses;
      attacker = melee->expectedAttackerLosses;
    }
    // A charge or melee takes two neighbouring slots, the defender's first; a ranged attack takes
    // one. A melee followed by a shot thus uses slots 0, 1 and 2.
    placeMeter(k, *hex, lossFrame_, true, defender, lift);
    placeMeter(k + 1, *hex, attackerLossFrame_, true, attacker, lift);
    k += 2;
    if (type == orders::Charge && evades)
    {
      placeIcon(i++, *hex, true);
    }
  }
  const auto hideFrom = [](std::vector<engine::Sprite*>& list, std::size_t from)
  {
    for (std::size_t n = from; n < list.size(); ++n)
    {
      list[n]->assignVisibility(false);
    }
  };
  // Slots from the counter onwards still show targets of the previous call. If six meters were in
  // use and k is now 4, meters 4 and 5 are hidden.
  hideFrom(meters_, k);
  hideFrom(cannotDamageIcons_, j);
  hideFrom(willEvadeIcons_, i);
}

// Cuts the frame to a width that stands for the value and puts it at the hex. The sprite in a slot
// may last have shown the other frame at another hex, so position, rect and visibility are all set
// anew on every call.
void LossExpectationMarkers::placeMeter(std::size_t index, const staticmodel::Hex& hex,
                                        engine::SpriteFrame* frame, bool charge, float value, float lift)
{
  // Without its frame a meter has no size to show; the slot stays hidden.
  if (frame == nullptr)
  {
    if (index < meters_.size())
    {
      meters_[index]->assignVisibility(false);
    }
    return;
  }
  while (meters_.size() <= index)
  {
    engine::Sprite* sprite = frames_.spriteFromFrame(frame);
    if (sprite == nullptr)
    {
      return;
    }
    // This reference belongs to meters_ and is dropped in the destructor.
    sprite->addReference();
    meters_.push_back(sprite);
    parent_.attachChild(sprite);
  }
  engine::Sprite& meter = *meters_[index];
  const engine::Box2F& r = frame->rect;
  const float s = frames_.scale();
  // A value of 2.5 on a frame 40 wide shows a bar 10 wide.
  const float shown = value / kFullMeterValue * r.size.width;
  const engine::Vector2F centre = hex.getPosition();
  // Offsets, lift and hill height are in hex units. They are summed first, then scaled by the hex
  // size and rounded to a whole position.
  const float x = std::nearbyint(hexSize_.width * (centre.x + meterOffset_.x));
  const float y =
      std::nearbyint(hexSize_.height * (centre.y + lift + meterOffset_.y +
                                        hillHeight_ * static_cast<float>(hex.getElevation()) * sinA_));
  float top = y - 4.0f * r.size.height;
  if (frame == lossFrame_ && charge)
  {
    // The defender's meter sits one meter height above the attacker's.
    top += s * r.size.height;
  }
  // The more of the bar is cut away, the further left it goes, by half the cut width times the
  // scale. With height 5, width 40 and scale 1, a full bar sits at x - 5 and one 10 wide at x -
  // 20.
  meter.assignPositionXY(x - (r.size.height + s * (r.size.width - shown) / 2.0f), top);
  meter.assignTextureRectFull(engine::Box2F{r.origin, engine::Extent2F(shown, r.size.height)}, frame->rotated,
                              frame->untrimmedSize);
  meter.assignAnchor(engine::Vector2F(0.0f, 0.0f));
  meter.assignVisibility(true);
}

// Shared by both kinds of icon and the percentage labels. Rounding keeps them on whole positions,
// as for the meters.
engine::Vector2F LossExpectationMarkers::iconPosition(const staticmodel::Hex& hex) const
{
  const engine::Vector2F centre = hex.getPosition();
  return engine::Vector2F(
      std::nearbyint(hexSize_.width * (centre.x + iconOffset_.x)),
      std::nearbyint(hexSize_.height * (centre.y + hillHeight_ * static_cast<float>(hex.getElevation()) +
                                        iconOffset_.y * sinA_)));
}

// Adds at most one sprite per call, so the index may be no more than one past the last slot. The
// caller counts each kind from 0 for this reason.
void LossExpectationMarkers::placeIcon(std::size_t index, const staticmodel::Hex& hex, bool willEvade)
{
  std::vector<engine::Sprite*>& list = willEvade ? willEvadeIcons_ : cannotDamageIcons_;
  engine::SpriteFrame* frame = willEvade ? willEvadeFrame_ : cannotDamageFrame_;
  if (index >= list.size())
  {
    engine::Sprite* sprite = frames_.spriteFromFrame(frame);
    if (sprite == nullptr)
    {
      return;
    }
    sprite->addReference();
    list.push_back(sprite);
    parent_.attachChild(sprite);
  }
  engine::Sprite& icon = *list[index];
  icon.assignPosition(iconPosition(hex));
  icon.assignVisibility(true);
}

// Font and outline are set only when a label is made; a spare one keeps them and needs just its
// text and visibility. If no label can be made, the target goes without one.
void LossExpectationMarkers::placeLabel(const std::string& text, const staticmodel::Hex& hex)
{
  engine::Label* label = nullptr;
  if (!spareLabels_.empty())
  {
    label = spareLabels_.back();
    spareLabels_.pop_back();
    label->assignVisibility(true);
    label->assignText(text);
  }
  else
  {
    label = engine::Label::makeWithFontFile(text, mod_.hitPointsFontPath(),
                                            static_cast<float>(mod_.hitPointsFontSize()));
    if (label == nullptr)
    {
      return;
    }
    // Held for labels_ and spareLabels_ together: moving a label between them leaves the count
    // alone.
    label->addReference();
    label->applyOutline(engine::ByteRGBA{0, 0, 0, 255}, 1);
    parent_.attachChild(label);
  }
  labels_.push_back(label);
  label->assignPosition(iconPosition(hex));
}

} // namespace gameui
