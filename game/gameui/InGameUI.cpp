#include "game/gameui/InGameUI.h"
#include "game/gameui/AreaOutline.h"    // area outline and radar dots
#include "game/gameui/DeploymentView.h" // deployment view
#include "game/gameui/RadarDots.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/CargoButtons.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/CombatAnalysisTextPanel.h"
#include "game/gameui/CombatAnalysisToggle.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/LeaderButtons.h"
#include "game/gameui/LossExpectationMarkers.h"
#include "game/gameui/ModifierColumns.h" // combat analysis: the modifier rows' icons
#include "game/gameui/OffScreenUnitArrow.h"
#include "game/gameui/OverlayLookup.h"
#include "game/gameui/PathArrow.h"
#include "game/gameui/ScenarioInfoPanel.h"
#include "game/gameui/SelectOffMapButton.h"
#include "game/gameui/SelectedUnitPanel.h"
#include "game/gameui/UnitOrderButtons.h"
#include "game/gameui/UnitPanels.h"
#include "game/gameui/WeaponButtons.h"
#include "game/logic/CombatInfo.h"
// HUD views
#include "game/gameui/ActionPointsView.h"
#include "game/gameui/LossesMeterCollection.h"
#include "game/gameui/LossesMeterStraight.h"
#include "game/gameui/PhasingSideFlag.h"
#include "game/gameui/SelectionRing.h"
#include "game/gameui/StatusLine.h"
#include "game/gameui/SupplyPointIcons.h"
#include "game/gameui/TerrainView.h"
#include "game/mapview/FogOfWar.h"
#include "game/mapview/HexHighlight.h"
#include "game/mapview/OnMapDiagnostics.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrders.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/Timer.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/MapOverlayController.h"
#include "game/wincontrollers/ObjectivesController.h"

#include <cmath>

