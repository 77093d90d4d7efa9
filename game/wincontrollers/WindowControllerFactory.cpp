/*
 * Turns a window's name into the controller object that runs it. A table maps names to controller
 * class names, and makeController takes the class through a chain of makers until one yields a
 * controller. A maker answers null for a class it does not handle or whose services have not been
 * given, and a null at the end of the chain refuses the window. A finished controller then
 * receives its actions and tool tips from the window's tree. Some helper objects are created on
 * first need and kept by the factory for later windows.
 */
#include "game/wincontrollers/WindowControllerFactory.h"

#include "engine/editor/ComExtensionData.h"
#include "engine/foundation/JsonNesting.h"
#include "engine/scene/Node.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/wincontrollers/AboutController.h"
#include "game/wincontrollers/ArmiesListController.h"
// The campaign windows.
#include "game/wincontrollers/CampaignMenuController.h"
#include "game/wincontrollers/CampaignSelectionMapController.h"
#include "game/wincontrollers/CampaignVictoryController.h"
#include "game/wincontrollers/ChangeLogController.h"
#include "game/wincontrollers/ChooseAIArmyController.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ChooseScenarioController.h"
#include "game/wincontrollers/CombinedNewGameController.h"
#include "game/wincontrollers/DocumentationController.h"
#include "game/wincontrollers/HowToController.h"
#include "game/wincontrollers/KeyboardSettingsController.h"
#include "game/wincontrollers/LoadGameController.h"
#include "game/wincontrollers/MapOverlayController.h"
#include "game/wincontrollers/MessageController.h"
#include "game/wincontrollers/MouseSettingsController.h"
// Online play.
#include "game/wincontrollers/LogInController.h"
#include "game/wincontrollers/MultiplayerController.h"
#include "game/wincontrollers/ObjectivesController.h"
#include "game/wincontrollers/SaveGameController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "game/wincontrollers/ScoreScreenController.h"
#include "game/wincontrollers/ScreenResController.h"
#include "game/wincontrollers/SettingsController.h"
#include "game/wincontrollers/StandardWindowController.h"
#include "game/wincontrollers/StartMenuController.h"
#include "game/wincontrollers/WeaponsChartController.h"
// Army-builder play: the scenario-type and map windows.
#include "game/armies/ArmyBuilderScenarioList.h"
#include "game/wincontrollers/ChooseArmyBuilderScenarioController.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "game/wincontrollers/NewArmyController.h"
#include "game/wincontrollers/TestScenarioController.h"
// The unit-information window.
#include "game/staticmodel/BlueprintHelp.h"
#include "game/wincontrollers/UnitInfoController.h"
// The choose-force window.
#include "game/armies/FixedArmy.h"
#include "game/wincontrollers/ChooseForceController.h"
// The edit-army window.
#include "game/wincontrollers/EditArmyController.h"
// The single-window scenario and campaign choosers.
#include "game/wincontrollers/SingleWindowChooseCampaignController.h"
#include "game/wincontrollers/SingleWindowChooseScenarioController.h"

#include <rapidjson/document.h>

#include <string_view>

