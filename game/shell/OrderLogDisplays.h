#pragma once
// What the order dispatcher shows of an order it hands on: the event log's probable outcome of an
// attack. The action points and the cost labels follow the game's own events on the battle screen, so
// the dispatcher's calls for them ask nothing more here.

#include "game/gameui/EventLogView.h"
#include "game/orders/OrderDispatcher.h"

namespace core
{

class OrderLogDisplays final : public orders::OrderDisplays
{
public:
  explicit OrderLogDisplays(gameui::EventLogView& eventLog) : eventLog_(eventLog) {}

  void noteOrderInLog(const orders::Order& order) override { eventLog_.logOrderAnalysis(order); }
  void refreshActionPoints() override {}
  void showOrderCost(const orders::Order&) override {}

private:
  gameui::EventLogView& eventLog_;
};

} // namespace core
