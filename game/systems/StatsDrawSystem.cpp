/*
 * Draws the small status display over each entity with hit points: a strength number or bar, icons
 * for quality, morphing, disruption, ammunition, weapon type and leader, and a row of buff icons.
 * On the last step of a frame, update() caches the local side and its fog data, then runs the draw
 * functions for each entity, positions its container and decides whether it shows. Sprites are
 * created when first needed and kept in the entity's overlay record, where null means not made
 * yet. Records are recycled through a pool, so releaseOverlay() must clear whatever depends on the
 * previous owner. Morph events reset the icons that a change of form makes stale.
 */
#include "game/systems/StatsDrawSystem.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/BuffVisual.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <cctype>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

namespace systems
{

namespace
{

using logic::componentOf;

// Speeds up to this value count as standing still in visible().
constexpr float STATS_EPSILON = 1.1920929e-7f;
constexpr const char* STATS_SHEET = "core-ingame-4444/";

// The table is indexed by the enum's value, so its order must follow TroopQuality. drawQuality()
// builds a file name from the result, which makes these strings part of the art naming.
const char* statsQualityName(components::TroopQuality quality)
{
  static const char* const names[] = {"Levy", "Raw", "Average", "Veteran", "Elite"};
  const auto index = static_cast<uint32_t>(quality);
  return index < 5 ? names[index] : "[Unknown TroopQuality]";
}

std::string statsLowerCase(std::string text)
{
  for (char& c : text)
  {
    // Going through unsigned char matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// "GoneToGround" becomes "gone-to-ground".
std::string statsDashedName(const std::string& camel)
{
  std::string out;
  for (char c : camel)
  {
    if (std::isupper(static_cast<unsigned char>(c)) != 0)
    {
      // No dash goes before the first letter. Each later capital gets its own, so "ABTest" becomes
      // "a-b-test".
      if (!out.empty())
      {
        out += '-';
      }
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    else
    {
      out += c;
    }
  }
  return out;
}

// Takes the pointer by reference to clear the caller's field as well, since the draw functions
// read null as a request to create the sprite again.
void statsDiscard(engine::Sprite*& sprite)
{
  if (sprite != nullptr)
  {
    sprite->detachFromParentWithCleanup(true);
    sprite = nullptr;
  }
}

// For sprites whose image suits any owner: they are kept and merely switched off, and the null
// test covers those not created yet.
void statsHide(engine::Node* node)
{
  if (node != nullptr)
  {
    node->assignVisibility(false);
  }
}

} // namespace

StatsDrawSystem::StatsDrawSystem(state::EntityManager& store, const staticmodel::Mod& mod,
                                 engine::Node& overlayLayer, core::PlayerManager& players,
                                 components::BlueprintManager& blueprints, scripting::EventManager& events,
                                 core::Config& settings, const art::Frames& frames,
                                 logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                                 logic::PositionInfo& positions)
    : store_(store), mod_(mod), entityInfo_(entityInfo), overlayLayer_(overlayLayer), players_(players),
      blueprints_(blueprints), events_(events), settings_(settings), frames_(frames), combatInfo_(combatInfo),
      positions_(positions)
{
  events_.subscribeU(scripting::events::Morph, this, [this](uint32_t entity) { onMorph(entity); });
}

StatsDrawSystem::~StatsDrawSystem()
{
  events_.unsubscribe(scripting::events::Morph, this);
}

const StatsDrawSystem::UnitOverlay* StatsDrawSystem::overlayOf(uint32_t entity) const
{
  const auto found = overlays_.find(entity);
  return found != overlays_.end() ? found->second : nullptr;
}

// Finds the entity's record, or takes one from the pool, or makes a new one. records_ owns the
// overlays for good, while overlays_ and pool_ hold plain pointers. These stay valid as records_
// grows because each record is allocated on its own.
StatsDrawSystem::UnitOverlay& StatsDrawSystem::overlayFor(uint32_t entity)
{
  const auto found = overlays_.find(entity);
  if (found != overlays_.end())
  {
    return *found->second;
  }
  UnitOverlay* overlay = nullptr;
  if (!pool_.empty())
  {
    overlay = pool_.back();
    pool_.pop_back();
  }
  else
  {
    records_.push_back(std::make_unique<UnitOverlay>());
    overlay = records_.back().get();
    overlay->container = engine::Node::make();
    overlayLayer_.attachChild(overlay->container);
  }
  overlays_[entity] = overlay;
  return *overlay;
}

// Returns a record to the pool. The caller must also drop the entity's entry in overlays_, or two
// entities could end up sharing one record.
void StatsDrawSystem::releaseOverlay(UnitOverlay& overlay)
{
  overlay.container->assignVisibility(false);
  // These three images depend on the owner and are built only while their pointer is null, so they
  // are removed rather than hidden.
  statsDiscard(overlay.qualityIcon);
  statsDiscard(overlay.morphIcon);
  statsDiscard(overlay.unitTypeIcon);
  overlay.unitTypeLookedUp = false;
  // Marks that no value is shown, so that drawValue() rewrites the label for the next owner. The
  // label itself is kept and disappears with its container.
  overlay.shownValue = -1;
  overlay.labelLine = -1;
  for (BuffSlot& slot : overlay.buffSlots)
  {
    // Without this, showBuffSlot() would take an equal code from the next owner as already shown
    // and leave the sprite hidden.
    slot.code = -1;
    statsHide(slot.sprite);
  }
  // The next owner shows these only when its own state asks for them: they start hidden so that
  // nothing of the previous owner (a joined leader, low ammunition, disruption, its strength) remains.
  statsHide(overlay.disruptedIcon);
  statsHide(overlay.lowAmmunitionIcon);
  statsHide(overlay.leaderIcon);
  statsHide(overlay.healthBar);
  statsHide(overlay.emptyHealthBar);
  pool_.push_back(&overlay);
}

void StatsDrawSystem::reset()
{
  for (auto& [entity, overlay] : overlays_)
  {
    (void)entity;
    // releaseOverlay() does not touch overlays_, so the loop's iterator stays valid; the map is
    // cleared in one go afterwards.
    releaseOverlay(*overlay);
  }
  overlays_.clear();
}

void StatsDrawSystem::entityWillBeRemoved(uint32_t entity, RemovalReason reason)
{
  (void)reason;
  const auto found = overlays_.find(entity);
  if (found != overlays_.end())
  {
    releaseOverlay(*found->second);
    overlays_.erase(found);
  }
}

// Drops the icons that described the old form; the next update() rebuilds them from the current
// components. An entity that has no overlay yet needs nothing, as its first drawing starts from
// the new form.
void StatsDrawSystem::onMorph(uint32_t entity)
{
  const auto found = overlays_.find(entity);
  if (found == overlays_.end())
  {
    return;
  }
  UnitOverlay& overlay = *found->second;
  statsDiscard(overlay.morphIcon);
  for (BuffSlot& slot : overlay.buffSlots)
  {
    // Forgetting the code as well lets the next update show the buffs the morphed unit still has.
    slot.code = -1;
    statsHide(slot.sprite);
  }
}

// Offsets are fractions of the hex size: with a hex width of 80, ox = 0.25 gives x = 20. A null
// sprite is passed through, so the caller's field stays null and a later update can try again.
engine::Sprite* StatsDrawSystem::attachAt(UnitOverlay& overlay, engine::Sprite* sprite, float ox,
                                          float oy) const
{
  if (sprite != nullptr)
  {
    const engine::Extent2F& hex = mod_.hexSize();
    overlay.container->attachChild(sprite);
    sprite->assignPositionXY(hex.width * ox, hex.height * oy);
  }
  return sprite;
}

// Drives two layout choices that belong together: the label offset in drawValue() and the lowered
// container in place().
bool StatsDrawSystem::hasLargeObstruction(uint32_t entity) const
{
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store_, entity, components::Obstruction);
  return obstruction != nullptr && obstruction->neighbourMask != 0;
}

void StatsDrawSystem::update(bool moreStepsFollow, float dt)
{
  (void)dt;
  // Only the last step of a frame draws, since the results of the earlier ones would never be
  // displayed.
  if (moreStepsFollow || world_ == nullptr)
  {
    return;
  }
  localSide_ = players_.localSide();
  const auto* side = componentOf<components::SideComponent>(store_, localSide_, components::Side);
  // Points into the side's component and is fetched again on each drawing pass. visible() reads it
  // together with localSide_ and fogApplies_, so all three must be set before the loop.
  visibleHexes_ = side != nullptr ? &side->visibleHexes : nullptr;
  // Without a Side component for the local side there is no list of visible hexes to test against,
  // so fog is turned off rather than hiding everything.
  fogApplies_ = !settings_.getBool("no-fog") && side != nullptr;
  const auto& counters = store_.componentMap(components::TurnCounter);
  // The first entry serves as the turn counter. With none, the pointer is null and visible() skips
  // its deployment rule.
  const auto* counter =
      counters.empty() ? nullptr
                       : static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get());

  for (const auto& [entity, component] : store_.componentMap(components::HitPoints))
  {
    (void)component;
    UnitOverlay& overlay = overlayFor(entity);
    if (mod_.showHealthBars())
    {
      drawHealthBars(entity, overlay);
    }
    else
    {
      drawValue(entity, overlay);
    }
    // Must run before drawBuffs(), which starts its row one place further along when a quality
    // icon exists.
    drawQuality(entity, overlay);
    drawMorph(entity, overlay);
    drawDisrupted(entity, overlay);
    drawLowAmmunition(entity, overlay);
    drawUnitType(entity, overlay);
    drawLeader(entity, overlay);
    drawBuffs(entity, overlay);
    place(entity, overlay);
    // Switching the container shows or hides the whole overlay at once, whatever the state of the
    // single icons.
    overlay.container->assignVisibility(visible(entity, counter));
  }
}

// Shows strength as two sprites cut to length, an empty bar for the maximum and a full one for the
// current value. Both widths are worked out again on each drawing pass, so no earlier value needs
// to be remembered.
void StatsDrawSystem::drawHealthBars(uint32_t entity, UnitOverlay& overlay)
{
  // Dereferenced without a test because update() calls this only for entities from the HitPoints
  // map.
  const auto& points = *componentOf<components::HitPointsComponent>(store_, entity, components::HitPoints);
  if (mod_.suppressHealthBarsIfMaxOne() && points.full == 1)
  {
    return;
  }
  const float h = mod_.hexSize().height;
  for (auto [bar, name] : {std::pair{&overlay.emptyHealthBar, "health-bar-empty.png"},
                           std::pair{&overlay.healthBar, "health-bar.png"}})
  {
    if (*bar == nullptr)
    {
      *bar = frames_.createSprite(std::string(STATS_SHEET) + name);
      if (*bar != nullptr)
      {
        overlay.container->attachChild(*bar);
        (*bar)->assignPositionXY(0.0f, std::rint(h * -0.3f));
      }
    }
  }
  if (overlay.emptyHealthBar == nullptr || overlay.healthBar == nullptr)
  {
    return;
  }
  float cur = static_cast<float>(points.current);
  // Taking the larger value keeps the full bar from outgrowing the empty one: current 4 of full 3
  // draws both at 4.
  float max = static_cast<float>(std::max(points.full, points.current));
  const auto* morale =
      componentOf<components::MoralePointsComponent>(store_, entity, components::MoralePoints);
  // With action points in use, the bar shows morale points instead, provided the entity has them.
  if (mod_.usesActionPoints() && morale != nullptr)
  {
    cur = static_cast<float>(morale->current);
    max = static_cast<float>(morale->full);
  }
  const float s = frames_.scale();
  // At least 1, because the width of one point is divided by it.
  const float n = static_cast<float>(std::max(mod_.maxHealthBarValue(), 1));
  const float b = static_cast<float>(mod_.healthBarBorderSize()) * s * 0.5f;
  // The frames as the sheet holds them: the sprites' own rectangles are cut to the bar widths.
  const engine::SpriteFrame* emptyFrame =
      frames_.frameCache().lookupFrameNamed(std::string(STATS_SHEET) + "health-bar-empty.png");
  const engine::SpriteFrame* fullFrame =
      frames_.frameCache().lookupFrameNamed(std::string(STATS_SHEET) + "health-bar.png");
  if (emptyFrame == nullptr || fullFrame == nullptr)
  {
    return;
  }
  // Width of one point, with the border taken off and the scale divided out. For a frame 82 pixels
  // wide, border size 2, scale 2 and 10 points at most, b is 2 and unit is (82 - 2) / 10 / 2 = 4.
  // A unit with 3 of 5 points then gets an empty width of 1 + 5 * 4 = 21 and a full width of 1 + 3
  // * 4 = 13.
  const float unit = (emptyFrame->rectInPixels.size.width - b) / n / s;
  const float emptyWidth = b / s + max * unit;
  const float fullWidth = b / s + cur * unit;
  for (auto [bar, frame, width] : {std::tuple{overlay.emptyHealthBar, emptyFrame, emptyWidth},
                                   std::tuple{overlay.healthBar, fullFrame, fullWidth}})
  {
    engine::Box2F rect = frame->rect;
    rect.size.width = width;
    bar->assignTextureRectFull(rect, frame->rotated, frame->untrimmedSize);
    bar->assignVisibility(true);
  }
  // Moves the shorter bar left by half the difference so that the left ends of two centred sprites
  // meet. Widths of 21 and 13 at scale 2 give a shift of 8.
  overlay.healthBar->assignPositionXY(overlay.emptyHealthBar->readPositionX() -
                                          (emptyWidth - fullWidth) * 0.5f * s,
                                      overlay.emptyHealthBar->readPositionY());
}

// Gives the marked units of the entity's hex a label line each, so that their numbers do not
// overlap. It writes to the other units' overlays as well as this one's, and a line other than -1
// makes drawValue() redraw that unit even when its value is unchanged.
void StatsDrawSystem::assignLabelLines(uint32_t entity)
{
  const int32_t hexIndex = positions_.hexIndexOfEntity(entity);
  if (hexIndex < 0)
  {
    return;
  }
  const logic::UnitStack stack = positions_.unitStackAt(hexIndex);
  const auto n = static_cast<int32_t>(stack.units.size());
  const auto assign = [this](uint32_t unit, int32_t line)
  {
    const auto found = overlays_.find(unit);
    // The stack may leave a role empty or name a unit that has no overlay yet; both are skipped.
    if (unit != logic::UnitStack::NO_UNIT && found != overlays_.end())
    {
      found->second->labelLine = line;
    }
  };
  // The third marked unit sits lowest; the second above it when there is room.
  assign(stack.leader, n - 1);
  const bool secondOnLineOne = n == 3 || (n == 2 && stack.leader == logic::UnitStack::NO_UNIT);
  assign(stack.infantryOrCavalryUnit, secondOnLineOne ? 1 : 0);
  assign(stack.artilleryUnit, 0);
}

void StatsDrawSystem::drawValue(uint32_t entity, UnitOverlay& overlay)
{
  const auto& points = *componentOf<components::HitPointsComponent>(store_, entity, components::HitPoints);
  auto value = static_cast<int32_t>(points.current);
  const auto* morale =
      componentOf<components::MoralePointsComponent>(store_, entity, components::MoralePoints);
  if (mod_.usesActionPoints() && morale != nullptr)
  {
    value = static_cast<int32_t>(morale->current);
  }
  // Skips the text and layout work when nothing changed. A pending label line counts as a change,
  // because another unit of the hex may have assigned it.
  if (value == overlay.shownValue && overlay.labelLine == -1)
  {
    return;
  }
  const std::string text = std::to_string(value);
  if (overlay.valueLabel != nullptr)
  {
    overlay.valueLabel->assignText(text);
  }
  else
  {
    overlay.valueLabel = engine::Label::makeWithFontFile(text, mod_.hitPointsFontPath(),
                                                         static_cast<float>(mod_.hitPointsFontSize()));
    if (overlay.valueLabel == nullptr)
    {
      return;
    }
    overlay.valueLabel->applyOutline(engine::ByteRGBA(0, 0, 0, 255), 1);
    overlay.container->attachChild(overlay.valueLabel);
  }
  overlay.valueLabel->assignVisibility(true);
  const engine::Extent2F& hex = mod_.hexSize();
  if (hasLargeObstruction(entity))
  {
    const engine::Vector2F& o = mod_.hitPointsFontOffsetLarge();
    overlay.valueLabel->assignPositionXY(hex.width * o.x, hex.height * o.y);
  }
  else if (mod_.usesActionPoints())
  {
    // A line already set came from another unit of the same hex. Using it as it stands avoids
    // assigning the whole stack again, which would make the units trigger each other's redraw
    // endlessly.
    if (overlay.labelLine == -1)
    {
      assignLabelLines(entity);
    }
    const engine::Vector2F& o = mod_.hitPointsFontOffset();
    const float line = overlay.labelLine == -1 ? 0.0f : static_cast<float>(overlay.labelLine);
    overlay.valueLabel->assignPositionXY(hex.width * o.x, hex.height * o.y - hex.height * o.y * line);
    // The line is used up here, so the next pass can return early if the value stays the same.
    overlay.labelLine = -1;
  }
  else
  {
    const engine::Vector2F& o = mod_.hitPointsFontOffset();
    overlay.valueLabel->assignPositionXY(hex.width * o.x, hex.height * o.y);
  }
  overlay.shownValue = value;
}

void StatsDrawSystem::drawQuality(uint32_t entity, UnitOverlay& overlay)
{
  const engine::Vector2F& q = mod_.qualityOffset();
  const auto* quality = componentOf<components::QualityComponent>(store_, entity, components::Quality);
  // Average quality has no icon, so a missing mark means average or no Quality component. An
  // existing icon is kept as it is until the overlay is released.
  if (quality != nullptr && overlay.qualityIcon == nullptr &&
      quality->quality != components::TroopQuality::Average)
  {
    const char* name = statsQualityName(quality->quality);
    overlay.qualityIcon = attachAt(
        overlay,
        frames_.createSprite(std::string(STATS_SHEET) + "icon-quality-" + statsLowerCase(name) + ".png"), q.x,
        q.y);
    if (overlay.qualityIcon == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Entity %d: quality %s: no icon available", static_cast<int>(entity),
                 name);
    }
  }
  if (!mod_.usesActionPoints() || overlay.qualityIcon != nullptr)
  {
    return;
  }
  const auto* selectable =
      componentOf<components::SelectableComponent>(store_, entity, components::Selectable);
  // When no quality icon came from the component, mods with action points can still mark a unit as
  // elite through its name. The search is case-sensitive and matches anywhere in the name.
  if (selectable != nullptr && selectable->name.find("Elite") != std::string::npos)
  {
    overlay.qualityIcon = attachAt(
        overlay, frames_.createSprite(std::string(STATS_SHEET) + "icon-quality-elite.png"), q.x, q.y);
  }
}

// Shows what the unit can change into. The icon is built once and kept until onMorph() or a
// release discards it, after which the type is looked up again.
void StatsDrawSystem::drawMorph(uint32_t entity, UnitOverlay& overlay)
{
  const auto* morphable = componentOf<components::MorphableComponent>(store_, entity, components::Morphable);
  if (morphable == nullptr || overlay.morphIcon != nullptr)
  {
    return;
  }
  std::string name;
  const components::MorphType kind = entityInfo_.baseMorphType(entity);
  if (kind == components::MorphType::Mount)
  {
    name = std::string(STATS_SHEET) + "icon-can-mount.png";
  }
  else if (kind == components::MorphType::Dismount && morphable->targetBlueprint != nullptr)
  {
    // A dismounting unit is shown by the kind of unit it becomes, so the icon comes from the
    // target blueprint's obstruction. Any missing link in that chain leaves the name empty and no
    // icon is made.
    const components::Blueprint* target = blueprints_.getBlueprint(morphable->targetBlueprint->str(), false);
    const auto* obstruction =
        target != nullptr
            ? static_cast<const components::ObstructionComponent*>(target->component(components::Obstruction))
            : nullptr;
    if (obstruction != nullptr && obstruction->interpenetrationType != nullptr)
    {
      name = obstruction->interpenetrationType->morphIcon();
    }
  }
  if (!name.empty())
  {
    const engine::Vector2F& o = mod_.morphOffset();
    overlay.morphIcon = attachAt(overlay, frames_.createSprite(name), o.x, o.y);
  }
}

void StatsDrawSystem::drawDisrupted(uint32_t entity, UnitOverlay& overlay)
{
  const auto* morale =
      componentOf<components::MoralePointsComponent>(store_, entity, components::MoralePoints);
  if (!mod_.unitsBecomeDisrupted() || morale == nullptr)
  {
    return;
  }
  // The sprite is made for any unit with morale points, disrupted or not; afterwards only its
  // visibility changes.
  if (overlay.disruptedIcon == nullptr)
  {
    const engine::Vector2F& o = mod_.disruptedOffset();
    overlay.disruptedIcon = attachAt(
        overlay, frames_.createSprite(std::string(STATS_SHEET) + "cohesion-disrupted.png"), o.x, o.y);
  }
  if (overlay.disruptedIcon != nullptr)
  {
    // Only a unit whose maximum is 1 can count as disrupted: 0 of 1 shows the icon, 0 of 2 does
    // not.
    overlay.disruptedIcon->assignVisibility(morale->full == 1 && morale->current == 0);
  }
}

void StatsDrawSystem::drawLowAmmunition(uint32_t entity, UnitOverlay& overlay)
{
  bool out = false;
  // A false result means there is no status to show, and the icon is left as it was.
  if (!combatInfo_.ammunitionStatus(entity, out))
  {
    return;
  }
  if (!out)
  {
    statsHide(overlay.lowAmmunitionIcon);
    return;
  }
  if (overlay.lowAmmunitionIcon == nullptr)
  {
    const std::string first = std::string(STATS_SHEET) + "low-ammo.png";
    engine::Sprite* icon = frames_.findSprite(first);
    // The art may use either spelling of the file name. The warning below names only the first.
    if (icon == nullptr)
    {
      icon = frames_.findSprite(std::string(STATS_SHEET) + "lowammo.png");
    }
    if (icon == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Missing frame: %s", first.c_str());
      return;
    }
    const engine::Vector2F& o = mod_.lowAmmoOffset();
    overlay.lowAmmunitionIcon = attachAt(overlay, icon, o.x, o.y);
  }
  // The pointer cannot be null here, since attachAt() returns the sprite it is given and a missing
  // frame has already returned.
  overlay.lowAmmunitionIcon->assignVisibility(true);
}

void StatsDrawSystem::drawUnitType(uint32_t entity, UnitOverlay& overlay)
{
  if (overlay.unitTypeLookedUp)
  {
    return;
  }
  // Set before the search, so a unit without a ranged weapon or without a matching frame is not
  // searched again on each pass. Releasing the overlay clears it.
  overlay.unitTypeLookedUp = true;
  const staticmodel::RangedWeaponSpec* spec = combatInfo_.firstRangedWeaponSpec(entity);
  if (spec != nullptr)
  {
    const engine::Vector2F& o = mod_.weaponIconOffset();
    overlay.unitTypeIcon =
        attachAt(overlay, frames_.findSprite(std::string(STATS_SHEET) + "icon-unit-" + spec->name() + ".png"),
                 o.x, o.y);
  }
}

void StatsDrawSystem::drawLeader(uint32_t entity, UnitOverlay& overlay)
{
  // The mark tells the player which unit carries a general, in every mod where one may join.
  const auto* links = componentOf<components::ChildLinksComponent>(store_, entity, components::ChildLinks);
  if (links == nullptr)
  {
    return;
  }
  if (overlay.leaderIcon == nullptr)
  {
    const engine::Vector2F& o = mod_.joinedIconOffset();
    overlay.leaderIcon =
        attachAt(overlay, frames_.findSprite(std::string(STATS_SHEET) + "icon-leader-joined.png"), o.x, o.y);
  }
  if (overlay.leaderIcon != nullptr)
  {
    // 0xFFFFFFFF in the link means that no leader has joined, so the icon comes and goes with the
    // leader while the sprite is kept.
    overlay.leaderIcon->assignVisibility(links->leader != 0xFFFFFFFF);
  }
}

// Puts one icon into a slot that drawBuffs() has already created. The code records what the slot
// shows, and k is the icon's place in the row counted from the quality icon.
void StatsDrawSystem::showBuffSlot(UnitOverlay& overlay, std::size_t slot, int32_t code,
                                   const std::string& frameName, int32_t k)
{
  BuffSlot& held = overlay.buffSlots[slot];
  // An equal code ends the call, so image, position and visibility stay as they were set. Whoever
  // hides a slot must therefore set its code to -1 too.
  if (held.code == code)
  {
    return;
  }
  // Stored before the frame is looked up, so a missing frame is reported once per change and not
  // on each pass.
  held.code = code;
  engine::SpriteFrame* frame = frames_.frameCache().lookupFrameNamed(frameName);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing frame: '%s'", frameName.c_str());
    return;
  }
  const engine::Extent2F& hex = mod_.hexSize();
  const engine::Vector2F& q = mod_.qualityOffset();
  const engine::Vector2F& b = mod_.buffIconSpacing();
  held.sprite->assignFrame(frame);
  frames_.applyScale(*held.sprite);
  // Places run on from the quality offset: with a hex width of 100, q.x = 0.3 and b.x = 0.2, place
  // 0 is at x = 30 and place 1 at x = 50.
  held.sprite->assignPositionXY(hex.width * (q.x + static_cast<float>(k) * b.x),
                                hex.height * (q.y + static_cast<float>(k) * b.y));
  held.sprite->assignVisibility(true);
}