namespace wincontrollers
{

namespace
{

// Is wants the whole window name; StartsWith lets one row serve a family of windows, so a name
// like "campaign-menu-x" falls to the "campaign-menu-" row.
enum class Match
{
  Is,
  StartsWith,
};

// One rule from a window name, or the beginning of one, to a controller. The controller is a class
// name held as text, which the makers below compare letter by letter, so a new row needs a maker
// that tests for exactly the same spelling.
struct ControllerRow
{
  Match match;
  const char* name;
  const char* controller;
};

// In matching order: the first row that matches decides.
constexpr ControllerRow controllerTable[] = {
    {Match::Is, "objectives", "ObjectivesController"},
    {Match::Is, "score-screen-defeat", "ScoreScreenController"},
    {Match::Is, "score-screen-victory", "ScoreScreenController"},
    {Match::Is, "score-screen-draw", "ScoreScreenController"},
    {Match::Is, "start-menu", "StartMenuController"},
    {Match::Is, "test-scenario", "TestScenarioController"},
    {Match::Is, "screen-res", "ScreenResController"},
    {Match::StartsWith, "campaign-menu-", "CampaignMenuController"},
    {Match::Is, "scenario-briefing", "ScenarioBriefingController"},
    {Match::StartsWith, "campaign-victory", "CampaignVictoryController"},
    {Match::Is, "confirm-end-turn", "SettingsController"},
    {Match::Is, "settings-general", "SettingsController"},
    {Match::Is, "settings", "SettingsController"},
    {Match::Is, "save-game", "SaveGameController"},
    {Match::Is, "load-game", "LoadGameController"},
    {Match::Is, "choose-difficulty-level", "ChooseDifficultyController"},
    {Match::Is, "choose-difficulty-level-army-builder", "ChooseDifficultyController"},
    {Match::Is, "unit-info", "UnitInfoController"},
    {Match::Is, "chart-ranged-weapons", "WeaponsChartController"},
    {Match::StartsWith, "scenario-menu", "ChooseScenarioController"},
    {Match::StartsWith, "choose-campaign-menu", "ChooseCampaignController"},
    {Match::Is, "how-to-overlay", "HowToController"},
    {Match::Is, "settings-mouse", "MouseSettingsController"},
    {Match::Is, "settings-keyboard", "KeyboardSettingsController"},
    {Match::Is, "map-overlay", "MapOverlayController"},
    {Match::Is, "choose-campaign", "SingleWindowChooseCampaignController"},
    {Match::Is, "choose-campaign-force", "ChooseForceController"},
    {Match::Is, "choose-scenario", "SingleWindowChooseScenarioController"},
    {Match::Is, "changelog", "ChangeLogController"},
    {Match::Is, "new-game", "CombinedNewGameController"},
    {Match::Is, "message", "MessageController"},
    {Match::Is, "campaign-selection-map", "CampaignSelectionMapController"},
    {Match::Is, "documentation", "DocumentationController"},
    {Match::Is, "armies-list", "ArmiesListController"},
    {Match::Is, "edit-army", "EditArmyController"},
    {Match::Is, "new-army", "NewArmyController"},
    {Match::Is, "choose-ai-army", "ChooseAIArmyController"},
    {Match::Is, "choose-map", "ChooseMapController"},
    {Match::Is, "choose-army-builder-scenario", "ChooseArmyBuilderScenarioController"},
    {Match::Is, "multiplayer", "MultiplayerController"},
    {Match::Is, "multiplayer-login", "LogInController"},
    {Match::Is, "multiplayer-register", "LogInController"},
    {Match::Is, "about", "AboutController"},
};

// The fallback for names that no row covers. It is compared by content in makeTableController,
// where it needs no services at all.
constexpr const char* standardController = "StandardWindowController";

bool matches(const ControllerRow& row, std::string_view name)
{
  // An exact row does not catch longer names: "settings" leaves "settings-general" to its own row,
  // whereas "scenario-menu" as a prefix takes both "scenario-menu" and "scenario-menu-2".
  return row.match == Match::Is ? name == row.name : name.starts_with(row.name);
}

} // namespace

// Reads the two optional action texts from a window's JSON property. Text that cannot be used is
// no error for the caller: both actions simply stay empty, and the window still opens. The window
// name serves the log message only.
WindowActions readWindowActions(const std::string& text, const std::string& windowName)
{
  WindowActions actions;
  rapidjson::Document document;
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, text);
  // Nesting beyond the limit gets a warning of its own, while other unusable text passes without a
  // message from this function.
  if (parsed.tooDeep)
  {
    logger_log(
        LOG_LEVEL_WARNING, "WindowControllerFactory: %s; the window has no actions",
        engine::jsonNestingRefusal((windowName.empty() ? "the window" : windowName) + " actions").c_str());
  }
  // The object test has to come before the lookups below, since FindMember may only be called on a
  // JSON object.
  if (!parsed.ok() || !document.IsObject())
  {
    return actions;
  }
  // Copies one member if it is present and a string. Otherwise the target stays empty, so a wrong
  // type under one key does not cost the window its other action.
  const auto take = [&document](const char* key, std::string& into)
  {
    auto member = document.FindMember(key);
    if (member != document.MemberEnd() && member->value.IsString())
    {
      // The length is passed along so that a text holding a null character is copied whole.
      into.assign(member->value.GetString(), member->value.GetStringLength());
    }
  };
  take("continueAction", actions.continueAction);
  take("cancelAction", actions.cancelAction);
  return actions;
}

