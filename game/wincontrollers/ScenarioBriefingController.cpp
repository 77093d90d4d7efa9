/*
 * Shows one scenario before it starts and then starts it with the chosen settings. setScenario
 * loads the details, picks the side whose description is shown, and draws the text and the
 * preview; playScenario turns the same details, campaign, difficulty and challenge players into a
 * start setup for the session. A campaign, when set, takes precedence over online players, and
 * those over the scenario's own computer sides. setChallenge must come before setScenario if the
 * description is to follow the challenge's side. Force lists are only held here, on their way from
 * the difficulty window to the army session.
 */
#include "game/wincontrollers/ScenarioBriefingController.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySession.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/net/Challenge.h"
#include "game/net/PlayerList.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/CommandManager.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/utils/InternedString.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/StartFailure.h"

#include <algorithm>
#include <map>
#include <string>

namespace wincontrollers
{

namespace
{

constexpr const char* kBriefingOwner = "ScenarioBriefing";

engine::SpriteFrameCache& frameCacheOf(const art::Frames* frames)
{
  return frames != nullptr ? frames->frameCache() : *engine::SpriteFrameCache::singleton();
}

} // namespace

ScenarioBriefingController::ScenarioBriefingController(
    engine::Node* root, scripting::CommandManager& commandManager, menuui::WindowManager& windowManager,
    core::Session& session, const staticmodel::CampaignList& campaigns,
    const staticmodel::ScenarioPackList& packs, armies::ArmySession& armySession, const art::Frames* frames,
    const core::PlayerManager* players)
    : root(root), commandManager(commandManager), windowManager(windowManager), session(session),
      campaigns(campaigns), packs(packs), armySession(armySession), frames(frames), players(players)
{
  commandManager.registerCommand(
      "playScenario", [this] { playScenario(); }, "", this);
}

ScenarioBriefingController::~ScenarioBriefingController()
{
  commandManager.removeOwner(this);
  // Both pointers are null if no lists were handed in or they have been moved out, so there is
  // nothing to return.
  if (coreForce == nullptr && optionalForce == nullptr)
  {
    return;
  }
  // The player backed out: the lists belong to the army-builder difficulty window again, so that
  // choosing a difficulty once more hands them on once more.
  if (auto* difficulty = windowManager.findChooseDifficultyController("choose-difficulty-level-army-builder"))
  {
    // If that controller is not found, the lists are destroyed together with this one.
    difficulty->setForces(std::move(coreForce), std::move(optionalForce), historyName);
  }
}

void ScenarioBriefingController::setScenario(const std::string& path, const staticmodel::Campaign* campaign,
                                             int32_t difficulty, bool lossSmoothingOff)
{
  // The path is kept without "data/": the campaign is searched with it as it stands, while the
  // file and the scenario packs need the prefix added.
  scenarioPath = path;
  this->campaign = campaign;
  this->difficulty = difficulty;
  this->lossSmoothingOff = lossSmoothingOff;
  details.emplace("data/" + path, campaigns);

  // The title widget may be either kind of text, so both lookups are tried under the same name.
  if (auto* title = menuui::findNamedText(root, "titleLabel"))
  {
    title->replaceText(details->title());
  }
  if (auto* title = menuui::findNamedTextBMFont(root, "titleLabel"))
  {
    title->replaceText(details->title());
  }

  uint32_t side = 0;
  // An online challenge's player plays the side the challenge gives them, whatever side the scenario
  // file leaves to the computer: the side at this screen is the logged-in user's.
  uint32_t online = core::PlayerManager::NO_SIDE;
  // Both pointers are needed: one names the user of each side, the other finds the logged-in user
  // among them. Otherwise online stays NO_SIDE and the scenario's own sides decide.
  if (netPlayers != nullptr && players != nullptr)
  {
    std::map<uint32_t, std::string> users;
    for (const uint32_t s : details->sideIndices())
    {
      users[s] = netPlayers->userNameOfSide(s);
    }
    online = players->sideOfLoggedInUser(users);
  }
  if (campaign != nullptr)
  {
    const staticmodel::CampaignScenario* entry = campaign->findScenario(path);
    side = entry != nullptr ? static_cast<uint32_t>(entry->humanSide) : 0;
  }
  else if (online != core::PlayerManager::NO_SIDE)
  {
    side = online;
  }
  else
  {
    // The player takes the first side, in ascending side order, that the computer does not play.
    const std::vector<uint32_t>& sides = details->sideIndices();
    const auto human = std::find_if(sides.begin(), sides.end(),
                                    [this](uint32_t s) { return !details->aiSides().contains(s); });
    // With sides 0, 1 and 2 and the computer on 0, this gives 1; if the computer plays them all,
    // it gives 0.
    side = human != sides.end() ? *human : 0;
  }
  showDescription(details->descriptionForSide(side));
  showPreview();
}

void ScenarioBriefingController::showDescription(const std::string& text)
{
  engine::ui::Text* description = menuui::requireText(root, "descriptionLabel", kBriefingOwner);
  if (description == nullptr)
  {
    return;
  }
  descriptionScroll = menuui::findNamedScrollView(root, "scroll");
  menuui::showWrappedTextInScroll(description, descriptionScroll, text);
  if (descriptionScroll == nullptr)
  {
    return;
  }

  slider = menuui::findNamedSlider(root, "mainSlider");
  if (slider != nullptr)
  {
    slider->assignVisibility(false);
  }
  menuui::showScrolling(descriptionScroll, description);
  // Only content no taller than the view is changed: a view 300 high with content 180 high gives
  // the label the full 300 and centres the text, while content 500 high is left to scroll.
  const engine::Extent2F view = descriptionScroll->readContentExtent();
  if (view.height >= descriptionScroll->contentAreaSize().height)
  {
    // The text fits: it fills the view and stands in its middle.
    description->assignContentExtent(view);
    description->setVerticalAlign(engine::TextVAlignment::Centre);
  }
}

void ScenarioBriefingController::showPreview()
{
  engine::Sprite* sprite = menuui::findNamedSprite(root, "spriteMapPreview");
  if (sprite == nullptr)
  {
    return;
  }
  std::string name;
  // With a campaign set the packs are not asked, even if the campaign has no entry or no preview
  // for the path.
  if (campaign != nullptr)
  {
    const staticmodel::CampaignScenario* entry = campaign->findScenario(scenarioPath);
    if (entry != nullptr && entry->preview != nullptr)
    {
      name = entry->preview->str() + ".png";
    }
  }
  else if (const staticmodel::ScenarioPack* pack = packs.packOfScenario("data/" + scenarioPath))
  {
    const staticmodel::ScenarioPackEntry* entry = pack->findScenario("data/" + scenarioPath);
    if (entry != nullptr && entry->preview != nullptr)
    {
      name = entry->preview->str() + ".png";
    }
  }
  // Without a preview name the sprite is left as it was, whereas a named frame that is missing
  // hides it.
  if (name.empty())
  {
    return;
  }
  engine::SpriteFrameCache& cache = frameCacheOf(frames);
  // The part before the first slash names both the folder and the sheet: "maps/hill.png" loads
  // "maps/maps.plist". The frame is still looked up by the whole name, and for a name without a
  // slash no sheet is loaded here.
  if (const size_t slash = name.find('/'); slash != std::string::npos)
  {
    const std::string sheet = name.substr(0, slash);
    cache.loadSheet(sheet + "/" + sheet + ".plist");
  }
  engine::SpriteFrame* frame = cache.lookupFrameNamed(name);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "ScenarioBriefing: Missing preview '%s'", name.c_str());
    sprite->assignVisibility(false);
    return;
  }
  sprite->assignFrame(frame);
  if (frames != nullptr)
  {
    frames->applyScale(*sprite);
  }
  sprite->assignVisibility(true);
  if (auto* border = menuui::findNamedImageView(root, "imgBorder"))
  {
    // This runs after applyScale because it reads the scale the sprite ends up with; the
    // horizontal scale serves both directions. At 0.5 a 400 by 300 picture gives a border of 210
    // by 160.
    const float scale = sprite->readScaleX();
    const engine::Extent2F size = sprite->readContentExtent();
    border->assignContentExtent(engine::Extent2F(scale * size.width + 10.0f, scale * size.height + 10.0f));
  }
}

