/*
 * Fills a panel of named controls with one entity's picture, armour values, side flag, terrain and
 * movement allowance. The constructor looks the controls up and turns the panel active only when
 * it has found them; until then showing, layout and edge queries do nothing or give zero. Each
 * call to show an entity reads its components afresh, and the flag, terrain and movement steps run
 * only once its named blueprint is known. Apart from that, the layout step resizes the strip
 * behind the name to fit the name's height, and the panel too when the strip lies inside it.
 */
#include "game/gameui/UnitInfoPanel.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/art/WorldRepresentation.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/MobilityComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/PositionInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/InternedString.h"

#include <fmt/format.h>

namespace gameui
{

namespace
{

// 2^-23: anything above counts as a movement allowance.
constexpr float kSmallestAllowance = 1.1920929e-7f;

engine::SpriteFrame* unitPictureNamed(const std::string& blueprintName)
{
  return engine::SpriteFrameCache::singleton()->lookupFrameNamed("help2-unit-images/" + blueprintName +
                                                                 ".png");
}

} // namespace

// Goes from the entity's own blueprint to that blueprint's named ancestor. The result is null when
// the entity has no blueprint, so callers must check it.
const components::Blueprint* namedBlueprintOf(const state::EntityManager& entities, uint32_t entity)
{
  const components::Blueprint* blueprint = entities.blueprintOf(entity);
  return blueprint != nullptr ? blueprint->namedAncestor() : nullptr;
}

// Loads the picture sheet before looking anything up, then tries the blueprint's own name and
// after it the parent's. Null means that neither name has a frame.
engine::SpriteFrame* findUnitPicture(const components::Blueprint& blueprint)
{
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  cache->loadSheet("help2-unit-images/help2-unit-images.plist");
  engine::SpriteFrame* frame = unitPictureNamed(blueprint.name());
  if (frame == nullptr && blueprint.parent() != nullptr)
  {
    // Only one step up is tried; a grandparent's picture is not looked for.
    frame = unitPictureNamed(blueprint.parent()->name());
  }
  return frame;
}

// The panel and the name are sought from the root, the other controls inside the panel, so the
// panel must be known to exist first. Either early return leaves the object inactive, which is
// what keeps the other methods from using a null control.
UnitInfoPanel::UnitInfoPanel(engine::Node* root, const art::Frames& frames,
                             const state::EntityManager& entities, const staticmodel::Mod& mod,
                             const logic::PositionInfo& positions,
                             const staticview::WorldRepresentation* terrainArt)
    : mod_(mod), frames_(frames), entities_(entities), positions_(positions), world_(terrainArt)
{
  panel_ = menuui::findNamedImageView(root, "panelUnitModern");
  entityName_ = menuui::findNamedText(root, "selectedEntityName");
  tipPanelBackground_ = menuui::findNamedImageView(root, "tipPanelBackground");
  if (panel_ == nullptr || entityName_ == nullptr)
  {
    return;
  }
  // Hidden before the remaining lookups, so a panel that lacks a control stays out of sight:
  // showEntity returns before it could show it.
  panel_->assignVisibility(false);
  unitImage_ = menuui::findNamedSprite(panel_, "selectedUnitImage");
  unitImageBack_ = menuui::findNamedImageView(panel_, "selectedUnitImageBack");
  terrainSprite_ = menuui::findNamedSprite(panel_, "terrainSprite");
  armourFront_ = menuui::findNamedText(panel_, "armourFront");
  armourFlank_ = menuui::findNamedText(panel_, "armourFlank");
  armourRear_ = menuui::findNamedText(panel_, "armourRear");
  iconArmourFront_ = menuui::findNamedImageView(panel_, "iconArmourFront");
  iconArmourFlank_ = menuui::findNamedImageView(panel_, "iconArmourFlank");
  iconArmourRear_ = menuui::findNamedImageView(panel_, "iconArmourRear");
  textMoveAllowance_ = menuui::findNamedText(panel_, "textMoveAllowance");
  iconMoveAllowance_ = menuui::findNamedImageView(panel_, "iconMoveAllowance");
  iconSide_ = menuui::findNamedImageView(panel_, "iconSide");
  if (unitImage_ == nullptr || unitImageBack_ == nullptr || terrainSprite_ == nullptr ||
      armourFront_ == nullptr || armourFlank_ == nullptr || armourRear_ == nullptr ||
      iconArmourFront_ == nullptr || iconArmourFlank_ == nullptr || iconArmourRear_ == nullptr ||
      textMoveAllowance_ == nullptr || iconMoveAllowance_ == nullptr || iconSide_ == nullptr ||
      tipPanelBackground_ == nullptr)
  {
    return;
  }
  // Must be set before the layout call at the end, which returns at once while inactive.
  active_ = true;
  // Climbs from the strip towards the root; meeting the panel on the way means that the strip lies
  // inside it, at whatever depth.
  for (const engine::Node* node = tipPanelBackground_->readParent(); node != nullptr;
       node = node->readParent())
  {
    if (node == panel_)
    {
      stripInPanel_ = true;
      break;
    }
  }
  imageWidth_ = unitImage_->readContentExtent().width;
  imageHeight_ = unitImage_->readContentExtent().height;
  // The scale as laid out is kept because showEntity changes the sprite's scale each time and
  // needs this starting value again.
  imageScale_ = unitImage_->readScaleX();
  terrainScale_ = imageScale_;
  // A name wider than the strip wraps onto more lines, with the same margin on the right as on the left;
  // the strip then grows to the name's height.
  const float nameWidth = tipPanelBackground_->readContentExtent().width - 2.0f * entityName_->leftEdge();
  // A strip 300 wide with the name starting at 10 leaves 280 for the name. With no width left, the
  // wrap area is not set.
  if (nameWidth > 0.0f)
  {
    entityName_->setWrapArea(engine::Extent2F(nameWidth, 0.0f));
  }
  layoutForNameHeight(entityName_, entityName_->readContentExtent().height);
}

void UnitInfoPanel::showEntity(uint32_t entity)
{
  if (!active_)
  {
    return;
  }
  // This value stands for no entity and hides the panel. The name strip is not touched here.
  if (entity == 0xFFFFFFFF)
  {
    panel_->assignVisibility(false);
    return;
  }
  panel_->assignVisibility(true);

  const components::Blueprint* blueprint = namedBlueprintOf(entities_, entity);
  if (blueprint == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "UnitInfo: %d lacks global blueprint", static_cast<int32_t>(entity));
    return;
  }
  engine::SpriteFrame* picture = findUnitPicture(*blueprint);
  // Without a picture the sprite is hidden, so the previous unit's picture does not remain on
  // view.
  unitImage_->assignVisibility(picture != nullptr);
  if (picture != nullptr)
  {
    unitImage_->assignFrame(picture);
    // Back to the starting scale before multiplying; otherwise the factor would pile up with every
    // entity shown.
    unitImage_->assignScale(imageScale_);
    frames_.multiplyScale(*unitImage_);
  }

