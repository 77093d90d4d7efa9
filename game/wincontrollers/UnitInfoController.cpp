#include "game/wincontrollers/UnitInfoController.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/MobilityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/scripting/CommandManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/BlueprintHelp.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/InternedString.h"
#include "game/wincontrollers/TranslatedText.h"

#include <fmt/format.h>

#include <cmath>

namespace wincontrollers
{

namespace
{

constexpr const char* kUnitInfoOwner = "UnitInfo";
// 2^-23: anything above counts as a movement allowance or a moving-fire effectiveness.
constexpr float kUnitInfoEpsilon = 1.1920929e-7f;
// The help text wraps at this width.
constexpr float kHelpWidth = 860.0f;

std::string translatedText(const std::string& text)
{
  return ::MessageCatalogue::translate(text.c_str());
}

std::string filledNumber(const char* pattern, float value)
{
  std::string text =
      fillPlaceholder(::MessageCatalogue::translate(pattern), "%.0f", fmt::format("{:.0f}", value));
  // The pattern is written for printf, where "%%" prints a single "%".
  for (std::size_t at = text.find("%%"); at != std::string::npos; at = text.find("%%", at + 1))
  {
    text.erase(at, 1);
  }
  return text;
}

template <typename T>
const T* blueprintComponent(const components::Blueprint& blueprint, components::ComponentType type)
{
  return static_cast<const T*>(blueprint.component(type));
}

const char* armourTypeLabel(components::ArmourType type)
{
  switch (type)
  {
  case components::ArmourType::None:
    return "None";
  case components::ArmourType::Normal:
    return "Normal";
  case components::ArmourType::Heavy:
    return "Heavy";
  case components::ArmourType::Leather:
    return "Leather";
  }
  return nullptr;
}

} // namespace

UnitInfoController::UnitInfoController(const art::Frames* frames, engine::Node* root,
                                       state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                                       logic::EntityInfo& entityInfo,
                                       scripting::CommandManager& commandManager, const staticmodel::Mod& mod,
                                       staticmodel::BlueprintHelp& blueprintHelp)
    : frames(frames), root(root), entityManager(entityManager), combatInfo(combatInfo),
      entityInfo(entityInfo), commandManager(commandManager), blueprintHelp(blueprintHelp),
      imageScale(mod.helpUnitImageScale())
{
  commandManager.registerCommand(
      "showPreviousUnit", [this] { showPreviousUnit(); }, "", this);
  commandManager.registerCommand(
      "showNextUnit", [this] { showNextUnit(); }, "", this);
}

UnitInfoController::~UnitInfoController()
{
  commandManager.removeOwner(this);
}

void UnitInfoController::showEntity(uint32_t entity)
{
  fill(entity, nullptr, nullptr);
}

void UnitInfoController::showBlueprint(const components::Blueprint* blueprint,
                                       const staticmodel::SideSpec* sideSpec)
{
  fill(UnitRoster::kNone, blueprint, sideSpec);
}

void UnitInfoController::fill(uint32_t entity, const components::Blueprint* blueprint,
                              const staticmodel::SideSpec* sideSpec)
{
  const int32_t shownId = static_cast<int32_t>(entity);
  uint32_t sideEntity = UnitRoster::kNone;
  if (entity != UnitRoster::kNone)
  {
    blueprint = entityManager.blueprintOf(entity);
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        entityManager.getComponent(entity, components::Allegiance));
    if (allegiance == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks allegiance", shownId);
      return;
    }
    const auto* side = static_cast<const components::SideComponent*>(
        entityManager.getComponent(allegiance->side, components::Side));
    if (side == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks side", shownId);
      return;
    }
    if (blueprint == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks blueprint", shownId);
      return;
    }
    sideEntity = allegiance->side;
    sideSpec = side->sideSpec;
  }
  else
  {
    if (blueprint == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks blueprint", -1);
      return;
    }
    if (const components::Blueprint* morphable = entityInfo.morphableBlueprintOf(blueprint))
    {
      blueprint = morphable;
    }
    for (const char* name : {"previousButton", "nextButton"})
    {
      if (engine::ui::Button* button = menuui::findNamedButton(root, name))
      {
        button->assignVisibility(false);
      }
    }
  }
  const components::Blueprint* named = blueprint->namedAncestor();
  if (named == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks global blueprint", shownId);
    return;
  }