WindowControllerFactory::WindowControllerFactory(scripting::CommandManager& commands,
                                                 menuui::WindowManager& windows, const staticmodel::Mod& mod)
    : commands(commands), windows(windows), mod(mod)
{
}

// Defined here, where the types held by the factory's unique_ptr members are complete; destroying
// them needs the full types.
WindowControllerFactory::~WindowControllerFactory() = default;

// Walks the table from the top and returns the first match, or the standard controller when there
// is none. The result points to a string literal, so callers can keep it as a string_view without
// copying.
const char* WindowControllerFactory::controllerClassFor(const std::string& windowName,
                                                        bool usesCombinedNewGameWindow)
{
  for (const ControllerRow& row : controllerTable)
  {
    if (!matches(row, windowName))
    {
      continue;
    }
    // "new-game" has a controller of its own only where the mod uses the combined window.
    if (std::string_view(row.name) == "new-game" && !usesCombinedNewGameWindow)
    {
      return standardController;
    }
    return row.controller;
  }
  return standardController;
}

// Tries the makers one after another and returns null when none of them can build the class. The
// classes tested first need nothing from the services structure; the rest depend on what has been
// handed to the factory so far.
std::unique_ptr<WindowController>
WindowControllerFactory::makeTableController(const std::string& windowName, std::string_view controllerClass,
                                             engine::Node* root, bool variantLoaded, bool isTablet)
{
  if (controllerClass == standardController)
  {
    return std::make_unique<StandardWindowController>(root);
  }
  // The map overlay needs the in-game interface. Without it the answer is null at once, with no
  // other maker asked, and makeController then refuses the window.
  if (controllerClass == "MapOverlayController")
  {
    return inGameUI != nullptr
               ? std::make_unique<MapOverlayController>(root, inGameKeys, variantLoaded, isTablet, *inGameUI)
               : nullptr;
  }
  if (controllerClass == "MessageController")
  {
    return std::make_unique<MessageController>(root);
  }
  if (controllerClass == "ChooseScenarioController")
  {
    return std::make_unique<ChooseScenarioController>(root, commands, windows);
  }
  // From here on each maker runs only while no controller has been found. The makers handle
  // different class names, so their order decides no more than how soon a class is reached.
  std::unique_ptr<WindowController> controller = makeSettingsController(windowName, root);
  if (controller == nullptr)
  {
    controller = makeGameController(std::string(controllerClass), root);
  }
  // The campaign windows.
  if (controller == nullptr)
  {
    // The window's name goes along with the class because one campaign class serves many windows
    // and has to know which of them it is running.
    controller = makeCampaignController(windowName, std::string(controllerClass), root);
  }
  // Online play.
  if (controller == nullptr)
  {
    controller = makeMultiplayerController(std::string(controllerClass), root);
  }
  // The single-window scenario and campaign choosers.
  if (controller == nullptr && services.blueprints != nullptr)
  {
    // The scenario chooser needs the sides and the campaign chooser the army session, besides the
    // blueprints both use. If the one it needs is missing, the controller stays null.
    if (controllerClass == "SingleWindowChooseScenarioController" && services.sides != nullptr)
    {
      controller = std::make_unique<SingleWindowChooseScenarioController>(
          root, commands, windows, mod, *services.blueprints, *services.sides);
    }
    else if (controllerClass == "SingleWindowChooseCampaignController" && services.armySession != nullptr)
    {
      controller = std::make_unique<SingleWindowChooseCampaignController>(
          root, commands, windows, mod.campaigns(), *services.armySession, *services.blueprints);
    }
  }
  return controller;
}

