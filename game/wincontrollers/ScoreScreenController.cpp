/*
 * Fills the result window from a finished battle's report, then leads the player on to the window
 * that fits the kind of game. showReport does the showing and keeps what outlives the report:
 * whether it was a network game, the campaign with the scenario's index or else the scenario pack,
 * and whether a victory was recorded. scoreScreenContinue chooses its way from those kept values
 * alone, so it depends on showReport having run; without it, the defaults lead to the start menu.
 * The two script commands are bound to this object from constructor to destructor.
 */
#include "game/wincontrollers/ScoreScreenController.h"
// The single-window scenario chooser.
#include "game/wincontrollers/SingleWindowChooseScenarioController.h"

#include "engine/foundation/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/ResourceManager.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/PlayerManager.h"
#include "game/scores/AchievementManager.h"
#include "game/scores/BattleReport.h"
#include "game/scripting/CommandManager.h"
#include "game/shell/Session.h"
#include "game/sound/MusicPlayer.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/CampaignMenuController.h"
#include "game/wincontrollers/CampaignVictoryController.h"
#include "game/wincontrollers/TranslatedText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace wincontrollers
{

namespace
{

constexpr const char* kScoreOwner = "ScoreScreenController";

// Changes the text byte by byte. The lambda takes unsigned char because std::tolower is undefined
// for negative values, which a plain char can hold for bytes above 127.
std::string lowerCased(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string sideScoreText(const std::string& sideName, float points)
{
  // The name goes in first and leaves "%.0f" standing for the second step, so a translation may
  // place the two in either order but has to keep both placeholders.
  return fillPlaceholder(translatedWithText("%s Score: %.0f", sideName), "%.0f", roundedPoints(points));
}

const staticmodel::SideSpec* localSideSpec(const scores::BattleReport& report)
{
  // Null when the report has no local side, and also when that side has no spec; callers test this
  // one result for both cases.
  const scores::SideResult* local = report.localSideResult();
  return local != nullptr ? local->sideStatistics().sideSpec : nullptr;
}

// The sheet's frame when the sheet file exists, loaded into the cache on the way.
engine::SpriteFrame* frameFromSheet(engine::SpriteFrameCache& cache, const std::string& base,
                                    const std::string& frameName, bool checkSheet)
{
  // The folder and the sheet share one name: base "a" gives "a/a.plist".
  const std::string sheet = base + "/" + base + ".plist";
  engine::FileUtils* files = engine::FileUtils::shared();
  // With checkSheet, a missing file ends the search before the cache is asked to load it, and so
  // does having no file utilities to ask. Without it, the sheet is loaded untested.
  if (checkSheet && (files == nullptr || !files->isFileExist(sheet)))
  {
    return nullptr;
  }
  cache.loadSheet(sheet);
  return cache.lookupFrameNamed(frameName);
}

} // namespace

ScoreScreenController::ScoreScreenController(engine::Node* root, scripting::CommandManager& commandManager,
                                             menuui::WindowManager& windowManager, const Services& services)
    : root(root), commandManager(commandManager), windowManager(windowManager), s(services)
{
  // Both lambdas capture this, so the commands are registered with this object as owner and must
  // not outlive it.
  commandManager.registerCommand(
      "scoreScreenContinue", [this] { scoreScreenContinue(); }, "", this);
  commandManager.registerCommand(
      "scoreScreenViewMap", [this] { scoreScreenViewMap(); }, "", this);
}

ScoreScreenController::~ScoreScreenController()
{
  // Takes back both commands at once by their owner; left in place, they would call into a
  // destroyed controller.
  commandManager.removeOwner(this);
}

void ScoreScreenController::showReport(std::unique_ptr<scores::BattleReport> report, bool scoreUnsaved)
{
  // Without a report nothing is touched: the window keeps its layout's texts and panels, and the
  // kept values stay at their defaults.
  if (report == nullptr)
  {
    return;
  }
  playMusic(*report);
  // Has to be set before showButtonPanels, which chooses the panel by it; scoreScreenContinue
  // reads it later.
  networkGame = report->isNetworkGame();
  if (scoreUnsaved)
  {
    sayScoreUnsaved();
  }
  if (report->hasComputerSide())
  {
    showComputerGameResult(*report);
  }
  else
  {
    showOtherGameResult(*report);
  }
  // From here on only the members are used. The campaign and pack pointers come from the mod, not
  // from the report, so they stay good after it is gone.
  report.reset();
  showButtonPanels();
}

void ScoreScreenController::playMusic(const scores::BattleReport& report)
{
  if (s.music == nullptr)
  {
    return;
  }
  // Everything but a victory, a draw included, gets the "defeat" music.
  if (report.localOutcome() != scores::GameOutcome::Victory)
  {
    s.music->play("defeat");
    return;
  }
  const staticmodel::SideSpec* side = localSideSpec(report);
  // A side with code "x" asks for "victory-x"; the plain "victory" is played when there is no
  // local side or the player has no such piece.
  const std::string own = side != nullptr ? "victory-" + side->code() : std::string();
  s.music->play(!own.empty() && s.music->hasMusic(own) ? own : "victory");
}

void ScoreScreenController::sayScoreUnsaved()
{
  // The score stays in this run's memory and the file as it was; the player is told.
  logger_log(LOG_LEVEL_WARNING, "ScoreScreen: the score could not be saved");
  // The notice is optional in a layout; without it the log line is the only trace.
  if (engine::ui::Text* notice = menuui::findNamedText(root, "scoreNotice"))
  {
    notice->replaceText(::MessageCatalogue::translate("Your score could not be saved."));
    notice->assignVisibility(true);
  }
}

void ScoreScreenController::showComputerGameResult(const scores::BattleReport& report)
{
  // The victory, kept with the result, counts for the campaign's progress in this run even when the
  // file failed.
  scoreRecorded = report.localOutcome() == scores::GameOutcome::Victory;
  showSideScores(report);
  showOutcomePicture(report, true);
  // The campaign and the pack exclude each other: the pack is looked up only when the session's
  // uid finds no campaign.
  campaign = s.mod.campaigns().findByUid(s.session.campaignUid());
  if (campaign != nullptr)
  {
    for (int32_t i = 0; i < campaign->scenarioCount(); ++i)
    {
      // The scenario is recognised by its state path. Without a match the index stays 0, and if a
      // path is listed twice the later entry counts.
      if (campaign->scenarioStatePathAt(i) == report.scenarioPath())
      {
        scenarioIndex = i;
      }
    }
  }
  else
  {
    scenarioPack = s.mod.scenarioPacks().packOfScenario(report.scenarioPath());
  }
  // Runs after each game against the computer, whatever its outcome and whether or not it belonged
  // to a campaign.
  s.achievements.checkCompletedScenariosHard();
}

void ScoreScreenController::showOtherGameResult(const scores::BattleReport& report)
{
  showSideScores(report);
  showOutcomePicture(report, false);
  // Players who shared the screen are told which of them won, not just "Victory".
  const staticmodel::SideSpec* winner = localSideSpec(report);
  engine::ui::Text* title = menuui::findNamedText(root, "windowTitle");
  // If one of the three is missing, the title keeps the text of its layout.
  if (report.toldFromWinner() && winner != nullptr && title != nullptr)
  {
    title->replaceText(
        translatedWithText("%s wins", ::MessageCatalogue::translate(winner->displayName().c_str())));
  }
}

void ScoreScreenController::showSideScores(const scores::BattleReport& report)
{
  for (int32_t i = 0; i < report.sideCount(); ++i)
  {
    // Side 0 is written to "scoreSide0", side 1 to "scoreSide1" and so on. A side without a result
    // or spec leaves its text as the layout has it.
    engine::ui::Text* text = menuui::requireText(root, "scoreSide" + std::to_string(i), kScoreOwner);
    const scores::SideResult* side = report.sideAt(i);
    const staticmodel::SideSpec* spec = side != nullptr ? side->sideStatistics().sideSpec : nullptr;
    if (text != nullptr && spec != nullptr)
    {
      text->replaceText(
          sideScoreText(::MessageCatalogue::translate(spec->displayName().c_str()), side->points()));
    }
  }
}

void ScoreScreenController::showOutcomePicture(const scores::BattleReport& report, bool computerGame)
{
  engine::Sprite* sprite = menuui::findNamedSprite(root, "sideSpecificOutcomeSprite");
  bool foreground = false;
  // The foreground sprite is a second choice, tried only for games against the computer; it also
  // changes the picture names built below.
  if (sprite == nullptr && computerGame)
  {
    sprite = menuui::findNamedSprite(root, "sideSpecificOutcomeSpriteForeground");
    foreground = sprite != nullptr;
  }
  const staticmodel::SideSpec* side = localSideSpec(report);
  // The picture's name is built from the local side's code, so without a local side the layout's
  // own picture stays.
  if (sprite == nullptr || report.localSideResult() == nullptr || side == nullptr)
  {
    return;
  }
  engine::SpriteFrameCache& cache =
      s.frames != nullptr ? s.frames->frameCache() : *engine::SpriteFrameCache::singleton();
  // Picture names are in lower case: a victory of the side with code "x" gives
  // "score-screen-background-victory-x".
  const std::string outcome = lowerCased(scores::gameOutcomeName(report.localOutcome()));
  engine::SpriteFrame* frame = nullptr;
  if (!computerGame)
  {
    const std::string base = "score-screen-background-" + outcome + "-" + side->code();
    frame = frameFromSheet(cache, base, base + "/background.png", false);
    if (frame == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Missing side-specific outcome image: '%s'",
                 (base + "/background.png").c_str());
    }
  }
  else
  {
    engine::FileUtils* files = engine::FileUtils::shared();
    if (files != nullptr)
    {
      // The search below may ask for files that do not exist, so the notice is turned off
      // meanwhile. It is a setting of the shared object: any way out added before it is turned on
      // again would leave it off for the whole program.
      files->assignMissingFileNotice(false);
    }
    std::vector<std::string> tried;
    const std::string base =
        (foreground ? "score-screen-" : "score-screen-background-") + outcome + "-" + side->code();
    tried.push_back(base + (foreground ? "/foreground.png" : "/background.png"));
    frame = frameFromSheet(cache, base, tried.back(), true);
    // The second try is made under the side's fallback code; a side without one has a single try.
    if (frame == nullptr && !side->fallbackCode().empty())
    {
      const std::string fallback = "score-screen-background-" + outcome + "-" + side->fallbackCode();
      tried.push_back(fallback + "/background.png");
      frame = frameFromSheet(cache, fallback, tried.back(), true);
    }
    if (frame == nullptr)
    {
      std::string names;
      for (const std::string& name : tried)
      {
        names += (names.empty() ? "" : ", ") + name;
      }
      logger_log(LOG_LEVEL_WARNING, "Did not find a side-specific outcome image. Tried: %s", names.c_str());
    }
    if (files != nullptr)
    {
      files->assignMissingFileNotice(true);
    }
  }
  // Scaling goes with a new frame only, so a sprite that keeps its layout's picture also keeps its
  // layout's scale.
  if (frame != nullptr)
  {
    sprite->assignFrame(frame);
    if (s.frames != nullptr)
    {
      s.frames->multiplyScale(*sprite);
    }
  }
}

void ScoreScreenController::showButtonPanels()
{
  // A game against the computer or at one screen has closed before its score screen opened: there is
  // no map left to view.
  if (s.session.world() == nullptr)
  {
    if (engine::ui::Button* viewMap = menuui::findNamedButton(root, "viewMapButton"))
    {
      viewMap->assignVisibility(false);
    }
  }
  engine::ui::Layout* single = menuui::findNamedLayout(root, "buttonsPanel");
  engine::ui::Layout* multi = menuui::findNamedLayout(root, "buttonsPanelMultiplayer");
  // Choosing needs both panels. With one missing, the other stays as the layout shows it, which is
  // worth a warning only in a network game.
  if (single == nullptr || multi == nullptr)
  {
    if (networkGame)
    {
      logger_log(LOG_LEVEL_WARNING,
                 "This is a network game, but the score screen does not have the necessary UI elements.");
    }
    return;
  }
  const auto& counters = s.store.componentMap(components::TurnCounter);
  // Only the first turn counter is read. With none in the store the game does not count as over,
  // and a network game then shows the single panel.
  const bool over =
      !counters.empty() &&
      static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).state == 2;
  const bool lobby = networkGame && over;
  // The two calls take opposite values, so exactly one panel is visible.
  multi->assignVisibility(lobby);
  single->assignVisibility(!lobby);
}

