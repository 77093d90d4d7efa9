#pragma once
// The battle window's terrain panel for one hex: a small picture of the hex built from the map's own
// art (tile layers, static item, trees), the terrain's name, its effect on line of sight, its cover and
// its effect on movement, and, when the hex has side terrain such as a stream or a wall, a second
// section that shows and explains that side terrain (walls with their corner pieces). Scenery that
// cannot be selected, such as a farmhouse, is described in place of the terrain; a bridge in the hex is
// named with the terrain it spans and as the way its road crosses. The setting
// "show-terrain-view" switches between the panel and its collapsed form.

#include "engine/foundation/Vector2F.h"
#include "game/staticmodel/BlueprintHelp.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace core
{
class Config;
}
namespace engine
{
class Node;
class Sprite;
namespace ui
{
class ImageView;
class ScrollView;
class Text;
} // namespace ui
} // namespace engine
namespace logic
{
class PositionInfo;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Hex;
class HexSideTerrainSpec;
class Mod;
class World;
} // namespace staticmodel
namespace staticview
{
class WorldRepresentation;
}

namespace z2d::utils
{
class InternedString;
}

namespace gameui
{

// "Open", "Beach", "Water", "Impassable", "Blocked", "COUNT"; "[Unknown HexTerrainType]" beyond.
const char* hexTerrainTypeName(int32_t type);
// "None", "Partial", "Full"; "[Unknown TerrainCover]" beyond.
const char* terrainCoverName(int32_t cover);
// "None", "OnEnter", "OnEnterAndLeave"; "[Unknown TerrainEndsMovement]" beyond.
const char* terrainEndsMovementName(int32_t rule);

// A corner piece of directed side terrain (walls) around a hex: the pattern of the borders meeting at
// the corner (the number in the piece's frame name) and the corner's point from the hex's centre, in
// map units.
struct SideTerrainJunction
{
  int32_t pattern = 0;
  engine::Vector2F point;
};

// The corner patterns that have a piece: a bottom corner's twelve, then a top corner's (64 added).
inline constexpr std::array<int32_t, 24> kJunctionPatterns{1,  2,  4,  6,  8,  9,  16, 18, 24, 32, 33, 36,
                                                           65, 66, 68, 70, 72, 73, 80, 82, 88, 96, 97, 100};

// The corner pieces that show the type around the hex: its own top and bottom corners, then its
// other four corners, which the map draws with its neighbours in directions 0, 2, 3 and 5. A corner
// where no border carries the type, or whose pattern has no piece, is left out. Empty for an index
// that names no hex.
std::vector<SideTerrainJunction> sideTerrainJunctions(const staticmodel::World& world, int32_t hexIndex,
                                                      int32_t type);

class TerrainView
{
public:
  // Six edge images show the pieces of a hex's side terrain.
  static constexpr std::size_t kEdgeImages = 6;

  TerrainView(bool upperCase, core::Config& config, bool showNormalValues, const staticmodel::Mod& mod);
  ~TerrainView();
  TerrainView(const TerrainView&) = delete;
  TerrainView& operator=(const TerrainView&) = delete;

  // Binds the world, its terrain art and the window's controls (kept alive while bound), makes the
  // edge images, then shows no hex, applies the visibility setting and hides the side-terrain section.
  void attachToWindow(const staticmodel::World* world, const staticview::WorldRepresentation* representation,
                      engine::Node* root, state::EntityManager* entities, logic::PositionInfo* positions);
  // Forgets the world and every control; done when the game closes.
  void detach();
  // Shows the hex; -1 (or any index that names no hex) hides the four texts and the side-terrain
  // section, and the panel with them. Nothing while unbound.
  void showHex(int32_t hexIndex);
  // "panelTerrain" while the setting "show-terrain-view" is on and a hex is shown, "panelTerrainHidden"
  // while the setting is off.
  void applyVisibilitySetting();
  // The y of both forms of the panel.
  void setTop(float y);
  // Shows or hides the side-terrain section and sizes the panel for it.
  void showSideTerrainPanel(bool show);
  // Writes the text (upper-cased when asked) and shows it; nothing for a missing text.
  void setText(engine::ui::Text* text, const std::string& value);

