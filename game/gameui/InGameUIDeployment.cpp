// The battle screen's deployment view: made with each loaded battle in mods that deploy, bound at each
// layout of the overlay, shown for the deploying side at the start of a turn, and driven by the
// commands "endDeployment" and "addReinforcement".

#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/DeploymentView.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/OverlayLookup.h"
#include "game/gameui/ScenarioInfoPanel.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/MapOverlayController.h"

#include "engine/widgets/Widget.h"

#include <algorithm>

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
  // The view is placed once the battle's opening zoom has been taken.
  if (battleViewOpen_)
  {
    showSetUpArea();
  }
}

void InGameUI::battleViewOpened()
{
  battleViewOpen_ = true;
  showSetUpArea();
}

namespace
{

// A control of the overlay by its name, when it is a widget that shows.
const engine::ui::Widget* shownWidget(engine::Node* root, const char* name)
{
  const auto* widget = dynamic_cast<const engine::ui::Widget*>(menuui::findTextByName(root, name));
  return widget != nullptr && widget->readVisibility() ? widget : nullptr;
}

} // namespace

void InGameUI::showSetUpArea()
{
  if (setUpAreaShown_ || !screen_ || !deploymentView_ || world_ == nullptr ||
      !deploymentView_->isPanelVisible())
  {
    return;
  }
  Screen& s = *screen_;
  const components::TurnCounterComponent* counter = orders::findTurnCounter(s.entities);
  if (counter == nullptr || counter->state != 0 || counter->deploymentPhase != 1 ||
      deploymentSide_ != static_cast<int32_t>(s.players.localSide()))
  {
    return;
  }
  wincontrollers::MapOverlayController* overlay = findMapOverlayController(s.windows, "map-overlay");
  engine::Node* root = overlay != nullptr ? overlay->rootNode() : nullptr;
  const engine::Extent2F viewport = CameraHandler::viewportSize();
  if (root == nullptr || root->readContentExtent().width <= 0.0f ||
      root->readContentExtent().height <= 0.0f || viewport.width <= 0.0f || viewport.height <= 0.0f)
  {
    return;
  }
  setUpAreaShown_ = true;
  // The part of the screen the bars and the set-up list leave to the map (overlay points): right of the
  // list and its button, under the top bar, above the bottom bar and the panels standing on it.
  const engine::Extent2F size = root->readContentExtent();
  engine::Vector2F lower(0.0f, 0.0f);
  engine::Vector2F upper(size.width, size.height);
  const engine::ui::Widget* panel = deploymentView_->panel();
  const engine::ui::Widget* endButton = deploymentView_->endButton();
  for (const engine::ui::Widget* left : {panel, endButton})
  {
    if (left != nullptr && left->readVisibility())
    {
      lower.x = std::max(lower.x, left->rightEdge());
    }
  }
  for (const char* below : {"bottomBar", "panelLossesMeters"})
  {
    if (const engine::ui::Widget* widget = shownWidget(root, below))
    {
      lower.y = std::max(lower.y, widget->topEdge());
    }
  }
  if (const engine::ui::Widget* bar = shownWidget(root, "topBar"))
  {
    upper.y = std::min(upper.y, bar->bottomEdge());
  }
  if (upper.x <= lower.x || upper.y <= lower.y)
  {
    return;
  }
  const engine::Vector2F ratio(viewport.width / size.width, viewport.height / size.height);
  const engine::Vector2F screenLower(lower.x * ratio.x, lower.y * ratio.y);
  const engine::Vector2F screenUpper(upper.x * ratio.x, upper.y * ratio.y);
  // The whole map where it fits there; else the side's deployment area.
  const gamerules::HexGrid& grid = world_->gridGeometry();
  engine::Vector2F mapLower = grid.lowerCorner();
  engine::Vector2F mapUpper = grid.upperCorner();
  const engine::Extent2F& hex = s.mod.hexSize();
  const float zoom = s.camera.zoom();
  const bool mapFits = (mapUpper.x - mapLower.x) * hex.width * zoom <= screenUpper.x - screenLower.x &&
                       (mapUpper.y - mapLower.y) * hex.height * zoom <= screenUpper.y - screenLower.y;
  const std::set<int32_t> area = orders::DeploymentOrder::sideAreaHexes(*world_, s.players.localSide());
  if (!mapFits && !area.empty())
  {
    mapLower = engine::Vector2F(grid.hexCentre(*area.begin()));
    mapUpper = mapLower;
    for (const int32_t index : area)
    {
      for (int32_t k = 0; k < 6; ++k)
      {
        const engine::Vector2F corner = grid.hexCorner(index, k);
        mapLower = engine::Vector2F(std::min(mapLower.x, corner.x), std::min(mapLower.y, corner.y));
        mapUpper = engine::Vector2F(std::max(mapUpper.x, corner.x), std::max(mapUpper.y, corner.y));
      }
    }
  }
  s.camera.showMapRect(mapLower, mapUpper, screenLower, screenUpper);
}

} // namespace gameui
