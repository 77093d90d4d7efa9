/*
 * Turns a possible attack order into a combat estimate, hands it to a pair of views, one for each
 * side, and places these around the two units on screen. show() checks the order, builds the
 * estimate, picks the sides, fills the views and keeps the order in pendingOrder_; placeViews()
 * can then run again whenever the screen positions change, and hide() ends it. pendingOrder_ is
 * the shared state: while it is null, placing, tapping and hiding do nothing. Whether the outside
 * texts show is kept in the config, so a tap writes the setting and a config listener updates the
 * views.
 */
#include "game/gameui/CombatAnalysis.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Widget.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/CloseCombat.h"
#include "game/gamerules/RangedCombat.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/CombatAnalysisPlacement.h"
#include "game/gameui/EndTurnButton.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace gameui
{

namespace
{
constexpr const char* kAnalysisEnabledSetting = "combat-analysis-enabled";
constexpr const char* kAnalysisShowTextSetting = "combat-analysis-show-text";

// Applies to ranged attacks alone: show() lets charges and melees through without asking for the
// era.
bool rangedAnalysisShown(const staticmodel::Mod& mod)
{
  return mod.era() != staticmodel::Era::Ancient && mod.era() != staticmodel::Era::Renaissance;
}

// Accepts null, so that showControls() can pass on buttons the constructor was given as null
// pointers.
void setShown(engine::Node* node, bool on)
{
  if (node != nullptr)
  {
    node->assignVisibility(on);
  }
}

// Takes the node's position as its lower left corner, the way placeView() sets it. Points on the
// edges count as inside, and the point must be in the same screen coordinates as the panel.
bool containsPoint(const engine::Node& node, const engine::Vector2F& point)
{
  const engine::Vector2F& at = node.readPosition();
  const engine::Extent2F& size = node.readContentExtent();
  return point.x >= at.x && point.x <= at.x + size.width && point.y >= at.y && point.y <= at.y + size.height;
}
} // namespace

// The casts are unchecked: they rely on type() naming the real class of the order. A new kind of
// attack needs its own case here, or its target comes back as 0xFFFFFFFF.
uint32_t CombatAnalysis::attackTarget(const orders::Order& order)
{
  switch (order.type())
  {
  case orders::RangedAttack:
    return static_cast<const orders::RangedAttackOrder&>(order).targetEntity();
  case orders::Charge:
    return static_cast<const orders::ChargeOrder&>(order).targetEntity();
  case orders::Melee:
    return static_cast<const orders::MeleeOrder&>(order).targetEntity();
  default:
    return 0xFFFFFFFF;
  }
}

CombatAnalysis::CombatAnalysis(std::unique_ptr<ShootingModifierView> attackerShootingView,
                               std::unique_ptr<ShootingModifierView> defenderShootingView,
                               std::unique_ptr<CloseCombatModifierView> attackerCloseView,
                               std::unique_ptr<CloseCombatModifierView> defenderCloseView,
                               core::Config& config, logic::PositionInfo& positions,
                               logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                               const staticmodel::Mod& mod, state::EntityManager& entities,
                               CameraHandler& camera, engine::Sprite& leftArrow, engine::Sprite& rightArrow,
                               float screenMargin, engine::ui::Button* selectOffMapButton,
                               engine::ui::Button* confirmButton, engine::ui::Button* cancelButton,
                               EndTurnButton& endTurnButton, engine::ui::Button* mainMenuButton,
                               const staticmodel::World& world, systems::ReplaySystem& replay)
    : attackerShootingView_(std::move(attackerShootingView)),
      defenderShootingView_(std::move(defenderShootingView)),
      attackerCloseView_(std::move(attackerCloseView)), defenderCloseView_(std::move(defenderCloseView)),
      config_(config), positions_(positions), combatInfo_(combatInfo), entityInfo_(entityInfo), mod_(mod),
      entities_(entities), camera_(camera), leftArrow_(&leftArrow), rightArrow_(&rightArrow), world_(world),
      endTurnButton_(endTurnButton), replay_(replay), screenMargin_(screenMargin),
      selectOffMapButton_(selectOffMapButton), confirmButton_(confirmButton), cancelButton_(cancelButton),
      mainMenuButton_(mainMenuButton)
{
  // No controls listener can be set yet, so this first hiding is told to nobody.
  showControls(false);
  config_.addListener(kAnalysisShowTextSetting, this, [this](const std::string&) { applyShowText(); });
  for (engine::ui::Widget* panel : panelWidgets())
  {
    // The panel takes the clicks made on it, so that none reaches the map drawn beneath it.
    panel->assignTouchEnabled(true);
    panel->setTouchCallback(
        [this](engine::Ref*, engine::ui::Widget::TouchEventType kind)
        {
          // A click counts when the touch ends, and only while an order is pending, so a touch
          // that ends after hide() leaves the setting alone.
          if (kind == engine::ui::Widget::TouchEventType::Ended && pendingOrder_ != nullptr)
          {
            switchTexts();
          }
        });
  }
}

CombatAnalysis::~CombatAnalysis()
{
  // The panels belong to the window and may outlive the analysis.
  for (engine::ui::Widget* panel : panelWidgets())
  {
    // Each callback captured this, as did the config listener removed below; left in place, a
    // later click or setting change would call into a destroyed object. The views are members and
    // still alive in this body, so their panels can still be reached.
    panel->setTouchCallback(nullptr);
  }
  config_.removeListener(kAnalysisShowTextSetting, this);
}

std::vector<engine::ui::Widget*> CombatAnalysis::panelWidgets() const
{
  std::vector<engine::ui::Widget*> panels;
  for (const ModifierView* view :
       std::initializer_list<const ModifierView*>{attackerShootingView_.get(), defenderShootingView_.get(),
                                                  attackerCloseView_.get(), defenderCloseView_.get()})
  {
    // A missing view, or a root that is no widget, gives null and is passed over. Views may share
    // one root, hence the search before adding it.
    auto* panel = view != nullptr ? dynamic_cast<engine::ui::Widget*>(view->rootNode()) : nullptr;
    if (panel != nullptr && std::find(panels.begin(), panels.end(), panel) == panels.end())
    {
      panels.push_back(panel);
    }
  }
  return panels;
}

// Only writes the setting. The views follow through applyShowText(), which the constructor
// registered as the listener for it, so a change made elsewhere in the config takes the same path
// as a tap.
void CombatAnalysis::switchTexts()
{
  config_.setBool(kAnalysisShowTextSetting, !config_.getBool(kAnalysisShowTextSetting));
}

// Puts each view on the outer side of its unit, so that the two stand apart. With the attacker at
// x 5 and the target at x 8, the attacker's view goes left and the defender's right; at equal x
// the attacker still gets the left.
void CombatAnalysis::sideFlags(uint32_t unit, uint32_t target)
{
  const engine::Vector3F a = positions_.positionOf(unit);
  const engine::Vector3F d = positions_.positionOf(target);
  attackerOnLeft_ = a.x <= d.x;
  defenderOnLeft_ = a.x > d.x;
  // A unit off the map fires from the off-map button: both views go to the side away from it.
  if (selectOffMapButton_ && world_.hexAtPosition(a) == nullptr)
  {
    // Both flags get the same value here: a button at x 900 sends both views to the left, one at x
    // 40 sends both to the right.
    attackerOnLeft_ = defenderOnLeft_ = selectOffMapButton_->readPositionX() > 200.0f;
  }
}

// Each return of false comes before any view, side flag or pendingOrder_ is touched, so an
// analysis already on screen stays as it was. Callers can't take false to mean that nothing is
// shown.
bool CombatAnalysis::show(const std::shared_ptr<orders::PossibleOrder>& entry)
{
  if (entry == nullptr || entry->order == nullptr || !config_.getBool(kAnalysisEnabledSetting))
  {
    return false;
  }
  const orders::Order& order = *entry->order;
  const int32_t type = order.type();
  if (type != orders::RangedAttack && type != orders::Charge && type != orders::Melee)
  {
    return false;
  }
  if (type == orders::RangedAttack && !rangedAnalysisShown(mod_))
  {
    return false;
  }
  // Orders are compared by content, not by pointer, so a newly built entry for the same attack
  // still counts as the one shown.
  if (pendingOrder_ != nullptr && order.equals(*pendingOrder_->order))
  {
    return false;
  }
  const bool showText = config_.getBool(kAnalysisShowTextSetting);
  const uint32_t target = attackTarget(order);
  if (type == orders::RangedAttack)
  {
    const std::unique_ptr<gamerules::RangedCombat> estimate =
        static_cast<const orders::RangedAttackOrder&>(order).makeCombat(world_, entities_, mod_, combatInfo_,
                                                                        positions_, entityInfo_, replay_);
    if (estimate == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "CombatAnalysis: Did not create a ranged combat.");
      return false;
    }
    // The flags must be set before the views are filled, since each view is told its side, and
    // placeViews() reads the same flags later.
    sideFlags(order.entity(), target);
    attackerShootingView_->show(*entry, *estimate, world_, attackerOnLeft_);
    attackerShootingView_->setTextVisible(showText);
    defenderShootingView_->show(*entry, *estimate, world_, defenderOnLeft_);
    defenderShootingView_->setTextVisible(showText);
    // A close-combat analysis shown before leaves the screen.
    if (hasCloseViews())
    {
      attackerCloseView_->hide();
      defenderCloseView_->hide();
    }
  }
  else
  {
    // Without the close views a charge or melee can't be explained, while ranged attacks still
    // work.
    if (!hasCloseViews())
    {
      return false;
    }
    const std::shared_ptr<const gamerules::CloseCombat> estimate =
        type == orders::Charge
            ? orders::ChargeOrder::makeCloseCombat(static_cast<const orders::ChargeOrder&>(order), world_,
                                                   entities_, mod_, combatInfo_, positions_, entityInfo_)
            : orders::MeleeOrder::makeCloseCombat(static_cast<const orders::MeleeOrder&>(order), world_,
                                                  entities_, mod_, combatInfo_, positions_, entityInfo_);
    if (estimate == nullptr)
    {
      return false;
    }
    sideFlags(order.entity(), target);
    attackerCloseView_->show(*entry, *estimate, world_, attackerOnLeft_);
    attackerCloseView_->setTextVisible(showText);
    defenderCloseView_->show(*entry, *estimate, world_, defenderOnLeft_);
    defenderCloseView_->setTextVisible(showText);
    attackerShootingView_->hide();
    defenderShootingView_->hide();
  }
  // Stored before the controls change, because the controls listener may ask for pendingOrder(),
  // and placeViews() returns at once while it is null.
  pendingOrder_ = entry;
  // The confirm and cancel buttons take their places first: the views keep clear of them.
  showControls(true);
  placeViews();
  return true;
}