namespace gameui
{

namespace
{

// The name the overlay's required-control warnings give.
constexpr const char* kContext = "InGameUI";

// The events the screen follows, in the order it subscribes them.
constexpr int32_t kFollowedEvents[] = {scripting::events::ActionStarted,
                                       scripting::events::ActionCompleted,
                                       scripting::events::StartTurn,
                                       scripting::events::StartGame,
                                       scripting::events::GameOver,
                                       scripting::events::FogOfWarChange,
                                       scripting::events::EntityDestroyed,
                                       scripting::events::EntityRemoved,
                                       scripting::events::EntityWillBeDestroyed,
                                       scripting::events::Join,
                                       scripting::events::Unjoin,
                                       scripting::events::EnterDeployment,
                                       scripting::events::EntitySpawned};

} // namespace

PulseHighlight::PulseHighlight(engine::Sprite& sprite, const PulseValue& pulse, float interfaceScale)
    : sprite_(sprite), pulse_(pulse)
{
  sprite_.addReference();
  sprite_.assignScaleXY(sprite_.readScaleX() * interfaceScale, sprite_.readScaleY() * interfaceScale);
}

PulseHighlight::~PulseHighlight()
{
  sprite_.dropReference();
}

void PulseHighlight::refresh()
{
  if (sprite_.readVisibility())
  {
    sprite_.assignOpacity(static_cast<std::uint8_t>(std::nearbyint(pulse_.value * 255.0f)));
  }
}

const std::vector<std::string>& InGameUI::pulseHighlightNames()
{
  static const std::vector<std::string> names = {
      "addReinforcementHighlight", "animate-formation",
      "animate-general",           "animation-button-airstrike",
      "animation-formation",       "animation-generalmerge",
      "animation-generalselect",   "animation-selected-unit-info",
      "animation-weapon-melee",    "animation-weapon-ranged",
      "animation-weapon-shoot",    "forceMarchHighlight",
      "generalmerge-highlight",    "meleeButtonHighlight",
      "rallyButtonHighlight",      "select-transport-highlight",
      "terrainPanelHighlight",     "toggle-pre-combat-info-highlight",
      "unitJoinButtonHighlight"};
  return names;
}

InGameUI::InGameUI() = default;

InGameUI::~InGameUI()
{
  releaseScreen();
}

void InGameUI::releaseScreen()
{
  if (!screen_)
  {
    return;
  }
  detachWorld();
  releaseButtons();
  // HUD views that hold the screen's services go with them.
  terrainView_.reset();
  statusLine_.reset();
  actionPoints_.reset();
  phasingFlag_.reset();
  screen_->commands.removeOwner(this);
  for (const int32_t event : kFollowedEvents)
  {
    screen_->events.unsubscribe(event, this);
  }
  // The views leave before the marker node they draw under.
  facingView_.reset(); // map markers
  selectionRing_.reset();
  pathArrow_.reset();
  lossMarkers_.reset();
  offScreenArrow_.reset();
  releaseAreaOverlays(); // area outline and radar dots
  hexHighlight_.reset();
  fogOfWar_.reset();
  if (markerNode_ != nullptr)
  {
    markerNode_->detachFromParent();
    markerNode_->dropReference();
    markerNode_ = nullptr;
  }
  screen_.reset();
}

bool InGameUI::prepareScreen(const Screen& screen)
{
  if (screen_)
  {
    return false;
  }
  screen_.emplace(screen);
  subscribeEvents();
  markerNode_ = engine::Node::make();
  markerNode_->addReference();
  screen_->highlightLayer.attachChild(markerNode_);
  registerCommands();
  registerDeploymentCommands(); // deployment view
  prepareButtons();
  prepareMapMarkers();
  prepareAreaOverlays(); // area outline and radar dots
  if (screen_->mod.era() == staticmodel::Era::Modern)
  {
    screen_->config.setBool("combat-analysis-enabled", false);
  }
  return true;
}

void InGameUI::subscribeEvents()
{
  namespace ev = scripting::events;
  scripting::EventManager& events = screen_->events;
  // A unit that starts to act is no longer turned by the player: its facing arrow and turn buttons go.
  events.subscribe(ev::ActionStarted, this,
                   [this]
                   {
                     if (facingView_)
                     {
                       facingView_->hideControls();
                     }
                   });
  events.subscribe(ev::ActionCompleted, this, [this] { actionCompleted(); });
  events.subscribe(ev::StartTurn, this, [this] { turnStarted(); });
  events.subscribe(ev::StartGame, this, [this] { turnStarted(); });
  events.subscribe(ev::GameOver, this, [this] { gameOver(); });
  events.subscribeU(ev::FogOfWarChange, this,
                    [this](uint32_t side)
                    {
                      if (possibleOrders_ != nullptr && possibleOrders_->side() == side)
                      {
                        fogDirty_ = true;
                      }
                    });
  events.subscribeUU(ev::EntityDestroyed, this,
                     [this](uint32_t entity, uint32_t) { entityDestroyed(entity); });
  events.subscribeU(ev::EntityRemoved, this, [this](uint32_t) { entityRemoved(); });
  events.subscribeUU(ev::EntityWillBeDestroyed, this,
                     [this](uint32_t entity, uint32_t) { entityWillBeDestroyed(entity); });
  events.subscribeUU(ev::Join, this, [this](uint32_t, uint32_t) { clearSelection(kNoUnit); });
  events.subscribeUU(ev::Unjoin, this, [this](uint32_t, uint32_t) { clearSelection(kNoUnit); });
  events.subscribeU(ev::EnterDeployment, this,
                    [this](uint32_t side)
                    {
                      deploymentSide_ = static_cast<int32_t>(side);
                      // The overlay is laid out before the set-up's deployment is entered, so its
                      // end-turn button was made enabled: a deploying side ends its set-up with "End
                      // deployment", and the end-turn button stays switched off until then.
                      const components::TurnCounterComponent* counter =
                          orders::findTurnCounter(screen_->entities);
                      if (endTurnButton_ && counter != nullptr && counter->state == 0)
                      {
                        endTurnButton_->setEnabled(false);
                      }
                      // Deployment view: the set-up stage's deployment is entered after the battle's
                      // start events, and play starts only once it ends, so the panel shows now.
                      deploymentTurnStarted();
                    });
  events.subscribeUU(ev::EntitySpawned, this,
                     [this](uint32_t entity, uint32_t spawnType) { entitySpawned(entity, spawnType); });
}

void InGameUI::registerCommands()
{
  scripting::CommandManager& commands = screen_->commands;
  commands.registerCommandS(
      "notify", [this](const std::string& text) { notify(text, -1.0f, true); }, "", this);
  commands.registerCommandSF(
      "notifyTimed", [this](const std::string& text, float seconds) { notify(text, seconds, true); }, "",
      this);
  commands.registerCommandS(
      "notifyMobile", [this](const std::string& text) { notify(text, -1.0f, true); }, "", this);
  // The desktop's own notices go elsewhere; the battle screen shows none of them.
  commands.registerCommandS(
      "notifyDesktop", [](const std::string&) {}, "", this);
  commands.registerCommandS(
      "notifyNoLog", [this](const std::string& text) { notify(text, -1.0f, false); }, "", this);
  commands.registerCommandUS(
      "notifySide",
      [this](uint32_t side, const std::string& text)
      {
        if (side == screen_->players.localSide())
        {
          notify(text, -1.0f, true);
        }
      },
      "", this);
  commands.registerCommand(
      "selectNextEntity", [this] { selectNextEntity(); }, "", this);
  commands.registerCommandU(
      "selectNextEntitySequential", [this](uint32_t forward) { selectNextEntitySequential(forward); }, "",
      this);
  commands.registerCommandU(
      "selectEntity", [this](uint32_t id) { selectEntity(id, false, false); }, "", this);
  commands.registerCommand(
      "showMainMenu", [this] { showMainMenu(); }, "", this);
  commands.registerCommand(
      "confirmResign", [this] { confirmResign(); }, "", this);
  commands.registerCommand(
      "leaveBattle", [this] { leaveBattle(); }, "", this);
  // Unit panels: the disclosure triangles swap the two weapon panels.
  commands.registerCommand(
      "showFullWeaponsView",
      [this]
      {
        if (unitPanels_)
        {
          unitPanels_->showFullWeapons(true);
        }
      },
      "", this);
  commands.registerCommand(
      "hideFullWeaponsView",
      [this]
      {
        if (unitPanels_)
        {
          unitPanels_->showFullWeapons(false);
        }
      },
      "", this);
  // Combat analysis: the shown attack is given or dismissed.
  commands.registerCommand(
      "combatConfirm", [this] { combatConfirm(); }, "", this);
  commands.registerCommand(
      "combatCancel", [this] { combatCancel(); }, "", this);
  // The battle's cancel key (Backspace).
  commands.registerCommand(
      "cancel", [this] { cancel(); }, "", this);
  // The unit-information window opened on the first own or the first enemy unit.
  commands.registerCommand(
      "showFriendlyForces", [this] { showForces(true); }, "", this);
  commands.registerCommand(
      "showEnemyForces", [this] { showForces(false); }, "", this);
}

void InGameUI::notify(const std::string& text, float seconds, bool toLog)
{
  const std::string translated = MessageCatalogue::translate(text.c_str());
  if (seconds < 0.0f)
  {
    notifications_.notify(translated);
  }
  else
  {
    notifications_.addMessage(translated, seconds);
  }
  // A game played without its screen (a headless battle) has no event log to keep the line in.
  if (toLog && screen_)
  {
    screen_->eventLog.addMessage(translated);
  }
}

void InGameUI::holdNotice(const std::string& text)
{
  notify(text, NotificationView::kUntilWithdrawn, true);
}

void InGameUI::withdrawNotice(const std::string& text)
{
  notifications_.withdraw(MessageCatalogue::translate(text.c_str()));
}

void InGameUI::collectResources(std::set<std::string>& sheets) const
{
  if (!screen_)
  {
    return;
  }
  FogOfWar::collectSpriteSheets(sheets, screen_->mod);
  if (screen_->mod.usesActionPoints())
  {
    SelectedUnitPanel::addRequiredSpriteSheets(sheets);
  }
  const std::string& texture = screen_->mod.overlayButtonsTexture();
  sheets.insert(texture + "/" + texture + ".plist");
  // Unit panels.
  UnitPanels::collectSpriteSheets(sheets);
  // HUD views: the straight losses meters' sheet and the flags' sheet (the action points and the scenario
  // panel's icons share it).
  LossesMeterStraight::addRequiredSheets(sheets);
  const std::string& flags = screen_->mod.sideFlagsTexture();
  sheets.insert(flags + "/" + flags + ".plist");
  // The heads-up display's own frames (flags, icons, coins) lie on a second sheet of that folder.
  sheets.insert(flags + "/" + flags + "-hud.plist");
  collectMapMarkerSheets(sheets);
  // Combat analysis: the switch's icons.
  CombatAnalysisToggle::addSpriteSheets(sheets);
  addModifierIconSheets(sheets);    // combat analysis: the modifier rows' icons
  collectAreaOverlaySheets(sheets); // area outline and radar dots
  if (screen_->mod.usesDeployment())
  {
    DeploymentView::addRequiredSpriteSheets(sheets); // deployment view
  }
}

void InGameUI::attachWorld(const staticmodel::World& world, const staticview::WorldRepresentation* terrainArt)
{
  if (!screen_)
  {
    return;
  }
  Screen& s = *screen_;
  world_ = &world;
  terrainArt_ = terrainArt;
  s.camera.setWorldGrid(&world.gridGeometry());
  possibleOrders_ = s.players.localPossibleOrders();
  // Both look their frames up when made, so they are made once the first battle's sheets are loaded,
  // and kept for the next.
  if (!hexHighlight_)
  {
    hexHighlight_ = std::make_unique<HexHighlight>(*markerNode_, s.mod, s.shaders, pulse_, s.mapFrames,
                                                   s.positions, *this);
  }
  hexHighlight_->setWorld(world_);
  if (!fogOfWar_)
  {
    fogOfWar_ =
        std::make_unique<FogOfWar>(s.fogLayer, s.mod, s.shaders, s.mapFrames, s.frameAnimations, s.random);
  }
  fogOfWar_->setWorld(world_);
  attachMapMarkers();
  attachAreaOverlays();   // area outline and radar dots
  attachDeploymentView(); // deployment view
  if (possibleOrders_ != nullptr)
  {
    possibleOrders_->clearSelection();
    refreshFog();
  }
  attachButtons();
  notifications_.clear();
  setUpAreaShown_ = false;
  battleViewOpen_ = false;
  // The view moves to the local side's camera, inside the new map.
  s.camera.applyCameras();
}

bool InGameUI::refreshFog()
{
  if (possibleOrders_ == nullptr || fogOfWar_ == nullptr)
  {
    return false;
  }
  const auto* side = static_cast<const components::SideComponent*>(
      screen_->entities.getComponent(possibleOrders_->side(), components::Side));
  if (side == nullptr)
  {
    return false;
  }
  fogOfWar_->update(side->visibleHexes);
  return true;
}

void InGameUI::layOutOverlay()
{
  if (!screen_)
  {
    return;
  }
  Screen& s = *screen_;
  wincontrollers::MapOverlayController* overlay = findMapOverlayController(s.windows, "map-overlay");
  if (overlay == nullptr)
  {
    return;
  }
  engine::Node* root = overlay->rootNode();
  const float interfaceScale = s.interfaceFrames.scale();

  // The notification line is a direct child of the overlay's root.
  engine::ui::Text* notifyText = nullptr;
  for (engine::Node* child : root->readChildren())
  {
    if (child->readName() == "textNotify")
    {
      notifyText = dynamic_cast<engine::ui::Text*>(child);
      break;
    }
  }
  notifications_.setLabel(notifyText);
  // Event log: it takes its panels, scroll view and line templates from the overlay.
  s.eventLog.setUp(root, world_);

  engine::ui::Button* endTurn = menuui::requireButton(root, "endTurnButton", kContext);
  menuui::requireButton(root, "objectivesButton", kContext); // bound by layOutButtons
  engine::Sprite* endTurnHighlight = menuui::requireSprite(root, "endTurnButtonHighlight", kContext);
  engine::Sprite* objectivesHighlight = menuui::requireSprite(root, "objectivesHighlight", kContext);
  menuui::requireButton(root, "combatConfirmButton", kContext);
  menuui::requireButton(root, "combatCancelButton", kContext);
  menuui::requireButton(root, "mainMenuButton", kContext);

  if (endTurn != nullptr && endTurnHighlight != nullptr)
  {
    s.interfaceFrames.multiplyScale(*endTurnHighlight);
    assignEndTurnButton(std::make_unique<EndTurnButton>(*endTurn, *endTurnHighlight, pulse_, s.commands,
                                                        s.config, s.windows, s.entities));
    endTurnButton_->setPossibleOrders(possibleOrders_);
  }
  if (objectivesHighlight != nullptr)
  {
    s.interfaceFrames.applyScale(*objectivesHighlight);
  }
  // The order, weapon, cargo and information buttons.
  layOutButtons(root, overlay->tooltips.get());
  // Combat analysis: the panels (or the text panel) and the on-screen switch.
  layOutCombatAnalysis(root);
  if (!scenarioInfoPanel_)
  {
    scenarioInfoPanel_ = std::make_unique<ScenarioInfoPanel>(
        s.mod, s.entities, root, s.config.getString("last-loaded-scenario"), s.mod.campaigns());
  }
  scenarioInfoPanel_->followPlayers(&s.players);
  if (facingView_)
  {
    facingView_->bindWindowButtons(root);
  }

  openObjectivesAtStart();

  for (const std::string& name : pulseHighlightNames())
  {
    if (engine::Sprite* sprite = menuui::findNamedSprite(root, name))
    {
      pulseHighlights_.push_back(std::make_unique<PulseHighlight>(*sprite, pulse_, interfaceScale));
    }
  }
  s.eventLog.setPanelY(scenarioInfoPanel_->lowerEdge());

  // Unit panels: the old panels (and the commands they own) go before the new ones are made.
  unitPanels_.reset();
  unitPanels_ = std::make_unique<UnitPanels>(
      root, UnitPanels::Services{s.mod, s.entities, s.interfaceFrames, s.combatInfo, s.positions, s.commands,
                                 *this, terrainArt_, overlay->tooltips.get(), overlay->usesLayoutVariant(),
                                 overlay->isIPad()});
  layOutHudViews(root);
  layOutDeploymentView(root); // deployment view
  placedFor_ = root->readContentExtent();
  // The views were made or bound afresh: none of them marks a unit chosen before the layout.
  refreshStatusLine();
  clearSelection(kNoUnit);
}

void InGameUI::openObjectivesAtStart()
{
  Screen& s = *screen_;
  const auto& counters = s.entities.componentMap(components::TurnCounter);
  if (counters.empty() || s.replay.replayInProgress())
  {
    return;
  }
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);
  if (counter.deploymentPhase == 1)
  {
    return;
  }
  if (objectivesTimer_ != -1)
  {
    s.timer.cancel(static_cast<uint32_t>(objectivesTimer_));
    objectivesTimer_ = -1;
  }
  s.windows.showWindow("objectives");
  // At the start the window leads on into the battle, never back.
  if (wincontrollers::ObjectivesController* objectives = findObjectivesController(s.windows, "objectives"))
  {
    if (engine::ui::Button* next = menuui::findNamedButton(objectives->rootNode(), "continueButton"))
    {
      next->assignVisibility(true);
    }
    if (engine::ui::Button* back = menuui::findNamedButton(objectives->rootNode(), "backButton"))
    {
      back->assignVisibility(false);
    }
  }
}

