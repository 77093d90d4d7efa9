/*
 * Fills the unit information panel: statistics, ranged weapon groups, close weapon, picture and
 * action buttons. The constructor finds the widgets by name, and showEntity then redraws them from
 * the entity's components, or hides them when there is no entity. The commands "weaponTab" and
 * "weaponGroup" and touches on the close weapon panel change which weapon is highlighted. These
 * paths meet in shared flags: closeSelected_ carries a choice of the close weapon into the next
 * showEntity, and busy_ makes showEntity return at once while a tab is being selected.
 */
#include "game/gameui/SpaceStatViews.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "game/art/Frames.h"
#include "game/behaviours/BehaviourTree.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/SpaceWeaponStatViewGroup.h"
#include "game/gameui/UnitInfoPanel.h"
#include "game/logic/CombatInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/orders/Order.h"
#include "game/scripting/CommandManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/StatTypeLists.h"
#include "game/staticmodel/TransporterSpec.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdio>

namespace gameui
{

namespace
{

using staticmodel::StatType;

std::string unitStatText(const char* text)
{
  return ::MessageCatalogue::translate(text);
}

std::string unitStatUpper(const std::string& text)
{
  std::string upper = text;
  for (char& c : upper)
  {
    // The cast to unsigned char is required: toupper is undefined for negative values, which a
    // plain char may hold for bytes outside ASCII.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

std::string lowerCaseOf(const std::string& text)
{
  std::string lower = text;
  for (char& c : lower)
  {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

const char* qualityName(components::TroopQuality quality)
{
  static const char* const names[] = {"Levy", "Raw", "Average", "Veteran", "Elite"};
  // The unsigned conversion turns a negative value into a large one, so the single comparison
  // below rejects bad values at both ends.
  const auto index = static_cast<uint32_t>(quality);
  return index < 5 ? names[index] : "[Unknown TroopQuality]";
}

// The cast is unchecked, so T must be the class that belongs to the given component type. Callers
// test the result for null.
template <class T>
const T* spaceComponent(const state::EntityManager& store, uint32_t entity, components::ComponentType type)
{
  return static_cast<const T*>(store.getComponent(entity, type));
}

} // namespace

SpaceStatViews::SpaceStatViews(const staticmodel::Mod& mod, engine::Node* root,
                               state::EntityManager& entityManager, const art::Frames& frames,
                               logic::CombatInfo& combatInfo, scripting::CommandManager& commands,
                               InGameUI& inGameUI, wincontrollers::TooltipCollection& tooltips,
                               bool variantLayout, bool iPad)
    : interpenetrationTypes_(mod.interpenetrationTypes()), entityManager_(entityManager),
      combatInfo_(combatInfo), mod_(mod), upperCase_(mod.blockCapitalUnitStats()), frames_(frames),
      commands_(commands), inGameUI_(inGameUI), tooltips_(tooltips)
{
  const std::vector<staticmodel::StatTypeEntry> entries = mod.statTypes().unitStatTypes();
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    // Entry i belongs to the widget "unitStats<i>". An entry without a widget is skipped, so
    // positions in unitStatViews_ can differ from those in entries; that is why each view is given
    // its own entry.
    if (engine::ui::Layout* layout = menuui::findNamedLayout(root, "unitStats" + std::to_string(i)))
    {
      unitStatViews_.emplace_back(layout, frames, upperCase_, 8, &tooltips, entries[i]);
    }
  }
  // With all weapons of a group shown together, one panel serves whichever group is selected;
  // otherwise two panels stand side by side in groups_.
  const int32_t groupCount = mod.showAllWeaponsInGroup() ? 1 : 2;
  // The two switches share one word: the variant layout alone gives 1, iPad alone 0x100 and both
  // 0x101.
  const uint32_t layoutFlags = (variantLayout ? 1u : 0u) | (iPad ? 0x100u : 0u);
  for (int32_t i = 0; i < groupCount; ++i)
  {
    engine::ui::ImageView* node =
        menuui::requireImageView(root, "weapon" + std::to_string(i), "SpaceStatViews");
    // A missing weapon node ends construction early, before the close weapon widgets are looked up
    // and the commands registered. If the first node is missing, groups_ stays empty and
    // showEntity does nothing.
    if (node == nullptr)
    {
      return;
    }
    groups_.push_back(std::make_unique<SpaceWeaponStatViewGroup>(mod, node, frames, i, upperCase_, inGameUI,
                                                                 *this, &tooltips, layoutFlags));
  }
  unitImage_ = menuui::findNamedSprite(root, "selectedUnitImage");
  if (unitImage_ != nullptr)
  {
    unitImageWidth_ = unitImage_->readContentExtent().width;
    unitImageHeight_ = unitImage_->readContentExtent().height;
    unitImageScale_ = unitImage_->readScaleX();
  }
  unitInfoPanel_ = menuui::findNamedImageView(root, "selectedUnitInfo");
  closeWeaponPanel_ = menuui::findNamedImageView(root, "weaponClose0");
  if (closeWeaponPanel_ != nullptr)
  {
    // Kept while its callback names these views: the window may close before they go.
    closeWeaponPanel_->addReference();
    // The callback captures this, so the destructor has to clear it before the object goes.
    closeWeaponPanel_->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                                        { onCloseTouched(sender, type); });
    closePanel_ =
        std::make_unique<WeaponStatsPanel>(mod, closeWeaponPanel_, frames, 0, upperCase_, true, &tooltips);
    // The close weapon is numbered right after the ranged groups: with two groups its tab is
    // "weapon2Tab0", with one "weapon1Tab0". selectWeaponTab relies on the same numbering.
    closeTab_ = menuui::findNamedButton(closeWeaponPanel_, fmt::format("weapon{}Tab0", groups_.size()));
    if (closeTab_ != nullptr)
    {
      meleeIcon_ = engine::Sprite::make();
      meleeIcon_->assignAnchor(engine::Vector2F(0.5f, 0.5f));
      closeTab_->attachChild(meleeIcon_);
    }
  }
  factionPanel_ = menuui::findNamedImageView(root, "panelFaction");
  unitPanel_ = menuui::findNamedImageView(root, "panelUnit");
  if (mod.showAllWeaponsInGroup())
  {
    // The buttons are gathered in the one-panel mode alone; otherwise the list stays empty and the
    // button loops do nothing. A button that is not found is skipped, and the later ones move up a
    // place.
    for (int32_t i = 0; i < 3; ++i)
    {
      if (engine::ui::Button* button = menuui::findNamedButton(root, "selectWeapon" + std::to_string(i)))
      {
        actionButtons_.push_back(button);
      }
    }
  }
  // Puts every widget into its hidden state before a unit is selected, and before the commands can
  // reach this object.
  showEntity(kNoEntity, 0, nullptr, false);
  commands_.registerCommandUU(
      "weaponTab",
      [this](uint32_t group, uint32_t tab)
      { selectWeaponTab(static_cast<int32_t>(group), static_cast<int32_t>(tab)); },
      "", this);
  commands_.registerCommandU(
      "weaponGroup", [this](uint32_t group) { selectWeaponGroup(static_cast<int32_t>(group)); }, "", this);
  commandsRegistered_ = true;
}

// Undoes what the constructor tied to this object. The flag keeps an object whose construction
// stopped early from removing commands it did not register.
SpaceStatViews::~SpaceStatViews()
{
  if (commandsRegistered_)
  {
    commands_.removeCommand("weaponTab");
    commands_.removeCommand("weaponGroup");
  }
  if (closeWeaponPanel_ != nullptr)
  {
    // The callback goes first: after the reference is dropped the panel may be destroyed, and if
    // its parent keeps it alive it must no longer call into this object.
    closeWeaponPanel_->setTouchCallback(nullptr);
    closeWeaponPanel_->dropReference();
  }
}

// A unit can charge when its behaviour tree handles the Charge order. This gates the close weapon
// panel, the strength statistic and the extra action button.
bool SpaceStatViews::canCharge(uint32_t entity) const
{
  const auto* tree =
      spaceComponent<components::BehaviourTreeComponent>(entityManager_, entity, components::BehaviourTree);
  return tree != nullptr && tree->tree != nullptr &&
         behaviours::treeHandlesOrderType(tree->tree->root(), static_cast<int32_t>(orders::Charge));
}

// Returns the raw value in precise mode, else the value on a scale of 8: 5 with a maximum of 10
// gives 4. A maximum of zero or less gives 0 instead of a division by zero. The text displays use
// this result too, not just the bars.
float SpaceStatViews::unitBar(float value, const char* maximumName) const
{
  if (mod_.showPreciseStats())
  {
    return value;
  }
  const float maximum = mod_.statMaximum(maximumName);
  return maximum > 0.0f ? value / maximum * 8.0f : 0.0f;
}

void SpaceStatViews::showEntity(uint32_t entity, int32_t selectedGroup,
                                const staticmodel::RangedWeaponSpec* selectedSpec, bool outOfReach)
{
  // While selectWeaponTab has busy_ set, a call arriving here from inside the tab selection must
  // not rebuild the groups being changed.
  if (groups_.empty() || busy_)
  {
    return;
  }
  // Kept so that the end of the method can tell a new unit from a refresh of the same one.
  const uint32_t previous = entity_;
  entity_ = entity;
  groupChosenByCommand_ = false;
  if (entity == kNoEntity)
  {
    hideAll();
    return;
  }
  const bool charges = canCharge(entity);
  const auto* defence =
      spaceComponent<components::SpaceDefenceComponent>(entityManager_, entity, components::SpaceDefence);
  const auto* close =
      spaceComponent<components::CloseWeaponComponent>(entityManager_, entity, components::CloseWeapon);
  if (defence == nullptr || spaceComponent<components::BehaviourTreeComponent>(
                                entityManager_, entity, components::BehaviourTree) == nullptr)
  {
    hideAll();
  }
  showUnitStats(entity, charges);

  const int32_t groupCount = combatInfo_.weaponGroupCount(entity);
  const bool allInGroup = mod_.showAllWeaponsInGroup();
  if (groupCount >= 2)
  {
    for (int32_t k = 0; k < groupCount; ++k)
    {
      std::vector<logic::RangedWeaponRef> entries;
      combatInfo_.collectWeaponGroup(entity, entries, k);
      // A group counts as fired as soon as one of its weapons has fired.
      bool fired = false;
      for (const logic::RangedWeaponRef& entry : entries)
      {
        fired = fired || entry.hasFired();
      }
      // With two panels, group k goes to panel k and groups beyond the last panel are not drawn.
      // With one panel, the selected group alone is drawn, in panel 0.
      if (!allInGroup)
      {
        if (static_cast<std::size_t>(k) < groups_.size())
        {
          groups_[static_cast<std::size_t>(k)]->show(entries, fired, k == selectedGroup, selectedSpec);
        }
      }
      else if (k == selectedGroup)
      {
        groups_[0]->show(entries, fired, true, selectedSpec);
      }
    }
    for (std::size_t k = static_cast<std::size_t>(groupCount); k < groups_.size(); ++k)
    {
      groups_[k]->hide();
    }
  }
  else
  {
    std::vector<logic::RangedWeaponRef> entries;
    // With fewer than two groups the weapons are gathered by two passes into the same vector, and
    // group 0 is asked for if that leaves it empty.
    combatInfo_.collectWeaponEntries(entity, entries, true);
    combatInfo_.collectWeaponEntries(entity, entries, false);
    if (entries.empty())
    {
      combatInfo_.collectWeaponGroup(entity, entries, 0);
    }
    // In the one-panel mode the close weapon sits in the place of panel 0, so the ranged weapons
    // give way when it has been selected.
    if (allInGroup && closeSelected_)
    {
      groups_[0]->hide();
    }
    else
    {
      if (!entries.empty())
      {
        groups_[0]->show(entries, false, true, selectedSpec);
      }
      // Panel 0 is in use when there are entries, so hiding starts at 1; without entries it starts
      // at 0.
      for (std::size_t k = entries.empty() ? 0 : 1; k < groups_.size(); ++k)
      {
        groups_[k]->hide();
      }
    }
  }

  // The close weapon needs a component, a spec and a unit able to charge; failing one of these,
  // its panel is hidden.
  if (close != nullptr && close->spec != nullptr && charges)
  {
    if (closePanel_ != nullptr)
    {
      closePanel_->showCloseWeapon(close->spec, close->strength, outOfReach);
    }
    if (closeWeaponPanel_ != nullptr)
    {
      closeWeaponPanel_->assignVisibility(!allInGroup || closeSelected_);
      // The panel takes its position from a ranged panel: the first in the one-panel mode, the
      // second otherwise. With fewer panels than that it stays where it is.
      const std::size_t place = allInGroup ? 0 : 1;
      if (place < groups_.size())
      {
        closeWeaponPanel_->assignPosition(groups_[place]->position());
      }
      menuui::setImageViewImage(closeWeaponPanel_, "core-ingame/panel-weapon-selected.png");
    }
    // Must be set before the icon is drawn, since drawMeleeIcon picks the "-shot" picture from it.
    // The icon starts as selected when the first panel has no weapons to select.
    closeAttacked_ = close->attackedThisTurn;
    drawMeleeIcon(!groups_[0]->hasWeapons());
    // The request for the close weapon is used up by this showing, so in the one-panel mode the
    // next redraw goes back to the ranged weapons unless it is selected again.
    closeSelected_ = false;
  }
  else
  {
    if (closePanel_ != nullptr)
    {
      closePanel_->hide();
    }
    if (closeWeaponPanel_ != nullptr)
    {
      closeWeaponPanel_->assignVisibility(false);
    }
  }

  // A refresh of the same unit leaves the buttons alone, so the player's pressed button survives.
  // For a new unit button 0 is pressed, and the close weapon adds one place: two ranged groups and
  // a charge enable buttons 0 to 2.
  if (entity != previous)
  {
    actionButtons(0, close != nullptr && charges ? groupCount + 1 : groupCount);
  }
  showPicture(entity);
}

// Without a blueprint the method logs and returns, leaving the picture and panels as they were.
void SpaceStatViews::showPicture(uint32_t entity)
{
  const components::Blueprint* blueprint = namedBlueprintOf(entityManager_, entity);
  if (blueprint == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks global blueprint", static_cast<int32_t>(entity));
    return;
  }
  if (unitImage_ != nullptr)
  {
    engine::SpriteFrame* frame = findUnitPicture(*blueprint);
    // A unit without a picture gets an empty space rather than the picture of the previous unit.
    unitImage_->assignVisibility(frame != nullptr);
    if (frame != nullptr)
    {
      unitImage_->assignFrame(frame);
      // Goes back to the scale read at construction before multiplying; otherwise each showing
      // would scale the already scaled sprite again.
      unitImage_->assignScale(unitImageScale_);
      frames_.multiplyScale(*unitImage_);
    }
  }
  menuui::setImageViewImage(unitInfoPanel_, "core-ingame/panel-unitinfo.png");
  menuui::setImageViewImage(factionPanel_, "core-ingame/panel-faction.png");
  if (unitPanel_ != nullptr)
  {
    unitPanel_->assignVisibility(true);
  }
}

// Fills each statistic view according to its type. The defence, blueprint, allegiance and side are
// required, and without one of them the method logs and returns before touching a view. Close
// weapon and obstruction are optional and are tested where they are used.
void SpaceStatViews::showUnitStats(uint32_t entity, bool charges)
{
  const auto* defence =
      spaceComponent<components::SpaceDefenceComponent>(entityManager_, entity, components::SpaceDefence);
  if (defence == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks space defence", static_cast<int32_t>(entity));
    return;
  }
  if (namedBlueprintOf(entityManager_, entity) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks global blueprint", static_cast<int32_t>(entity));
    return;
  }
  const auto* allegiance =
      spaceComponent<components::AllegianceComponent>(entityManager_, entity, components::Allegiance);
  if (allegiance == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks allegiance", static_cast<int32_t>(entity));
    return;
  }
  // The side is an entity of its own: the unit's allegiance holds its id, and the component is
  // read from there.
  const auto* side =
      spaceComponent<components::SideComponent>(entityManager_, allegiance->side, components::Side);
  if (side == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks side", static_cast<int32_t>(entity));
    return;
  }
  const auto* close =
      spaceComponent<components::CloseWeaponComponent>(entityManager_, entity, components::CloseWeapon);
  const auto* obstruction =
      spaceComponent<components::ObstructionComponent>(entityManager_, entity, components::Obstruction);
  const auto cased = [this](const std::string& text) { return upperCase_ ? unitStatUpper(text) : text; };

  for (StatView& view : unitStatViews_)
  {
    const staticmodel::StatDisplayType display = view.entry().displayType;
    const bool bar = display == staticmodel::StatDisplayType::Bar;
    switch (view.statType())
    {
    case StatType::Allegiance:
    {
      const std::string title = unitStatText("Allegiance");
      view.showTexts(title, title, cased(side->sideSpec != nullptr ? side->sideSpec->displayName() : ""),
                     title);
      break;
    }
    case StatType::ArmourFront:
    case StatType::ArmourRear:
    case StatType::ArmourSide:
    {
      // Armour and toughness exclude each other: an armoured unit shows its armour values and
      // hides toughness, and other units do the reverse.
      if (!defence->armoured)
      {
        view.hide();
        break;
      }
      const StatType type = view.statType();
      const float raw = type == StatType::ArmourFront  ? defence->frontArmour
                        : type == StatType::ArmourRear ? defence->rearArmour
                                                       : defence->sideArmour;
      // Looks up the maximum for the same face as raw; the side value goes under the name
      // "flankArmour".
      const float value = unitBar(raw, type == StatType::ArmourFront  ? "frontArmour"
                                       : type == StatType::ArmourRear ? "rearArmour"
                                                                      : "flankArmour");
      const char* title = type == StatType::ArmourFront  ? "Front"
                          : type == StatType::ArmourRear ? "Rear"
                                                         : "Side";
      const std::string tip = unitStatText(type == StatType::ArmourFront  ? "Front Armour"
                                           : type == StatType::ArmourRear ? "Rear Armour"
                                                                          : "Side Armour");
      if (bar)
      {
        view.showBar(unitStatText(title), tip, value, 8.0f);
      }
      else
      {
        // The cast drops the fraction. Outside precise mode, armour 5 with a maximum of 12 becomes
        // about 3.33 and is shown as "3".
        view.showTexts("", "", std::to_string(static_cast<int64_t>(value)), tip);
      }
      break;
    }
    case StatType::Faction:
    {
      // A side spec on the unit's own allegiance takes precedence over the one on its side entity.
      const staticmodel::SideSpec* spec =
          allegiance->sideSpec != nullptr ? allegiance->sideSpec : side->sideSpec;
      view.showIcon(fmt::format("core-ingame/icon-faction-{}.png", spec != nullptr ? spec->code() : ""),
                    spec != nullptr ? spec->displayName() : "");
      break;
    }
    case StatType::Nightvision:
    {
      const std::string title = unitStatText("Nightvision");
      view.showTexts(title, title, "NV", title);
      break;
    }
    case StatType::Quality:
    {
      const auto* quality =
          spaceComponent<components::QualityComponent>(entityManager_, entity, components::Quality);
      // Quality is drawn as an icon or not at all. Veteran gives
      // "core-ingame/icon-quality-veteran.png" with the text "Veteran Quality"; the file name is
      // in lower case, the text is not.
      if (quality != nullptr && display == staticmodel::StatDisplayType::Icon)
      {
        const std::string name = qualityName(quality->quality);
        view.showIcon("core-ingame/icon-quality-" + lowerCaseOf(name) + ".png", name + " Quality");
      }
      break;
    }
    case StatType::Speed:
    {
      const auto* mobility =
          spaceComponent<components::MobilityComponent>(entityManager_, entity, components::Mobility);
      if (mobility != nullptr && display == staticmodel::StatDisplayType::Text)
      {
        const std::string title = unitStatText("Speed");
        view.showTexts(title, title, std::to_string(static_cast<int64_t>(mobility->speed)), "");
      }
      break;
    }
    case StatType::Transport:
    {
      if (display != staticmodel::StatDisplayType::Text)
      {
        break;
      }
      std::string value = "0";
      const auto* links =
          spaceComponent<components::ChildLinksComponent>(entityManager_, entity, components::ChildLinks);
      if (links != nullptr && links->transport)
      {
        int32_t carried = 0;
        for (const components::ChildLink& link : links->links)
        {
          // Empty links and permanent children are not passengers, so they do not count as
          // carried.
          if (link.entity != kNoEntity && !link.permanent)
          {
            ++carried;
          }
        }
        value = std::to_string(carried);
        // The capacity is added once something is aboard: three carried with room for ten reads
        // "3/10", while an empty transporter reads "0", the same as a unit that carries nothing.
        if (carried > 0)
        {
          value +=
              "/" + std::to_string(links->transporterSpec != nullptr ? links->transporterSpec->capacity : 0);
        }
      }
      const std::string title = unitStatText("Transport");
      view.showTexts(title, title, value, title);
      break;
    }
    case StatType::UnitStrength:
    {
      // Strength matters for units that can fight at close quarters, so it is hidden without a
      // close weapon or the ability to charge.
      if (close == nullptr || !charges)
      {
        view.hide();
        break;
      }
      const float value = unitBar(static_cast<float>(close->strength), "unitStrength");
      const std::string title = unitStatText("Strength");
      if (bar)
      {
        view.showBar(title, "", value, 8.0f);
      }
      else
      {
        view.showTexts(title, title, std::to_string(static_cast<int64_t>(value)), title);
      }
      break;
    }
    case StatType::UnitToughness:
    {
      if (defence->armoured)
      {
        view.hide();
        break;
      }
      const float value = unitBar(static_cast<float>(defence->toughness), "unitToughness");
      const std::string title = unitStatText("Toughness");
      if (bar)
      {
        view.showBar(title, "", value, 8.0f);
      }
      else
      {
        view.showTexts(title, title, std::to_string(static_cast<int64_t>(value)), title);
      }
      break;
    }
    case StatType::UnitType:
    {
      std::string type;
      const std::string typeName = obstruction != nullptr && obstruction->interpenetrationType != nullptr
                                       ? interpenetrationTypes_.nameOf(*obstruction->interpenetrationType)
                                       : std::string();
      // An armoured unit is a Walker or, by default, a Tank, but has an empty type without an
      // obstruction component. An unarmoured unit falls back to Infantry, also when the component
      // is missing.
      if (defence->armoured)
      {
        type = obstruction == nullptr ? "" : typeName == "walker" ? "Walker" : "Tank";
      }
      else
      {
        type = typeName == "artillery" ? "Artillery" : typeName == "vehicle" ? "Vehicle" : "Infantry";
      }
      const std::string title = "Type";
      // An empty type skips the translation and is shown as it is.
      view.showTexts(title, title, cased(type.empty() ? type : unitStatText(type.c_str())), title);
      break;
    }
    case StatType::VictoryPoints:
    {
      const auto* points = spaceComponent<components::VictoryPointsComponent>(entityManager_, entity,
                                                                              components::VictoryPoints);
      if (points != nullptr && display == staticmodel::StatDisplayType::Text)
      {
        const std::string title = unitStatText("Victory Points");
        view.showTexts(title, title, std::to_string(points->value), "");
      }
      break;
    }
    default:
      // Hiding unhandled types keeps a view from showing values that do not belong to it.
      view.hide();
      break;
    }
  }
}

// Clears the whole display. The unit information and faction panels stay on screen with their
// "-off" pictures, while the unit picture, unit panel and close weapon panel are made invisible.
void SpaceStatViews::hideAll()
{
  for (StatView& view : unitStatViews_)
  {
    view.hide();
  }
  for (const std::unique_ptr<SpaceWeaponStatViewGroup>& group : groups_)
  {
    group->hide();
  }
  if (unitImage_ != nullptr)
  {
    unitImage_->assignVisibility(false);
  }
  menuui::setImageViewImage(unitInfoPanel_, "core-ingame/panel-unitinfo-off.png");
  if (closePanel_ != nullptr)
  {
    closePanel_->hide();
  }
  if (closeWeaponPanel_ != nullptr)
  {
    closeWeaponPanel_->assignVisibility(false);
  }
  menuui::setImageViewImage(factionPanel_, "core-ingame/panel-faction-off.png");
  if (unitPanel_ != nullptr)
  {
    unitPanel_->assignVisibility(false);
  }
  // Index -1 matches no button and the count covers them all, so each one returns to its unpressed
  // picture; the loop below then disables them.
  actionButtons(-1, static_cast<int32_t>(actionButtons_.size()));
  for (engine::ui::Button* button : actionButtons_)
  {
    button->assignEnabled(false);
  }
}

// Draws one button as pressed and enables the first enabledCount. With three buttons, pressed 1
// and a count of 2, button 1 is pressed, button 0 is plain and button 2 is disabled.
void SpaceStatViews::actionButtons(int32_t pressed, int32_t enabledCount)
{
  for (std::size_t i = 0; i < actionButtons_.size(); ++i)
  {
    engine::ui::Button* button = actionButtons_[i];
    menuui::assignButtonImage(button, static_cast<int32_t>(i) == pressed
                                          ? "core-ingame/button-action-pressed.png"
                                          : "core-ingame/button-action.png");
    const bool enabled = static_cast<int32_t>(i) < enabledCount;
    button->assignEnabled(enabled);
    if (!enabled)
    {
      menuui::setButtonDisabledImage(button, "core-ingame/button-action-disabled.png");
    }
  }
}

// Builds the picture name from two states: a unit that has attacked, with its close weapon
// selected, gets "core-ingame/icon-melee-shot-selected.png". If that frame is missing, the icon
// keeps its earlier picture.
void SpaceStatViews::drawMeleeIcon(bool selected)
{
  if (closeTab_ == nullptr || meleeIcon_ == nullptr)
  {
    return;
  }
  const std::string name = fmt::format("core-ingame/icon-melee{}{}.png", closeAttacked_ ? "-shot" : "",
                                       selected ? "-selected" : "");
  engine::SpriteFrame* frame = engine::SpriteFrameCache::singleton()->lookupFrameNamed(name);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing frame '%s'", name.c_str());
    return;
  }
  meleeIcon_->assignFrame(frame);
  placeTabIcon(*meleeIcon_, *closeTab_, frames_);
}

// Numbers below the group count pick a ranged panel, the count itself picks the close weapon, and
// other numbers are ignored.
void SpaceStatViews::selectWeaponTab(int32_t group, int32_t tab)
{
  const auto count = static_cast<int32_t>(groups_.size());
  if (group >= 0 && group < count)
  {
    // Set around the whole change, so that a showEntity call caused by the selection cannot redraw
    // the panels before the others are deselected.
    busy_ = true;
    groups_[static_cast<std::size_t>(group)]->selectTab(tab);
    for (int32_t k = 0; k < count; ++k)
    {
      if (k != group)
      {
        groups_[static_cast<std::size_t>(k)]->deselect();
      }
    }
    busy_ = false;
    if (closeWeaponPanel_ != nullptr && closeWeaponPanel_->readVisibility())
    {
      menuui::setImageViewImage(closeWeaponPanel_, "core-ingame/panel-weapon.png");
    }
    drawMeleeIcon(false);
  }
  else if (group == count)
  {
    // Set before selectClose, so that a showEntity reached from there already finds the close
    // weapon chosen and keeps its panel visible.
    closeSelected_ = true;
    selectClose();
  }
}

void SpaceStatViews::selectClose()
{
  // The game's own selection changes first; the pictures set afterwards then have the last word
  // over a redraw made during this call.
  inGameUI_.selectFirstCloseWeapon();
  menuui::setImageViewImage(closeWeaponPanel_, "core-ingame/panel-weapon-selected.png");
  for (const std::unique_ptr<SpaceWeaponStatViewGroup>& group : groups_)
  {
    group->deselect();
  }
  drawMeleeIcon(true);
}

// Switches to a whole weapon group, numbered as the action buttons are: the ranged groups first,
// then the close weapon. Nothing happens while no unit is shown.
void SpaceStatViews::selectWeaponGroup(int32_t group)
{
  if (entity_ == kNoEntity)
  {
    return;
  }
  // Stays set until the next showEntity that gets past its opening check.
  groupChosenByCommand_ = true;
  const bool charges = canCharge(entity_);
  const int32_t groupCount = combatInfo_.weaponGroupCount(entity_);
  const auto* close =
      spaceComponent<components::CloseWeaponComponent>(entityManager_, entity_, components::CloseWeapon);
  if (group < groupCount)
  {
    std::vector<logic::RangedWeaponRef> entries;
    combatInfo_.collectWeaponGroup(entity_, entries, group);
    // The ranged panel changes in the one-panel mode alone. The first weapon of the group becomes
    // the selected one, both as the spec passed in and as tab 0; an empty group passes null.
    if (mod_.showAllWeaponsInGroup() && !groups_.empty())
    {
      groups_[0]->show(entries, false, true, entries.empty() ? nullptr : entries.front().spec());
      groups_[0]->selectTab(0);
    }
  }
  else if (close != nullptr)
  {
    // The ranged panels are hidden first, because in the one-panel mode the close weapon takes
    // their place.
    for (const std::unique_ptr<SpaceWeaponStatViewGroup>& view : groups_)
    {
      view->hide();
    }
    closeSelected_ = true;
    if (closePanel_ != nullptr)
    {
      closePanel_->showCloseWeapon(close->spec, close->strength, false);
    }
    selectClose();
  }
  // Runs for ranged and close choices alike, so the pressed button follows the requested group.
  actionButtons(group, charges ? groupCount + 1 : groupCount);
}

// The event type is ignored, so each kind of touch event selects the close weapon; selecting it
// again sets the same state. A hidden panel does not react.
void SpaceStatViews::onCloseTouched(engine::Ref*, engine::ui::Widget::TouchEventType)
{
  if (closeWeaponPanel_ != nullptr && closeWeaponPanel_->readVisibility())
  {
    selectClose();
  }
}

} // namespace gameui