void ScoreScreenController::scoreScreenContinue()
{
  // Closing the windows retires this controller: what the step needs is copied first.
  menuui::WindowManager& windows = windowManager;
  // Services holds references and pointers, so this copies the links and not the objects behind
  // them; they stay usable once this controller is gone.
  const Services services = s;
  const staticmodel::Campaign* won = campaign;
  const staticmodel::ScenarioPack* pack = scenarioPack;
  // Tested first, so a network game goes to the lobby without regard to a campaign or pack.
  if (networkGame)
  {
    services.session.closeGame();
    services.resources.freeResources(false);
    windows.showWindowClosingOthers("multiplayer");
    return;
  }
  if (won != nullptr)
  {
    // The campaign is won only by a recorded victory in its last scenario: with 5 scenarios the
    // index must be 4. A defeat there, or a victory at index 3, leads back to the campaign's
    // window.
    if (scenarioIndex >= won->scenarioCount() - 1 && scoreRecorded)
    {
      services.achievements.campaignCompleted(*won);
      windows.closeAllWindows();
      windows.showWindow(won->getVictoryWindow());
      auto* victory =
          dynamic_cast<CampaignVictoryController*>(windows.findController(won->getVictoryWindow()));
      // The cast gives null for a missing controller and for one of another type alike; the window
      // opened above then stays without its campaign.
      if (victory == nullptr)
      {
        logger_log(LOG_LEVEL_WARNING, "ScoreScreen: Did not get a CampaignVictoryController");
        return;
      }
      victory->setCampaign(won);
      return;
    }
    windows.closeAllWindows();
    windows.showWindow(won->getWindow());
    // A campaign that offers optional forces shows the army carried by the battle just fought.
    if (won->hasOptionalForces())
    {
      if (auto* menu = dynamic_cast<CampaignMenuController*>(windows.findController(won->getWindow())))
      {
        menu->setHistoryFileName(core::Session::AUTOSAVE);
      }
    }
    return;
  }
  windows.closeAllWindows();
  if (pack == nullptr)
  {
    windows.showWindow("start-menu");
  }
  else if (services.mod.usesCombinedNewGameWindow())
  {
    windows.showWindow("new-game");
  }
  else
  {
    // Back to the single-window chooser, on the pack of the battle just played.
    windows.showWindow("choose-scenario");
    auto* chooser =
        dynamic_cast<SingleWindowChooseScenarioController*>(windows.findController("choose-scenario"));
    // If the chooser's window did not bring the expected controller, the start menu is opened so
    // that the player still has a way on.
    if (chooser != nullptr)
    {
      chooser->showPack(pack);
    }
    else
    {
      windows.showWindow("start-menu");
    }
  }
}

void ScoreScreenController::scoreScreenViewMap()
{
  // Closing the score screen over a closed game would leave an empty screen: the player goes on instead.
  if (s.session.world() == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "ScoreScreen: the finished game is closed; there is no map to view");
    scoreScreenContinue();
    return;
  }
  // Closing windows can retire this controller, so the manager is held in a local and no member is
  // read after the first close.
  menuui::WindowManager& windows = windowManager;
  windows.closeWindow("objectives");
  windows.closeCurrentWindow();
}

} // namespace wincontrollers