void InGameUI::leaveBattle()
{
  if (!screen_)
  {
    return;
  }
  Screen& s = *screen_;
  const components::TurnCounterComponent* counter = orders::findTurnCounter(s.entities);
  // Between a battle's end and its objectives (a moment's pause, or the opponent's last steps still
  // replaying in a network game) the menu can be open: leaving there would drop the result, the
  // campaign's record of a victory and the score. The objectives' Continue carries all of them.
  if (counter == nullptr || counter->state != 2 || s.replay.replayInProgress())
  {
    s.commands.runText("closeGame();");
    return;
  }
  logger_log(LOG_LEVEL_INFO, "Leaving a finished battle through its result");
  showObjectives();
  s.commands.runText("objectivesContinue();");
}

void InGameUI::showObjectives()
{
  if (!screen_)
  {
    return;
  }
  if (objectivesTimer_ != -1)
  {
    screen_->timer.cancel(static_cast<uint32_t>(objectivesTimer_));
    objectivesTimer_ = -1;
  }
  screen_->windows.showWindow("objectives");
}

void InGameUI::detachWorld()
{
  if (!screen_)
  {
    return;
  }
  // The finished battle's objectives, still waiting to be shown, would open over whatever follows it.
  if (objectivesTimer_ != -1)
  {
    screen_->timer.cancel(static_cast<uint32_t>(objectivesTimer_));
    objectivesTimer_ = -1;
  }
  // Combat analysis: it estimates on the world that goes.
  releaseCombatAnalysis();
  world_ = nullptr;
  screen_->camera.clearWorldGrid();
  possibleOrders_ = nullptr;
  targetOrders_.clear();
  outlinedHexes_.clear();
  // The last ordered unit's id may name another entity in the next game.
  lastOrderedUnit_ = -1;
  lastOrderedHex_ = -1;
  if (fogOfWar_)
  {
    fogOfWar_->clearWorld();
  }
  if (hexHighlight_)
  {
    hexHighlight_->clearWorld();
  }
  detachButtons();
  detachMapMarkers();
  detachAreaOverlays();   // area outline and radar dots
  detachDeploymentView(); // deployment view
  notifications_.setLabel(nullptr);
  // Event log: the battle's lines end with it.
  screen_->eventLog.detach();
  terrainArt_ = nullptr;
  pulseHighlights_.clear();
  scenarioInfoPanel_.reset();
  unitPanels_.reset();
  chosenWeapon_ = nullptr;
  chosenWeaponOwner_ = kNoUnit;
  closeWeaponChosen_ = false;
  detachHudViews();
  fogDirty_ = false;
}