// The end of the road for a window whose controller could not be built: it logs the class and the
// window and gives back null, which makeController hands on to its own caller.
std::unique_ptr<WindowController> WindowControllerFactory::refuseWindow(const std::string& windowName,
                                                                        const std::string& controllerClass,
                                                                        engine::Node* root)
{
  (void)root;
  // A window without its controller looks like the real one but does nothing the player asks of it.
  logger_log(LOG_LEVEL_ERROR,
             "WindowControllerFactory: the services of %s were not given; window \"%s\" refused",
             controllerClass.c_str(), windowName.c_str());
  return nullptr;
}

// The whole path for one window: name to class, class to controller, then the parts that all
// controllers share. A null result means the window was refused, and callers have to be ready for
// it.
std::unique_ptr<WindowController> WindowControllerFactory::makeController(const std::string& windowName,
                                                                          engine::Node* root,
                                                                          bool variantLoaded, bool isTablet)
{
  const std::string_view controllerClass = controllerClassFor(windowName, mod.usesCombinedNewGameWindow());
  std::unique_ptr<WindowController> controller =
      makeTableController(windowName, controllerClass, root, variantLoaded, isTablet);
  if (controller == nullptr)
  {
    controller = refuseWindow(windowName, std::string(controllerClass), root);
    if (controller == nullptr)
    {
      return nullptr;
    }
  }

  // Stays empty when there is no root or the root carries no such component; the window then gets
  // no actions, which is not treated as a failure.
  std::string extension;
  if (root != nullptr)
  {
    if (auto* data = dynamic_cast<editor::ComExtensionData*>(root->findComponent("ComExtensionData")))
    {
      extension = data->readCustomProperty();
    }
  }
  WindowActions actions = readWindowActions(extension, windowName);
  // The actions and tool tips are set only after the controller has been constructed, so a
  // controller's constructor cannot rely on them.
  controller->continueAction = std::move(actions.continueAction);
  controller->cancelAction = std::move(actions.cancelAction);
  controller->tooltips = std::make_unique<TooltipCollection>(root);
  return controller;
}

// Keeps a copy of the structure, replacing an earlier one. Until the first call the pointer is
// null and makeSettingsController builds nothing, so the settings windows are refused.
void WindowControllerFactory::setSettingsServices(const SettingsServices& services)
{
  settings = std::make_unique<SettingsServices>(services);
}

std::unique_ptr<WindowController>
WindowControllerFactory::makeSettingsController(const std::string& windowName, engine::Node* root)
{
  if (settings == nullptr)
  {
    return nullptr;
  }
  // The class is worked out again from the name with the same inputs as in makeController, so both
  // arrive at the same answer.
  const std::string_view controllerClass = controllerClassFor(windowName, mod.usesCombinedNewGameWindow());
  // One class serves "settings", "settings-general" and "confirm-end-turn"; the window's name is
  // not passed on to it.
  if (controllerClass == "SettingsController")
  {
    return std::make_unique<SettingsController>(root, commands, settings->config, settings->desktop);
  }
  if (controllerClass == "ScreenResController")
  {
    return std::make_unique<ScreenResController>(root, commands, windows, mod, settings->config,
                                                 settings->screenModes);
  }
  if (controllerClass == "MouseSettingsController")
  {
    return std::make_unique<MouseSettingsController>(root, commands, settings->config);
  }
  if (controllerClass == "KeyboardSettingsController")
  {
    return std::make_unique<KeyboardSettingsController>(root, commands, mod, settings->config,
                                                        settings->keyHandler, settings->keyNames,
                                                        settings->inGameKeyMap, settings->configurableKeys);
  }
  return nullptr;
}