void CombatAnalysis::placeViews()
{
  if (pendingOrder_ == nullptr)
  {
    return;
  }
  const orders::Order& order = *pendingOrder_->order;
  const uint32_t target = attackTarget(order);
  // Both lists describe one round of placing. Boxes left from an earlier round would push the
  // panels away from places that are free again.
  placedPanels_.clear();
  unitBoxes_.clear();
  // A view with nothing to show stays hidden, and so does its arrow; the extents are those of the shown.
  leftTextExtent_ = 0.0f;
  rightTextExtent_ = 0.0f;
  // showControls(true) has just shown both arrows; placeView() brings back those that end up
  // touching their panel.
  leftArrow_->assignVisibility(false);
  rightArrow_->assignVisibility(false);
  engine::Vector2F tile(mod_.tileSize().width, mod_.tileSize().height);
  camera_.worldVectorToScreen(tile);
  // Both unit boxes must be complete before the first view is placed, so that the attacker's panel
  // also keeps off the target. A tile of 64 by 48 on screen, centred at (300, 200), gives the box
  // 268, 176, 332, 224. The sizes go through abs, as a converted vector may come out negative.
  for (const uint32_t unit : {order.entity(), target})
  {
    const engine::Vector3F p = positions_.positionOf(unit);
    engine::Vector2F at(p.x * mod_.hexSize().width, p.y * mod_.hexSize().height);
    camera_.worldToScreen(at);
    const float halfWidth = std::abs(tile.x) / 2;
    const float halfHeight = std::abs(tile.y) / 2;
    unitBoxes_.push_back({at.x - halfWidth, at.y - halfHeight, at.x + halfWidth, at.y + halfHeight});
  }
  if (order.type() == orders::RangedAttack)
  {
    // The attacker's panel is placed first and recorded in placedPanels_, so it is the defender's
    // panel that gives way when both want the same room.
    placeView(*attackerShootingView_, order.entity(), attackerOnLeft_);
    placeView(*defenderShootingView_, target, defenderOnLeft_);
  }
  else if (hasCloseViews())
  {
    placeView(*attackerCloseView_, order.entity(), attackerOnLeft_);
    placeView(*defenderCloseView_, target, defenderOnLeft_);
  }
}