  if (const auto* defence = static_cast<const components::SpaceDefenceComponent*>(
          entities_.getComponent(entity, components::SpaceDefence)))
  {
    // The three arrays run in parallel: front, flank, rear. A change of order in one must be made
    // in all.
    const float values[] = {defence->frontArmour, defence->sideArmour, defence->rearArmour};
    engine::ui::Text* texts[] = {armourFront_, armourFlank_, armourRear_};
    engine::ui::ImageView* icons[] = {iconArmourFront_, iconArmourFlank_, iconArmourRear_};
    for (int i = 0; i < 3; ++i)
    {
      // The format drops trailing zeros, so 4.0 reads "4" and 3.5 reads "3.5". An unarmoured unit
      // gets empty texts and no icons.
      texts[i]->replaceText(defence->armoured ? fmt::format("{:.6g}", values[i]) : std::string());
      icons[i]->assignVisibility(defence->armoured);
    }
  }
  showFlag(entity);
  showTerrain(entity);
  showMovement(entity);
}

// Finds the side's spec, builds the flag's frame name from its code and falls back to the spec's
// second code when that frame is not loaded.
void UnitInfoPanel::showFlag(uint32_t entity)
{
  const staticmodel::SideSpec* spec = nullptr;
  if (const auto* allegiance = static_cast<const components::AllegianceComponent*>(
          entities_.getComponent(entity, components::Allegiance)))
  {
    spec = allegiance->sideSpec;
    // A spec held by the allegiance itself wins; only without one is the side entity's component
    // asked.
    if (spec == nullptr)
    {
      const auto* side = static_cast<const components::SideComponent*>(
          entities_.getComponent(allegiance->side, components::Side));
      spec = side != nullptr ? side->sideSpec : nullptr;
    }
  }
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  const std::string prefix = mod_.sideFlagsTexture() + "/flag-";
  std::string name = prefix + (spec != nullptr ? spec->code() : std::string()) + ".png";
  if (cache->lookupFrameNamed(name) == nullptr && spec != nullptr && !spec->fallbackCode().empty())
  {
    name = prefix + spec->fallbackCode() + ".png";
  }
  // Looked up again because the name may by now be the fallback's. If this fails too, the icon is
  // not assigned and the missing name is logged.
  if (cache->lookupFrameNamed(name) != nullptr)
  {
    menuui::setImageViewImage(iconSide_, name);
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Missing frame '%s'", name.c_str());
  }
}

