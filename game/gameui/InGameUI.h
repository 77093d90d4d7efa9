#pragma once
// The battle screen's controller: it ties the window "map-overlay" (the heads-up display over the map)
// and the map layers to the game state, keeps the selected unit and the orders it may be given,
// registers the commands through which buttons, keys and scripts act on the screen, and advances its
// views once per frame. One object serves the whole run; the game flow attaches it to each loaded
// world, has it lay out the overlay whenever that window opens, and detaches it when the game closes.
//
// Headless games have no screen: an object made without one (the default constructor) registers
// nothing and every operation does nothing. The windowed program prepares the screen once the game's
// services exist (prepareScreen).

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "game/gameui/EndTurnButton.h"
#include "game/gameui/NotificationView.h"
#include "game/gameui/PulseValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace art
{
class FrameAnimationManager;
class Frames;
} // namespace art
namespace core
{
class Config;
class PlayerManager;
} // namespace core
namespace engine
{
class Node;
class Sprite;
namespace ui
{
class Text;
class Widget;
} // namespace ui
struct Touch;
class Vector2F;
} // namespace engine
namespace logic
{
class CombatInfo;
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic
namespace gamerules
{
class EraFactory;
}
namespace menuui
{
class WindowManager;
}
namespace orders
{
class PossibleOrders;
struct PossibleOrder;
} // namespace orders
namespace scripting
{
class CommandManager;
class EventManager;
class Timer;
} // namespace scripting
namespace state
{
class EntityManager;
}
namespace sound
{
class SoundManager;
}
namespace staticmodel
{
class Mod;
class RangedWeaponSpec;
class World;
} // namespace staticmodel
namespace staticview
{
class WorldRepresentation;
}
namespace systems
{
class NonRuleRandom;
class ReplaySystem;
} // namespace systems
namespace z2d::utils
{
class OnMapDiagnostics;
class ShaderManager;
} // namespace z2d::utils
namespace wincontrollers
{
class TooltipCollection;
}

namespace gameui
{

class CameraHandler;
class EventLogView;
// HUD views (losses meters, action points, side flags, supply icons, terrain view, status line).
class ActionPointsView;
class LossesMeterCollection;
class PhasingSideFlag;
class StatusLine;
class SupplyPointIcons;
class TerrainView;
class FacingView;
class LossExpectationMarkers;
class OffScreenUnitArrow;
class PathArrow;
class SelectionRing;
class FogOfWar;
class HexHighlight;
class ScenarioInfoPanel;
class UnitPanels;
// Area outline and radar dots.
class AreaOutline;
class RadarDots;
// Deployment view.
class DeploymentView;
// The order, weapon, cargo and information buttons of the overlay.
class CargoButtons;
class FormationButton;
class ForceMarchButton;
class JoinButtons;
class LeaderButtons;
class LoadIntoTransportButton;
class ObjectivesButton;
class RallyButton;
class SelectedUnitInfo;
class SelectedUnitPanel;
class SelectOffMapButton;
class WeaponButtons;
// Combat analysis: the modifier panels, the text panel and the on-screen switch.
class CombatAnalysis;
class CombatAnalysisTextPanel;
class CombatAnalysisToggle;
class SpaceCloseAnalysis;
class SpaceRangedAnalysis;

// A tutorial highlight sprite of the overlay that pulses with the screen's pulse while it is shown. It
// keeps the sprite alive: the overlay window may close before the highlight is dropped.
class PulseHighlight
{
public:
  // The sprite's x and y scales are multiplied by the interface scale.
  PulseHighlight(engine::Sprite& sprite, const PulseValue& pulse, float interfaceScale);
  ~PulseHighlight();
  PulseHighlight(const PulseHighlight&) = delete;
  PulseHighlight& operator=(const PulseHighlight&) = delete;