engine::Vector2F CombatAnalysis::clearOfOverlay(const engine::Node& panel, const engine::Vector2F& preferred)
{
  const engine::Node* overlay = panel.readParent();
  if (overlay == nullptr)
  {
    return preferred;
  }
  // The analysis's own panels and arrows are skipped, or a panel would avoid the place where it
  // stood before. Panels already placed in this round come back in through placedPanels_, at their
  // new places.
  std::vector<const engine::Node*> skip{attackerShootingView_->rootNode(), defenderShootingView_->rootNode(),
                                        leftArrow_.get(), rightArrow_.get()};
  if (hasCloseViews())
  {
    skip.push_back(attackerCloseView_->rootNode());
    skip.push_back(defenderCloseView_->rootNode());
  }
  std::vector<AnalysisBox> obstacles = overlayDrawnBoxes(*overlay, skip);
  obstacles.insert(obstacles.end(), placedPanels_.begin(), placedPanels_.end());
  engine::Extent2F extent = overlay->readContentExtent();
  // An overlay that has no size of its own would leave no area to place in, so the visible size of
  // the window stands in.
  if (extent.width <= 0.0f || extent.height <= 0.0f)
  {
    extent = engine::Director::singleton()->readVisibleSize();
  }
  const AnalysisBox area = windowArea(extent);
  const engine::Extent2F size = panel.readContentExtent();
  const engine::Vector2F at = clearPlace(preferred, size, area, obstacles, unitBoxes_);
  // Recorded for the panels placed after this one. This makes the order of the calls matter.
  placedPanels_.push_back({at.x, at.y, at.x + size.width, at.y + size.height});
  return at;
}