bool ScenarioBriefingController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(descriptionScroll, location, notches, menuui::WheelHitTest::None);
}

bool ScenarioBriefingController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(descriptionScroll, location, delta, menuui::WheelHitTest::None);
}

void ScenarioBriefingController::setForces(std::unique_ptr<armies::ForceList> core,
                                           std::unique_ptr<armies::ForceList> optional,
                                           const std::string& historyName)
{
  // The lists are owned here from now on, and any held before are destroyed by the assignment.
  coreForce = std::move(core);
  optionalForce = std::move(optional);
  this->historyName = historyName;
}

void ScenarioBriefingController::setArmyNames(const std::string& playerArmy, const std::string& aiArmy)
{
  playerArmyName = playerArmy;
  aiArmyName = aiArmy;
}

void ScenarioBriefingController::setChallenge(const net::Challenge* challenge)
{
  if (challenge == nullptr)
  {
    challengePlayers.reset();
    netPlayers = nullptr;
    return;
  }
  // A new list is made for each challenge, so one that an earlier start still shares is not
  // changed.
  challengePlayers = std::make_shared<net::PlayerList>();
  challengePlayers->assignIdentifier(challenge->id());
  for (const net::ChallengeParticipant& participant : challenge->participants)
  {
    challengePlayers->attachParticipant(participant.sideIndex, participant.userName);
  }
  // This is a plain pointer into the list that challengePlayers owns, so the two must be set and
  // cleared together or it would dangle.
  netPlayers = challengePlayers.get();
}

