#pragma once
// The flag of the side whose turn it is, in the overlay's "phasingPlayerIcon" (a sprite or an image
// view).

#include <set>
#include <string>

namespace art
{
class Frames;
}
namespace engine
{
class Node;
class Sprite;
namespace ui
{
class ImageView;
}
} // namespace engine
namespace orders
{
class PossibleOrders;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}

namespace gameui
{

class PhasingSideFlag
{
public:
  PhasingSideFlag(state::EntityManager& entities, const art::Frames& frames, const staticmodel::Mod& mod);
  ~PhasingSideFlag();
  PhasingSideFlag(const PhasingSideFlag&) = delete;
  PhasingSideFlag& operator=(const PhasingSideFlag&) = delete;

  // The flags' sheet, "<sideFlagsTexture>/<sideFlagsTexture>.plist".
  void addSpriteSheets(std::set<std::string>& sheets) const;
  // Binds "phasingPlayerIcon" under the root (kept alive while bound) and refreshes.
  void bindWindow(engine::Node* root);
  void setPossibleOrders(orders::PossibleOrders* orders);
  // Shows the phasing side's flag; a side without a loaded flag leaves the control as it was.
  void refresh();
  void unbindWindow();

private:
  state::EntityManager& entities_;
  const art::Frames& frames_;
  const staticmodel::Mod& mod_;
  engine::Sprite* flagSprite_ = nullptr;
  engine::ui::ImageView* flagImage_ = nullptr;
  orders::PossibleOrders* possibleOrders_ = nullptr;
};

} // namespace gameui
