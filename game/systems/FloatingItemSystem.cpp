/*
 * Turns hit, miss and capture events, and the costs of orders, into texts and icons that rise and
 * fade over a unit or control point. The event handlers choose the wording and colour and show the
 * marker at once, except for the points of a destroyed unit, which wait in a pending list. Each
 * step of update ages the active markers, then starts the pending texts that are due. Expired
 * markers are hidden and put on free lists, from which the next text or icon is taken before a new
 * node is made.
 */
#include "game/systems/FloatingItemSystem.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ControlPointComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/Order.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"

#include <fmt/format.h>

#include <cmath>

namespace systems
{

namespace
{

// Point values at or below this count as nothing, so no text is shown for them.
constexpr float FLOATING_EPSILON = 1.1920929e-7f;
const engine::ByteRGB FLOATING_RED(255, 63, 63);
const engine::ByteRGB FLOATING_YELLOW(255, 255, 63);

// The singular needs a value of exactly 1; 0.5 gives "0.5 VPs".
std::string floatingPointsText(float value)
{
  return value == 1.0f ? fmt::format("{} VP", value) : fmt::format("{} VPs", value);
}

} // namespace

engine::Node* FloatingIcon::node() const
{
  return sprite_;
}

// Needed before reuse because an expired marker was left hidden, almost transparent and with an
// age of at least 1.
void FloatingIcon::restart()
{
  age_ = 0.0f;
  sprite_->assignVisibility(true);
  sprite_->assignOpacity(255);
}

engine::Node* FloatingText::node() const
{
  return label_;
}

void FloatingText::restart()
{
  age_ = 0.0f;
  label_->assignVisibility(true);
  label_->assignOpacity(255);
}

FloatingItemSystem::FloatingItemSystem(const staticmodel::Mod& mod, state::EntityManager& store,
                                       scripting::EventManager& events, engine::Node& parent,
                                       const art::Frames& frames)
    : mod_(mod), store_(store), events_(events), parent_(parent), frames_(frames)
{
  namespace ev = scripting::events;
  // The handlers capture this object, so the destructor has to unsubscribe each event subscribed
  // here; an event added here must be added there too. The event manager must still exist at that
  // point.
  events_.subscribeHit(ev::Hit, this,
                       [this](uint32_t, uint32_t hit, const std::string&, int32_t, uint32_t flank, uint32_t,
                              float x, float y, float z, uint32_t primary, int32_t delta)
                       { onHit(hit, flank, engine::Vector3F(x, y, z), primary, delta); });
  events_.subscribeUUS(ev::Miss, this,
                       [this](uint32_t, uint32_t target, const std::string&) { onMiss(target); });
  events_.subscribeUU(ev::ControlPointCapture, this,
                      [this](uint32_t point, uint32_t unit) { onCapture(point, unit); });
}

FloatingItemSystem::~FloatingItemSystem()
{
  namespace ev = scripting::events;
  for (int32_t event : {ev::Hit, ev::Miss, ev::ControlPointCapture})
  {
    events_.unsubscribe(event, this);
  }
}

// Height lifts the point on screen by the sine of the hex side angle, and both results are rounded
// to whole units. With hexes 100 by 80 and a sine of 0.5, the point (2.5, 3, 0.5) lands at x = 250
// and y = 80 * 3.25 = 260.
engine::Vector2F FloatingItemSystem::toScreen(const engine::Vector3F& at) const
{
  const engine::Extent2F& hex = mod_.hexSize();
  return engine::Vector2F(std::rint(hex.width * at.x),
                          std::rint(hex.height * (at.y + mod_.hexSideAngleSine() * at.z)));
}

// Returns an active text whose colour, outline and position the caller must still set, as a reused
// label keeps those of its last use. Returns null, with nothing changed, when no label can be
// made.
FloatingText* FloatingItemSystem::takeText(const std::string& text)
{
  FloatingText* item = nullptr;
  if (!freeTexts_.empty())
  {
    item = freeTexts_.back();
    freeTexts_.pop_back();
    item->restart();
    item->label()->assignText(text);
  }
  else
  {
    engine::Label* label = engine::Label::makeWithFontFile(text, mod_.hitPointsFontPath(),
                                                           static_cast<float>(mod_.hitPointsFontSize()));
    if (label == nullptr)
    {
      return nullptr;
    }
    // Attached once only: a recycled label stays a child of the parent, so the reuse branch must
    // not attach it again.
    parent_.attachChild(label);
    auto made = std::make_unique<FloatingText>(label);
    item = made.get();
    // The list owns the item from here on; the active and free lists hold plain pointers, which
    // stay valid when this list grows.
    items_.push_back(std::move(made));
  }
  active_.push_back(item);
  return item;
}

// The caller must set frame, scale and position, since a reused sprite still has its old ones.
FloatingIcon* FloatingItemSystem::takeIcon()
{
  FloatingIcon* item = nullptr;
  if (!freeIcons_.empty())
  {
    item = freeIcons_.back();
    freeIcons_.pop_back();
    item->restart();
  }
  else
  {
    engine::Sprite* sprite = engine::Sprite::make();
    parent_.attachChild(sprite);
    auto made = std::make_unique<FloatingIcon>(sprite);
    item = made.get();
    items_.push_back(std::move(made));
  }
  active_.push_back(item);
  return item;
}

FloatingText* FloatingItemSystem::showText(const std::string& text, engine::ByteRGB colour,
                                           const engine::Vector3F& at)
{
  FloatingText* item = takeText(text);
  if (item == nullptr)
  {
    return nullptr;
  }
  item->label()->assignTextColour(engine::ByteRGBA(colour.r, colour.g, colour.b, 255));
  item->label()->applyOutline(engine::ByteRGBA(0, 0, 0, 255), 1);
  item->label()->assignPosition(toScreen(at));
  return item;
}

void FloatingItemSystem::update(bool moreStepsFollow, float dt)
{
  (void)moreStepsFollow;
  // A marker climbs 0.008 hex heights a step and ages by 0.01, so it rises about 0.8 of a hex
  // height in its life, whatever dt is.
  const float rise = 0.008f * mod_.hexSize().height;
  // Runs backwards so that erasing an entry shifts only those already handled.
  for (std::size_t i = active_.size(); i-- > 0;)
  {
    FloatingItem* item = active_[i];
    const float age = item->advance();
    engine::Node* node = item->node();
    if (age < 1.0f)
    {
      node->assignPositionXY(node->readPositionX(), node->readPositionY() + rise);
      // Opacity falls linearly with age: at 0.25 it is 0.75 * 255 = 191.25, rounded to 191.
      node->assignOpacity(static_cast<uint8_t>(std::rint((1.0f - age) * 255.0f)));
      continue;
    }
    node->assignVisibility(false);
    if (auto* text = dynamic_cast<FloatingText*>(item))
    {
      freeTexts_.push_back(text);
    }
    else
    {
      // The cast relies on there being just two kinds of marker; a third would need its own free
      // list and branch.
      freeIcons_.push_back(static_cast<FloatingIcon*>(item));
    }
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Comes after the ageing loop, so a text started here gets its first ageing in the next step.
  for (std::size_t i = pending_.size(); i-- > 0;)
  {
    PendingText& entry = pending_[i];
    entry.delay -= dt;
    if (entry.delay > 0.0f)
    {
      continue;
    }
    if (showText(entry.text, entry.colour, entry.position) == nullptr)
    {
      // No label now: this one and those before it wait for the next step.
      break;
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Markers go back to the free lists instead of being destroyed, so the next game reuses their
// nodes. Texts still pending are dropped.
void FloatingItemSystem::gameClosed()
{
  for (FloatingItem* item : active_)
  {
    item->node()->assignVisibility(false);
    if (auto* text = dynamic_cast<FloatingText*>(item))
    {
      freeTexts_.push_back(text);
    }
    else
    {
      freeIcons_.push_back(static_cast<FloatingIcon*>(item));
    }
  }
  active_.clear();
  pending_.clear();
}

void FloatingItemSystem::showTextAt(const std::string& text, uint32_t entity, engine::ByteRGB colour)
{
  const auto* position =
      logic::componentOf<components::PositionComponent>(store_, entity, components::Position);
  if (position != nullptr)
  {
    showText(text, colour, position->position);
  }
}

// Shows nothing in mods without action points, for order types not listed, or for a Move that
// costs nothing. A Move costing 2 shows "-2AP" over the ordered entity.
void FloatingItemSystem::showOrderCost(const orders::Order& order)
{
  if (!mod_.usesActionPoints())
  {
    return;
  }
  const int32_t cost = order.actionPointCost();
  switch (order.type())
  {
  case orders::ForceMarchRoll:
  case orders::Melee:
  case orders::Rally:
  case orders::RangedAttack:
    break;
  case orders::Move:
    if (cost > 0)
    {
      break;
    }
    return;
  default:
    return;
  }
  showTextAt("-" + std::to_string(cost) + "AP", order.entity(), engine::ByteRGB(255, 248, 58));
}

void FloatingItemSystem::onHit(uint32_t hitEntity, uint32_t flank, const engine::Vector3F& at,
                               uint32_t primary, int32_t delta)
{
  if (primary != 1)
  {
    return;
  }
  std::string text;
  const auto* hitPoints =
      logic::componentOf<components::HitPointsComponent>(store_, hitEntity, components::HitPoints);
  // A delta of 0 reads as "no damage" in the Space and Modern eras and as "miss" in the others; a
  // delta of -3 falls through to the last branch and shows "-3", and 2 shows "+2".
  if (delta == 0)
  {
    const bool modern = mod_.era() == staticmodel::Era::Space || mod_.era() == staticmodel::Era::Modern;
    text = MessageCatalogue::translate(modern ? "no damage" : "miss");
  }
  else if (delta == -1 && hitPoints != nullptr && hitPoints->current == 0)
  {
    text = "destroyed";
    const auto* points =
        logic::componentOf<components::VictoryPointsComponent>(store_, hitEntity, components::VictoryPoints);
    if (mod_.floatingVPs() && points != nullptr && points->value > FLOATING_EPSILON)
    {
      // Delayed by 8 units of dt so that the points follow the "destroyed" text instead of
      // covering it. The text is built now, so nothing about the entity is looked up when it
      // appears.
      pending_.push_back({floatingPointsText(points->value), FLOATING_YELLOW, at, 8.0f});
    }
  }
  else
  {
    text = fmt::format("{:+}", delta);
  }
  FloatingText* item = showText(text, FLOATING_RED, at);
  if (item == nullptr || flank == 0)
  {
    return;
  }
  const char* name = flank == 1 ? "core-ingame-4444/flank-attack-symbol-ranged.png"
                                : "core-ingame-4444/rear-attack-symbol-ranged.png";
  engine::SpriteFrame* frame = frames_.frameCache().lookupFrameNamed(name);
  // Checked before an icon is taken, so that no empty sprite becomes active; the text then stays
  // centred on the hit.
  if (frame == nullptr)
  {
    return;
  }
  FloatingIcon* icon = takeIcon();
  icon->sprite()->assignFrame(frame);
  frames_.applyScale(*icon->sprite());
  // Text and icon move a quarter hex apart to either side: with a width of 100 and a hit at x =
  // 300, the text goes to 275 and the icon to 325. Both start in the same call with age 0, so they
  // rise and fade level.
  const float shift = mod_.hexSize().width * 0.25f;
  const engine::Vector2F place = toScreen(at);
  icon->sprite()->assignPositionXY(place.x + shift, place.y);
  item->label()->assignPositionXY(place.x - shift, place.y);
}

void FloatingItemSystem::onMiss(uint32_t target)
{
  const auto* position =
      logic::componentOf<components::PositionComponent>(store_, target, components::Position);
  if (position != nullptr)
  {
    showText("miss", FLOATING_RED, position->position);
  }
}

void FloatingItemSystem::onCapture(uint32_t point, uint32_t unit)
{
  const auto& counters = store_.componentMap(components::TurnCounter);
  if (counters.empty() || !mod_.floatingVPs())
  {
    return;
  }
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);
  const auto* points =
      logic::componentOf<components::VictoryPointsComponent>(store_, point, components::VictoryPoints);
  // Only a capture by the side whose phase it is gets a text, and the point must have points, a
  // position, an allegiance and a control point component.
  if (points == nullptr || store_.getComponent(point, components::Position) == nullptr ||
      store_.getComponent(point, components::Allegiance) == nullptr ||
      store_.getComponent(point, components::ControlPoint) == nullptr ||
      logic::sideOf(store_, unit) != counter.phasingSide)
  {
    return;
  }
  if (points->value > FLOATING_EPSILON)
  {
    showTextAt(floatingPointsText(points->value), point, FLOATING_YELLOW);
  }
}

} // namespace systems
