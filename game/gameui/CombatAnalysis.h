#pragma once
// The combat analysis beside the two units of an attack before it is given: the attacker's and the
// defender's modifier panels, each with an arrow at its unit, while the confirm and cancel buttons
// stand in for the end-turn and main-menu buttons. A tap on a panel switches its outside texts.

#include "game/gameui/CloseCombatModifierView.h"
#include "game/gameui/CombatAnalysisPlacement.h"
#include "game/gameui/ShootingModifierViews.h"
#include "game/mapview/MaskSprites.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace core
{
class Config;
}
namespace engine
{
class Sprite;
namespace ui
{
class Button;
class Widget;
} // namespace ui
} // namespace engine
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace orders
{
class Order;
struct PossibleOrder;
} // namespace orders
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace systems
{
class ReplaySystem;
}

namespace gameui
{

class CameraHandler;
class EndTurnButton;

class CombatAnalysis
{
public:
  // The unit an attack order strikes (ranged attack, charge or melee); 0xFFFFFFFF for other orders.
  static uint32_t attackTarget(const orders::Order& order);

  // Takes the views (the close ones both null, or both given); the sprites and buttons are kept
  // alive. The confirm and cancel buttons and the arrows are hidden at once.
  CombatAnalysis(std::unique_ptr<ShootingModifierView> attackerShootingView,
                 std::unique_ptr<ShootingModifierView> defenderShootingView,
                 std::unique_ptr<CloseCombatModifierView> attackerCloseView,
                 std::unique_ptr<CloseCombatModifierView> defenderCloseView, core::Config& config,
                 logic::PositionInfo& positions, logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                 const staticmodel::Mod& mod, state::EntityManager& entities, CameraHandler& camera,
                 engine::Sprite& leftArrow, engine::Sprite& rightArrow, float screenMargin,
                 engine::ui::Button* selectOffMapButton, engine::ui::Button* confirmButton,
                 engine::ui::Button* cancelButton, EndTurnButton& endTurnButton,
                 engine::ui::Button* mainMenuButton, const staticmodel::World& world,
                 systems::ReplaySystem& replay);
  ~CombatAnalysis();
  CombatAnalysis(const CombatAnalysis&) = delete;
  CombatAnalysis& operator=(const CombatAnalysis&) = delete;

  // True when the analysis now shows this order; false when it shows nothing new (the setting is off,
  // the order is no attack it explains, it has no estimate, or it is the order already shown: the
  // confirming second tap).
  bool show(const std::shared_ptr<orders::PossibleOrder>& order);
  void hide();
  std::shared_ptr<orders::PossibleOrder> pendingOrder() const { return pendingOrder_; }
  // Told after the analysis shows or hides its controls (true while an attack is shown).
  void setControlsListener(std::function<void(bool)> listener) { controlsListener_ = std::move(listener); }
  // A tap at a map-layer point; true when it fell on a shown panel (which switches the outside texts).
  // The panels take the clicks made on them themselves; a tap the map was given there (a panel just
  // shown takes no touch before it was on screen) is answered the same and goes no further.
  bool handleTap(const engine::Vector2F& mapPoint);
  // Places the shown views again at their units (after the camera moved).
  void placeViews();
  // How far (map units) the views' outside texts reach left and right; 0 while hidden.
  float leftTextExtent() const { return leftTextExtent_; }
  float rightTextExtent() const { return rightTextExtent_; }

  bool attackerOnLeft() const { return attackerOnLeft_; }
  bool defenderOnLeft() const { return defenderOnLeft_; }
  ShootingModifierView& attackerShootingView() const { return *attackerShootingView_; }
  ShootingModifierView& defenderShootingView() const { return *defenderShootingView_; }
  CloseCombatModifierView* attackerCloseView() const { return attackerCloseView_.get(); }
  CloseCombatModifierView* defenderCloseView() const { return defenderCloseView_.get(); }

private:
  bool hasCloseViews() const { return attackerCloseView_ != nullptr && defenderCloseView_ != nullptr; }
  void sideFlags(uint32_t unit, uint32_t target);
  void placeView(ModifierView& view, uint32_t entity, bool onLeft);
  // The panel's corner nearest the preferred one that keeps it inside the overlay and clear of what the
  // overlay draws, the panels placed before it and (where it can) the two units.
  engine::Vector2F clearOfOverlay(const engine::Node& panel, const engine::Vector2F& preferred);
  void showControls(bool on);
  void applyShowText();
  // Shows or hides the panels' outside texts, the other way from now.
  void switchTexts();
  // The views' panels that are widgets (each once).
  std::vector<engine::ui::Widget*> panelWidgets() const;
  // The shown panel of one side: its shooting view's, else its close view's; null when none shows.
  engine::Node* shownPanel(bool attacker) const;

  std::unique_ptr<ShootingModifierView> attackerShootingView_;
  std::unique_ptr<ShootingModifierView> defenderShootingView_;
  std::unique_ptr<CloseCombatModifierView> attackerCloseView_;
  std::unique_ptr<CloseCombatModifierView> defenderCloseView_;
  core::Config& config_;
  logic::PositionInfo& positions_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  CameraHandler& camera_;
  RetainedRef<engine::Sprite> leftArrow_;
  RetainedRef<engine::Sprite> rightArrow_;
  const staticmodel::World& world_;
  EndTurnButton& endTurnButton_;
  systems::ReplaySystem& replay_;
  float screenMargin_;
  std::shared_ptr<orders::PossibleOrder> pendingOrder_;
  std::function<void(bool)> controlsListener_;
  bool attackerOnLeft_ = false;
  bool defenderOnLeft_ = false;
  // The boxes of the panels placed so far and of the two units, while the views are placed.
  std::vector<AnalysisBox> placedPanels_;
  std::vector<AnalysisBox> unitBoxes_;
  float leftTextExtent_ = 0.0f;
  float rightTextExtent_ = 0.0f;
  RetainedRef<engine::ui::Button> selectOffMapButton_;
  RetainedRef<engine::ui::Button> confirmButton_;
  RetainedRef<engine::ui::Button> cancelButton_;
  RetainedRef<engine::ui::Button> mainMenuButton_;
};

} // namespace gameui