// The tests are arranged by need. Classes with few requirements come first, then a guard returns
// null unless the session and blueprints are there, and a later guard does the same for the sides.
// A new class has to stand above any guard for a service it can do without, or its window would be
// refused for lack of something it does not use.
std::unique_ptr<WindowController> WindowControllerFactory::makeGameController(const std::string& className,
                                                                              engine::Node* root)
{
  if (className == "ChangeLogController")
  {
    return std::make_unique<ChangeLogController>(root);
  }
  // The reference windows: documentation, how-to pages and the weapons chart.
  if (className == "DocumentationController")
  {
    return std::make_unique<DocumentationController>(root);
  }
  if (className == "HowToController")
  {
    return std::make_unique<HowToController>(root, commands);
  }
  if (className == "WeaponsChartController")
  {
    // When no weapon manager was given, the factory makes one of its own and keeps it for the next
    // time the chart opens. A manager given later takes precedence over it.
    if (services.weapons == nullptr && ownWeapons == nullptr)
    {
      ownWeapons = std::make_unique<staticmodel::WeaponSpecManager>();
    }
    return std::make_unique<WeaponsChartController>(
        root, commands, services.weapons != nullptr ? *services.weapons : *ownWeapons, mod);
  }
  // The custom armies' windows.
  if (className == "ArmiesListController" && services.armySpecs != nullptr)
  {
    return std::make_unique<ArmiesListController>(root, commands, windows, *services.armySpecs, mod);
  }
  // The service is part of the condition, so a missing one lets the class fall through all later
  // tests to a null at the end. The other windows of the custom armies work the same way.
  if (className == "ChooseAIArmyController" && services.armySpecs != nullptr)
  {
    return std::make_unique<ChooseAIArmyController>(root, *services.armySpecs, windows);
  }
  // Army-builder play: the new army, the scenario types and the maps of the data packs; the test
  // scenarios.
  if (className == "NewArmyController" && services.armySpecs != nullptr)
  {
    return std::make_unique<NewArmyController>(root, *services.armySpecs, windows, mod);
  }
  // These three services are shared by the windows inside the block. A class that matches none of
  // them leaves the block and goes on to the tests below.
  if (services.armySession != nullptr && services.session != nullptr && services.blueprints != nullptr)
  {
    if (className == "ChooseArmyBuilderScenarioController" && services.dataPacks != nullptr)
    {
      // The types come from the bundle's file alone; one list serves every game root.
      if (armyBuilderScenarios == nullptr)
      {
        armyBuilderScenarios = std::make_unique<armies::ArmyBuilderScenarioList>(*services.dataPacks);
      }
      return std::make_unique<ChooseArmyBuilderScenarioController>(
          root, *armyBuilderScenarios, *services.blueprints, mod.campaigns(), commands, windows);
    }
    if (className == "TestScenarioController")
    {
      return std::make_unique<TestScenarioController>(root, *services.session, commands, windows,
                                                      *services.blueprints, mod.campaigns(), mod,
                                                      *services.armySession);
    }
    if (className == "ChooseMapController" && services.dataPacks != nullptr)
    {
      // The frames are passed as a pointer without a test, unlike the services dereferenced beside
      // them, so their absence does not refuse the window.
      return std::make_unique<ChooseMapController>(
          root, commands, windows,
          ChooseMapController::Services{*services.dataPacks, *services.blueprints, mod.campaigns(),
                                        *services.armySession, *services.session, services.frames});
    }
  }
  // The edit-army window.
  if (className == "EditArmyController" && services.armySpecs != nullptr && services.blueprints != nullptr)
  {
    // This window works without a session, which is why it is handled before the guard that
    // demands one.
    return std::make_unique<EditArmyController>(root, *services.blueprints, *services.armySpecs, windows,
                                                services.frames);
  }
  // The about window asks for the timer alone and so also stands before the guard.
  if (className == "AboutController" && services.timer != nullptr)
  {
    return std::make_unique<AboutController>(root, mod, commands, windows, *services.timer);
  }
  // Past this point the session and the blueprints may be dereferenced freely. Campaign and online
  // classes may leave here as well; the null only sends them on to their own makers.
  if (services.session == nullptr || services.blueprints == nullptr)
  {
    return nullptr;
  }
  core::Session& session = *services.session;
  // The news server and the page of further games are passed on as they are, so they do not decide
  // whether the start menu can open.
  if (className == "StartMenuController" && services.config != nullptr && services.timer != nullptr &&
      services.music != nullptr)
  {
    return std::make_unique<StartMenuController>(root, session, commands, *services.timer, windows,
                                                 services.music, *services.config, *services.blueprints,
                                                 mod.campaigns(), mod, services.newsServer,
                                                 services.moreGamesPage);
  }
  // Starting and ending a game: the difficulty, briefing and campaign victory windows.
  if (services.localPlayers != nullptr && services.config != nullptr &&
      className == "ChooseDifficultyController")
  {
    // Serves both difficulty windows, the plain one and the army builder's.
    return std::make_unique<ChooseDifficultyController>(root, commands, windows, *services.localPlayers,
                                                        *services.config);
  }
  if (services.armySession != nullptr && className == "ScenarioBriefingController")
  {
    // Frames and players go in as plain pointers without a test; only the army session, besides
    // the session and blueprints checked above, is required here.
    return std::make_unique<ScenarioBriefingController>(root, commands, windows, session, mod.campaigns(),
                                                        mod.scenarioPacks(), *services.armySession,
                                                        services.frames, services.players);
  }
  // The developer commands are dereferenced below, so they are a condition like the others, even
  // when no such command is ever used.
  if (services.localPlayers != nullptr && services.config != nullptr && services.timer != nullptr &&
      services.developerCommands != nullptr && className == "CampaignVictoryController")
  {
    return std::make_unique<CampaignVictoryController>(root, commands, windows, *services.localPlayers,
                                                       *services.config, *services.timer,
                                                       *services.developerCommands);
  }
  // The needs common to the objectives and score windows, tested once. If any of the four is
  // missing, neither window can be built, whatever else is available.
  const bool battleServices = services.store != nullptr && services.players != nullptr &&
                              services.resources != nullptr && services.armySession != nullptr;
  if (battleServices && services.replay != nullptr && className == "ObjectivesController")
  {
    return std::make_unique<ObjectivesController>(
        root, commands, windows,
        ObjectivesController::Services{*services.store, session, *services.players, *services.replay,
                                       *services.resources, mod, services.frames});
  }
  if (battleServices && services.achievements != nullptr && services.music != nullptr &&
      className == "ScoreScreenController")
  {
    // One class serves defeat, victory and draw. It is not given the window's name, but it has the
    // session, the players and the store.
    return std::make_unique<ScoreScreenController>(
        root, commands, windows,
        ScoreScreenController::Services{mod, *services.achievements, session, *services.players,
                                        *services.store, *services.resources, services.music,
                                        services.frames});
  }
  // The unit-information window: a battle's units or, from the army editor, unit kinds.
  if (className == "UnitInfoController" && services.store != nullptr && services.combatInfo != nullptr &&
      services.entityInfo != nullptr)
  {
    // Made for the first unit window and then shared. UnitInfoController keeps a reference to it,
    // so the factory has to outlive the controllers it hands out.
    if (blueprintHelp == nullptr)
    {
      blueprintHelp = std::make_unique<staticmodel::BlueprintHelp>();
    }
    return std::make_unique<UnitInfoController>(services.frames, root, *services.store, *services.combatInfo,
                                                *services.entityInfo, commands, mod, *blueprintHelp);
  }
  // The choose-force window: a campaign battle's core and optional forces.
  if (className == "ChooseForceController" && services.config != nullptr && services.timer != nullptr)
  {
    // The armies point into the blueprints they were read with: new services, new armies.
    if (fixedArmies == nullptr || fixedArmiesBlueprints != services.blueprints)
    {
      // Rebuilt only when the blueprints' address differs from the one remembered below, so
      // opening the window again with the same services reuses the armies already read.
      fixedArmies = std::make_unique<armies::FixedArmies>(*services.blueprints);
      fixedArmiesBlueprints = services.blueprints;
    }
    return std::make_unique<ChooseForceController>(root, commands, windows, *fixedArmies,
                                                   *services.blueprints, *services.config, *services.timer);
  }
  // The second guard: the new-game, load and save windows below all dereference the sides.
  if (services.sides == nullptr)
  {
    return nullptr;
  }
  if (services.config != nullptr && services.developerCommands != nullptr &&
      className == "CombinedNewGameController")
  {
    return std::make_unique<CombinedNewGameController>(root, mod, commands, *services.config, windows,
                                                       session, *services.sides, *services.developerCommands);
  }
  if (className == "LoadGameController")
  {
    return std::make_unique<LoadGameController>(root, commands, session, windows, *services.blueprints,
                                                mod.campaigns(), *services.sides);
  }
  if (className == "SaveGameController")
  {
    return std::make_unique<SaveGameController>(root, commands, session, windows, *services.blueprints,
                                                mod.campaigns(), *services.sides, mod);
  }
  // Null here means either an unknown class or a missing service. The two are not told apart; the
  // chain goes on, and the refusal is logged only when the last maker has failed too.
  return nullptr;
}

