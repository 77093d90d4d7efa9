#pragma once
// One picture per side in the overlay's "sp0" and "sp1" that shows the side's supply points against its
// maximum ("core-ingame/vp-<max>-<side code>-<points>.png").

#include <vector>

namespace engine
{
class Node;
namespace ui
{
class ImageView;
}
} // namespace engine
namespace state
{
class EntityManager;
}

namespace gameui
{

class SupplyPointIcons
{
public:
  // Finds "sp0" and "sp1" (those present, in that order; kept alive while held).
  SupplyPointIcons(state::EntityManager& entities, engine::Node* root);
  ~SupplyPointIcons();
  SupplyPointIcons(const SupplyPointIcons&) = delete;
  SupplyPointIcons& operator=(const SupplyPointIcons&) = delete;

  // A side whose slot has no picture is skipped.
  void refresh();
  void clear();

  const std::vector<engine::ui::ImageView*>& images() const { return images_; }

private:
  state::EntityManager& entities_;
  std::vector<engine::ui::ImageView*> images_;
};

} // namespace gameui