  // While the sprite is visible its opacity follows the pulse (value x 255, to the nearest integer).
  void refresh();
  engine::Sprite& sprite() const { return sprite_; }

private:
  engine::Sprite& sprite_;
  const PulseValue& pulse_;
};

class InGameUI
{
public:
  // What the screen works with: the game's services and the program's map layers and art.
  struct Screen
  {
    const staticmodel::Mod& mod;
    state::EntityManager& entities;
    // The third map-layer node (hex highlights and markers) and the eleventh (fog of war).
    engine::Node& highlightLayer;
    engine::Node& fogLayer;
    z2d::utils::ShaderManager& shaders;
    scripting::CommandManager& commands;
    scripting::EventManager& events;
    core::PlayerManager& players;
    menuui::WindowManager& windows;
    CameraHandler& camera;
    logic::CombatInfo& combatInfo;
    logic::EntityInfo& entityInfo;
    logic::PositionInfo& positions;
    // Sprites drawn on the map, and those of the heads-up display (whose scale is the interface's).
    const art::Frames& mapFrames;
    const art::Frames& interfaceFrames;
    core::Config& config;
    scripting::Timer& timer;
    systems::ReplaySystem& replay;
    EventLogView& eventLog;
    art::FrameAnimationManager& frameAnimations;
    // The fog's drifting patches.
    systems::NonRuleRandom& random;
    // The end of the battle's "victory" and "defeat"; null where the game has no sound.
    sound::SoundManager* sounds = nullptr;
    // Map markers: the fourth and fifth map-layer nodes (path arrows: outlines, then bodies), the tenth
    // (loss-expectation markers) and the move rules that plan a hovered move's path. A screen without
    // them draws no path arrows or loss markers.
    engine::Node* pathArrowLayer = nullptr;
    engine::Node* pathArrowTopLayer = nullptr;
    engine::Node* lossMarkerLayer = nullptr;
    logic::MoveInfo* moveInfo = nullptr;
    // Combat analysis: the era's factory (which shooting-modifier view) and the space-era outcome texts.
    // Without them the screen makes its own from the mod.
    const gamerules::EraFactory* eraFactory = nullptr;
    const SpaceRangedAnalysis* spaceRangedAnalysis = nullptr;
    const SpaceCloseAnalysis* spaceCloseAnalysis = nullptr;
    // Area outline and radar dots: the twelfth map-layer node (radar dots); a screen without it draws none.
    engine::Node* radarDotLayer = nullptr;
  };

  // Target hex to the possible orders a tap there gives, in insertion order per hex (the hex
  // highlight's own table type).
  using TargetOrders = std::multimap<int32_t, std::shared_ptr<orders::PossibleOrder>>;

  // The 19 overlay sprites that pulse while shown, in the order they are visited.
  static const std::vector<std::string>& pulseHighlightNames();

  // A screen that is not prepared: nothing is registered and every operation does nothing.
  InGameUI();
  virtual ~InGameUI();
  InGameUI(const InGameUI&) = delete;
  InGameUI& operator=(const InGameUI&) = delete;

  // Builds the screen over the game's services, once: stores them, makes the marker node under the
  // highlight layer, subscribes the screen's events and registers its commands. In the Modern era the
  // setting "combat-analysis-enabled" is switched off. False when already prepared.
  bool prepareScreen(const Screen& screen);
  // Unregisters the screen's commands and events, drops its views and forgets the services; done before
  // the services go (and by the destructor when still prepared). Afterwards every operation does
  // nothing.
  void releaseScreen();
  bool isPrepared() const { return screen_.has_value(); }

  // The binding to one battle, called by the game flow. The sheets the screen needs are added while a
  // game loads; then the loaded world is attached, the open "map-overlay" window laid out, and at the
  // end of the game the world is detached.
  virtual void collectResources(std::set<std::string>& sheets) const;
  virtual void attachWorld(const staticmodel::World& world,
                           const staticview::WorldRepresentation* terrainArt);
  virtual void layOutOverlay();
  // A saved game has been loaded and its window laid out: no turn starts, so the screen takes up the
  // turn where the save left it (the listed side, its buttons, the units that can still act).
  virtual void gameLoaded();
  virtual void detachWorld();
  // Opens the objectives window, cancelling a pending request to open it.
  virtual void showObjectives();
  // Rereads the status line ("Replay in progress..." while the opponent's steps replay).
  virtual void refreshStatusLine();

  // Once per frame, from the input handler: the fog when what the listed side sees changed, the pulse,
  // and every view that moves with time.
  virtual void update(float dt);

