// The battle screen's heads-up views: the losses meters, the action points, the phasing side's flag,
// the supply icons, the scenario panel's scores, the terrain view, the status line and the on-map
// diagnostics, bound to the overlay at each layout and refreshed as the game goes on.
#include "game/core/Config.h"
#include "game/gameui/ActionPointsView.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/LossesMeterCollection.h"
#include "game/gameui/LossesMeterStraight.h"
#include "game/gameui/OverlayLookup.h"
#include "game/gameui/PhasingSideFlag.h"
#include "game/gameui/ScenarioInfoPanel.h"
#include "game/gameui/StatusLine.h"
#include "game/gameui/SupplyPointIcons.h"
#include "game/gameui/TerrainView.h"
#include "game/menuui/ControlLookup.h"
#include "game/staticmodel/Mod.h"
#include "game/wincontrollers/MapOverlayController.h"

#include "engine/widgets/Layout.h"

namespace gameui
{

namespace
{
// Points between the event log and the terrain panel below it.
constexpr float kTerrainPanelGap = 6.0f;
} // namespace

void InGameUI::layOutHudViews(engine::Node* root)
{
  Screen& s = *screen_;
  if (!terrainView_)
  {
    terrainView_ = std::make_unique<TerrainView>(s.mod.blockCapitalUnitStats(), s.config,
                                                 s.mod.showNormalTerrainValues(), s.mod);
  }
  if (!statusLine_)
  {
    statusLine_ =
        std::make_unique<StatusLine>(s.windows, s.entities, s.mod, s.entityInfo, s.replay, s.players);
  }
  if (!actionPoints_)
  {
    actionPoints_ = std::make_unique<ActionPointsView>(s.entities);
  }
  if (!phasingFlag_)
  {
    phasingFlag_ = std::make_unique<PhasingSideFlag>(s.entities, s.interfaceFrames, s.mod);
  }
  // The meters are built anew on every layout of the window, on whichever meter layout it has.
  lossesMeters_.reset();
  engine::ui::Layout* meters = menuui::findNamedLayout(root, "lossesMeters");
  if (meters == nullptr)
  {
    meters = menuui::findNamedLayout(root, "lossesMetersCurved");
  }
  if (meters != nullptr)
  {
    lossesMeters_ = std::make_unique<LossesMeterCollection>(*meters, s.entities, s.events, s.interfaceFrames,
                                                            s.mod, s.entityInfo);
    lossesMeters_->setPossibleOrders(possibleOrders_);
  }
  supplyIcons_ = std::make_unique<SupplyPointIcons>(s.entities, root);
  actionPoints_->setUp(root);
  phasingFlag_->bindWindow(root);
  phasingFlag_->setPossibleOrders(possibleOrders_);
  if (world_ != nullptr)
  {
    terrainView_->attachToWindow(world_, terrainArt_, root, &s.entities, &s.positions);
  }
  placeTerrainPanel();
  layOutOffScreenArrow(root);
  statusLine_->setPossibleOrders(possibleOrders_);
  statusLine_->setButtons(endTurnButton_.get(), offMapButton_.get());
  refreshHudViews();
  refreshStatusLine();
}

void InGameUI::followOverlaySize()
{
  wincontrollers::MapOverlayController* overlay = findMapOverlayController(screen_->windows, "map-overlay");
  if (overlay == nullptr || overlay->rootNode() == nullptr)
  {
    return;
  }
  const engine::Extent2F size = overlay->rootNode()->readContentExtent();
  if (size.width == placedFor_.width && size.height == placedFor_.height)
  {
    return;
  }
  placedFor_ = size;
  refreshHudViews();
  if (combatAnalysis_)
  {
    combatAnalysis_->placeViews();
  }
}

void InGameUI::placeTerrainPanel()
{
  if (!screen_ || !terrainView_ || screen_->eventLog.scrollView() == nullptr)
  {
    return;
  }
  // While no log shows (the set-up) the terrain panel takes the log's place, so that its sections stay
  // above the bottom bar under the set-up list.
  const EventLogView& log = screen_->eventLog;
  terrainView_->setTop((log.isAsideForSetUp() ? log.panelY() : log.panelBottom()) - kTerrainPanelGap);
}

void InGameUI::showTerrainOf(int32_t hex)
{
  if (!terrainView_)
  {
    return;
  }
  terrainView_->showHex(hex);
  // The panel grows by a second section for a hex with side terrain, after the analysis of the tap that
  // showed the hex was placed: the analysis's panels move off it.
  if (analysingAttack())
  {
    combatAnalysis_->placeViews();
    giveCameraAnalysisLimits();
  }
}

void InGameUI::refreshHudViews()
{
  if (!screen_)
  {
    return;
  }
  if (scenarioInfoPanel_)
  {
    // The objectives may have changed the scenario panel's height: the panels below follow it.
    scenarioInfoPanel_->refresh();
    placeEventLogForDeployment();
  }
  if (phasingFlag_)
  {
    phasingFlag_->setPossibleOrders(possibleOrders_);
  }
  if (supplyIcons_)
  {
    supplyIcons_->refresh();
  }
  if (actionPoints_)
  {
    actionPoints_->refresh();
  }
  if (lossesMeters_)
  {
    lossesMeters_->setPossibleOrders(possibleOrders_);
  }
  if (statusLine_)
  {
    statusLine_->setPossibleOrders(possibleOrders_);
    statusLine_->setButtons(endTurnButton_.get(), offMapButton_.get());
  }
}

void InGameUI::refreshStatusLine()
{
  if (statusLine_)
  {
    statusLine_->refresh();
  }
}

void InGameUI::detachHudViews()
{
  lossesMeters_.reset();
  supplyIcons_.reset();
  if (actionPoints_)
  {
    actionPoints_->detach();
  }
  if (phasingFlag_)
  {
    phasingFlag_->unbindWindow();
  }
  if (terrainView_)
  {
    terrainView_->detach();
  }
  if (statusLine_)
  {
    statusLine_->setPossibleOrders(nullptr);
    statusLine_->setButtons(nullptr, nullptr);
  }
}

} // namespace gameui
