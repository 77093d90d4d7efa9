// The battle screen's share of the combat analysis: it builds the analysis (or the text panel) and the
// on-screen switch over the overlay's controls, offers attacks to them before they are given, and
// gives the shown attack on "combatConfirm".
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/EraFactory.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/CombatAnalysisTextPanel.h"
#include "game/gameui/CombatAnalysisToggle.h"
#include "game/gameui/EraShootingModifierView.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/PathArrow.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/logic/PositionInfo.h"
#include "game/mapview/HexHighlight.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TroopList.h"
#include "game/staticmodel/World.h"

namespace gameui
{

namespace
{
constexpr const char* kAnalysisContext = "InGameUI";

// Decides which troop list the close combat views read. Eras not named here, Space and Modern
// among them, fall to the Napoleonic list.
bool eraUsesAncientTroops(staticmodel::Era era)
{
  return era == staticmodel::Era::Ancient || era == staticmodel::Era::Medieval ||
         era == staticmodel::Era::Renaissance;
}
} // namespace

// Drops the views and forgets the target's hex, with -1 standing for none. The era factory and
// space analyses made in layOutCombatAnalysis are not tied to a window and stay.
void InGameUI::releaseCombatAnalysis()
{
  combatAnalysis_.reset();
  combatAnalysisPanel_.reset();
  combatAnalysisToggle_.reset();
  analysisTargetHex_ = -1;
}

// Builds at most one of two views for the window: the full analysis if its controls are all there,
// else the text panel if the window has one. With neither, no attack can be offered and
// shownAttack stays null.
void InGameUI::layOutCombatAnalysis(engine::Node* root)
{
  Screen& s = *screen_;
  // The old views hold the closed window's controls.
  releaseCombatAnalysis();
  // What the screen supplies is preferred. The own factory is made only when needed and kept for
  // later windows, hence the second test.
  if (s.eraFactory == nullptr && !ownEraFactory_)
  {
    ownEraFactory_ = gamerules::makeEraFactory(s.mod);
  }
  // The ranged and close analyses are made as a pair, on the test of the ranged one alone.
  if (s.spaceRangedAnalysis == nullptr && !ownSpaceRanged_)
  {
    ownSpaceRanged_ =
        std::make_unique<SpaceRangedAnalysis>(s.entities, s.entityInfo, s.combatInfo, s.positions, s.mod);
    ownSpaceClose_ = std::make_unique<SpaceCloseAnalysis>(s.entities, s.entityInfo);
  }
  engine::ui::Layout* attackerPanel = menuui::findNamedLayout(root, "panelAttacker");
  engine::ui::Layout* defenderPanel = menuui::findNamedLayout(root, "panelDefender");
  engine::ui::Layout* attackerClosePanel = menuui::findNamedLayout(root, "panelAttackerClose");
  engine::ui::Layout* defenderClosePanel = menuui::findNamedLayout(root, "panelDefenderClose");
  engine::Sprite* leftArrow = menuui::findNamedSprite(root, "spriteCombatAnalysisLeftArrow");
  engine::Sprite* rightArrow = menuui::findNamedSprite(root, "spriteCombatAnalysisRightArrow");
  engine::ui::Button* mainMenu = menuui::findNamedButton(root, "mainMenuButton");
  engine::ui::Button* cancel = menuui::findNamedButton(root, "combatCancelButton");
  engine::ui::Button* confirm = menuui::findNamedButton(root, "combatConfirmButton");
  engine::ui::Button* endTurn = menuui::findNamedButton(root, "endTurnButton");
  engine::ui::Layout* textPanel = menuui::findNamedLayout(root, "combatAnalysisPanel");
  // Every control named here is required; a single missing one sends the window to the text panel
  // branch. The close combat panels and the off-map button are not in the test, because the
  // analysis is built without them too.
  if (world_ != nullptr && attackerPanel != nullptr && defenderPanel != nullptr && leftArrow != nullptr &&
      rightArrow != nullptr && mainMenu != nullptr && cancel != nullptr && confirm != nullptr &&
      endTurn != nullptr && endTurnButton_)
  {
    const gamerules::EraFactory& factory = s.eraFactory != nullptr ? *s.eraFactory : *ownEraFactory_;
    std::unique_ptr<CloseCombatModifierView> attackerClose;
    std::unique_ptr<CloseCombatModifierView> defenderClose;
    // The close combat views come as a pair or not at all; with one panel missing, both pointers
    // are passed on empty.
    if (attackerClosePanel != nullptr && defenderClosePanel != nullptr)
    {
      // Both branches are cast to the base class because the conditional operator needs one common
      // type. The result refers to the mod's own list and copies nothing.
      const staticmodel::TroopList& troops =
          eraUsesAncientTroops(s.mod.era())
              ? static_cast<const staticmodel::TroopList&>(s.mod.ancientTroops())
              : static_cast<const staticmodel::TroopList&>(s.mod.napoleonicTroops());
      attackerClose = std::make_unique<CloseCombatModifierView>(attackerClosePanel, s.interfaceFrames, true,
                                                                troops, s.mod);
      defenderClose = std::make_unique<CloseCombatModifierView>(defenderClosePanel, s.interfaceFrames, false,
                                                                troops, s.mod);
    }
    combatAnalysis_ = std::make_unique<CombatAnalysis>(
        makeShootingModifierView(factory, attackerPanel, s.interfaceFrames, true, s.entityInfo, s.entities,
                                 s.mod),
        makeShootingModifierView(factory, defenderPanel, s.interfaceFrames, false, s.entityInfo, s.entities,
                                 s.mod),
        std::move(attackerClose), std::move(defenderClose), s.config, s.positions, s.combatInfo, s.entityInfo,
        s.mod, s.entities, s.camera, *leftArrow, *rightArrow, endTurn->readContentExtent().height,
        menuui::findNamedButton(root, "selectOffMapButton"), confirm, cancel, *endTurnButton_, mainMenu,
        *world_, s.replay);
    // The turn buttons beside the selected unit step aside while an attack is analysed.
    combatAnalysis_->setControlsListener(
        [this](bool)
        {
          // The pointer is read when the listener runs, so the facing view may be made or replaced
          // after the analysis. The argument is ignored, as the buttons are refreshed whether the
          // controls come or go.
          if (facingView_)
          {
            facingView_->refreshButtons();
          }
        });
  }
  else if (world_ != nullptr && textPanel != nullptr)
  {
    combatAnalysisPanel_ = std::make_unique<CombatAnalysisTextPanel>(
        *textPanel, s.config, *world_, s.entities, s.mod, s.combatInfo, s.positions, s.entityInfo,
        statusLine_.get(), s.spaceRangedAnalysis != nullptr ? *s.spaceRangedAnalysis : *ownSpaceRanged_,
        s.spaceCloseAnalysis != nullptr ? *s.spaceCloseAnalysis : *ownSpaceClose_, s.replay);
  }
  // The switch does not depend on which view was built. In the Modern era it stays null, since
  // releaseCombatAnalysis has dropped the last one.
  if (s.mod.era() != staticmodel::Era::Modern)
  {
    if (engine::ui::Button* toggle =
            menuui::requireButton(root, "combatAnalysisToggleButton", kAnalysisContext))
    {
      combatAnalysisToggle_ = std::make_unique<CombatAnalysisToggle>(s.config, *toggle, notifications_);
    }
  }
}

// Lets the rest of the screen ask for the attack without knowing which view shows it. Null means
// that none is shown or that the window has no view.
std::shared_ptr<orders::PossibleOrder> InGameUI::shownAttack() const
{
  if (combatAnalysis_)
  {
    return combatAnalysis_->pendingOrder();
  }
  return combatAnalysisPanel_ ? combatAnalysisPanel_->pendingOrder() : nullptr;
}

// Counts the full analysis only; an attack shown in the text panel gives false, unlike with
// shownAttack.
bool InGameUI::analysingAttack() const
{
  return combatAnalysis_ && combatAnalysis_->pendingOrder() != nullptr;
}

// Passes on whether the view took the entry; without a view the answer is false. A caller that
// gets true goes on to showAttackTarget, which reads the attack back from the view.
bool InGameUI::offerToAnalysis(const std::shared_ptr<orders::PossibleOrder>& entry)
{
  if (combatAnalysis_)
  {
    return combatAnalysis_->show(entry);
  }
  return combatAnalysisPanel_ && combatAnalysisPanel_->show(entry);
}

void InGameUI::closeCombatAnalysis()
{
  analysisTargetHex_ = -1;
  if (combatAnalysis_)
  {
    combatAnalysis_->hide();
    // The limits are read again after hiding, so the camera gets the extents of the hidden texts
    // and not those of the attack just closed. The text panel does not affect the camera.
    giveCameraAnalysisLimits();
  }
  else if (combatAnalysisPanel_)
  {
    combatAnalysisPanel_->hide();
  }
}

// The camera holds the values it was last given, so this has to be called after each change of
// what the analysis shows.
void InGameUI::giveCameraAnalysisLimits()
{
  if (combatAnalysis_ && screen_)
  {
    screen_->camera.setExtraHorizontalLimits(combatAnalysis_->leftTextExtent(),
                                             combatAnalysis_->rightTextExtent());
  }
}

// Marks the shown attack on the map: an arrow for a charge, the highlighted target hex, and the
// camera's limits. It works from the view's pending order, so the attack must have been offered
// first.
void InGameUI::showAttackTarget()
{
  Screen& s = *screen_;
  // Cleared before the early return, so the target of an earlier attack does not linger when none
  // is shown.
  attackTargetOrders_.clear();
  const std::shared_ptr<orders::PossibleOrder> pending = shownAttack();
  if (pending == nullptr)
  {
    return;
  }
  const orders::Order& order = *pending->order;
  const uint32_t target = CombatAnalysis::attackTarget(order);
  const staticmodel::Hex* targetHex = s.positions.hexOfEntity(target);
  if (pathArrow_)
  {
    std::vector<const staticmodel::Hex*> path;
    // Only a charge has a path to draw. For other attacks the path stays empty and the arrow of an
    // earlier charge is cleared below. A path is sought only when the target has a hex, so the hex
    // given to the arrow is never null.
    if (order.type() == orders::Charge && world_ != nullptr && targetHex != nullptr)
    {
      const auto& charge = static_cast<const orders::ChargeOrder&>(order);
      orders::ChargeOrder::chargePathHexes(path, charge.entity(), charge.destinationHex(), s.entities,
                                           *world_, s.mod, s.entityInfo);
    }
    if (path.empty())
    {
      pathArrow_->clear();
    }
    else
    {
      pathArrow_->show(path, {targetHex});
    }
  }
  // Remembers where the target stood when the estimate was made; shownTargetMoved compares against
  // this before the attack is confirmed.
  analysisTargetHex_ = targetHex != nullptr ? targetHex->getIndex() : -1;
  if (targetHex != nullptr)
  {
    attackTargetOrders_.emplace(targetHex->getIndex(), pending);
    if (hexHighlight_)
    {
      hexHighlight_->showPossibleOrders(attackTargetOrders_, {});
    }
  }
  giveCameraAnalysisLimits();
}

// A target first shown on hex 57 and now on hex 58 gives true, and so does one that no longer
// exists or has left the map. Existence is checked before the position is asked for. With no
// attack shown there is nothing to have moved.
bool InGameUI::shownTargetMoved() const
{
  const std::shared_ptr<orders::PossibleOrder> pending = shownAttack();
  if (pending == nullptr)
  {
    return false;
  }
  const uint32_t target = CombatAnalysis::attackTarget(*pending->order);
  const staticmodel::Hex* hex =
      screen_->entities.entityExists(target) ? screen_->positions.hexOfEntity(target) : nullptr;
  return hex == nullptr || hex->getIndex() != analysisTargetHex_;
}

// Expects targetOrders_ to have been rebuilt for the new weapon already, as selectWeapon does by
// selecting the unit again first.
void InGameUI::analysisFollowsWeapon(const std::shared_ptr<orders::PossibleOrder>& analysed)
{
  if (analysed == nullptr)
  {
    return;
  }
  const orders::Order& before = *analysed->order;
  if (before.type() == orders::RangedAttack && !closeCombatChosen())
  {
    const uint32_t target = CombatAnalysis::attackTarget(before);
    for (const auto& [hex, entry] : targetOrders_)
    {
      // The weapon is left out of the comparison, because it is what has just changed: the same
      // unit shooting at the same target is the same attack with new numbers.
      if (entry->order->type() == orders::RangedAttack && entry->order->entity() == before.entity() &&
          CombatAnalysis::attackTarget(*entry->order) == target)
      {
        offerToAnalysis(entry);
        showAttackTarget();
        return;
      }
    }
  }
  // Reached when the analysed attack was not a shot, when a close weapon is now chosen, or when
  // the new weapon has no shot at that target. The old estimate would no longer fit the selection.
  closeCombatAnalysis();
}

void InGameUI::combatConfirm()
{
  if (!screen_ || possibleOrders_ == nullptr || !screen_->config.getBool("combat-analysis-enabled"))
  {
    return;
  }
  const std::shared_ptr<orders::PossibleOrder> pending = shownAttack();
  if (pending == nullptr)
  {
    return;
  }
  // The estimate shown no longer holds: the attack is not given and the analysis goes.
  if (shownTargetMoved())
  {
    logger_log(LOG_LEVEL_WARNING,
               "The analysed attack's target has moved or is gone; the attack is not given.");
    closeCombatAnalysis();
    selectEntity(static_cast<uint32_t>(possibleOrders_->selectedEntity()), false, false);
    return;
  }
  // The local shared pointer keeps the entry alive after the analysis lets go of it. The unit's id
  // is taken before the order is given, for clearSelection at the end.
  const uint32_t unit = pending->order->entity();
  possibleOrders_->issueOrder(pending->order);
  closeCombatAnalysis();
  clearSelection(unit);
}

// The arrow goes even when no attack is shown. The selection is renewed only if an analysis was
// really closed, so a stray cancel leaves it as it is.
void InGameUI::combatCancel()
{
  if (!screen_ || possibleOrders_ == nullptr)
  {
    return;
  }
  if (pathArrow_)
  {
    pathArrow_->clear();
  }
  if (shownAttack() == nullptr)
  {
    return;
  }
  closeCombatAnalysis();
  // The analysis is closed first, so the unit is selected again with no attack pending. A selected
  // entity of -1 becomes 0xFFFFFFFF in the cast, the value the buttons take for no unit.
  selectEntity(static_cast<uint32_t>(possibleOrders_->selectedEntity()), false, false);
}

void InGameUI::cancel()
{
  if (!screen_ || possibleOrders_ == nullptr)
  {
    return;
  }
  // A cancel ends one thing at a time: a facing drag in progress goes first, and an analysed
  // attack is cancelled only when nothing is being dragged.
  if (!facingView_ || !facingView_->isDragging())
  {
    combatCancel();
    return;
  }
  // The drag ends before the unit is selected again, so the selection is not worked out while the
  // facing view still reports dragging.
  facingView_->setDragEntity(FacingView::kNoEntity);
  clearUnitMarks();
  selectEntity(static_cast<uint32_t>(possibleOrders_->selectedEntity()), false, false);
}

} // namespace gameui