  for (engine::Node* copy : rowCopies)
  {
    copy->detachFromParent();
  }
  rowCopies.clear();
  hasWeapons = true;
  currentEntity = entity;
  if (entity != UnitRoster::kNone && roster == nullptr)
  {
    roster = std::make_unique<UnitRoster>(sideEntity, entityManager);
  }

  fillTitle(*named, sideSpec);
  fillPicture(*named);
  const auto* mobility = blueprintComponent<components::MobilityComponent>(*named, components::Mobility);
  fillSpeed(entity, mobility);
  float runningY = fillDefence(*named);
  runningY = fillWeapons(entity, runningY, mobility);
  runningY = fillHelp(*named, runningY);
  fitScrollArea(runningY);
}

void UnitInfoController::fillTitle(const components::Blueprint& named, const staticmodel::SideSpec* sideSpec)
{
  std::string title;
  if (const auto* selectable =
          blueprintComponent<components::SelectableComponent>(named, components::Selectable))
  {
    title = (sideSpec != nullptr ? translatedText(sideSpec->displayName()) : std::string()) + " " +
            translatedText(selectable->name);
  }
  if (engine::ui::Text* label = menuui::findNamedText(root, "titleLabel"))
  {
    label->replaceText(title);
  }
  else if (engine::ui::TextBMFont* bitmapLabel = menuui::findNamedTextBMFont(root, "titleLabel"))
  {
    bitmapLabel->replaceText(title);
  }
}

void UnitInfoController::fillPicture(const components::Blueprint& named)
{
  engine::Sprite* sprite = menuui::findNamedSprite(root, "unitSprite");
  if (sprite == nullptr)
  {
    return;
  }
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  cache->loadSheet("help2-unit-images/help2-unit-images.plist");
  engine::SpriteFrame* frame = nullptr;
  for (const components::Blueprint* kind = &named; kind != nullptr && frame == nullptr; kind = kind->parent())
  {
    frame = cache->lookupFrameNamed("help2-unit-images/" + kind->name() + ".png");
  }
  if (frame == nullptr)
  {
    return;
  }
  sprite->assignFrame(frame);
  if (frames != nullptr)
  {
    frames->applyScale(*sprite);
  }
  sprite->assignScaleX(sprite->readScaleX() * imageScale);
  sprite->assignScaleY(sprite->readScaleY() * imageScale);
}

void UnitInfoController::fillSpeed(uint32_t entity, const components::MobilityComponent* mobility)
{
  engine::ui::Text* label = menuui::findNamedText(root, "speedLabel");
  if (label == nullptr)
  {
    return;
  }
  if (mobility != nullptr && mobility->speed > kUnitInfoEpsilon)
  {
    label->replaceText(translatedWithNumber("Movement: %i", std::lrint(mobility->speed)));
  }
  else if (entity != UnitRoster::kNone && combatInfo.hasAirBombWeapon(entity))
  {
    label->replaceText(::MessageCatalogue::translate("Movement: Air"));
  }
  else
  {
    label->replaceText(::MessageCatalogue::translate("Movement: None"));
  }
}

