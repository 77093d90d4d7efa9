/*
 * Words the estimated outcome of an attack on a target that has a SpaceDefence component, in a
 * single text panel. show() has describe() build the estimate and its wording, fits the panel to
 * the text and then moves it clear of the rest of the overlay through placeClear(). pendingOrder_
 * remembers the last attack shown, which is how show() tells a new attack from a repeated one;
 * hide() forgets it.
 */
#include "game/gameui/CombatAnalysisTextPanel.h"

#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/components/ComponentType.h"
#include "game/core/Config.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/CombatAnalysisPlacement.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/gameui/StatusLine.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

namespace gameui
{

CombatAnalysisTextPanel::CombatAnalysisTextPanel(
    engine::ui::Layout& panel, core::Config& config, const staticmodel::World& world,
    state::EntityManager& entities, const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
    logic::PositionInfo& positions, logic::EntityInfo& entityInfo, StatusLine* statusLine,
    const SpaceRangedAnalysis& rangedAnalysis, const SpaceCloseAnalysis& closeAnalysis,
    systems::ReplaySystem& replay)
    : panel_(&panel), config_(config), world_(world), entities_(entities), mod_(mod), combatInfo_(combatInfo),
      positions_(positions), entityInfo_(entityInfo), statusLine_(statusLine),
      rangedAnalysis_(rangedAnalysis), closeAnalysis_(closeAnalysis), replay_(replay)
{
  // Both are looked up by name inside the panel, and the code allows for either being null:
  // without the text show() takes no order, without the image only the resizing of the picture is
  // left out.
  text_ = menuui::findNamedText(&panel, "combatAnalysisText");
  image_ = menuui::findNamedImageView(&panel, "imgCombatAnalysis");
  panel.assignVisibility(false);
  // Kept from before any placing, so that each placeClear() starts from the same corner and the
  // panel doesn't drift from one order to the next.
  home_ = panel.readPosition();
}

CombatAnalysisTextPanel::~CombatAnalysisTextPanel() = default;

// Expects a non-null order that is a ranged attack, charge or melee: whatever is neither of the
// first two is cast to a melee order unchecked. show() makes sure of this before calling. The
// result is empty when there is no estimate, when it isn't of the space kind, or when the target
// lacks the SpaceDefence component.
std::optional<std::string> CombatAnalysisTextPanel::describe(const orders::PossibleOrder& entry) const
{
  const orders::Order& order = *entry.order;
  const uint32_t target = CombatAnalysis::attackTarget(order);
  const auto spaceTarget = [&]
  { return entities_.getComponent(target, components::SpaceDefence) != nullptr; };
  if (order.type() == orders::RangedAttack)
  {
    const std::unique_ptr<gamerules::RangedCombat> estimate =
        static_cast<const orders::RangedAttackOrder&>(order).makeCombat(world_, entities_, mod_, combatInfo_,
                                                                        positions_, entityInfo_, replay_);
    // The cast of a null estimate is null again, so one test covers both a missing estimate and
    // one of another kind.
    const auto* space = dynamic_cast<const gamerules::SpaceCombat*>(estimate.get());
    if (space != nullptr && spaceTarget())
    {
      return rangedAnalysis_.describe(*space, world_);
    }
    return std::nullopt;
  }
  const std::shared_ptr<const gamerules::CloseCombat> estimate =
      order.type() == orders::Charge
          ? orders::ChargeOrder::makeCloseCombat(static_cast<const orders::ChargeOrder&>(order), world_,
                                                 entities_, mod_, combatInfo_, positions_, entityInfo_)
          : orders::MeleeOrder::makeCloseCombat(static_cast<const orders::MeleeOrder&>(order), world_,
                                                entities_, mod_, combatInfo_, positions_, entityInfo_);
  const auto* space = dynamic_cast<const gamerules::SpaceCloseCombat*>(estimate.get());
  if (space != nullptr && spaceTarget())
  {
    return closeAnalysis_.describe(*space);
  }
  return std::nullopt;
}

// Returns true when the attack differs from the pending one. A repeat returns false, though its
// text and place are still brought up to date. An entry that is no attack, or a setting that is
// off, leaves the panel and pendingOrder_ as they are.
bool CombatAnalysisTextPanel::show(const std::shared_ptr<orders::PossibleOrder>& entry)
{
  bool changed = false;
  const int32_t type = entry != nullptr && entry->order != nullptr ? entry->order->type() : -1;
  const bool attack = type == orders::RangedAttack || type == orders::Charge || type == orders::Melee;
  if (text_ != nullptr && attack && config_.getBool("combat-analysis-enabled"))
  {
    // Must be worked out before pendingOrder_ is replaced below, or each order would be compared
    // with itself.
    changed = pendingOrder_ == nullptr || !entry->order->equals(*pendingOrder_->order);
    if (const std::optional<std::string> outcome = describe(*entry))
    {
      text_->replaceText(*outcome);
    }
    else if (type == orders::Melee)
    {
      text_->replaceText("");
    }
    pendingOrder_ = entry;
    panel_->assignVisibility(true);
    const engine::Vector2F padding = mod_.combatAnalysisPadding();
    // Measured after the text was replaced, as the panel takes its size from it. A text of 200 by
    // 60 with a padding of 20 by 10 makes a panel of 220 by 70, with the text set at (10, 5), half
    // the padding on each side.
    const engine::Extent2F size = text_->readContentExtent();
    const engine::Extent2F panelSize(size.width + padding.x, size.height + padding.y);
    panel_->assignContentExtent(panelSize);
    if (image_ != nullptr)
    {
      image_->assignContentExtent(panelSize);
    }
    text_->assignPositionXY(padding.x / 2, padding.y / 2);
    placeClear(panelSize);
  }
  // The name background gives way to a newly shown attack and is back for anything else, a repeat
  // of the same attack included.
  setNameBackgroundVisible(!changed);
  return changed;
}

void CombatAnalysisTextPanel::placeClear(const engine::Extent2F& size)
{
  const engine::Node* overlay = panel_->readParent();
  if (overlay == nullptr)
  {
    return;
  }
  const engine::Extent2F extent = overlay->readContentExtent();
  const AnalysisBox area = windowArea(extent);
  // The panel is already visible by now, so it has to be skipped or it would count as an obstacle
  // to itself.
  const std::vector<AnalysisBox> obstacles = overlayDrawnBoxes(*overlay, {panel_.get()});
  // The units aren't considered here: the list of soft obstacles is empty.
  panel_->assignPosition(clearPlace(home_, size, area, obstacles, {}));
}

void CombatAnalysisTextPanel::hide()
{
  if (text_ != nullptr)
  {
    text_->replaceText("");
  }
  panel_->assignVisibility(false);
  // With the order forgotten, showing the same attack again counts as new and returns true.
  pendingOrder_.reset();
  setNameBackgroundVisible(true);
}

// The status line is optional; without one the call does nothing.
void CombatAnalysisTextPanel::setNameBackgroundVisible(bool visible)
{
  if (statusLine_ != nullptr)
  {
    statusLine_->setNameBackgroundVisible(visible);
  }
}

} // namespace gameui
