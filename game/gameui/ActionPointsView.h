#pragma once
// The phasing side's action points as a row of up to seven icons on the battle screen: one per point
// still available, silver for points carried over from the side's allowance, gold for points rolled
// this turn. It keeps no counts of its own; every refresh reads the components.

#include <vector>

namespace engine
{
class Node;
namespace ui
{
class ImageView;
}
} // namespace engine
namespace orders
{
class Order;
}
namespace state
{
class EntityManager;
}

namespace gameui
{

class ActionPointsView
{
public:
  // The icon frames: a point rolled this turn, and one carried over.
  static constexpr const char* kRolledFrame = "core-ingame/ap.png";
  static constexpr const char* kCarriedFrame = "core-ingame/ap-silver.png";
  static constexpr int kIconCount = 7;

  explicit ActionPointsView(state::EntityManager& entities);
  ~ActionPointsView();
  ActionPointsView(const ActionPointsView&) = delete;
  ActionPointsView& operator=(const ActionPointsView&) = delete;

  // Binds the window's "actionPoints" and its icons "ap0" to "ap6" (those found), then refreshes.
  // Without "actionPoints" the view stays detached.
  void setUp(engine::Node* root);
  // Shows the phasing side's points; nothing while detached or without a turn counter.
  void refresh();
  // Orders spend points: every dispatched order refreshes the view.
  void orderDispatched(const orders::Order& order);
  // Shows the side's points; a side without an ActionPoints component leaves the icons as they were.
  void showSide(int side);
  // Forgets the controls (they belong to the window).
  void detach();

  bool isAttached() const { return container_ != nullptr; }
  const std::vector<engine::ui::ImageView*>& icons() const { return icons_; }

private:
  state::EntityManager& entities_;
  // Kept alive while bound: the window may close before the view is detached.
  engine::ui::ImageView* container_ = nullptr;
  std::vector<engine::ui::ImageView*> icons_;
};

} // namespace gameui
