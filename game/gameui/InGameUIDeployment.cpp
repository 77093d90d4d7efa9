// The battle screen's deployment view: made with each loaded battle in mods that deploy, bound at each
// layout of the overlay, shown for the deploying side at the start of a turn, and driven by the
// commands "endDeployment" and "addReinforcement".

#include "game/components/TurnCounterComponent.h"
#include "game/gameui/DeploymentView.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/ScenarioInfoPanel.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Mod.h"

namespace gameui
{

void InGameUI::registerDeploymentCommands()
{
  scripting::CommandManager& commands = screen_->commands;
  commands.registerCommand(
      "endDeployment", [this] { endDeploymentCommand(); }, "", this);
  commands.registerCommand(
      "addReinforcement",
      [this]
      {
        if (deploymentView_)
        {
          deploymentView_->toggleReinforcementList();
          placeEventLogForDeployment();
        }
      },
      "", this);
}

void InGameUI::endDeploymentCommand()
{
  if (!screen_ || !deploymentView_ || !deploymentView_->canEndDeployment())
  {
    if (deploymentView_)
    {
      deploymentView_->endDeployment(); // says why it cannot end
    }
    return;
  }
  clearSelection(kNoUnit);
  if (screen_->players.isNetworkGame())
  {
    // Every machine must see the deployment end at the same step: the end travels as the side's
    // EndTurn order, which ends the set-up deployment wherever it is carried out.
    std::shared_ptr<orders::Order> endTurn;
    if (possibleOrders_ != nullptr)
    {
      for (const auto& entry : possibleOrders_->orders())
      {
        if (entry != nullptr && entry->order != nullptr && entry->order->type() == orders::EndTurn)
        {
          endTurn = entry->order;
        }
      }
    }
    if (endTurn == nullptr)
    {
      return;
    }
    deploymentView_->setPanelVisible(false);
    placeEventLogForDeployment();
    possibleOrders_->issueOrder(endTurn);
    enableEndTurnAfterDeployment();
    return;
  }
  deploymentView_->endDeployment();
  placeEventLogForDeployment();
  enableEndTurnAfterDeployment();
}

void InGameUI::enableEndTurnAfterDeployment()
{
  // Only a deployment that has ended gives the button back: while units must still be placed the
  // set-up goes on, and an enabled end-turn button beside the deployment list would say otherwise.
  if (endTurnButton_)
  {
    endTurnButton_->setEnabled(true);
  }
}

void InGameUI::placeEventLogForDeployment()
{
  if (!screen_ || !scenarioInfoPanel_)
  {
    return;
  }
  // The event log stands under the deployment panel while it shows, else under the scenario panel.
  const bool deploying = deploymentView_ && deploymentView_->isPanelVisible();
  screen_->eventLog.setPanelY(deploying ? deploymentView_->panelBottom() : scenarioInfoPanel_->lowerEdge());
  placeTerrainPanel();
}

void InGameUI::attachDeploymentView()
{
  Screen& s = *screen_;
  deploymentView_.reset();
  if (!s.mod.usesDeployment())
  {
    return;
  }
  deploymentView_ = std::make_unique<DeploymentView>(s.entities, s.events, s.positions, fogOfWar_.get(),
                                                     hexHighlight_.get(), s.players.localSide(),
                                                     s.mod.deploymentPreviewTexture());
}

void InGameUI::layOutDeploymentView(engine::Node* root)
{
  if (!deploymentView_)
  {
    return;
  }
  const int32_t side = deploymentSide_;
  deploymentView_->attachToWindow(menuui::findNamedListView(root, "deploymentList"), this);
  // A deployment that is under way shows again in the new window.
  const components::TurnCounterComponent* counter = orders::findTurnCounter(screen_->entities);
  if (side != -1 && counter != nullptr && counter->deploymentPhase == 1)
  {
    deploymentView_->showForSide(side);
  }
  placeEventLogForDeployment();
}

void InGameUI::detachDeploymentView()
{
  if (deploymentView_)
  {
    deploymentView_->detach();
    deploymentView_.reset();
  }
}

void InGameUI::deploymentTurnStarted()
{
  if (deploymentView_ && deploymentSide_ != -1)
  {
    deploymentView_->showForSide(deploymentSide_);
  }
  placeEventLogForDeployment();
}

} // namespace gameui