void CombatAnalysis::placeView(ModifierView& view, uint32_t entity, bool onLeft)
{
  engine::Node* root = view.rootNode();
  // Leaving here keeps the arrow hidden and the text extent at 0, as placeViews() has set them.
  if (!root->readVisibility())
  {
    return;
  }
  const engine::Vector3F p = positions_.positionOf(entity);
  const engine::Extent2F size = root->readContentExtent();
  const engine::Extent2F& hex = mod_.hexSize();
  engine::Vector2F screen(p.x * hex.width, p.y * hex.height);
  camera_.worldToScreen(screen);
  engine::Vector2F tile(mod_.tileSize().width, mod_.tileSize().height);
  camera_.worldVectorToScreen(tile);
  // The distance from the unit's centre to the panel's near edge: half a tile plus an arrow's
  // width. With a tile of 64, an arrow of 20, a unit at x 400 and a panel 150 wide, f is 52: on
  // the left the panel starts at 198 and ends at 348, where the arrow stands; on the right both
  // stand at 452.
  const float f = tile.x / 2 + leftArrow_->readContentExtent().width;

  float viewX = 0.0f;
  engine::Sprite* arrow = nullptr;
  float arrowX = 0.0f;
  if (onLeft)
  {
    viewX = screen.x - std::nearbyint(f + size.width);
    arrow = rightArrow_.get();
    arrowX = screen.x - f;
  }
  else
  {
    viewX = screen.x + std::nearbyint(f);
    arrow = leftArrow_.get();
    arrowX = screen.x + f;
  }
  const float arrowY = screen.y;
  float viewY = screen.y;
  // An attacker off the map has its panel beside the off-map button instead. The arrow keeps the
  // position worked out from the unit.
  if (world_.hexAtPosition(p) == nullptr && view.isAttacker() && selectOffMapButton_)
  {
    viewX = selectOffMapButton_->readPositionX() + selectOffMapButton_->readContentExtent().width;
    viewY = selectOffMapButton_->readPositionY();
  }
  arrow->assignPositionXY(arrowX, arrowY);
  viewY -= std::nearbyint(size.height / 2);

  const float a = std::ceil(arrow->readContentExtent().height / 2);
  const float m = screenMargin_;
  const float visibleHeight = engine::Director::singleton()->readVisibleSize().height;
  // Keeps the panel within the margin, but lets it go past the margin to stay level with the
  // arrow. With a margin of 20, the arrow at y 15 and half its height 8, the panel's bottom goes
  // to 7 rather than 20. The branch for the top mirrors this.
  if (viewY < m)
  {
    viewY = std::min(m, arrowY - a);
  }
  else if (viewY + size.height > visibleHeight - m)
  {
    viewY = std::max(visibleHeight - m - size.height, arrowY + a - size.height);
  }
  // Beside the unit unless that covers the bars, the other panels or the other unit, or leaves the window.
  const engine::Vector2F at = clearOfOverlay(*root, engine::Vector2F(viewX, viewY));
  // A panel pushed sideways (off its unit, or in from the window's edge) would have the arrow stand on
  // its texts.
  const bool besideUnit = std::fabs(at.x - viewX) < 0.5f;
  viewX = at.x;
  viewY = at.y;
  root->assignPositionXY(viewX, viewY);
  // The arrow points at the unit from the panel's edge: a panel moved away from its unit goes without.
  const engine::Extent2F arrowSize = arrow->readContentExtent();
  // The arrow's position is taken as its centre. The 2 points added all round let an arrow that
  // just touches the panel pass the overlap test, which ignores overlaps of up to half a point.
  const AnalysisBox arrowBox{arrowX - arrowSize.width / 2 - 2.0f, arrowY - arrowSize.height / 2 - 2.0f,
                             arrowX + arrowSize.width / 2 + 2.0f, arrowY + arrowSize.height / 2 + 2.0f};
  arrow->assignVisibility(besideUnit &&
                          arrowBox.overlaps({viewX, viewY, viewX + size.width, viewY + size.height}));

  if (onLeft)
  {
    // Taken from the final place of the panel, so it must come after clearOfOverlay(). The outer
    // edge, outside text included, is turned back into world points and divided by the hex width
    // to give map units.
    engine::Vector2F edge(viewX - view.outsideTextWidth(), 0.0f);
    camera_.screenToWorld(edge);
    leftTextExtent_ = edge.x / hex.width;
  }
  else
  {
    engine::Vector2F edge(viewX + size.width + view.outsideTextWidth(), 0.0f);
    camera_.screenToWorld(edge);
    rightTextExtent_ = edge.x / hex.width;
  }
}