// Works in two passes over the buffs: the first counts the icons so that slots can be added or
// hidden, the second fills them in order. Destroyed weapons of the unit and of its linked members
// are merged into one icon at the end of the row.
void StatsDrawSystem::drawBuffs(uint32_t entity, UnitOverlay& overlay)
{
  using components::BuffType;
  const auto* buffs = componentOf<components::BuffComponent>(store_, entity, components::Buff);
  const auto* links = componentOf<components::ChildLinksComponent>(store_, entity, components::ChildLinks);
  bool memberHasBuffs = false;
  bool memberWeaponDestroyed = false;
  bool membersArmed = false;
  if (links != nullptr)
  {
    for (const components::ChildLink& link : links->links)
    {
      // Links without an entity hold 0xFFFFFFFF and are passed over.
      if (link.entity == 0xFFFFFFFF)
      {
        continue;
      }
      const auto* memberBuffs = componentOf<components::BuffComponent>(store_, link.entity, components::Buff);
      memberHasBuffs = memberHasBuffs || memberBuffs != nullptr;
      memberWeaponDestroyed = memberWeaponDestroyed ||
                              (memberBuffs != nullptr && memberBuffs->hasBuff(BuffType::WeaponDestroyed));
      membersArmed = membersArmed || store_.getComponent(link.entity, components::RangedWeapon) != nullptr;
    }
  }
  if (buffs == nullptr && !memberHasBuffs)
  {
    return;
  }
  const auto shownStill = [this](BuffType type)
  {
    // Only buff types whose visual is a still image get an icon here; a type with no entry in the
    // table gets none.
    const auto found = mod_.buffVisuals().find(static_cast<int32_t>(type));
    return found != mod_.buffVisuals().end() && found->second->visual() == staticmodel::BuffVisualType::Still;
  };
  // An empty list that outlives the call, so the reference below can bind to it when only a member
  // has buffs.
  static const std::vector<components::BuffEntry> none;
  const std::vector<components::BuffEntry>& list = buffs != nullptr ? buffs->buffs() : none;
  bool ownWeaponDestroyed = false;
  bool goneToGround = false;
  bool suppressed = false;
  std::size_t icons = 0;
  for (const components::BuffEntry& buff : list)
  {
    // Kept out of the icon count because it is shown through the merged weapons icon and not
    // through one of its own.
    if (buff.buffType == BuffType::WeaponDestroyed)
    {
      ownWeaponDestroyed = true;
    }
    else if (shownStill(buff.buffType))
    {
      ++icons;
      goneToGround = goneToGround || buff.buffType == BuffType::GoneToGround;
      suppressed = suppressed || buff.buffType == BuffType::Suppressed;
    }
  }
  // Suppression says more than going to ground; the two never show together.
  const bool hideGoneToGround = goneToGround && suppressed;
  if (hideGoneToGround)
  {
    --icons;
  }
  const bool weaponDestroyed = ownWeaponDestroyed || memberWeaponDestroyed;
  // Suppressed, GoneToGround and WeaponDestroyed together count 2 icons, less the hidden one, plus
  // the weapons icon, which makes 2 slots.
  const std::size_t needed = icons + (weaponDestroyed ? 1 : 0);
  while (overlay.buffSlots.size() < needed)
  {
    engine::Sprite* sprite = frames_.createEmptySprite();
    overlay.container->attachChild(sprite);
    overlay.buffSlots.push_back({-1, sprite});
  }
  // Surplus slots are hidden and kept for later. Clearing the code lets the same buff show again
  // when it returns.
  for (std::size_t i = needed; i < overlay.buffSlots.size(); ++i)
  {
    overlay.buffSlots[i].code = -1;
    overlay.buffSlots[i].sprite->assignVisibility(false);
  }
  // The quality icon occupies place 0 when there is one, so the buffs then start at place 1.
  const int32_t first = overlay.qualityIcon != nullptr ? 1 : 0;
  std::size_t i = 0;
  for (const components::BuffEntry& buff : list)
  {
    // Must skip exactly the entries the first pass left out of the count; otherwise i would run
    // past the slots created above.
    if ((buff.buffType == BuffType::GoneToGround && hideGoneToGround) ||
        buff.buffType == BuffType::WeaponDestroyed || !shownStill(buff.buffType))
    {
      continue;
    }
    const auto type = static_cast<int32_t>(buff.buffType);
    showBuffSlot(overlay, i, type,
                 std::string(STATS_SHEET) + "buff-" + statsDashedName(staticmodel::buffIdName(type)) + ".png",
                 static_cast<int32_t>(i) + first);
    ++i;
  }
  if (!weaponDestroyed)
  {
    return;
  }
  const bool armed = store_.getComponent(entity, components::RangedWeapon) != nullptr;
  // Two cases mean that all weapons are gone: both the unit and a member lost theirs, or only one
  // of the two sides is armed at all. If both are armed and just the unit lost its weapon, the
  // icon for some weapons is used.
  const bool all = (ownWeaponDestroyed && memberWeaponDestroyed) || !(armed && membersArmed);
  // The weapons icon takes the next place in the same row as the buff icons.
  showBuffSlot(overlay, i, all ? ALL_WEAPONS_DESTROYED : SOME_WEAPONS_DESTROYED,
               std::string(STATS_SHEET) +
                   (all ? "buff-all-weapons-destroyed.png" : "buff-some-weapons-destroyed.png"),
               static_cast<int32_t>(i) + first);
}