void ScenarioBriefingController::playScenario()
{
  logger_log(LOG_LEVEL_INFO, "Play scenario %s", scenarioPath.c_str());
  if (!details)
  {
    details.emplace("data/" + scenarioPath, campaigns);
  }
  state::StartSetup setup;
  const auto playedByComputer = [&setup, this](uint32_t side)
  {
    // The set and the map are filled together so that each computer side has a difficulty; all of
    // them get the same one.
    setup.aiSides.insert(side);
    setup.aiDifficulties[side] = static_cast<state::AIDifficulty>(difficulty);
  };
  if (campaign != nullptr)
  {
    // Without an entry the scenario's own computer sides stand.
    if (const staticmodel::CampaignScenario* entry = campaign->findScenario(scenarioPath))
    {
      for (const auto& [side, code] : details->sideCodes())
      {
        // Each side but the human one goes to the computer, whatever the scenario file says: with
        // sides 0 and 1 and the human on 1, side 0 does.
        if (static_cast<int32_t>(side) != entry->humanSide)
        {
          playedByComputer(side);
        }
      }
    }
  }
  else
  {
    for (const auto& [side, code] : details->sideCodes())
    {
      // A side an online player plays is never the computer's.
      const bool online = netPlayers != nullptr && !netPlayers->userNameOfSide(side).empty();
      // With the computer on sides 1 and 2 and a user named for side 2, only side 1 is added.
      if (details->aiSides().contains(side) && !online)
      {
        playedByComputer(side);
      }
    }
  }
  setup.disableLossSmoothing = lossSmoothingOff;
  setup.players = netPlayers;

  // Everything the start needs is taken before the windows close: closing retires this controller.
  const std::string path = "data/" + scenarioPath;
  const std::string uid = campaign != nullptr ? campaign->getUid() : std::string();
  // The challenge's players stay alive until the start has finished with them.
  std::shared_ptr<net::PlayerList> players = challengePlayers;
  menuui::WindowManager& windows = windowManager;
  core::Session& flow = session;
  windows.closeAllWindows();
  armySession.offerArmies(std::move(coreForce), std::move(optionalForce), historyName);
  armySession.setArmyChoices(playerArmyName, aiArmyName);
  // The callback captures the window manager and the shared list but not this, so it does not
  // depend on the controller still existing. Holding the list also keeps the plain pointer in
  // setup.players valid for as long as the callback exists.
  flow.startScenario(path, uid, setup,
                     [&windows, players](bool ok)
                     {
                       if (!ok)
                       {
                         reportFailedStart(windows, "start-menu");
                       }
                     });
}

} // namespace wincontrollers