  // Hooks of the overlay window's controller: a control's text changed its height, a control was shown
  // or hidden, a drag over the overlay (true when a panel took it).
  virtual void overlayControlResized(engine::ui::Text* control, float newHeight);
  virtual void overlayControlVisibilityChanged(engine::Node* control);
  virtual bool scrollOverlay(const engine::Vector2F& delta, const engine::Vector2F& touch);
  // The map overlay's tool tips are going with its window (the views of its buttons may outlive it).
  void forgetOverlayTooltips(const wincontrollers::TooltipCollection* going);

  // Selection, possible orders and map taps. Each does nothing while no lister is attached.
  // Selects the unit (or, with -1, nothing) and rebuilds its targets and marks.
  void selectEntity(uint32_t id, bool keepWeapon, bool suppressLossMarkers);
  // Clears the selection; keptUnit (or -1) is the unit whose order just ended it, left unmarked.
  void clearSelection(uint32_t keptUnit);
  // A finished touch at map coordinates (scene units); moved: it was a drag.
  virtual void tapMap(bool moved, bool fromMouse, float x, float y);
  // The mouse hovering over a map point (map coordinates).
  virtual void hoverMap(const engine::Vector2F& point);
  // The mouse left the map for an overlay control: the move path it pointed at is taken away.
  void leaveMap();
  // The facing view's preview while the player turns the selected unit: the hexes ahead, to the flanks
  // and behind for the facing (blue, black, red), with the selection ring hidden; and its end.
  void previewFacingArcs(const engine::Vector2F& facing);
  void clearUnitMarks();

  // The input handler's camera forwards, passed to the camera handler (nothing while unprepared): keep
  // a zoomed camera position inside the map; follow a camera move; the zoomed position that keeps a
  // map point under a scene point after a zoom; the smallest zoom the map allows (0 without a map).
  virtual void clampCameraPosition(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport);
  virtual void cameraMoved(const engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport);
  virtual void cameraPositionForZoom(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport,
                                     const engine::Vector2F& scenePoint, const engine::Vector2F& mapPoint);
  virtual float minimumZoom(const engine::Extent2F& viewport);
  // The input handler has opened the battle's view and taken its opening zoom: a set-up waiting for
  // its view is shown now.
  void battleViewOpened();
  // Marks the hexes of the listed side's units that can still act.
  void markReadyUnits(uint32_t exceptUnit);
  // Writes a debug line describing the hex.
  void logHex(int32_t hex);
  // The commands "selectNextEntity" (nearest the enemy first) and "selectNextEntitySequential" (by id;
  // forward 0 goes backward).
  void selectNextEntity();
  void selectNextEntitySequential(uint32_t forward);
  // The local side's camera entity takes the selected unit's position and the view follows.
  void followSelection();

  // Reactions to the game's events, subscribed by prepareScreen.
  void actionCompleted();
  // Fires the next weapon of the group that just fired at the same target; true when one was issued.
  bool continueRangedFire(uint32_t unit);
  void turnStarted();
  void gameOver();
  void entityDestroyed(uint32_t entity);
  void entityRemoved();
  void entityWillBeDestroyed(uint32_t entity);
  void entitySpawned(uint32_t entity, uint32_t spawnType);
  // The commands "showMainMenu" and "confirmResign".
  void showMainMenu();
  // The battle menu's Leave battle: a finished battle is left through its result, as its objectives'
  // Continue leaves it; any other is closed.
  void leaveBattle();
  void confirmResign();
  // Commands "showFriendlyForces" and "showEnemyForces": the unit-information window on the listed
  // side's first own unit or its first enemy unit.
  void showForces(bool own);

  // The screen's end-turn button; null while the screen has none.
  EndTurnButton* endTurnButton() const { return endTurnButton_.get(); }
  // A new end-turn button replaces the old one.
  void assignEndTurnButton(std::unique_ptr<EndTurnButton> button);