// The campaign windows: the chooser, each campaign's own window and the campaign selection map.
std::unique_ptr<WindowController>
WindowControllerFactory::makeCampaignController(const std::string& windowName, const std::string& className,
                                                engine::Node* root)
{
  // Every campaign class below dereferences these three, so they are tested once for all of them.
  if (services.localPlayers == nullptr || services.config == nullptr || services.timer == nullptr)
  {
    return nullptr;
  }
  if (className == "ChooseCampaignController")
  {
    return std::make_unique<ChooseCampaignController>(root, commands, windows, *services.config,
                                                      mod.campaigns(), *services.localPlayers);
  }
  if (className == "CampaignSelectionMapController")
  {
    // Frames and shaders are handed over untested as pointers; what is dereferenced here was
    // covered by the guard above.
    return std::make_unique<CampaignSelectionMapController>(
        root, mod.campaigns(), commands, windows, *services.localPlayers, services.frames, services.shaders,
        *services.config, *services.timer);
  }
  // The name passed below tells the controller which campaign's menu it is, since the table sends
  // all names beginning with "campaign-menu-" to this class.
  if (className == "CampaignMenuController" && services.session != nullptr &&
      services.blueprints != nullptr && services.armySession != nullptr)
  {
    return std::make_unique<CampaignMenuController>(
        root, commands, windows, mod, windowName, *services.localPlayers, *services.config, *services.timer,
        *services.session, *services.blueprints, *services.armySession);
  }
  return nullptr;
}

