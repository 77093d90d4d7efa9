#pragma once
// Two controllers of the overlay's buttons for the selected unit. The leader buttons: the merge button
// "leaderMergeButton" arms a merge mode (a leader joins a unit, artillery groups, or a weak unit merges
// for good) that the battle screen's move filter applies to the next tap, and the select button
// "leaderSelectButton" moves the selection to a related unit in the hex. The load-into-transport button
// "loadIntoTransportButton" shows while the unit can move into a transport and toggles a loading mode.

#include <cstdint>
#include <string>

namespace engine
{
class Node;
namespace ui
{
class Button;
}
} // namespace engine
namespace logic
{
class EntityInfo;
class PositionInfo;
} // namespace logic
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

class LeaderButtons
{
public:
  LeaderButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
                logic::PositionInfo& positionInfo, logic::EntityInfo& entityInfo);

  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  void update(int32_t selected);
  void toggleMerge();
  void selectRelated();
  int32_t armedKind() const { return armedKind_; }
  int32_t offeredKind() const { return offeredKind_; }
  engine::ui::Button* mergeButton() const { return mergeButton_; }
  engine::ui::Button* selectButton() const { return selectButton_; }

private:
  void showArtilleryButtons(uint32_t entity);
  void showPermanentMerge(uint32_t entity);
  bool own(uint32_t entity) const;
  void showImage(engine::ui::Button* button, const char* suffix, const char* warning);

  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  logic::PositionInfo& positionInfo_;
  logic::EntityInfo& entityInfo_;
  engine::ui::Button* mergeButton_ = nullptr;
  engine::ui::Button* selectButton_ = nullptr;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  int32_t armedKind_ = 0;
  int32_t offeredKind_ = 0;
  int32_t selected_ = -1;
};

class LoadIntoTransportButton
{
public:
  LoadIntoTransportButton(state::EntityManager& entities, engine::Node* root);

  void setPossibleOrders(orders::PossibleOrders* possibleOrders);
  void update(int32_t selected);
  void toggleLoading();
  bool isLoadingArmed() const { return loadingArmed_; }
  engine::ui::Button* button() const { return button_; }

private:
  bool transportMoveListed() const;

  state::EntityManager& entities_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  engine::ui::Button* button_ = nullptr;
  int32_t current_ = -1;
  bool loadingArmed_ = false;
};

} // namespace gameui
