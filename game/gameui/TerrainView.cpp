/*
 * Fills a window's terrain panel for one hex: its picture in layers, its type, line of sight,
 * cover and movement texts, and a second part for terrain on its sides. attachToWindow looks up
 * the controls and holds a reference to those it finds; detach gives them back, and until the next
 * attach showHex does nothing. showHex runs the steps in a fixed order, because later ones
 * overwrite texts of earlier ones or test which pictures are already visible. Controls may be
 * absent from a layout, so the steps check for null. Tree and edge pictures are pools of copies
 * made from one picture in the layout.
 */
#include "game/gameui/TerrainView.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/art/HexSideTerrainPieces.h"
#include "game/art/WorldRepresentation.h"
#include "game/components/Blueprint.h"
#include "game/components/BridgeComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/CoverComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/PositionInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "game/systems/StaticDrawSystem.h"
#include "game/utils/InternedString.h"
#include "game/utils/Strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

namespace gameui
{

namespace
{

constexpr const char* kTerrainViewSetting = "show-terrain-view";

using staticmodel::HexSideTerrainDrawMode;
using staticmodel::HexSideTerrainEffectType;
using staticmodel::HexTerrainType;
using staticmodel::SecondaryHexTerrainType;

// Null passes straight through, so a lookup can be wrapped without checking whether the layout has
// the control.
template <typename T> T* retainedControl(T* node)
{
  if (node != nullptr)
  {
    node->addReference();
  }
  return node;
}

// Takes the pointer by reference to null it, so releasing the same member twice drops one
// reference only.
template <typename T> void releaseControl(T*& node)
{
  if (node != nullptr)
  {
    node->dropReference();
    node = nullptr;
  }
}

engine::SpriteFrame* loadedTerrainFrame(const std::string& name)
{
  return engine::SpriteFrameCache::singleton()->lookupFrameNamed(name);
}

// Changes a to z only and leaves other bytes as they are, so multi-byte UTF-8 letters stay intact.
std::string upperCasedTerrainText(std::string text)
{
  for (char& c : text)
  {
    if (c >= 'a' && c <= 'z')
    {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

// The side terrain's pieces are drawn from the green sheet when it is loaded, else from the plain one.
std::string edgeFrameName(const std::string& name)
{
  for (const char* prefix : {"core-ingame-4444-green/", "core-ingame-4444/"})
  {
    std::string full = prefix + name;
    if (loadedTerrainFrame(full) != nullptr)
    {
      return full;
    }
  }
  return {};
}

// These modes draw the side terrain as separate pieces along the hex's edge; in the other modes
// the map's second frame carries it.
bool isEdgeDrawMode(HexSideTerrainDrawMode mode)
{
  return mode == HexSideTerrainDrawMode::EdgeNonJoining ||
         mode == HexSideTerrainDrawMode::EdgeJoiningNonDirected ||
         mode == HexSideTerrainDrawMode::EdgeJoiningDirected;
}

} // namespace

// Gives the pieces with positions relative to the hex centre in map units. At most six come back:
// the hex's own top and bottom corners and four that belong to neighbours. An unknown hex gives an
// empty list.
std::vector<SideTerrainJunction> sideTerrainJunctions(const staticmodel::World& world, int32_t hexIndex,
                                                      int32_t type)
{
  std::vector<SideTerrainJunction> pieces;
  const staticmodel::Hex* hex = world.hexAt(hexIndex);
  if (hex == nullptr)
  {
    return pieces;
  }
  const gamerules::HexGrid& grid = world.gridGeometry();
  const engine::Vector2F centre = hex->getPosition();
  const auto hasPiece = [](int32_t pattern) {
    return std::find(kJunctionPatterns.begin(), kJunctionPatterns.end(), pattern) != kJunctionPatterns.end();
  };
  // Each corner of the hex is the top (0) or bottom (3) corner of exactly one hex: its own, or a
  // neighbour's. The neighbours' far corners lie off the pictured hex and are left out, so that they
  // cannot take the places of its own.
  const auto add = [&](const staticmodel::Hex& corners, int32_t corner)
  {
    const int32_t pattern = corner == 0 ? art::DirectedHexSideTerrainPieces::topPatternOf(&corners, type)
                                        : art::DirectedHexSideTerrainPieces::bottomPatternOf(&corners, type);
    // The two corners have different thresholds: a top pattern of 64 is dropped and 65 goes on,
    // while a bottom pattern counts from 1. Either must also be in kJunctionPatterns, which
    // showSideTerrainJunctions relies on when it looks the pattern up.
    const bool drawn = corner == 0 ? pattern > 64 : pattern >= 1;
    if (!drawn || !hasPiece(pattern))
    {
      return;
    }
    // The corner is looked up on the hex that owns it, but measured from the pictured hex: a
    // corner at (10, 7) seen from a centre at (9.5, 6.5) becomes (0.5, 0.5).
    const engine::Vector2F point = grid.hexCorner(corners.getIndex(), corner);
    pieces.push_back(SideTerrainJunction{pattern, engine::Vector2F(point.x - centre.x, point.y - centre.y)});
  };
  add(*hex, 0);
  add(*hex, 3);
  // Neighbour 0's bottom corner, 2's and 3's top corners and 5's bottom corner are this hex's.
  for (const auto& [direction, corner] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{3, 0}, std::pair{5, 3}})
  {
    // At the edge of the map a neighbour can be missing, and the corner it would own is then left
    // out.
    if (const staticmodel::Hex* neighbour = hex->getNeighbour(direction))
    {
      add(*neighbour, corner);
    }
  }
  return pieces;
}

// Callers cast the enum to its number, so the order of the names must follow HexTerrainType.
// Numbers outside 0 to 5 give the bracketed text instead of reading past the table.
const char* hexTerrainTypeName(int32_t type)
{
  static const char* const names[] = {"Open", "Beach", "Water", "Impassable", "Blocked", "COUNT"};
  return type >= 0 && type < 6 ? names[type] : "[Unknown HexTerrainType]";
}

// Serves the soft cover of secondary terrain, side terrain and scenery objects alike, so all of
// these must number their values in this order.
const char* terrainCoverName(int32_t cover)
{
  static const char* const names[] = {"None", "Partial", "Full"};
  return cover >= 0 && cover < 3 ? names[cover] : "[Unknown TerrainCover]";
}

// Used for two enums of the same name, one in components and one in staticmodel; both are cast to
// a number and must keep this order.
const char* terrainEndsMovementName(int32_t rule)
{
  static const char* const names[] = {"None", "OnEnter", "OnEnterAndLeave"};
  return rule >= 0 && rule < 3 ? names[rule] : "[Unknown TerrainEndsMovement]";
}

TerrainView::TerrainView(bool upperCase, core::Config& config, bool showNormalValues,
                         const staticmodel::Mod& mod)
    : upperCase_(upperCase), config_(config), showNormalValues_(showNormalValues), mod_(mod)
{
  // The callback captures this, and the listener is registered under this as its key, so the
  // destructor can remove exactly this view's entry.
  config_.addListener(kTerrainViewSetting, this, [this](const std::string&) { applyVisibilitySetting(); });
}

TerrainView::~TerrainView()
{
  // The listener goes first: after this no change of the setting can reach a view that is being
  // taken down.
  config_.removeListener(kTerrainViewSetting, this);
  detach();
}

// May be called again for another window, since it starts by giving up the previous controls. The
// pointers to the world, representation, entities and positions are only borrowed and must stay
// valid until detach.
void TerrainView::attachToWindow(const staticmodel::World* world,
                                 const staticview::WorldRepresentation* representation, engine::Node* root,
                                 state::EntityManager* entities, logic::PositionInfo* positions)
{
  detach();
  world_ = world;
  representation_ = representation;
  entities_ = entities;
  positions_ = positions;
  // The same name is looked up twice, as a sprite and as an image view, since a layout may have
  // either; showHex fills whichever was found.
  terrainSprite_ = retainedControl(menuui::findNamedSprite(root, "imageTerrain"));
  terrainImage_ = retainedControl(menuui::findNamedImageView(root, "imageTerrain"));
  layer2Image_ = retainedControl(menuui::findNamedImageView(root, "imageTerrainLayer2"));
  staticItemImage_ = retainedControl(menuui::findNamedImageView(root, "imageTerrainStaticItem"));
  overlayImage_ = retainedControl(menuui::findNamedImageView(root, "imageTerrainOverlay"));
  sceneryImage_ = retainedControl(menuui::findNamedImageView(root, "imageTerrainNonSelectableEntity"));
  sceneryImage2_ = retainedControl(menuui::findNamedImageView(root, "imageTerrainNonSelectableEntity2"));
  typeText_ = retainedControl(menuui::findNamedText(root, "textTerrainType"));
  losText_ = retainedControl(menuui::findNamedText(root, "textTerrainLOS"));
  coverText_ = retainedControl(menuui::findNamedText(root, "textTerrainCover"));
  movementText_ = retainedControl(menuui::findNamedText(root, "textTerrainMovement"));
  panel_ = retainedControl(menuui::findTextByName(root, "panelTerrain"));
  hiddenPanel_ = retainedControl(menuui::findTextByName(root, "panelTerrainHidden"));
  sideScroll_ = retainedControl(menuui::findNamedScrollView(root, "sideTerrainScrollView"));
  sideImage_ = retainedControl(menuui::findNamedImageView(root, "imageSideTerrain"));
  sideImage2_ = retainedControl(menuui::findNamedImageView(root, "imageSideTerrain2"));
  sideTypeText_ = retainedControl(menuui::findNamedText(root, "textSideTerrainType"));
  sideCoverTitle_ = retainedControl(menuui::findNamedText(root, "textSideTerrainCoverTitle"));
  sideCoverText_ = retainedControl(menuui::findNamedText(root, "textSideTerrainCover"));
  sideMovementTitle_ = retainedControl(menuui::findNamedText(root, "textSideTerrainMovementTitle"));
  sideMovementText_ = retainedControl(menuui::findNamedText(root, "textSideTerrainMovement"));
  if (engine::ui::ImageView* tree = menuui::findNamedImageView(root, "imageTerrainTree"))
  {
    treeImages_.push_back(retainedControl(tree));
  }
  // Panel units per tile unit: a picture 60 wide for a tile 120 wide gives 0.5, and every frame is
  // then drawn at half its size. Without a picture or a tile width, scale_ keeps the 1 that detach
  // set.
  if (terrainImage_ != nullptr && mod_.tileSize().width > 0.0f)
  {
    scale_ = terrainImage_->readContentExtent().width / mod_.tileSize().width;
  }
  // The layout has one edge picture; the rest are copies under the same parent, so one coordinate
  // system fits them all. If a copy fails the pool stays short, and showSideTerrain then draws no
  // pieces at all.
  if (engine::ui::ImageView* edge = menuui::findNamedImageView(root, "imageEdgeTerrain"))
  {
    edgeImages_.push_back(retainedControl(edge));
    engine::Node* parent = edge->readParent();
    for (std::size_t i = 1; i < kEdgeImages && parent != nullptr; ++i)
    {
      engine::ui::Widget* copy = edge->duplicate();
      if (copy == nullptr)
      {
        break;
      }
      auto* image = dynamic_cast<engine::ui::ImageView*>(copy);
      if (image == nullptr)
      {
        break;
      }
      parent->attachChild(image);
      edgeImages_.push_back(retainedControl(image));
    }
  }
  // Starts with no hex shown, so the layout's placeholder contents do not appear.
  showHex(-1);
  // Needed besides showHex, which returns before it reaches the setting when the world or the
  // representation is null.
  applyVisibilitySetting();
  if (sideScroll_ != nullptr)
  {
    showSideTerrainPanel(false);
  }
}

// Must cover every control that attachToWindow retains; one left out here would keep its reference
// for good.
void TerrainView::releaseControls()
{
  releaseControl(terrainSprite_);
  releaseControl(terrainImage_);
  releaseControl(layer2Image_);
  releaseControl(staticItemImage_);
  releaseControl(overlayImage_);
  releaseControl(sceneryImage_);
  releaseControl(sceneryImage2_);
  releaseControl(typeText_);
  releaseControl(losText_);
  releaseControl(coverText_);
  releaseControl(movementText_);
  releaseControl(panel_);
  releaseControl(hiddenPanel_);
  releaseControl(sideScroll_);
  releaseControl(sideImage_);
  releaseControl(sideImage2_);
  releaseControl(sideTypeText_);
  releaseControl(sideCoverTitle_);
  releaseControl(sideCoverText_);
  releaseControl(sideMovementTitle_);
  releaseControl(sideMovementText_);
  for (std::vector<engine::ui::ImageView*>* images : {&treeImages_, &edgeImages_})
  {
    // Iterates by reference so that releaseControl nulls the stored pointers themselves before the
    // list is cleared.
    for (engine::ui::ImageView*& image : *images)
    {
      releaseControl(image);
    }
    images->clear();
  }
}

// Can be called repeatedly: the second time the pointers are already null and the lists empty.
// Nulling world_ also turns later showHex calls into no-ops.
void TerrainView::detach()
{
  world_ = nullptr;
  representation_ = nullptr;
  entities_ = nullptr;
  positions_ = nullptr;
  releaseControls();
  scale_ = 1.0f;
}

// Runs on a change of the setting and on each showHex. The main panel needs both the setting and a
// hex, the hidden panel only the setting switched off. With the setting on and no hex, neither is
// visible.
void TerrainView::applyVisibilitySetting()
{
  const bool shown = config_.getBool(kTerrainViewSetting);
  if (panel_ != nullptr)
  {
    panel_->assignVisibility(shown && hexShown_);
  }
  if (hiddenPanel_ != nullptr)
  {
    hiddenPanel_->assignVisibility(!shown);
  }
}

// Both panels get the same height because one takes the other's place when the setting changes.
void TerrainView::setTop(float y)
{
  for (engine::Node* node : {panel_, hiddenPanel_})
  {
    if (node != nullptr)
    {
      node->assignPositionY(y);
    }
  }
}

// Opens or closes the side terrain part and resizes the main panel to match. Without the scroll
// view nothing happens, not even to the texts.
void TerrainView::showSideTerrainPanel(bool show)
{
  if (sideScroll_ == nullptr)
  {
    return;
  }
  sideScroll_->assignVisibility(show);
  if (panel_ != nullptr)
  {
    const float height = sideScroll_->readContentExtent().height;
    // The width is kept and the height follows the scroll view: at a height of 100 the panel is
    // 224 high with the side part and 116 without it.
    panel_->assignContentExtent(
        engine::Extent2F(panel_->readContentExtent().width, show ? 2.0f * height + 24.0f : height + 16.0f));
    // Has to follow the resize, since the children are laid out by the panel's new size.
    menuui::refreshChildLayouts(panel_);
  }
  for (engine::ui::Text* text :
       {sideTypeText_, sideCoverTitle_, sideCoverText_, sideMovementTitle_, sideMovementText_})
  {
    if (text != nullptr)
    {
      text->assignVisibility(show);
    }
  }
}

// Writing also makes the text visible, which brings back one that hideText hid for an earlier hex.
// A null control is ignored.
void TerrainView::setText(engine::ui::Text* text, const std::string& value)
{
  if (text == nullptr)
  {
    return;
  }
  text->replaceText(upperCase_ ? upperCasedTerrainText(value) : value);
  text->assignVisibility(true);
}

void TerrainView::hideText(engine::ui::Text* text)
{
  if (text != nullptr)
  {
    text->assignVisibility(false);
  }
}

// Returns false and changes nothing when the view or the frame is missing, so a picture from
// before stays as it is unless the caller has hidden it.
bool TerrainView::showSizedFrame(engine::ui::ImageView* view, const std::string& frameName) const
{
  engine::SpriteFrame* frame = loadedTerrainFrame(frameName);
  if (view == nullptr || frame == nullptr)
  {
    return false;
  }
  menuui::setImageViewImage(view, frameName);
  // The view must stop following its picture's size, or the extent set next would not hold.
  view->assignIgnoreContentSize(false);
  // Uses the untrimmed size, so art whose empty margins were cut off still lines up with the other
  // layers. A frame of 200 by 180 at scale 0.5 becomes 100 by 90.
  view->assignContentExtent(engine::Extent2F(frame->untrimmedSizeInPixels.width * scale_,
                                             frame->untrimmedSizeInPixels.height * scale_));
  view->assignVisibility(true);
  return true;
}

void TerrainView::hideEdgeImages()
{
  for (engine::ui::ImageView* image : edgeImages_)
  {
    image->assignVisibility(false);
  }
}

// Replaces everything the panel says about the previous hex. An index without a hex empties it,
// which is how attachToWindow begins.
void TerrainView::showHex(int32_t hexIndex)
{
  if (world_ == nullptr || representation_ == nullptr)
  {
    return;
  }
  // The picture: the map's own tile sprite for the hex.
  // The panel shows only while it describes a hex: with none it would stand as an empty box.
  hexShown_ = world_->hexAt(hexIndex) != nullptr;
  applyVisibilitySetting();
  // The cast gives null both for a hex without a sprite and for a node of another kind; either way
  // the sprite picture is not used.
  auto* mapSprite = dynamic_cast<engine::Sprite*>(representation_->hexSprite(hexIndex));
  if (mapSprite != nullptr && terrainSprite_ != nullptr)
  {
    terrainSprite_->assignFrame(mapSprite->readFrame());
    terrainSprite_->assignVisibility(true);
  }
  else
  {
    // The image view is hidden as well, but a hex with a first frame name shows it again further
    // down.
    if (terrainSprite_ != nullptr)
    {
      terrainSprite_->assignVisibility(false);
    }
    if (terrainImage_ != nullptr)
    {
      terrainImage_->assignVisibility(false);
    }
  }
  if (overlayImage_ != nullptr)
  {
    overlayImage_->assignVisibility(mapSprite != nullptr);
  }
  const staticmodel::Hex* hex = world_->hexAt(hexIndex);
  if (hex == nullptr)
  {
    for (engine::ui::Text* text : {typeText_, losText_, coverText_, movementText_})
    {
      hideText(text);
    }
    // Nothing of the last hex's side terrain stays beside the emptied texts.
    if (sideScroll_ != nullptr)
    {
      showSideTerrainPanel(false);
    }
    hideEdgeImages();
    // Called here for its first step, which hides the scenery pictures of the last hex.
    showNonSelectableEntities(hexIndex);
    return;
  }
  if (const auto* base = representation_->firstFrameName(hexIndex))
  {
    showSizedFrame(terrainImage_, base->str());
  }
  if (layer2Image_ != nullptr)
  {
    if (const auto* second = representation_->secondFrameName(hexIndex))
    {
      showSizedFrame(layer2Image_, second->str());
    }
    else
    {
      layer2Image_->assignVisibility(false);
    }
  }
  if (staticItemImage_ != nullptr)
  {
    const auto* item = representation_->thirdFrameName(hexIndex);
    // A name alone is not enough: the frame must be loaded too. Unlike the layers above, this
    // picture is not resized by scale_.
    const bool shown = item != nullptr && loadedTerrainFrame(item->str()) != nullptr;
    if (shown)
    {
      menuui::setImageViewImage(staticItemImage_, item->str());
    }
    staticItemImage_->assignVisibility(shown);
  }
  // Trees of a wooded hex, as the map lays them out.
  for (engine::ui::ImageView* tree : treeImages_)
  {
    // All are hidden first because layouts differ in length: after a hex with five trees, one with
    // three must not keep the last two.
    tree->assignVisibility(false);
  }
  const staticmodel::SecondaryHexTerrainSpec* secondary = hex->getSecondaryTerrain();
  const SecondaryHexTerrainType secondaryType =
      secondary != nullptr ? secondary->type() : SecondaryHexTerrainType::None;
  if ((secondaryType == SecondaryHexTerrainType::LightWoods ||
       secondaryType == SecondaryHexTerrainType::DenseWoods) &&
      !treeImages_.empty())
  {
    const auto variant = static_cast<uint32_t>(hex->getSecondaryTerrainVariant());
    // The variant of the hex selects the layout within its kind of woods, so the panel repeats the
    // arrangement on the map. A null layout ends the loop before its first pass.
    const staticview::TreeLayout* layout = secondaryType == SecondaryHexTerrainType::LightWoods
                                               ? representation_->firstItemEntry(variant)
                                               : representation_->secondItemEntry(variant);
    const engine::Extent2F hexSize = mod_.hexSize();
    for (std::size_t j = 0; layout != nullptr && j < layout->frames.size() && j < layout->offsets.size(); ++j)
    {
      // The pool grows when a layout needs more trees than it holds, and the copies stay for later
      // hexes. With three pictures, j = 3 makes the fourth. Since j rises by one and a failed copy
      // leaves the loop, treeImages_[j] below is always in range.
      if (j >= treeImages_.size())
      {
        engine::ui::Widget* copy = treeImages_.front()->duplicate();
        auto* image = dynamic_cast<engine::ui::ImageView*>(copy);
        engine::Node* parent = treeImages_.front()->readParent();
        if (image == nullptr || parent == nullptr)
        {
          break;
        }
        parent->attachChild(image);
        treeImages_.push_back(retainedControl(image));
      }
      engine::ui::ImageView* tree = treeImages_[j];
      engine::SpriteFrame* frame = loadedTerrainFrame(layout->frames[j]->str());
      // A tree whose frame is not loaded stays hidden, and the others are still placed.
      if (frame == nullptr || !showSizedFrame(tree, layout->frames[j]->str()))
      {
        continue;
      }
      // Offsets are map units from the hex centre: the hex's width in the panel, and its height by the
      // mod's hex proportions, about the centre of the terrain picture.
      const float w = hexSize.width * scale_;
      // The fallback of 1 avoids a division by zero when the mod gives no hex width.
      const float ratio = hexSize.width > 0.0f ? hexSize.height / hexSize.width : 1.0f;
      const engine::Vector2F centre =
          terrainImage_ != nullptr ? terrainImage_->readPosition() : engine::Vector2F();
      // With a hex of 100 by 120 and scale 0.5, w is 50 and ratio 1.2, so an offset of (0.2, 0.5)
      // moves the tree by 10 and 30 from the centre. The frame's own offset is subtracted at the
      // same scale.
      tree->assignPositionXY(centre.x + layout->offsets[j].x * w - frame->offset.x * scale_,
                             centre.y + layout->offsets[j].y * w * ratio - frame->offset.y * scale_);
    }
  }
  // The order matters. The plain terrain texts come first, then a bridge and then scenery may
  // overwrite them. showBridgeArt comes last because it tests whether showSideTerrain freed the
  // second layer and whether showNonSelectableEntities pictured anything.
  showTerrainValues(*hex);
  showSideTerrain(*hex);
  showBridge(*hex);
  showNonSelectableEntities(hexIndex);
  showBridgeArt(hexIndex);
}

// Without position data the answer is false, so the hex is described as if it had no bridge.
bool TerrainView::hasBridge(int32_t hexIndex) const
{
  if (positions_ == nullptr)
  {
    return false;
  }
  std::vector<uint32_t> bridges;
  positions_->entitiesInHex(hexIndex, components::componentBit(components::Bridge), bridges);
  return !bridges.empty();
}

void TerrainView::showBridgeArt(int32_t hexIndex)
{
  // The bridge takes the picture's second layer, which a hex with side terrain leaves free; pictured
  // scenery already shows a bridge with art of its own.
  if (layer2Image_ == nullptr || layer2Image_->readVisibility() ||
      (sceneryImage_ != nullptr && sceneryImage_->readVisibility()) || positions_ == nullptr ||
      entities_ == nullptr)
  {
    return;
  }
  std::vector<uint32_t> bridges;
  positions_->entitiesInHex(hexIndex, components::componentBit(components::Bridge), bridges);
  for (uint32_t id : bridges)
  {
    if (entities_->getComponent(id, components::StaticDraw) != nullptr)
    {
      // A bridge with a StaticDraw component is not drawn here; the loop looks for the first one
      // without, draws that and stops.
      continue;
    }
    // Used without a null test because the query above asked for entities with the Bridge
    // component.
    const auto* bridge =
        static_cast<const components::BridgeComponent*>(entities_->getComponent(id, components::Bridge));
    // The map's own bridge over the hex's tile, at the tile's size.
    showSizedFrame(layer2Image_, systems::StaticDrawSystem::bridgeFrameName(bridge->direction));
    return;
  }
}

// Overwrites the type and movement texts that showTerrainValues has just set, and leaves line of
// sight and cover alone.
void TerrainView::showBridge(const staticmodel::Hex& hex)
{
  if (!hasBridge(hex.getIndex()))
  {
    return;
  }
  // The water under a bridge is still there; what a unit meets is the bridge.
  const staticmodel::HexTerrainSpec* terrain = hex.getTerrain();
  const int32_t baseType = terrain != nullptr ? static_cast<int32_t>(terrain->type()) : 0;
  // A Water hex reads "Water + Bridge", an Open one just "Bridge". A hex without terrain counts as
  // type 0, the first name in the table.
  setText(typeText_, baseType != static_cast<int32_t>(HexTerrainType::Open)
                         ? fmt::format("{} + Bridge", z2d::utils::camelToWords(hexTerrainTypeName(baseType)))
                         : std::string("Bridge"));
  setText(movementText_, "Bridge");
}

void TerrainView::showNonSelectableEntities(int32_t hexIndex)
{
  // Hidden before the null checks below, so old scenery disappears even when there are no entities
  // to look up.
  for (engine::ui::ImageView* image : {sceneryImage_, sceneryImage2_})
  {
    if (image != nullptr)
    {
      image->assignVisibility(false);
    }
  }
  if (entities_ == nullptr || positions_ == nullptr)
  {
    return;
  }
  // Drawn map objects that matter to a unit in the hex: cover, a bridge, an obstacle, a close weapon.
  std::set<uint32_t> found;
  // An object can match several of the kinds; the set keeps it once. It is also ordered by id, so
  // when several objects write the same text, the one with the highest id has the last word.
  std::vector<uint32_t> listed;
  for (components::ComponentType kind :
       {components::Cover, components::Bridge, components::Obstruction, components::CloseWeapon})
  {
    listed.clear();
    positions_->entitiesInHex(
        hexIndex, components::componentBit(components::StaticDraw) | components::componentBit(kind), listed);
    found.insert(listed.begin(), listed.end());
  }
  for (uint32_t id : found)
  {
    // Units speak for themselves in the unit panels; only scenery named for the panel is described.
    if (entities_->getComponent(id, components::Selectable) != nullptr)
    {
      continue;
    }
    const components::Blueprint* blueprint = entities_->blueprintOf(id);
    const staticmodel::BlueprintHelp::BlueprintHelpEntry* entry =
        blueprint != nullptr ? help_.find(z2d::utils::InternedString::internString(blueprint->name()))
                             : nullptr;
    // Objects without a help entry or without a panel name are passed over and leave the terrain's
    // own texts standing.
    if (entry == nullptr || entry->nonSelectableName == nullptr)
    {
      continue;
    }
    setText(typeText_, entry->nonSelectableName->str());
    const auto* draw = static_cast<const components::StaticDrawComponent*>(
        entities_->getComponent(id, components::StaticDraw));
    if (draw != nullptr && sceneryImage_ != nullptr && sceneryImage2_ != nullptr)
    {
      showSceneryFrame(sceneryImage_, draw->base);
      // The second picture takes the middle layer and falls back to the top one. Both may be null,
      // which showSceneryFrame accepts.
      showSceneryFrame(sceneryImage2_, draw->middle != nullptr ? draw->middle : draw->top);
    }
    // Only an object with a Cover component replaces the terrain's cover text. It goes past
    // showCover, so "None" is written too, whatever showNormalValues_ says.
    if (const auto* cover =
            static_cast<const components::CoverComponent*>(entities_->getComponent(id, components::Cover)))
    {
      setText(coverText_, terrainCoverName(static_cast<int32_t>(cover->softCover)));
    }
    const auto* obstruction = static_cast<const components::ObstructionComponent*>(
        entities_->getComponent(id, components::Obstruction));
    // No obstruction counts as no stop rule. A bridge is then named before any stop rule, and a
    // stop rule before the interpenetration type.
    const components::TerrainEndsMovement rule =
        obstruction != nullptr ? obstruction->endsMovement : components::TerrainEndsMovement::None;
    if (entities_->getComponent(id, components::Bridge) != nullptr)
    {
      setText(movementText_, "Bridge");
    }
    else if (rule != components::TerrainEndsMovement::None)
    {
      setText(movementText_,
              "Stops " + z2d::utils::camelToWords(terrainEndsMovementName(static_cast<int32_t>(rule))));
    }
    else if (showNormalValues_)
    {
      const std::string kind = obstruction != nullptr && obstruction->interpenetrationType != nullptr
                                   ? mod_.interpenetrationTypes().nameOf(*obstruction->interpenetrationType)
                                   : std::string();
      // Neither a missing type nor one without a name leaves the line blank: both read "No
      // effect".
      setText(movementText_, kind.empty() ? "No effect" : kind);
    }
    else
    {
      hideText(movementText_);
    }
  }
}

// On a missing frame the view is left as it stands; showNonSelectableEntities has hidden both
// views before it looks at the first object.
void TerrainView::showSceneryFrame(engine::ui::ImageView* view, const z2d::utils::InternedString* frameName)
{
  // Scenery art keeps its own size; a name that is no loaded frame shows nothing.
  if (frameName == nullptr || loadedTerrainFrame(frameName->str()) == nullptr)
  {
    return;
  }
  menuui::setImageViewImage(view, frameName->str());
  view->assignVisibility(true);
}

// Takes a plain number because the rule comes from two sources, secondary terrain and side terrain
// that acts as hex terrain. Without a stop rule the line reads "No effect" or is hidden, as
// showNormalValues_ decides.
void TerrainView::showMovementRule(int32_t rule)
{
  if (rule != static_cast<int32_t>(staticmodel::TerrainEndsMovement::None))
  {
    setText(movementText_, "Stops " + z2d::utils::camelToWords(terrainEndsMovementName(rule)));
  }
  else if (showNormalValues_)
  {
    setText(movementText_, "No effect");
  }
  else
  {
    hideText(movementText_);
  }
}

// No cover is an ordinary value, so it is written only with showNormalValues_; otherwise the text
// is hidden, which also removes the last hex's cover.
void TerrainView::showCover(int32_t cover)
{
  if (cover == static_cast<int32_t>(staticmodel::TerrainCover::None) && !showNormalValues_)
  {
    hideText(coverText_);
    return;
  }
  setText(coverText_, terrainCoverName(cover));
}

// Writes the four texts from the base and secondary terrain, then lets side terrain that acts as
// hex terrain replace three of them. A missing spec counts as type 0 or as None.
void TerrainView::showTerrainValues(const staticmodel::Hex& hex)
{
  const staticmodel::HexTerrainSpec* terrain = hex.getTerrain();
  const staticmodel::SecondaryHexTerrainSpec* secondary = hex.getSecondaryTerrain();
  const int32_t baseType = terrain != nullptr ? static_cast<int32_t>(terrain->type()) : 0;
  const SecondaryHexTerrainType secondaryType =
      secondary != nullptr ? secondary->type() : SecondaryHexTerrainType::None;
  const std::string baseName = z2d::utils::camelToWords(hexTerrainTypeName(baseType));
  const std::string secondaryName =
      z2d::utils::camelToWords(staticmodel::secondaryHexTerrainTypeName(secondaryType));
  // An Open base is not worth naming beside something else: Beach with LightWoods names both, Open
  // with LightWoods only the woods.
  if (secondaryType != SecondaryHexTerrainType::None)
  {
    setText(typeText_, baseType != static_cast<int32_t>(HexTerrainType::Open)
                           ? fmt::format("{} + {}", baseName, secondaryName)
                           : secondaryName);
  }
  else
  {
    setText(typeText_, baseName);
  }
  // The base terrain carries its own flag, while for secondary terrain the type decides: both
  // kinds of woods and Impassable block.
  const bool blocks = (terrain != nullptr && terrain->blocksLineOfSight()) ||
                      secondaryType == SecondaryHexTerrainType::LightWoods ||
                      secondaryType == SecondaryHexTerrainType::DenseWoods ||
                      secondaryType == SecondaryHexTerrainType::Impassable;
  setText(losText_, blocks ? "Blocks LOS" : (showNormalValues_ ? "No effect" : ""));
  showCover(secondary != nullptr ? static_cast<int32_t>(secondary->softCover()) : 0);
  // The base type is tested first, so on water or where entry is barred the secondary terrain's
  // stop rule is not consulted.
  if (baseType == static_cast<int32_t>(HexTerrainType::Water))
  {
    setText(movementText_, "Water");
  }
  else if (baseType == static_cast<int32_t>(HexTerrainType::Impassable) ||
           baseType == static_cast<int32_t>(HexTerrainType::Blocked))
  {
    setText(movementText_, "No Entry");
  }
  else
  {
    showMovementRule(secondary != nullptr ? static_cast<int32_t>(secondary->endsMovement()) : 0);
  }
  // Side terrain that acts as the hex's own terrain on open ground (a wall round the hex).
  if (baseType != static_cast<int32_t>(HexTerrainType::Open) ||
      secondaryType != SecondaryHexTerrainType::None)
  {
    return;
  }
  // The first matching type in numeric order is used and ends the search. showSideTerrain skips
  // exactly this effect type, so a type is described either here or there, not in both.
  for (int32_t t = 0; t < static_cast<int32_t>(staticmodel::kHexSideTerrainTypeCount); ++t)
  {
    const staticmodel::HexSideTerrainSpec* spec = mod_.hexSideTerrains().spec(t);
    if (spec == nullptr || spec->effectType() != HexSideTerrainEffectType::HexTerrain ||
        !hex.hasSideTerrainOnAnySide(t))
    {
      continue;
    }
    setText(typeText_, z2d::utils::camelToWords(staticmodel::hexSideTerrainTypeName(
                           static_cast<staticmodel::HexSideTerrainType>(t))));
    // Replaces the movement and cover just written; the line of sight text stays as the hex's own
    // terrain set it.
    showMovementRule(static_cast<int32_t>(spec->hexTerrainEffect()));
    showCover(static_cast<int32_t>(spec->hexTerrainSoftCover()));
    return;
  }
}

// Describes one side terrain type, the lowest-numbered one found on any side, even if the hex has
// several. With none, the side part closes and the edge pieces are hidden.
void TerrainView::showSideTerrain(const staticmodel::Hex& hex)
{
  if (sideScroll_ == nullptr)
  {
    return;
  }
  const staticmodel::HexSideTerrainSpec* found = nullptr;
  int32_t type = -1;
  for (int32_t t = 0; t < static_cast<int32_t>(staticmodel::kHexSideTerrainTypeCount); ++t)
  {
    const staticmodel::HexSideTerrainSpec* spec = mod_.hexSideTerrains().spec(t);
    if (spec != nullptr && spec->effectType() != HexSideTerrainEffectType::HexTerrain &&
        hex.hasSideTerrainOnAnySide(t))
    {
      found = spec;
      type = t;
      break;
    }
  }
  if (found == nullptr)
  {
    showSideTerrainPanel(false);
    hideEdgeImages();
    return;
  }
  showSideTerrainPanel(true);
  if (layer2Image_ != nullptr)
  {
    // The second layer moves to the side picture here. Hiding it also leaves it free for
    // showBridgeArt, which runs later.
    layer2Image_->assignVisibility(false);
  }
  const int32_t index = hex.getIndex();
  if (const auto* base = representation_->firstFrameName(index))
  {
    showSizedFrame(sideImage_, base->str());
  }
  const HexSideTerrainDrawMode mode = found->drawMode();
  if (sideImage2_ != nullptr)
  {
    // Hidden first, because in the edge modes the pieces below take its place and nothing would
    // show it again.
    sideImage2_->assignVisibility(false);
    const auto* second = representation_->secondFrameName(index);
    if (!isEdgeDrawMode(mode) && second != nullptr)
    {
      showSizedFrame(sideImage2_, second->str());
    }
  }
  setText(sideTypeText_, found->displayName());
  // A road through a hex with a bridge crosses on the bridge.
  const bool road = type == staticmodel::kRoadSide || type == staticmodel::kPavedRoadSide;
  // Anything but the two road types reads "Stops on Crossing"; a road reads "Bridge" or "Road"
  // depending on hasBridge.
  setText(sideMovementText_, !road ? "Stops on Crossing" : hasBridge(index) ? "Bridge" : "Road");
  setText(sideCoverText_, terrainCoverName(static_cast<int32_t>(found->softCover())));
  // placeEdgeImage reads sideImage_ without a test, and the loop below indexes the pool up to
  // kEdgeImages, so both conditions must hold before either is used.
  if (!isEdgeDrawMode(mode) || sideImage_ == nullptr || edgeImages_.size() < kEdgeImages)
  {
    hideEdgeImages();
    return;
  }
  // Directed pieces belong to the hex's corners, not to its sides, and take another route.
  if (mode == HexSideTerrainDrawMode::EdgeJoiningDirected)
  {
    showSideTerrainJunctions(hex, *found, type);
    return;
  }
  const gamerules::HexGrid& grid = world_->gridGeometry();
  const engine::Vector2F centre = hex.getPosition();
  for (int32_t k = 0; k < static_cast<int32_t>(kEdgeImages); ++k)
  {
    engine::ui::ImageView* edge = edgeImages_[static_cast<std::size_t>(k)];
    // Opposite sides share a drawing, as the letter repeats after three: side 4 gives 4 % 3 = 1
    // and so "b", the same as side 1. An empty name stands for a side without this terrain or
    // without loaded art.
    const std::string frame =
        hex.hasSideTerrainTowards(type, k)
            ? edgeFrameName(fmt::format("{}-{}-0.png", found->name(), static_cast<char>('a' + k % 3)))
            : std::string();
    if (frame.empty())
    {
      edge->assignVisibility(false);
      continue;
    }
    showSizedFrame(edge, frame);
    engine::Vector2F m;
    // The midpoint is in map coordinates; placeEdgeImage expects it relative to the hex centre.
    engine::Vector2F::difference(grid.hexEdgeMidpoint(k, index), centre, m);
    placeEdgeImage(*edge, m);
  }
}

// Expects a point relative to the hex centre and a sideImage_ that is not null, which
// showSideTerrain has checked. A side picture 115.47 wide has 100 panel units per map unit, so x =
// 0.5 lands 50 from its origin.
void TerrainView::placeEdgeImage(engine::ui::ImageView& edge, const engine::Vector2F& point) const
{
  // Map units to the side picture: a hex is 1.1547 wide and 1.3333 high there.
  const engine::Vector2F origin = sideImage_->readPosition();
  const engine::Extent2F size = sideImage_->readContentExtent();
  edge.assignPositionXY(origin.x + point.x * (size.width / 1.1547005f),
                        origin.y + point.y * (size.height / 1.3333334f));
  // Lower pieces draw in front.
  edge.assignLocalDepth(static_cast<int32_t>(origin.y - point.y * size.height / 1.3333334f + 200.0f));
}

// Finds the frames of all patterns first and draws only if none is missing; otherwise shown stays
// 0 and the last loop hides the whole pool.
void TerrainView::showSideTerrainJunctions(const staticmodel::Hex& hex,
                                           const staticmodel::HexSideTerrainSpec& spec, int32_t type)
{
  // Pieces from one sheet or none: a wall half drawn would misstate where it runs.
  std::array<std::string, kJunctionPatterns.size()> frames;
  bool complete = true;
  for (std::size_t i = 0; i < kJunctionPatterns.size(); ++i)
  {
    // frames runs parallel to kJunctionPatterns, so a pattern's index there is also the index of
    // its frame. Numbers are padded to three digits: 65 becomes "065".
    frames[i] = edgeFrameName(fmt::format("{}{:03d}.png", spec.name(), kJunctionPatterns[i]));
    complete = complete && !frames[i].empty();
  }
  std::size_t shown = 0;
  if (complete)
  {
    for (const SideTerrainJunction& piece : sideTerrainJunctions(*world_, hex.getIndex(), type))
    {
      // Pieces beyond the size of the pool are dropped, which keeps edgeImages_[shown] in range.
      if (shown >= kEdgeImages)
      {
        break;
      }
      // The search finds a match each time, because sideTerrainJunctions returns only patterns
      // from this list; the index computed from it is therefore valid.
      const auto at = std::find(kJunctionPatterns.begin(), kJunctionPatterns.end(), piece.pattern);
      engine::ui::ImageView* edge = edgeImages_[shown];
      showSizedFrame(edge, frames[static_cast<std::size_t>(at - kJunctionPatterns.begin())]);
      placeEdgeImage(*edge, piece.point);
      ++shown;
    }
  }
  // Pictures not used this time may still show pieces of the previous hex, so they are hidden.
  for (std::size_t i = shown; i < edgeImages_.size(); ++i)
  {
    edgeImages_[i]->assignVisibility(false);
  }
}

} // namespace gameui