float UnitInfoController::fillDefence(const components::Blueprint& named)
{
  engine::ui::Text* armour = menuui::findNamedText(root, "armourLabel");
  engine::ui::Text* defence = menuui::findNamedText(root, "defenceLabel");
  engine::ui::Text* defence2 = menuui::findNamedText(root, "defenceLabel2");
  if (armour == nullptr || defence == nullptr || defence2 == nullptr)
  {
    return 0.0f;
  }
  const std::string prefix = std::string(::MessageCatalogue::translate("Armour")) + ": ";
  if (const auto* tank = blueprintComponent<components::TankDefenceComponent>(named, components::TankDefence))
  {
    armour->replaceText(prefix + ::MessageCatalogue::translate(tank->armoured ? "Armoured" : "Soft"));
    defence->replaceText(filledNumber("Defence (front): %.0f", tank->frontArmour));
    defence2->replaceText(filledNumber("Defence (flank): %.0f", tank->flankArmour));
  }
  else if (const auto* ancient =
               blueprintComponent<components::AncientDefenceComponent>(named, components::AncientDefence))
  {
    const char* type = armourTypeLabel(ancient->armour);
    armour->replaceText(prefix + (type != nullptr ? ::MessageCatalogue::translate(type) : ""));
  }
  else
  {
    armour->replaceText(prefix + ::MessageCatalogue::translate("None"));
    defence->replaceText("");
    defence2->replaceText("");
  }
  return defence2->readPositionY();
}

float UnitInfoController::fillWeapons(uint32_t entity, float runningY,
                                      const components::MobilityComponent* mobility)
{
  std::vector<logic::EntityRangedWeapon> weapons;
  if (entity != UnitRoster::kNone)
  {
    combatInfo.collectRangedWeapons(entity, weapons);
  }
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  cache->loadSheet("help/help.plist");
  engine::ui::Text* nameLabel = menuui::findNamedText(root, "weaponNameLabel");
  engine::ui::Text* afterMoving = menuui::findNamedText(root, "weaponAfterMovingLabel");
  engine::Sprite* sprite = menuui::findNamedSprite(root, "weaponSprite");
  engine::ui::Text* columns[3] = {menuui::findNamedText(root, "weaponRow1Col1"),
                                  menuui::findNamedText(root, "weaponRow1Col2"),
                                  menuui::findNamedText(root, "weaponRow1Col3")};
  if (nameLabel == nullptr || afterMoving == nullptr || sprite == nullptr || columns[0] == nullptr ||
      columns[1] == nullptr || columns[2] == nullptr)
  {
    return runningY;
  }
  afterMoving->replaceText("");
  if (weapons.empty())
  {
    hasWeapons = false;
    nameLabel->replaceText("");
    for (engine::ui::Text* column : columns)
    {
      column->replaceText("");
    }
    sprite->assignVisibility(false);
  }
  for (const char* heading : {"weaponColHeader1", "weaponColHeader2", "weaponColHeader3"})
  {
    if (engine::ui::Text* text = menuui::findNamedText(root, heading))
    {
      text->assignVisibility(!weapons.empty());
    }
  }

  for (const logic::EntityRangedWeapon& weapon : weapons)
  {
    if (weapon.component == nullptr || weapon.component->links.empty() ||
        weapon.component->links.front().spec == nullptr)
    {
      continue;
    }
    const components::WeaponLink& entry = weapon.component->links.front();
    const staticmodel::RangedWeaponSpec& spec = *entry.spec;
    const staticmodel::RangeEffectTable* attack = spec.defaultAttack();
    nameLabel->replaceText(translatedText(spec.displayName()));
    if (engine::SpriteFrame* picture = cache->lookupFrameNamed("help/weapon-" + spec.helpIcon() + ".png"))
    {
      sprite->assignFrame(picture);
      sprite->assignVisibility(true);
      if (frames != nullptr)
      {
        frames->applyScale(*sprite);
      }
    }
    else
    {
      sprite->assignVisibility(false);
    }
    for (int32_t range = spec.minimumRange(); range <= spec.maximumRange(); ++range)
    {
      const int32_t i = range - spec.minimumRange();
      const std::string cells[3] = {
          std::to_string(range),
          attack != nullptr ? fmt::format("{}", attack->effectAtRange(range, false)) : std::string(),
          attack != nullptr ? fmt::format("{}", attack->effectAtRange(range, true)) : std::string()};
      for (int c = 0; c < 3; ++c)
      {
        engine::ui::Text* cell = columns[c];
        if (i > 0)
        {
          auto* copy = dynamic_cast<engine::ui::Text*>(columns[c]->duplicate());
          if (copy == nullptr || columns[c]->readParent() == nullptr)
          {
            continue;
          }
          columns[c]->readParent()->attachChild(copy);
          rowCopies.push_back(copy);
          copy->assignPosition(engine::Vector2F(
              columns[c]->readPositionX(),
              columns[c]->readPositionY() - static_cast<float>(i) * columns[c]->readContentExtent().height));
          cell = copy;
        }
        cell->replaceText(cells[c]);
        if (c == 0)
        {
          runningY = cell->readPositionY() - cell->readContentExtent().height;
        }
      }
    }
    if (mobility != nullptr && mobility->speed > kUnitInfoEpsilon && !spec.isAirBomb())
    {
      afterMoving->replaceText(entry.moveAndShootMultiplier < kUnitInfoEpsilon
                                   ? std::string(::MessageCatalogue::translate("Cannot shoot after moving"))
                                   : filledNumber("Can shoot after moving, with %.0f%% effectiveness",
                                                  entry.moveAndShootMultiplier * 100.0f));
      afterMoving->assignPosition(engine::Vector2F(afterMoving->readPositionX(), runningY));
      runningY = afterMoving->readPositionY() - afterMoving->readContentExtent().height;
    }
  }
  return runningY;
}

