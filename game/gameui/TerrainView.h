#pragma once
// The battle window's terrain panel for one hex: a small picture of the hex built from the map's own
// art (tile layers, static item, trees), the terrain's name, its effect on line of sight, its cover and
// its effect on movement, and, when the hex has side terrain such as a stream or a wall, a second
// section that shows and explains that side terrain. The setting "show-terrain-view" switches between
// the panel and its collapsed form.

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
class Mod;
class World;
} // namespace staticmodel
namespace staticview
{
class WorldRepresentation;
}

namespace gameui
{

// "Open", "Beach", "Water", "Impassable", "Blocked", "COUNT"; "[Unknown HexTerrainType]" beyond.
const char* hexTerrainTypeName(int32_t type);
// "None", "Partial", "Full"; "[Unknown TerrainCover]" beyond.
const char* terrainCoverName(int32_t cover);
// "None", "OnEnter", "OnEnterAndLeave"; "[Unknown TerrainEndsMovement]" beyond.
const char* terrainEndsMovementName(int32_t rule);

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
  // Shows the hex; -1 (or any index that names no hex) hides the four texts. Nothing while unbound.
  void showHex(int32_t hexIndex);
  // "panelTerrain" while the setting "show-terrain-view" is on, "panelTerrainHidden" while it is off.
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
  void releaseControls();

  bool upperCase_;
  core::Config& config_;
  bool showNormalValues_;
  const staticmodel::Mod& mod_;
  const staticmodel::World* world_ = nullptr;
  const staticview::WorldRepresentation* representation_ = nullptr;
  state::EntityManager* entities_ = nullptr;
  logic::PositionInfo* positions_ = nullptr;
  engine::Sprite* terrainSprite_ = nullptr;
  engine::ui::ImageView* terrainImage_ = nullptr;
  engine::ui::ImageView* layer2Image_ = nullptr;
  engine::ui::ImageView* staticItemImage_ = nullptr;
  engine::ui::ImageView* overlayImage_ = nullptr;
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
};

} // namespace gameui