  // The overlay's buttons (InGameUIButtons.cpp). Commands: "forceMarch", "joinUnit", "rallyUnit",
  // "selectOffMapEntity", "selectWeapon", "mergeLeader", "selectLeader", "loadIntoTransport", "unitTab".
  void forceMarch();
  void joinUnit(uint32_t index);
  void rallyUnit();
  void selectOffMapEntity();
  void selectWeapon(uint32_t index);
  void mergeLeader();
  void selectLeader();
  void loadIntoTransport();
  // Each null while the overlay (or, for the first three, the screen) has none.
  FormationButton* formationButton() const { return formationButton_.get(); }
  SelectedUnitInfo* selectedUnitInfo() const { return selectedUnitInfo_.get(); }
  SelectOffMapButton* offMapButton() const { return offMapButton_.get(); }
  ObjectivesButton* objectivesButton() const { return objectivesButton_.get(); }
  WeaponButtons* weaponButtons() const { return weaponButtons_.get(); }
  LeaderButtons* leaderButtons() const { return leaderButtons_.get(); }
  CargoButtons* cargoButtons() const { return cargoButtons_.get(); }
  LoadIntoTransportButton* loadIntoTransportButton() const { return loadIntoTransportButton_.get(); }
  JoinButtons* joinButtons() const { return joinButtons_.get(); }
  SelectedUnitPanel* selectedUnitPanel() const { return selectedUnitPanel_.get(); }
  RallyButton* rallyButton() const { return rallyButton_.get(); }
  ForceMarchButton* forceMarchButton() const { return forceMarchButton_.get(); }

  // Unit panels: the weapon chosen in a statistics panel (its owner entity and spec), or its close
  // weapon; the selected unit is shown again with that choice.
  virtual void selectWeaponOf(uint32_t owner, const staticmodel::RangedWeaponSpec* spec);
  virtual void selectFirstCloseWeapon();
  // The panels of the selected unit; null while the overlay is not laid out.
  UnitPanels* unitPanels() const { return unitPanels_.get(); }

  // Combat analysis (InGameUICombatAnalysis.cpp). Commands "combatConfirm" (gives the attack shown,
  // while "combat-analysis-enabled" is on) and "combatCancel" (closes the analysis).
  void combatConfirm();
  void combatCancel();
  // Command "cancel" (Backspace): puts away a running facing drag and marks the unit's orders again;
  // without one, as "combatCancel".
  void cancel();
  // The attack the analysis (or the text panel) shows; null when none.
  std::shared_ptr<orders::PossibleOrder> shownAttack() const;
  // True while the analysis beside the units (with its arrows at them) shows an attack.
  bool analysingAttack() const;
  // Each null while the overlay has none.
  CombatAnalysis* combatAnalysis() const { return combatAnalysis_.get(); }
  CombatAnalysisTextPanel* combatAnalysisPanel() const { return combatAnalysisPanel_.get(); }
  CombatAnalysisToggle* combatAnalysisToggle() const { return combatAnalysisToggle_.get(); }

  // State as the views and tests read it.
  orders::PossibleOrders* possibleOrders() const { return possibleOrders_; }
  const staticmodel::World* world() const { return world_; }
  const TargetOrders& targetOrders() const { return targetOrders_; }
  const PulseValue& pulse() const { return pulse_; }
  bool fogDirty() const { return fogDirty_; }
  int32_t deploymentSide() const { return deploymentSide_; }
  int32_t objectivesTimer() const { return objectivesTimer_; }
  engine::Node* markerNode() const { return markerNode_; }
  HexHighlight* hexHighlight() const { return hexHighlight_.get(); }
  FogOfWar* fogOfWar() const { return fogOfWar_.get(); }
  const NotificationView& notificationView() const { return notifications_; }
  // Shows a notice on the notification line until it is withdrawn (and in the event log), for what holds
  // while something lasts; shown once however often it is held.
  void holdNotice(const std::string& text);
  // Takes a notice shown by "notify", "notifyTimed" or holdNotice off the notification line (the event
  // log keeps it).
  void withdrawNotice(const std::string& text);
  ScenarioInfoPanel* scenarioInfoPanel() const { return scenarioInfoPanel_.get(); }
  // Map markers: made with the screen (the facing view) or at the first attachment (the others).
  FacingView* facingView() const { return facingView_.get(); }
  SelectionRing* selectionRing() const { return selectionRing_.get(); }
  PathArrow* pathArrow() const { return pathArrow_.get(); }
  LossExpectationMarkers* lossMarkers() const { return lossMarkers_.get(); }
  OffScreenUnitArrow* offScreenArrow() const { return offScreenArrow_.get(); }
  const std::vector<std::unique_ptr<PulseHighlight>>& pulseHighlights() const { return pulseHighlights_; }