void StatsDrawSystem::place(uint32_t entity, UnitOverlay& overlay)
{
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  // The container keeps its old place, which does not matter because visible() also returns false
  // without a position.
  if (position == nullptr)
  {
    return;
  }
  const engine::Extent2F& hex = mod_.hexSize();
  const engine::Vector3F& p = position->position;
  // A large obstruction lowers the overlay by 0.6 of a hex height: with a height of 100 and p.y =
  // 2, the container goes to 140 instead of 200.
  const float d = hasLargeObstruction(entity) ? -0.6f : 0.0f;
  overlay.container->assignPositionXY(std::rint(hex.width * p.x),
                                      std::rint(hex.height * (p.y + d + mod_.hexSideAngleSine() * p.z)));
}

// Applies the rules in turn, and the first one that hides the overlay decides. It relies on the
// side and fog values that update() cached for this pass.
bool StatsDrawSystem::visible(uint32_t entity, const components::TurnCounterComponent* counter) const
{
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  if (position == nullptr)
  {
    return false;
  }
  const staticmodel::Hex* hex = world_->hexAtPosition(position->position);
  // Fog hides only entities that have an Allegiance component, and only where a hex lies under
  // them.
  if (fogApplies_ && hex != nullptr && store_.getComponent(entity, components::Allegiance) != nullptr)
  {
    const auto index = static_cast<std::size_t>(hex->getIndex());
    // A hex index beyond the list counts as unseen, so a short or empty list hides the entity
    // instead of being read out of range.
    if (visibleHexes_ == nullptr || index >= visibleHexes_->size() || !(*visibleHexes_)[index])
    {
      return false;
    }
  }
  // An entity attached to a parent shows no overlay of its own; drawLeader() and drawBuffs() mark
  // what it adds on the parent's overlay.
  if (logic::parentOf(store_, entity) != state::NO_ENTITY)
  {
    return false;
  }
  if (hex == nullptr)
  {
    const auto* move = componentOf<components::MoveComponent>(store_, entity, components::Move);
    // Outside the map's hexes, an entity that can move but stands still is hidden. One in motion
    // stays visible, as does one without a Move component.
    if (move != nullptr &&
        std::sqrt(move->velocity.x * move->velocity.x + move->velocity.y * move->velocity.y +
                  move->velocity.z * move->velocity.z) <= STATS_EPSILON)
    {
      return false;
    }
  }
  if (counter != nullptr && counter->deploymentPhase == 1 && counter->state == 0)
  {
    const auto* deployment =
        componentOf<components::DeploymentComponent>(store_, entity, components::Deployment);
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(store_, entity, components::Allegiance);
    // In this phase an overlay shows only for entities whose deployment turn has come and that
    // belong to the local side or to none. With gameTurn 1, a unit due on turn 3 stays hidden, as
    // does one without a Deployment component.
    return deployment != nullptr && static_cast<int64_t>(deployment->turn) <= counter->gameTurn &&
           (allegiance == nullptr || allegiance->side == localSide_);
  }
  return true;
}

} // namespace systems