void CombatAnalysis::showControls(bool on)
{
  setShown(leftArrow_.get(), on);
  setShown(rightArrow_.get(), on);
  setShown(confirmButton_.get(), on);
  setShown(cancelButton_.get(), on);
  endTurnButton_.setVisible(!on);
  setShown(mainMenuButton_.get(), !on);
  // Told last, so that the listener finds the buttons already switched.
  if (controlsListener_)
  {
    controlsListener_(on);
  }
}

void CombatAnalysis::hide()
{
  if (pendingOrder_ == nullptr)
  {
    return;
  }
  // Cleared first, so that the controls listener, called at the end, finds no pending order and
  // text extents of 0.
  pendingOrder_.reset();
  attackerShootingView_->hide();
  defenderShootingView_->hide();
  if (hasCloseViews())
  {
    attackerCloseView_->hide();
    defenderCloseView_->hide();
  }
  leftTextExtent_ = 0.0f;
  rightTextExtent_ = 0.0f;
  showControls(false);
}

engine::Node* CombatAnalysis::shownPanel(bool attacker) const
{
  // The shooting view is asked first and wins if both kinds are visible. Its panel is taken as
  // present, while the close view may be null.
  const ShootingModifierView& shooting = attacker ? *attackerShootingView_ : *defenderShootingView_;
  if (shooting.rootNode()->readVisibility())
  {
    return shooting.rootNode();
  }
  const CloseCombatModifierView* close = attacker ? attackerCloseView_.get() : defenderCloseView_.get();
  if (close != nullptr && close->rootNode()->readVisibility())
  {
    return close->rootNode();
  }
  return nullptr;
}

bool CombatAnalysis::handleTap(const engine::Vector2F& mapPoint)
{
  if (pendingOrder_ == nullptr)
  {
    return false;
  }
  // Copied because worldToScreen() changes its argument in place; the panels are compared in
  // screen points.
  engine::Vector2F point = mapPoint;
  camera_.worldToScreen(point);
  for (const bool attacker : {true, false})
  {
    const engine::Node* panel = shownPanel(attacker);
    if (panel != nullptr && containsPoint(*panel, point))
    {
      // Returns after the first hit: where the panels overlap, a second switch would undo the
      // first.
      switchTexts();
      return true;
    }
  }
  return false;
}

// May run while nothing is shown: the views take the new state and placeViews() returns at once.
void CombatAnalysis::applyShowText()
{
  const bool on = config_.getBool(kAnalysisShowTextSetting);
  attackerShootingView_->setTextVisible(on);
  defenderShootingView_->setTextVisible(on);
  if (hasCloseViews())
  {
    attackerCloseView_->setTextVisible(on);
    defenderCloseView_->setTextVisible(on);
  }
  // The views' panels took in or let go of their texts: they are placed again for their new widths.
  placeViews();
}

} // namespace gameui