void InGameUI::update(float dt)
{
  if (!screen_)
  {
    return;
  }
  if (fogDirty_ && refreshFog())
  {
    fogDirty_ = false;
  }
  followOverlaySize();
  pulse_.advance(dt);
  if (hexHighlight_)
  {
    hexHighlight_->updateOpacity();
  }
  notifications_.update(dt);
  // Scripted pans and the pan keys move the view; the sound listener follows it.
  screen_->camera.update();
  if (fogOfWar_)
  {
    fogOfWar_->advanceAnimations(dt);
  }
  for (const std::unique_ptr<PulseHighlight>& highlight : pulseHighlights_)
  {
    highlight->refresh();
  }
  pulseButtons();
  if (diagnostics_ != nullptr)
  {
    diagnostics_->redraw();
  }
  updateMapMarkers(dt);
  if (radarDots_)
  {
    radarDots_->update(dt); // radar dots
  }
}

void InGameUI::clampCameraPosition(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport)
{
  if (screen_)
  {
    screen_->camera.clampPixelPosition(zoomedPosition, viewport);
  }
}

void InGameUI::cameraMoved(const engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport)
{
  if (screen_)
  {
    screen_->camera.setCentreFromPixel(zoomedPosition, viewport);
    // Combat analysis: the panels follow their units on screen.
    if (combatAnalysis_)
    {
      combatAnalysis_->placeViews();
    }
  }
}