void UnitInfoPanel::showTerrain(uint32_t entity)
{
  const int32_t hex = positions_.hexIndexOfEntity(entity);
  const z2d::utils::InternedString* name = nullptr;
  if (world_ != nullptr)
  {
    // An entity without a hex has a negative index and gets the default terrain frame instead.
    name = hex >= 0 ? world_->firstFrameName(hex) : world_->defaultFrameName();
  }
  engine::SpriteFrame* frame =
      name != nullptr ? engine::SpriteFrameCache::singleton()->lookupFrameNamed(name->str()) : nullptr;
  terrainSprite_->assignVisibility(frame != nullptr);
  if (frame != nullptr)
  {
    terrainSprite_->assignFrame(frame);
    // Reset for the same reason as the unit picture: the multiplication below must start from a
    // fixed scale.
    terrainSprite_->assignScale(terrainScale_);
    frames_.multiplyScale(*terrainSprite_);
  }
}

// A speed of 4 with 2 additional reads "4 + 2", 4 alone reads "4", and 0 with 2 additional reads
// "0 + 2". With no mobility component, or neither value above the threshold, text and icon are
// both hidden.
void UnitInfoPanel::showMovement(uint32_t entity)
{
  const auto* mobility =
      static_cast<const components::MobilityComponent*>(entities_.getComponent(entity, components::Mobility));
  const bool moves = mobility != nullptr &&
                     (mobility->speed > kSmallestAllowance || mobility->additionalSpeed > kSmallestAllowance);
  if (moves)
  {
    textMoveAllowance_->replaceText(
        mobility->additionalSpeed > kSmallestAllowance
            ? fmt::format("{:.6g} + {:.6g}", mobility->speed, mobility->additionalSpeed)
            : fmt::format("{:.6g}", mobility->speed));
  }
  textMoveAllowance_->assignVisibility(moves);
  iconMoveAllowance_->assignVisibility(moves);
}

// Reacts only to the entity name; a call for another text is ignored. The margin is the gap
// between the parent's top and the name's top, and it is applied above and below the name.
void UnitInfoPanel::layoutForNameHeight(engine::ui::Text* text, float height)
{
  if (!active_ || text != entityName_)
  {
    return;
  }
  const engine::Node* parent = text->readParent();
  const float parentHeight = parent != nullptr ? parent->readContentExtent().height : 0.0f;
  const float margin = parentHeight - text->topEdge();
  // With a parent 40 high and the name's top at 34, the margin is 6; a name 48 high then makes the
  // strip 60.
  const float strip = 2.0f * margin + height;
  // A strip that heads the panel makes the panel grow with it; one that stands elsewhere (the battle
  // screen's bottom bar, where it speaks also while the panel is hidden) leaves the panel as it is.
  if (stripInPanel_)
  {
    // The panel reaches from its bottom to the top of the picture's backing, plus the strip: 200
    // and 60 give 260.
    panel_->assignContentExtent(
        engine::Extent2F(panel_->readContentExtent().width, unitImageBack_->topEdge() + strip));
  }
  tipPanelBackground_->assignContentExtent(
      engine::Extent2F(tipPanelBackground_->readContentExtent().width, strip));
  // The name keeps its margin below the strip's new top, so the next height change measures the same
  // margin rather than one the resize left behind.
  text->assignPositionY(text->readPositionY() + (strip - margin) - text->topEdge());
}

// The active check comes first because the panel pointer may be null while inactive.
float UnitInfoPanel::bottomEdge() const
{
  return active_ ? panel_->bottomEdge() : 0.0f;
}

} // namespace gameui