  // HUD views (losses meters, action points, side flags, supply icons, terrain view, status line, on-map
  // diagnostics). The diagnostics belong to the caller and are redrawn every frame while assigned.
  void assignDiagnostics(z2d::utils::OnMapDiagnostics* diagnostics) { diagnostics_ = diagnostics; }
  LossesMeterCollection* lossesMeters() const { return lossesMeters_.get(); }
  ActionPointsView* actionPointsView() const { return actionPoints_.get(); }
  PhasingSideFlag* phasingSideFlag() const { return phasingFlag_.get(); }
  SupplyPointIcons* supplyPointIcons() const { return supplyIcons_.get(); }
  TerrainView* terrainView() const { return terrainView_.get(); }
  StatusLine* statusLine() const { return statusLine_.get(); }
  // Area outline and radar dots: the outline is made at the first attachment, the dots with the screen
  // (when it has their layer); the hexes the outline shows.
  AreaOutline* areaOutline() const { return areaOutline_.get(); }
  RadarDots* radarDots() const { return radarDots_.get(); }
  const std::set<int32_t>& outlinedHexes() const { return outlinedHexes_; }
  // Deployment view: made with each battle of a mod that deploys; null otherwise.
  DeploymentView* deploymentView() const { return deploymentView_.get(); }

private:
  // The id that stands for no unit (-1 as the commands and events carry it).
  static constexpr uint32_t kNoUnit = 0xFFFFFFFF;

  void registerCommands();
  void subscribeEvents();
  // Shows a translated text on the notification line for the given time (the line's own time for a
  // negative one), and adds it to the event log unless told not to.
  void notify(const std::string& text, float seconds, bool toLog);
  // Gives the fog of war what the listed side sees; false without a listed side or its Side component.
  bool refreshFog();
  void openObjectivesAtStart();
  // Stores the order under its target hexes, through the move and weapon filters; the ranged target
  // hexes and the extra hexes around large targets are gathered on the way.
  void addTarget(const std::shared_ptr<orders::PossibleOrder>& entry, std::set<int32_t>& rangedHexes,
                 std::set<int32_t>& extraHexes, int32_t& rangedCount, int32_t& lowCount);
  // The reset after a tap's order or a tap that selected nothing.
  void resetAfterTap(bool issued, bool valid, uint32_t keptUnit);
  // Selects or cycles the own units in the tapped hex (hex0; hex, where a large body took the tap,
  // is the one that must be in sight).
  // choicePending: the tap offered a choice of charge approaches, which an empty hex keeps.
  void selectInHex(int32_t hex0, int32_t hex, bool fromMouse, bool choicePending = false);
  // Whether a tap on the hex must be swallowed: the unit last ordered there is still walking.
  bool stillWalkingThere(int32_t hex);
  bool hasLargeBody(uint32_t entity) const;
  // Unit panels: shows the unit (or -1) with the weapon chosen for it.
  void refreshUnitPanels(uint32_t entity);

  // The overlay's buttons (InGameUIButtons.cpp): made with the screen, bound by each layout, told
  // the lister, the selection and the frame.
  void prepareButtons();
  void releaseButtons();
  void layOutButtons(engine::Node* root, wincontrollers::TooltipCollection* tooltips);
  void attachButtons();
  void detachButtons();
  void pulseButtons();
  // The phasing side is deploying its units (setting up), which admits no other orders.
  bool settingUp() const;
  // Before and after the lister takes the new selection; the move filter's mode and loading switch.
  void buttonsBeforeSelection(uint32_t id);
  void buttonsAfterSelection(uint32_t id, bool keepWeapon);
  void buttonsSelectionShown(uint32_t id);
  void buttonsCleared(uint32_t keptUnit);
  int32_t leaderMode() const;
  bool loadingArmed() const;
  // Whether the weapon buttons let the order's attack through (chosen close weapon, chosen ranged weapon).
  bool closeCombatChosen() const;
  // Among a tap's candidates: the melee, else the charge with the shortest path at the unit in the hex.
  // A tapped charge destination that leads to several attack hexes offers them instead (they fill
  // alternativeOrders_, choicePending is set and the result is null).
  const orders::PossibleOrder* closeCombatChoice(const std::vector<const orders::PossibleOrder*>& candidates,
                                                 int32_t hex, bool& choicePending);
  bool rangedAttackChosen(const orders::PossibleOrder& entry) const;