void InGameUI::cameraPositionForZoom(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport,
                                     const engine::Vector2F& scenePoint, const engine::Vector2F& mapPoint)
{
  if (screen_)
  {
    screen_->camera.anchorZoomFocus(zoomedPosition, viewport, scenePoint, mapPoint);
  }
}

float InGameUI::minimumZoom(const engine::Extent2F& viewport)
{
  return screen_ ? screen_->camera.minimumZoom(viewport) : 0.0f;
}

void InGameUI::overlayControlResized(engine::ui::Text* control, float newHeight)
{
  // The unit information panel is the only view that follows its texts' heights; without it, nothing.
  if (unitPanels_)
  {
    unitPanels_->textResized(control, newHeight);
  }
}

void InGameUI::selectWeaponOf(uint32_t owner, const staticmodel::RangedWeaponSpec* spec)
{
  chosenWeapon_ = spec;
  chosenWeaponOwner_ = owner;
  closeWeaponChosen_ = false;
}

void InGameUI::selectFirstCloseWeapon()
{
  chosenWeapon_ = nullptr;
  chosenWeaponOwner_ = kNoUnit;
  closeWeaponChosen_ = true;
}

void InGameUI::refreshUnitPanels(uint32_t entity)
{
  if (!unitPanels_)
  {
    return;
  }
  const Screen& s = *screen_;
  int32_t group = 0;
  const staticmodel::RangedWeaponSpec* spec = nullptr;
  if (entity != kNoUnit && chosenWeapon_ != nullptr && chosenWeaponOwner_ != kNoUnit)
  {
    // The choice holds for the unit that carries the weapon (or whose part carries it).
    const int32_t chosenGroup = s.combatInfo.weaponGroupOfSpec(entity, chosenWeapon_);
    std::vector<logic::RangedWeaponRef> entries;
    s.combatInfo.collectWeaponGroup(entity, entries, chosenGroup);
    for (const logic::RangedWeaponRef& entry : entries)
    {
      if (entry.spec() == chosenWeapon_)
      {
        group = chosenGroup;
        spec = chosenWeapon_;
        break;
      }
    }
  }
  unitPanels_->showEntity(entity, group, spec, false);
}

void InGameUI::overlayControlVisibilityChanged(engine::Node* control)
{
  if (!screen_ || !scenarioInfoPanel_ || !scenarioInfoPanel_->isVictoryPointsPanel(control))
  {
    return;
  }
  placeEventLogForDeployment();
}

bool InGameUI::scrollOverlay(const engine::Vector2F& delta, const engine::Vector2F& touch)
{
  if (!screen_)
  {
    return false;
  }
  return screen_->eventLog.scroll(delta, touch);
}

} // namespace gameui