  bool isAttached() const { return world_ != nullptr; }
  float scale() const { return scale_; }
  const std::vector<engine::ui::ImageView*>& edgeImages() const { return edgeImages_; }
  const std::vector<engine::ui::ImageView*>& treeImages() const { return treeImages_; }

private:
  void showTerrainValues(const staticmodel::Hex& hex);
  // Drawn scenery in the hex that cannot be selected (a farmhouse, a bridge) and has a name for the
  // panel: its name, art, cover and effect on movement replace the terrain's.
  void showNonSelectableEntities(int32_t hexIndex);
  // True when an entity of the hex carries a bridge.
  bool hasBridge(int32_t hexIndex) const;
  // Names the bridge of a hex that has one with its terrain and as its movement.
  void showBridge(const staticmodel::Hex& hex);
  // Pictures the map's bridge over the hex's tile when nothing else of the hex is pictured there.
  void showBridgeArt(int32_t hexIndex);
  void showSceneryFrame(engine::ui::ImageView* view, const z2d::utils::InternedString* frameName);
  void showSideTerrain(const staticmodel::Hex& hex);
  // The movement text of an ends-movement rule: "Stops On Enter" and the like; "No effect" or hidden
  // for none.
  void showMovementRule(int32_t rule);
  void showCover(int32_t cover);
  void hideText(engine::ui::Text* text);
  // Shows the frame in the image view, sized to its untrimmed size times the scale; false (the view
  // unchanged) when the frame is not loaded.
  bool showSizedFrame(engine::ui::ImageView* view, const std::string& frameName) const;
  void hideEdgeImages();
  // Places an edge image at a point given in map units from the hex's centre, over the side picture.
  void placeEdgeImage(engine::ui::ImageView& edge, const engine::Vector2F& point) const;
  // The corner pieces of directed side terrain (walls) around the hex, in the edge images; none unless
  // every piece of the terrain is loaded.
  void showSideTerrainJunctions(const staticmodel::Hex& hex, const staticmodel::HexSideTerrainSpec& spec,
                                int32_t type);
  void releaseControls();

  bool upperCase_;
  core::Config& config_;
  bool showNormalValues_;
  const staticmodel::Mod& mod_;
  // The names of scenery that cannot be selected; read on the first lookup.
  staticmodel::BlueprintHelp help_;
  const staticmodel::World* world_ = nullptr;
  const staticview::WorldRepresentation* representation_ = nullptr;
  state::EntityManager* entities_ = nullptr;
  logic::PositionInfo* positions_ = nullptr;
  engine::Sprite* terrainSprite_ = nullptr;
  engine::ui::ImageView* terrainImage_ = nullptr;
  engine::ui::ImageView* layer2Image_ = nullptr;
  engine::ui::ImageView* staticItemImage_ = nullptr;
  engine::ui::ImageView* overlayImage_ = nullptr;
  engine::ui::ImageView* sceneryImage_ = nullptr;
  engine::ui::ImageView* sceneryImage2_ = nullptr;
  engine::ui::Text* typeText_ = nullptr;
  engine::ui::Text* losText_ = nullptr;
  engine::ui::Text* coverText_ = nullptr;
  engine::ui::Text* movementText_ = nullptr;
  engine::Node* panel_ = nullptr;
  engine::Node* hiddenPanel_ = nullptr;
  engine::ui::ScrollView* sideScroll_ = nullptr;
  engine::ui::ImageView* sideImage_ = nullptr;
  engine::ui::ImageView* sideImage2_ = nullptr;
  engine::ui::Text* sideTypeText_ = nullptr;
  engine::ui::Text* sideCoverTitle_ = nullptr;
  engine::ui::Text* sideCoverText_ = nullptr;
  engine::ui::Text* sideMovementTitle_ = nullptr;
  engine::ui::Text* sideMovementText_ = nullptr;
  std::vector<engine::ui::ImageView*> treeImages_;
  std::vector<engine::ui::ImageView*> edgeImages_;
  float scale_ = 1.0f;
  bool hexShown_ = false;
};

} // namespace gameui