// Online play.
std::unique_ptr<WindowController>
WindowControllerFactory::makeMultiplayerController(const std::string& className, engine::Node* root)
{
  // The online services are held apart from the general ones. Until they are set, the login,
  // register and multiplayer windows cannot be built, while all other windows are unaffected.
  if (multiplayer == nullptr || services.config == nullptr)
  {
    return nullptr;
  }
  // Serves both the login and the register window, and needs none of the game services beyond the
  // configuration.
  if (className == "LogInController")
  {
    return std::make_unique<LogInController>(root, commands, windows, multiplayer->client, *services.config,
                                             multiplayer->queries, multiplayer->keyNames,
                                             multiplayer->frameSets, multiplayer->passwords);
  }
  // The multiplayer window can start from the same online services but also needs the session,
  // blueprints, sides and timer. With one of them missing it is refused even though logging in
  // still works.
  if (className == "MultiplayerController" && services.session != nullptr && services.blueprints != nullptr &&
      services.sides != nullptr && services.timer != nullptr)
  {
    return std::make_unique<MultiplayerController>(
        root, commands, windows, multiplayer->client, *services.config, *services.blueprints, mod,
        multiplayer->players, *services.session, *services.sides, *services.timer, multiplayer->frameSets,
        multiplayer->passwords);
  }
  return nullptr;
}

} // namespace wincontrollers
