// The battle screen's small panel that describes the selected entity at a glance, in every era: the
// picture of its unit kind over the terrain tile it stands on, its side's flag, its armour (front, flank,
// rear) and its movement allowance. The selected entity's name strip may head it or stand elsewhere on the
// screen; the strip follows the name label's height, and a strip that heads the panel grows the panel.
#pragma once

#include <cstdint>

namespace art
{
class Frames;
}
namespace components
{
class Blueprint;
}
namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
namespace ui
{
class ImageView;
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
class Mod;
}
namespace staticview
{
class WorldRepresentation;
}

namespace gameui
{

// The named blueprint of the entity (its blueprint or the nearest named one above it); null when none.
const components::Blueprint* namedBlueprintOf(const state::EntityManager& entities, uint32_t entity);
// The unit picture of the blueprint from the sheet "help2-unit-images", else its parent's (one level
// only); null when neither has one.
engine::SpriteFrame* findUnitPicture(const components::Blueprint& blueprint);

class UnitInfoPanel
{
public:
  // terrainArt may be null (no map art): the terrain tile is then hidden.
  UnitInfoPanel(engine::Node* root, const art::Frames& frames, const state::EntityManager& entities,
                const staticmodel::Mod& mod, const logic::PositionInfo& positions,
                const staticview::WorldRepresentation* terrainArt);

  // Fills the panel for the entity, or hides it for -1.
  void showEntity(uint32_t entity);
  // Sizes the name strip to the name label's new height, and the panel too when the strip heads it; other
  // labels are ignored.
  void layoutForNameHeight(engine::ui::Text* text, float height);
  // The bottom edge of the panel in its parent's space; 0 while the panel is inactive.
  float bottomEdge() const;
  bool isActive() const { return active_; }

private:
  void showFlag(uint32_t entity);
  void showTerrain(uint32_t entity);
  void showMovement(uint32_t entity);

  const staticmodel::Mod& mod_;
  const art::Frames& frames_;
  const state::EntityManager& entities_;
  const logic::PositionInfo& positions_;
  const staticview::WorldRepresentation* world_;
  engine::ui::ImageView* panel_ = nullptr;
  engine::Sprite* unitImage_ = nullptr;
  engine::ui::ImageView* unitImageBack_ = nullptr;
  engine::Sprite* terrainSprite_ = nullptr;
  engine::ui::Text* armourFront_ = nullptr;
  engine::ui::Text* armourFlank_ = nullptr;
  engine::ui::Text* armourRear_ = nullptr;
  engine::ui::ImageView* iconArmourFront_ = nullptr;
  engine::ui::ImageView* iconArmourFlank_ = nullptr;
  engine::ui::ImageView* iconArmourRear_ = nullptr;
  engine::ui::Text* textMoveAllowance_ = nullptr;
  engine::ui::ImageView* iconMoveAllowance_ = nullptr;
  engine::ui::ImageView* iconSide_ = nullptr;
  engine::ui::Text* entityName_ = nullptr;
  engine::ui::ImageView* tipPanelBackground_ = nullptr;
  // Whether the name's strip lies inside the panel, which then takes the strip's height above the picture.
  bool stripInPanel_ = false;
  bool active_ = false;
  float imageWidth_ = 0.0f;
  float imageHeight_ = 0.0f;
  float imageScale_ = 1.0f;
  float terrainScale_ = 1.0f;
};

} // namespace gameui