float UnitInfoController::fillHelp(const components::Blueprint& named, float runningY)
{
  engine::ui::Text* label = menuui::findNamedText(root, "mainHelpLabel");
  if (label == nullptr)
  {
    return runningY;
  }
  const z2d::utils::InternedString* text = nullptr;
  // A unit's form with a general joined reads as the unit it is made from, unless it has help of its own.
  const components::Blueprint* kind = &named;
  const auto* entry = blueprintHelp.find(z2d::utils::InternedString::internString(kind->name()));
  while (entry == nullptr && kind->parent() != nullptr && kind->name().ends_with("-leader"))
  {
    kind = kind->parent();
    entry = blueprintHelp.find(z2d::utils::InternedString::internString(kind->name()));
  }
  if (entry != nullptr)
  {
    // An entry without text does not fall back to the blueprint's own help.
    text = entry->helpText;
  }
  else if (const auto* selectable =
               blueprintComponent<components::SelectableComponent>(named, components::Selectable))
  {
    text = selectable->help;
  }
  if (text == nullptr)
  {
    label->replaceText("");
    return runningY;
  }
  label->setWrapArea(engine::Extent2F(kHelpWidth, 0.0f));
  label->replaceText((hasWeapons ? std::string() : std::string("\n")) +
                     ::MessageCatalogue::translate(text->cStr()));
  const float y = runningY - label->readContentExtent().height;
  label->assignPosition(engine::Vector2F(label->readPositionX(), y));
  return y;
}

void UnitInfoController::fitScrollArea(float runningY)
{
  scrollView = menuui::requireScrollView(root, "mainScrollView", kUnitInfoOwner);
  if (scrollView == nullptr)
  {
    return;
  }
  const float before = scrollView->contentAreaSize().height;
  const float height = std::max(scrollView->readContentExtent().height, before - runningY);
  scrollView->resizeContentArea(engine::Extent2F(scrollView->readContentExtent().width, height));
  const float rise = height - before;
  for (engine::Node* child : scrollView->contentArea()->readChildren())
  {
    child->assignPositionY(child->readPositionY() + rise);
  }
  menuui::showScrolling(scrollView, menuui::findNamedText(root, "mainHelpLabel"));
}

bool UnitInfoController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(scrollView, location, notches, menuui::WheelHitTest::None);
}

bool UnitInfoController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(scrollView, location, delta, menuui::WheelHitTest::None);
}

void UnitInfoController::showPreviousUnit()
{
  if (roster == nullptr)
  {
    return;
  }
  const uint32_t shown = roster->previous(currentEntity);
  if (shown != currentEntity)
  {
    showEntity(shown);
  }
}

void UnitInfoController::showNextUnit()
{
  if (roster == nullptr)
  {
    return;
  }
  const uint32_t shown = roster->next(currentEntity);
  if (shown != currentEntity)
  {
    showEntity(shown);
  }
}

} // namespace wincontrollers
