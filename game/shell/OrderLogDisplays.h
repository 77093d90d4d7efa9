#pragma once
// What the order dispatcher shows of an order it hands on: the event log's probable outcome of an
// attack, and the battle screen's action points, which the order may have spent. The cost labels
// follow the game's own events on the battle screen, so the dispatcher's call for them asks nothing
// more here.

#include "game/gameui/ActionPointsView.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/InGameUI.h"
#include "game/orders/OrderDispatcher.h"

namespace core
{

class OrderLogDisplays final : public orders::OrderDisplays
{
public:
  OrderLogDisplays(gameui::EventLogView& eventLog, gameui::InGameUI& screen)
      : eventLog_(eventLog), screen_(screen)
  {
  }

  void noteOrderInLog(const orders::Order& order) override { eventLog_.logOrderAnalysis(order); }
  // The screen builds its action-points view with its window; until then there is nothing to refresh.
  void refreshActionPoints() override
  {
    if (gameui::ActionPointsView* view = screen_.actionPointsView())
    {
      view->refresh();
    }
  }
  void showOrderCost(const orders::Order&) override {}

private:
  gameui::EventLogView& eventLog_;
  gameui::InGameUI& screen_;
};

} // namespace core