  std::optional<Screen> screen_;

  // The orders the local player may give, and the attached world; null while no game is attached.
  orders::PossibleOrders* possibleOrders_ = nullptr;
  const staticmodel::World* world_ = nullptr;
  const staticview::WorldRepresentation* terrainArt_ = nullptr;
  // Hex index to the orders a tap there can give; the charge approaches to choose between; the hex of
  // the attack the combat analysis shows.
  TargetOrders targetOrders_;
  TargetOrders alternativeOrders_;
  TargetOrders attackTargetOrders_;
  std::set<int32_t> outlinedHexes_;
  // Parent of the hex highlights, under the highlight layer.
  engine::Node* markerNode_ = nullptr;
  PulseValue pulse_;
  std::vector<std::unique_ptr<PulseHighlight>> pulseHighlights_;
  int32_t lastOrderedUnit_ = -1;
  int32_t lastOrderedHex_ = -1;
  int32_t objectivesTimer_ = -1;
  int32_t statusTimer_ = -1;
  int32_t deploymentSide_ = -1;
  bool fogDirty_ = false;

  // Views: the notification line lives with the screen; the highlights and the fog are made at the
  // first attachment and kept; the end-turn button and the scenario panel by each layout.
  NotificationView notifications_;
  std::unique_ptr<HexHighlight> hexHighlight_;
  std::unique_ptr<FogOfWar> fogOfWar_;
  std::unique_ptr<EndTurnButton> endTurnButton_;
  std::unique_ptr<ScenarioInfoPanel> scenarioInfoPanel_;
  // Unit panels, made by each layout, and the weapon last chosen in them.
  std::unique_ptr<UnitPanels> unitPanels_;
  const staticmodel::RangedWeaponSpec* chosenWeapon_ = nullptr;
  uint32_t chosenWeaponOwner_ = kNoUnit;
  bool closeWeaponChosen_ = false;
  // The overlay's buttons: the formation, unit-information and off-map buttons live with the screen,
  // the others with each layout.
  std::unique_ptr<FormationButton> formationButton_;
  std::unique_ptr<SelectedUnitInfo> selectedUnitInfo_;
  std::unique_ptr<SelectOffMapButton> offMapButton_;
  std::unique_ptr<ObjectivesButton> objectivesButton_;
  std::unique_ptr<WeaponButtons> weaponButtons_;
  std::unique_ptr<LeaderButtons> leaderButtons_;
  std::unique_ptr<CargoButtons> cargoButtons_;
  std::unique_ptr<LoadIntoTransportButton> loadIntoTransportButton_;
  std::unique_ptr<JoinButtons> joinButtons_;
  std::unique_ptr<SelectedUnitPanel> selectedUnitPanel_;
  std::unique_ptr<RallyButton> rallyButton_;
  std::unique_ptr<ForceMarchButton> forceMarchButton_;

  // HUD views: the terrain view and the status line live with the screen, the action points, the
  // phasing flag and the supply icons are bound at each layout, the meters are built anew by it.
  void layOutHudViews(engine::Node* root);
  void refreshHudViews();
  void detachHudViews();
  // After the overlay was laid out again for a new window size (its parts tied to the window's edges
  // moved), the parts placed here follow them: the scenario panel's scores, the event log and the
  // terrain panel below it, the combat analysis by its units.
  void followOverlaySize();
  // The overlay's size when those parts were last placed.
  engine::Extent2F placedFor_;
  std::unique_ptr<LossesMeterCollection> lossesMeters_;
  std::unique_ptr<ActionPointsView> actionPoints_;
  std::unique_ptr<PhasingSideFlag> phasingFlag_;
  std::unique_ptr<SupplyPointIcons> supplyIcons_;
  std::unique_ptr<TerrainView> terrainView_;
  std::unique_ptr<StatusLine> statusLine_;
  z2d::utils::OnMapDiagnostics* diagnostics_ = nullptr;
  // Combat analysis (InGameUICombatAnalysis.cpp): made by each layout over the overlay's controls,
  // dropped with the world they estimate on.
  void layOutCombatAnalysis(engine::Node* root);
  void releaseCombatAnalysis();
  // Offers the attack to the analysis (or the text panel); true when it now shows it and the tap waits.
  bool offerToAnalysis(const std::shared_ptr<orders::PossibleOrder>& entry);
  void closeCombatAnalysis();
  // Marks the shown attack's target (and a charge's approach) and gives the camera the panels' reach.
  void showAttackTarget();
  void giveCameraAnalysisLimits();
  // The shown attack's target is gone or no longer where it stood when the analysis opened.
  bool shownTargetMoved() const;
  // After a weapon choice: a shot shown before follows the new ranged weapon at the same target, or
  // the analysis closes.
  void analysisFollowsWeapon(const std::shared_ptr<orders::PossibleOrder>& analysed);
  std::unique_ptr<gamerules::EraFactory> ownEraFactory_;
  std::unique_ptr<SpaceRangedAnalysis> ownSpaceRanged_;
  std::unique_ptr<SpaceCloseAnalysis> ownSpaceClose_;
  std::unique_ptr<CombatAnalysis> combatAnalysis_;
  std::unique_ptr<CombatAnalysisTextPanel> combatAnalysisPanel_;
  std::unique_ptr<CombatAnalysisToggle> combatAnalysisToggle_;
  // Where the shown attack's target stood when the analysis opened (-1: nothing shown).
  int32_t analysisTargetHex_ = -1;
  // Map markers.
  std::unique_ptr<FacingView> facingView_;
  std::unique_ptr<SelectionRing> selectionRing_;
  std::unique_ptr<PathArrow> pathArrow_;
  std::unique_ptr<LossExpectationMarkers> lossMarkers_;
  std::unique_ptr<OffScreenUnitArrow> offScreenArrow_;
  // The map markers' share of the screen's steps (InGameUIMapMarkers.cpp).
  void prepareMapMarkers();
  void collectMapMarkerSheets(std::set<std::string>& sheets) const;
  void attachMapMarkers();
  // Tells the off-screen arrow where the map shows between the laid-out bars and panels.
  void layOutOffScreenArrow(engine::Node* root);
  void detachMapMarkers();
  void updateMapMarkers(float dt);
  // A new lister at a turn start: the ring and the facing view follow it, the markers go.
  void mapMarkersFollowLister();
  // Shows the path arrows along a planned move of the selected unit to the hex, or clears them.
  void showMovePath(int32_t hex);
  // The loss markers for the attacks in targetOrders, by target entity.
  void showLossMarkers();
  // Area outline and radar dots (InGameUIAreaOverlays.cpp).
  std::unique_ptr<AreaOutline> areaOutline_;
  std::unique_ptr<RadarDots> radarDots_;
  void prepareAreaOverlays();
  void releaseAreaOverlays();
  void collectAreaOverlaySheets(std::set<std::string>& sheets) const;
  void attachAreaOverlays();
  void detachAreaOverlays();
  // outlinedHexes := the reach of the unit's ranged weapons (or nothing for -1), shown by the outline.
  void showRangeOutline(uint32_t id);
  // Deployment view (InGameUIDeployment.cpp).
  std::unique_ptr<DeploymentView> deploymentView_;
  void registerDeploymentCommands();
  // The command "endDeployment"; in a network game the end travels as the side's EndTurn order.
  void endDeploymentCommand();
  // After a deployment this screen ended: the end-turn button switched on again.
  void enableEndTurnAfterDeployment();
  void attachDeploymentView();
  void layOutDeploymentView(engine::Node* root);
  void detachDeploymentView();
  void deploymentTurnStarted();
  void placeEventLogForDeployment();
  // The first time a battle shows the local side its set-up list: the view opens with the side's
  // deployment area (the whole map where it fits) in the part of the screen that the bars and the
  // list leave free.
  void showSetUpArea();
  bool setUpAreaShown_ = false;
  // Whether the battle's view has opened, its opening zoom taken (see battleViewOpened).
  bool battleViewOpen_ = false;
  // The terrain panel a little below the full event log, wherever the log stands now.
  void placeTerrainPanel();
  // The terrain panel shows the hex (-1: none), and a shown combat analysis keeps clear of it.
  void showTerrainOf(int32_t hex);
};

} // namespace gameui
