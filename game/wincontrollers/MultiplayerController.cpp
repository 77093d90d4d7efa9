/*
 * Runs the multiplayer lobby: the status row picks one of the client's challenge lists, and the
 * action button accepts, cancels, plays or views the selected entry. Lists are filled from what
 * the client holds and again when a listChallenges reply arrives; showChallenge then draws the
 * selected entry. Failures are read from lastReplyFault() and shown as the lobby message. Opening
 * a game goes from play through playListed, checkFileIntegrity and versionReady to startNewGame or
 * continueGame. update() watches for changes that no callback here reports, such as a state
 * download that ended with nothing.
 */
#include "game/wincontrollers/MultiplayerController.h"

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/core/Config.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/SpinnerAnimation.h"
#include "game/menuui/TextListSelection.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/net/Challenge.h"
#include "game/net/Client.h"
#include "game/net/LobbyTexts.h"
#include "game/net/PasswordStore.h"
#include "game/net/PlayerList.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/Timer.h"
#include "game/shell/Session.h"
#include "game/state/ContentHash.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/wincontrollers/IssueChallengeView.h"
#include "game/wincontrollers/LogInController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <vector>

namespace wincontrollers
{

namespace
{

// The touch event on which the rows act; the touch handlers ignore the others.
constexpr int32_t kLobbyTouchEnded = 2;
constexpr int32_t kLobbyTextDepth = 10;

struct LobbyStatusRow
{
  // Its name is the one other lines name the list by.
  net::LobbyList list;
  // The stage to ask the server for. Open and sent challenges share Pregame, and the two playing
  // lists share Playing, so one request brings both lists of a pair.
  net::ServerChallengeStage stage;
  const char* caption;
};

// Indexed by the status constants (OpenChallenges to Results) and by the row number in the status
// list, so the order here has to match both.
constexpr LobbyStatusRow kLobbyStatusRows[] = {
    {net::LobbyList::OpenChallenges, net::ServerChallengeStage::Pregame, "Accept"},
    {net::LobbyList::SentChallenges, net::ServerChallengeStage::Pregame, "Cancel"},
    {net::LobbyList::MyTurn, net::ServerChallengeStage::Playing, "Play"},
    {net::LobbyList::OpponentsTurn, net::ServerChallengeStage::Playing, "View"},
    {net::LobbyList::Results, net::ServerChallengeStage::Complete, "View"},
};

// A row without the named control is passed over silently, so a layout may leave a column out.
void setLobbyRowText(engine::Node* row, const std::string& name, const std::string& text)
{
  if (auto* control = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(row, name)))
  {
    control->replaceText(text);
    control->assignLocalDepth(kLobbyTextDepth);
  }
}

void showNode(engine::Node* node, bool visible)
{
  if (node != nullptr)
  {
    node->assignVisibility(visible);
  }
}

// The first side of the list that differs from the one given; 0 when none does.
uint32_t firstOtherSide(const std::vector<uint32_t>& sides, int32_t side)
{
  // Compared as signed, so that a missing side of -1 matches no ordinary index and the first one
  // is taken: {3, 5} gives 5 for side 3, and 3 for side -1.
  for (uint32_t candidate : sides)
  {
    if (static_cast<int32_t>(candidate) != side)
    {
      return candidate;
    }
  }
  return 0;
}

std::string scenarioDataPath(const net::Challenge& challenge)
{
  return "data/" + challenge.scenarioPath();
}

// What the player is told of a reply that failed, to follow a colon.
std::string faultText(net::Client::ReplyFault fault)
{
  std::string text = net::Client::faultText(fault);
  if (!text.empty())
  {
    // Lowered because the text follows "...: " in a longer sentence. The cast to unsigned char is
    // needed: tolower is undefined for negative values other than EOF.
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

// The result of a finished game for the player: "Draw", "Victory" or "Defeat".
std::string outcomeFor(const net::Challenge& challenge, const std::string& user)
{
  // The draw is tested first; without that, a drawn game with no winner of this name would read as
  // "Defeat".
  return challenge.isDraw() ? "Draw" : (challenge.winnerName() == user ? "Victory" : "Defeat");
}

// The side flags live on the unit panels' sheet, which the lobby may show before any battle.
constexpr const char* kFlagSheet = "unit-panels/unit-panels.plist";
// A game's row while its turn waits to leave this machine.
constexpr const char* kTurnNotSent = "Turn not sent";
// A sent challenge's row while its cancel is on its way to the server.
constexpr const char* kBeingCancelled = "Being cancelled";

} // namespace

// Wraps a callback so that it does nothing once the window has closed or the controller is gone.
// The timer callbacks and the version download use it; the lobby's other requests pass a bare this
// and rely on cancelLobbyCallbacks in windowClosing.
template <typename Function> auto MultiplayerController::guarded(Function function)
{
  std::weak_ptr<bool> alive = alive_;
  return [alive, function](auto&&... arguments)
  {
    // The lock fails after destruction, and the flag is already false between windowClosing and
    // destruction, so both are tested.
    const auto held = alive.lock();
    if (held != nullptr && *held)
    {
      function(std::forward<decltype(arguments)>(arguments)...);
    }
  };
}

// Builds the lobby, then either refreshes it for a user already logged in, logs in with the stored
// credentials, or goes to the log-in window. The early returns leave statusList_, spinner_ and the
// lists null, which is why the other methods test them before use.
MultiplayerController::MultiplayerController(engine::Node* root, scripting::CommandManager& commands,
                                             menuui::WindowManager& windows, net::Client& client,
                                             core::Config& config, components::BlueprintManager& blueprints,
                                             const staticmodel::Mod& mod, net::PlayerList& players,
                                             core::Session& session, staticmodel::SideSpecList& sides,
                                             scripting::Timer& timer, art::FrameAnimationManager& frameSets,
                                             z2d::utils::PasswordStore& passwords)
    : root_(root), commands_(commands), windows_(windows), client_(client), config_(config),
      blueprints_(blueprints), mod_(mod), players_(players), session_(session), sides_(sides), timer_(timer),
      passwords_(passwords)
{
  if (client_.wasLoggedOut())
  {
    // A frame later, because this window is still being built while its constructor runs.
    timer_.addFrameCallback(1, guarded([this] { windows_.switchWindow("multiplayer-login"); }));
    return;
  }
  challengePanel_ = menuui::findNamedLayout(root, "panelChallengeListBackground");
  resultPanel_ = menuui::findNamedLayout(root, "panelResultListBackground");
  if (challengePanel_ == nullptr || resultPanel_ == nullptr)
  {
    // Both panels or neither: statusSelectionChanged shows one and hides the other, so a single
    // one is of no use.
    challengePanel_ = nullptr;
    resultPanel_ = nullptr;
    return;
  }
  statusList_ = std::make_unique<menuui::TextListSelection>(
      root, "listChallengeStatus", "panelChallengeStatus", "selectedBackgroundStatus");
  playButton_ = menuui::findNamedButton(root, "btnPlay");
  logOutButton_ = menuui::findNamedButton(root, "btnLogOut");
  // Hidden until a user name is known, here for a user already logged in or in loggedIn.
  showNode(logOutButton_, false);

  commands_.registerCommand(
      "play", [this] { play(); }, "", this);
  commands_.registerCommand(
      "showCurrentGames",
      [this]
      {
        // issueView_ is made further down, and only when both backgrounds exist, so the handler
        // tests it when it runs.
        if (issueView_ != nullptr)
        {
          issueView_->hide();
        }
      },
      "", this);
  commands_.registerCommand(
      "showIssueChallengeUI",
      [this]
      {
        if (issueView_ != nullptr)
        {
          issueView_->show();
        }
      },
      "", this);
  commands_.registerCommand(
      "logOut",
      [this]
      {
        client_.logOut();
        windows_.showWindowClosingOthers("start-menu");
      },
      "", this);
  commands_.registerCommandU(
      "deleteChallenge", [](uint32_t) {}, "", this);

  for (int32_t i = 0; i < 5; ++i)
  {
    engine::ui::Widget* row = statusList_->rowAt(i);
    if (row == nullptr)
    {
      break;
    }
    setLobbyRowText(row, "textChallengeStatus", net::lobbyListName(kLobbyStatusRows[i].list));
    shadeRow(row, i);
    // The tag carries the row's index to statusTouched, which gets nothing but the sender.
    row->assignTag(i);
    row->assignTouchEnabled(true);
    row->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                          { statusTouched(sender, static_cast<int32_t>(type)); });
  }
  // Selects the open challenges. This has to come before statusSelectionChanged below, which reads
  // the selected index to choose what to fill.
  statusList_->select(0);

  challengeList_ = std::make_unique<menuui::TextListSelection>(
      challengePanel_, "listChallenges", "panelChallenge", "selectedBackgroundChallenge");
  resultList_ = std::make_unique<menuui::TextListSelection>(resultPanel_, "listResults", "panelResult",
                                                            "selectedBackgroundResult");
  scenarioHeading_ = menuui::findNamedText(root, "textScenario");
  opponentHeading_ = menuui::findNamedText(root, "textOpponent");
  lastUpdateHeading_ = menuui::findNamedText(root, "textLastUpdateHeading");
  displayName_ = menuui::findNamedText(root, "textDisplayName");
  sideYouText_ = menuui::findNamedText(root, "textSideYou");
  sideOpponentText_ = menuui::findNamedText(root, "textSideOpponent");
  sideYouImage_ = menuui::findNamedImageView(root, "imageSideYou");
  sideOpponentImage_ = menuui::findNamedImageView(root, "imageSideOpponent");
  turnLabel_ = menuui::findNamedText(root, "textTurnLabel");
  turnText_ = menuui::findNamedText(root, "textTurn");
  messageText_ = menuui::findNamedText(root, "textLobbyMessage");
  messageView_ = menuui::findNamedScrollView(root, "scrollLobbyMessage");
  menuui::showScrolling(messageView_, messageText_);
  showMessage("");

  engine::ui::ImageView* listsBackground = menuui::findNamedImageView(root, "imgListsBackground");
  engine::ui::ImageView* issueBackground = menuui::findNamedImageView(root, "imgIssueChallengeBackground");
  if (listsBackground != nullptr && issueBackground != nullptr)
  {
    // The issue panel takes the place of the lists panel, so that one can stand in for the other
    // on the same spot.
    issueBackground->assignPosition(listsBackground->readPosition());
    listsBackground->assignVisibility(true);
    issueBackground->assignVisibility(false);
    issueView_ =
        std::make_unique<IssueChallengeView>(issueBackground, mod_.campaigns(), mod_.scenarioPacks(), sides_,
                                             blueprints_, commands_, client_, [this] { challengeIssued(); });
  }

  // False fills from what the client already holds and sends no request, since it is not settled
  // yet whether anybody is logged in.
  statusSelectionChanged(false);
  showNode(displayName_, false);
  // After the fill above, which may have turned the controls on: they stay off until a log-in or a
  // refresh lists something.
  showChallengeControls(false);
  spinner_ = std::make_unique<menuui::SpinnerAnimation>(root, "spriteSpinner", frameSets);

  // The client is logged in already, for instance when the lobby is opened again in one session,
  // so a refresh is enough.
  if (!client_.userName().empty())
  {
    if (displayName_ != nullptr)
    {
      displayName_->replaceText(displayNameOf(client_.userName()));
    }
    showNode(displayName_, true);
    showNode(logOutButton_, true);
    client_.listChallenges(refreshing([this] { listOpenChallenges(); }), net::ServerChallengeStage::Pregame);
    return;
  }
  const std::string user = config_.getString("username");
  const std::string password = passwords_.loadPassword(user);
  // Without a name, or without a password (none stored, or no keychain to keep one since the game
  // started), there is nothing to log in with: the player is asked, and nothing is refused.
  if (user.empty() || password.empty())
  {
    timer_.addFrameCallback(1, guarded([this] { windows_.switchWindow("multiplayer-login"); }));
    return;
  }
  // The reply is not wrapped in guarded; windowClosing cancels the client's lobby callbacks
  // instead.
  client_.logIn(user, password, mod_.multiplayerVersion(),
                [this](bool ok, bool versionNotFound) { loggedIn(ok, versionNotFound); });
}

void MultiplayerController::showMessage(const std::string& text)
{
  // Both flags are cleared even if the text stays the same. A caller that wants its message
  // treated as a fault or as an accepted notice must therefore set the flag after this call, not
  // before.
  faultShown_ = false;
  acceptedShown_ = false;
  // A repeated text is neither logged again nor scrolled back to its first line.
  if (text == message_)
  {
    return;
  }
  message_ = text;
  if (!text.empty())
  {
    logger_log(LOG_LEVEL_INFO, "MultiplayerController: %s", text.c_str());
  }
  if (messageText_ != nullptr)
  {
    messageText_->replaceText(text);
    messageText_->assignVisibility(!text.empty());
    // Last, because it copies the text's visibility to the scroll view and measures the new lines.
    fitMessage();
  }
}

namespace
{
// The lines leave the view's bar its room, and a little air.
constexpr float kMessageBarRoom = menuui::kScrollBarRoom + 4.0f;
} // namespace

// Sizes the message in two passes: first with a free height to learn how tall the wrapped lines
// are, then with the final height, which is at least the view's.
void MultiplayerController::fitMessage()
{
  if (messageView_ == nullptr || messageText_ == nullptr)
  {
    return;
  }
  messageView_->assignVisibility(messageText_->readVisibility());
  // As tall as its lines, never less than the view; the view shows its first line, and the wheel the rest.
  const engine::Extent2F view = messageView_->readContentExtent();
  // The lines leave room at the right for the view's scroll bar.
  const float width = std::max(1.0f, view.width - kMessageBarRoom);
  messageText_->setWrapArea(engine::Extent2F(width, 0.0f));
  const engine::Label* label = messageText_->readLabel();
  // Without a label the height counts as 0, so the text simply gets the height of the view.
  const float lines = label != nullptr ? label->readContentExtent().height : 0.0f;
  const float height = std::max(view.height, std::ceil(lines));
  messageText_->setWrapArea(engine::Extent2F(width, height));
  messageView_->resizeContentArea(engine::Extent2F(view.width, height));
  // Anchored at its upper left corner and placed at the content's top edge, so the first line
  // starts at the top whatever the height.
  messageText_->assignAnchor(engine::Vector2F(0.0f, 1.0f));
  messageText_->assignPosition(engine::Vector2F(0.0f, height));
  // Moves the content so that its top meets the view's top: a view of 60 and a content of 100 give
  // an offset of -40, with the last 40 below the view.
  messageView_->placeContent(engine::Vector2F(0.0f, view.height - height));
}

// Shows the last reply's fault, after "before" and a colon if that is given, and returns whether
// there was one. Callers use the result to choose between the failure path and the normal one.
bool MultiplayerController::reportFault(const std::string& before)
{
  const net::Client::ReplyFault fault = client_.lastReplyFault();
  if (fault == net::Client::ReplyFault::None)
  {
    // A good reply takes away a fault message and nothing else; a notice such as the one for an
    // accepted challenge stays.
    if (faultShown_)
    {
      showMessage("");
    }
    return false;
  }
  showMessage(before.empty() ? std::string(net::Client::faultText(fault)) : before + ": " + faultText(fault));
  // Set after showMessage, which clears it.
  faultShown_ = true;
  return true;
}

// Makes the reply handler of an ordinary refresh. The list is filled even after a failed reply,
// from what the client still holds, and the fault is reported last so that it is the message left
// on show.
std::function<void()> MultiplayerController::refreshing(std::function<void()> fill)
{
  return [this, fill = std::move(fill)]
  {
    fill();
    reportFault("");
  };
}

// Clears alive_ for guarded callbacks that may still be waiting, and removes the commands, whose
// handlers capture this.
MultiplayerController::~MultiplayerController()
{
  *alive_ = false;
  commands_.removeOwner(this);
}

// Stops both kinds of late callback: alive_ silences the guarded ones, and the client is told to
// cancel those that capture a bare this.
void MultiplayerController::windowClosing()
{
  *alive_ = false;
  client_.cancelLobbyCallbacks();
}

std::string MultiplayerController::displayNameOf(const std::string& userName) const
{
  return net::PlayerList::displayName(players_, userName);
}

// Gives -1 when the constructor returned before the status list was made; the range checks in the
// callers turn that into doing nothing.
int32_t MultiplayerController::statusIndex() const
{
  return statusList_ != nullptr ? statusList_->selectedIndex() : -1;
}

// On failure the lobby gives way to the log-in window, and the reason is handed to that window's
// controller. On success the lists are filled from what the client holds, without a further
// request.
void MultiplayerController::loggedIn(bool ok, bool versionNotFound)
{
  if (!ok)
  {
    // Only the server's own refusal blames the name or password; a server that cannot be reached
    // or answers nonsense is told as such.
    const net::Client::ReplyFault fault = client_.lastReplyFault();
    windows_.closeCurrentWindow();
    windows_.showWindow("multiplayer-login");
    // Can be looked up only now, since the window was opened on the line before.
    if (LogInController* logIn = windows_.findLogInController("multiplayer-login"))
    {
      if (fault == net::Client::ReplyFault::Refused)
      {
        logIn->showLogInFailed();
      }
      else
      {
        logIn->showWarning(net::Client::faultText(fault));
      }
    }
    return;
  }
  listOpenChallenges();
  if (passwords_.takeUnsavedNotice())
  {
    showMessage("Your password could not be saved on this computer: it is kept only until the game closes");
  }
  if (displayName_ != nullptr)
  {
    displayName_->replaceText(displayNameOf(client_.userName()));
  }
  showNode(displayName_, true);
  showNode(logOutButton_, true);
  if (versionNotFound)
  {
    // An unknown version does not stop the log-in; it is just logged.
    logger_log(LOG_LEVEL_WARNING, "Unknown multiplayer version");
  }
}

// Shows the panel, the rows and the button caption for the selected status row. With refresh set
// it also asks the server, so the rows are filled twice: at once with what is known, and again
// when the reply comes.
void MultiplayerController::statusSelectionChanged(bool refresh)
{
  if (playButton_ == nullptr || challengeList_ == nullptr)
  {
    return;
  }
  // A Play still waiting for its listing is dropped here, or the game would open after the player
  // had moved to another list.
  pendingPlay_.clear();
  const int32_t status = statusIndex();
  showNode(challengePanel_, status != Results);
  showNode(resultPanel_, status == Results);
  // The status indexes kLobbyStatusRows below, so anything outside the table has to stop here.
  if (status < OpenChallenges || status > Results)
  {
    return;
  }
  std::function<void()> fill;
  switch (status)
  {
  case OpenChallenges:
    fill = [this] { listOpenChallenges(); };
    break;
  case SentChallenges:
    fill = [this] { listSentChallenges(); };
    break;
  case MyTurn:
  case OpponentsTurn:
    fill = [this] { listGamesInPlay(); };
    break;
  default:
    fill = [this] { listResults(); };
    break;
  }
  fill();
  if (refresh)
  {
    // The reply runs the same fill through refreshing, which also tells the player of a failed
    // request.
    client_.listChallenges(refreshing(fill), kLobbyStatusRows[status].stage);
  }
  playButton_->changeCaption(kLobbyStatusRows[status].caption);
}

void MultiplayerController::statusTouched(engine::Ref* sender, int32_t type)
{
  auto* row = dynamic_cast<engine::Node*>(sender);
  if (statusList_ == nullptr || type != kLobbyTouchEnded || row == nullptr)
  {
    return;
  }
  const int32_t before = statusIndex();
  const int32_t index = row->readTag();
  // A tap on the row already selected changes nothing and sends no request.
  if (index == before)
  {
    return;
  }
  statusList_->select(index);
  // Where an accepted challenge went was told for the list on show: another list makes it stale.
  if (acceptedShown_)
  {
    showMessage("");
  }
  // The reply for the Playing stage holds both of these lists, so moving between them needs no new
  // request.
  const bool betweenPlaying =
      (before == MyTurn && index == OpponentsTurn) || (before == OpponentsTurn && index == MyTurn);
  statusSelectionChanged(!betweenPlaying);
}

// Maps a status row and an index to the client's record, or null for an unknown status or a
// negative index. The records belong to the client, and a later listing may let them go, so code
// that waits for a reply keeps the id instead.
net::Challenge* MultiplayerController::entryOf(int32_t status, int32_t index) const
{
  if (index < 0)
  {
    return nullptr;
  }
  switch (status)
  {
  case OpenChallenges:
    return client_.openChallenge(index);
  case SentChallenges:
    return client_.sentChallenge(index);
  case MyTurn:
    return client_.playingChallenge(true, index);
  case OpponentsTurn:
    return client_.playingChallenge(false, index);
  case Results:
    return client_.completedChallenge(index);
  default:
    return nullptr;
  }
}

// Results have no last-update column, so listResults does not ask for that heading.
bool MultiplayerController::hasListControls(bool needsHeading) const
{
  if (scenarioHeading_ == nullptr || opponentHeading_ == nullptr ||
      (needsHeading && lastUpdateHeading_ == nullptr))
  {
    logger_log(LOG_LEVEL_WARNING, "MultiplayerController: missing UI elements");
    return false;
  }
  return true;
}

void MultiplayerController::fillChallengeRows(int32_t kind, int32_t count, bool withOpponent, bool withTime)
{
  // Open and sent challenges are read from their own list whatever row is selected, while the two
  // playing kinds follow the status row.
  const int32_t status = kind == Results ? Results : (kind >= MyTurn ? statusIndex() : kind);
  menuui::TextListSelection& list = kind == Results ? *resultList_ : *challengeList_;
  list.clear();
  // Challenge lists start with their first row selected and results with none, unless the entry
  // shown last is found again below.
  int32_t selected = kind == Results ? -1 : 0;
  const std::string user = client_.userName();
  for (int32_t i = 0; i < count; ++i)
  {
    const net::Challenge* challenge = entryOf(status, i);
    if (challenge == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Null challenge at index %d", i);
      // A null entry is skipped without renumbering the rest: row i still stands for the client's
      // index i.
      continue;
    }
    const staticmodel::ScenarioDetails details(scenarioDataPath(*challenge), mod_.campaigns());
    engine::ui::Widget* row = list.rowAt(i);
    if (row == nullptr)
    {
      break;
    }
    const std::string opponent = withOpponent ? displayNameOf(challenge->opponentName(user)) : std::string();
    if (kind == Results)
    {
      setLobbyRowText(row, "textResultScenario", details.title());
      setLobbyRowText(row, "textResultOpponent", opponent);
      setLobbyRowText(row, "textResult",
                      challenge->isDraw() ? "Draw"
                                          : (challenge->winnerName() == user ? "Victory" : "Defeat"));
    }
    else
    {
      setLobbyRowText(row, "textChallengeScenario", details.title());
      setLobbyRowText(row, "textChallengeOpponent", opponent);
      // A game whose turn waits to leave this machine says so where its last update would be: the
      // server's record is from before that turn.
      const bool turnWaits = withTime && client_.holdsTurnOf(challenge->id());
      // A challenge whose cancel is under way is not offered again: the server that has carried out the
      // first cancel would refuse a second.
      const bool cancelWaits = kind == SentChallenges && client_.isBeingCancelled(challenge->id());
      // The first condition that holds wins: a waiting turn, then a cancel under way, then the
      // time of the last update, and otherwise an empty text.
      setLobbyRowText(row, "textLastUpdate",
                      turnWaits     ? std::string(kTurnNotSent)
                      : cancelWaits ? std::string(kBeingCancelled)
                      : withTime    ? net::lobbyTimeText(challenge->lastUpdate())
                                    : std::string());
      // The server offers no way to remove a game, so no row offers a button that would do nothing.
      showNode(menuui::findTextByName(row, "btnDelete"), false);
    }
    shadeRow(row, i);
    row->assignTouchEnabled(true);
    // The touch handlers use the tag as an index into the client's list, so it must be i.
    row->assignTag(i);
    if (kind == Results)
    {
      row->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                            { resultTouched(sender, static_cast<int32_t>(type)); });
    }
    else
    {
      row->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                            { challengeTouched(sender, static_cast<int32_t>(type)); });
    }
    // lastShown_ is compared by address and never read through, since the record it points to may
    // be gone. The kind has to match as well, so the selection carries over only within the same
    // list.
    if (challenge == lastShown_ && lastListKind_ == kind)
    {
      selected = i;
    }
  }
  list.select(selected);
  // Snapshots of what the rows now say about held turns and cancels; update() compares them with
  // the current state to see when the rows are out of date.
  heldTurnsShown_ = withTime ? heldTurnsListed() : std::string();
  sentShown_ = kind == SentChallenges ? sentListed() : std::string();
}

// Sums up the sent list as text, one id per line with a mark for a cancel under way, such as
// "a1\nb2 cancelling\n". An added or removed challenge or a changed cancel makes the text differ.
std::string MultiplayerController::sentListed() const
{
  std::string listed;
  for (int32_t i = 0; const net::Challenge* challenge = client_.sentChallenge(i); ++i)
  {
    listed += challenge->id() + (client_.isBeingCancelled(challenge->id()) ? " cancelling\n" : "\n");
  }
  return listed;
}

bool MultiplayerController::listsSent(const std::string& id) const
{
  for (int32_t i = 0; const net::Challenge* challenge = client_.sentChallenge(i); ++i)
  {
    if (challenge->id() == id)
    {
      return true;
    }
  }
  return false;
}

// Lists the ids of the games on show whose turn still waits to be sent. It is empty unless one of
// the two playing lists is selected.
std::string MultiplayerController::heldTurnsListed() const
{
  const int32_t status = statusIndex();
  if (status != MyTurn && status != OpponentsTurn)
  {
    return {};
  }
  std::string held;
  for (int32_t i = 0; const net::Challenge* game = client_.playingChallenge(status == MyTurn, i); ++i)
  {
    if (client_.holdsTurnOf(game->id()))
    {
      held += game->id() + "\n";
    }
  }
  return held;
}

// Opponents are named here; sent challenges pass false and leave that column empty.
void MultiplayerController::listOpenChallenges()
{
  listChallenges(OpenChallenges, static_cast<int32_t>(client_.openChallengeCount()), true,
                 [this](int64_t index) { return client_.openChallenge(index); });
}

void MultiplayerController::listSentChallenges()
{
  listChallenges(SentChallenges, static_cast<int32_t>(client_.sentChallengeCount()), false,
                 [this](int64_t index) { return client_.sentChallenge(index); });
}

// Shared by the open and sent lists: fills the rows, then draws whichever entry the fill selected.
// challengeAt must read the same list that kind names.
void MultiplayerController::listChallenges(int32_t kind, int32_t count, bool withOpponent,
                                           const std::function<const net::Challenge*(int64_t)>& challengeAt)
{
  if (challengeList_ == nullptr || !hasListControls(true))
  {
    return;
  }
  showNode(lastUpdateHeading_, false);
  fillChallengeRows(kind, count, withOpponent, false);
  // Before showChallenge, which turns the button off again for a challenge that is being
  // cancelled; the other way round it would end up enabled.
  showChallengeControls(count > 0);
  if (count > 0)
  {
    if (const net::Challenge* shown = challengeAt(challengeList_->selectedIndex()))
    {
      showChallenge(*shown);
    }
  }
  // Set after the fill, which compares it with kind to tell whether the previous selection belongs
  // to this list.
  lastListKind_ = kind;
}

// Fills whichever playing list is selected, then settles two things that wait for a listing:
// whether the accepted-challenge message still holds, and whether a game is to be opened.
void MultiplayerController::listGamesInPlay()
{
  if (challengeList_ == nullptr || !hasListControls(true))
  {
    return;
  }
  showNode(lastUpdateHeading_, true);
  const bool myTurn = statusIndex() == MyTurn;
  const int32_t kind = myTurn ? MyTurn : OpponentsTurn;
  const int32_t count = static_cast<int32_t>(client_.playingChallengeCount(myTurn));
  fillChallengeRows(kind, count, true, true);
  if (const net::Challenge* shown = client_.playingChallenge(myTurn, challengeList_->selectedIndex()))
  {
    showChallengeControls(true);
    showChallenge(*shown);
  }
  else
  {
    showChallengeControls(false);
  }
  lastListKind_ = kind;
  // The accepted game told as under a list it has left since (the opponent moved, or this player did):
  // the message no longer holds.
  if (acceptedShown_)
  {
    bool stillThere = false;
    for (int32_t i = 0; const net::Challenge* game = client_.playingChallenge(acceptedInMyTurn_, i); ++i)
    {
      stillThere = stillThere || game->id() == acceptedId_;
    }
    if (!stillThere)
    {
      showMessage("");
    }
  }
  if (!pendingPlay_.empty())
  {
    const std::string id = std::move(pendingPlay_);
    // Cleared before playListed, so that a later listing does not open the game again; a
    // moved-from string is not guaranteed to be empty.
    pendingPlay_.clear();
    playListed(id);
  }
}

void MultiplayerController::playListed(const std::string& id)
{
  // Both lists are searched, because the turn may have passed to the other player between the
  // press on Play and this listing.
  for (const bool myTurn : {true, false})
  {
    for (int32_t i = 0; const net::Challenge* game = client_.playingChallenge(myTurn, i); ++i)
    {
      if (game->id() != id)
      {
        continue;
      }
      // A turn of the game that waits to leave this machine is where the game opens, whatever the server
      // holds yet.
      const bool heldTurn = client_.holdsTurnOf(game->id());
      if (myTurn)
      {
        // The first player of a game that has no state yet starts it; otherwise it is continued.
        checkFileIntegrity(*game, !game->hasGameState() && !heldTurn);
      }
      else if (game->hasGameState() || heldTurn)
      {
        checkFileIntegrity(*game, false);
      }
      else
      {
        logger_log(LOG_LEVEL_INFO, "Can't view challenge - the game has not yet started and it is not the "
                                   "local player's turn.");
      }
      return;
    }
  }
  // The game is in neither list. A failed listing is told as such; only after a good one can the
  // game be said to be over or gone.
  if (!reportFault("Can't open the game"))
  {
    showMessage("This game is no longer in play");
  }
}

void MultiplayerController::listResults()
{
  if (resultList_ == nullptr || !hasListControls(false))
  {
    return;
  }
  const int32_t count = static_cast<int32_t>(client_.completedChallengeCount());
  fillChallengeRows(Results, count, true, false);
  showChallengeControls(count > 0);
  if (count > 0)
  {
    if (const net::Challenge* shown = client_.completedChallenge(resultList_->selectedIndex()))
    {
      showChallenge(*shown);
    }
    else
    {
      // Results start with no row selected, so a filled list may have no entry to show; the
      // controls then stay off until a row is touched.
      showChallengeControls(false);
    }
  }
  lastListKind_ = Results;
}

// Selects the touched row and draws its entry. The tag may be older than the client's list, so the
// entry is looked up again and a null one turns the controls off.
void MultiplayerController::challengeTouched(engine::Ref* sender, int32_t type)
{
  auto* row = dynamic_cast<engine::Node*>(sender);
  if (challengeList_ == nullptr || type != kLobbyTouchEnded || row == nullptr)
  {
    return;
  }
  const int32_t index = row->readTag();
  challengeList_->select(index);
  const int32_t status = statusIndex();
  // Limited to the four lists that share this panel; results have their own panel and handler.
  const net::Challenge* challenge =
      status >= OpenChallenges && status <= OpponentsTurn ? entryOf(status, index) : nullptr;
  if (challenge == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Null challenge at index %d", index);
    showChallengeControls(false);
    return;
  }
  showChallengeControls(true);
  showChallenge(*challenge);
}

void MultiplayerController::resultTouched(engine::Ref* sender, int32_t type)
{
  auto* row = dynamic_cast<engine::Node*>(sender);
  if (resultList_ == nullptr || type != kLobbyTouchEnded || row == nullptr)
  {
    return;
  }
  const int32_t index = row->readTag();
  resultList_->select(index);
  const net::Challenge* challenge = client_.completedChallenge(index);
  if (challenge == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Null challenge at index %d", index);
    showChallengeControls(false);
    return;
  }
  showChallengeControls(true);
  showChallenge(*challenge);
}

// Turning the controls on leaves the turn label and number alone, since showChallenge decides when
// those are shown.
void MultiplayerController::showChallengeControls(bool on)
{
  if (playButton_ != nullptr)
  {
    playButton_->assignEnabled(on);
  }
  showNode(sideYouText_, on);
  showNode(sideOpponentText_, on);
  showNode(sideYouImage_, on);
  showNode(sideOpponentImage_, on);
  if (!on)
  {
    showNode(turnLabel_, false);
    showNode(turnText_, false);
  }
}

// Looks the flag up by its frame name and loads the flag sheet at the first miss. If the frame is
// still missing, that is logged and the image keeps what it showed.
void MultiplayerController::showFlag(engine::ui::ImageView* image, const std::string& code)
{
  const std::string frame = fmt::format("{}/flag-{}.png", mod_.sideFlagsTexture(), code);
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::singleton();
  if (frames != nullptr && frames->lookupFrameNamed(frame) == nullptr)
  {
    frames->loadSheet(kFlagSheet);
  }
  if (frames == nullptr || frames->lookupFrameNamed(frame) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing frame '%s'", frame.c_str());
    return;
  }
  if (image != nullptr)
  {
    image->useImage(frame, 1);
  }
}

// Works out which side is the player's and which the opponent's, and shows their flags. Games in
// play and results go by the side whose turn it is, challenges by the side the challenger took.
void MultiplayerController::showChallenge(const net::Challenge& challenge)
{
  const staticmodel::ScenarioDetails details(scenarioDataPath(challenge), mod_.campaigns());
  const std::vector<uint32_t>& sides = details.sideIndices();
  uint32_t yours = 0;
  uint32_t theirs = 0;
  const int32_t status = statusIndex();
  if (status >= MyTurn)
  {
    const int32_t phasing = challenge.phasingSide();
    const uint32_t phasingSide = phasing < 0 ? 0u : static_cast<uint32_t>(phasing);
    // With sides {0, 1} and side 1 to move, a player who holds side 1 gets yours = 1 and theirs =
    // 0; for the other player it is the reverse.
    if (challenge.userNameOfSide(phasingSide) != client_.userName())
    {
      // firstOtherSide gets the signed value, not the one raised to 0, so a missing side of -1
      // still yields the first side in the list.
      theirs = phasingSide;
      yours = firstOtherSide(sides, phasing);
    }
    else
    {
      yours = phasingSide;
      theirs = firstOtherSide(sides, phasing);
    }
    showNode(turnLabel_, true);
    showNode(turnText_, true);
    if (turnText_ != nullptr)
    {
      turnText_->replaceText(std::to_string(challenge.turnNumber()));
    }
  }
  else
  {
    const int32_t challenger = challenge.challengerSide();
    const uint32_t challengerSide = challenger < 0 ? 0u : static_cast<uint32_t>(challenger);
    // The player is the challenger in the sent list and the one challenged in the open list, so
    // the two sides swap roles.
    if (status == SentChallenges)
    {
      yours = challengerSide;
      theirs = firstOtherSide(sides, challenger);
    }
    else
    {
      theirs = challengerSide;
      yours = firstOtherSide(sides, challenger);
    }
  }
  const auto codeOf = [&details](uint32_t side)
  {
    const auto found = details.sideCodes().find(side);
    // A side without a code gives an empty text instead of inserting one into the map.
    return found != details.sideCodes().end() ? found->second : std::string();
  };
  showFlag(sideYouImage_, codeOf(yours));
  showFlag(sideOpponentImage_, codeOf(theirs));
  // Kept so that the next fill of the same list can select this entry again.
  lastShown_ = &challenge;
  if (playButton_ != nullptr && status == SentChallenges && client_.isBeingCancelled(challenge.id()))
  {
    playButton_->assignEnabled(false);
  }
}

// Runs when the issue view's request has been answered, well or badly. It moves to the sent list
// either way, then refreshes, reports a refusal, or checks whether the challenge arrived after
// all.
void MultiplayerController::challengeIssued()
{
  if (statusList_ == nullptr)
  {
    return;
  }
  if (issueView_ != nullptr)
  {
    issueView_->hide();
  }
  statusList_->select(SentChallenges);
  const net::Client::ReplyFault fault = client_.lastReplyFault();
  if (fault == net::Client::ReplyFault::None)
  {
    statusSelectionChanged(true);
    return;
  }
  // False, because each branch below sends its own request with its own handling of the message.
  statusSelectionChanged(false);
  const std::string failure = "Could not issue the challenge: " + faultText(fault);
  if (fault == net::Client::ReplyFault::Refused)
  {
    showMessage(failure);
    faultShown_ = true;
    // The refresh keeps the message: it tells why no new challenge is listed.
    client_.listChallenges([this] { listSentChallenges(); }, net::ServerChallengeStage::Pregame);
    return;
  }
  // An unclear failure, such as a lost answer, may hide a challenge that was created. The ids
  // known now are kept, so that a new one stands out in the next listing.
  std::vector<std::string> before;
  for (int32_t i = 0; const net::Challenge* challenge = client_.sentChallenge(i); ++i)
  {
    before.push_back(challenge->id());
  }
  tellUnlessListed(failure,
                   [this, before]
                   {
                     for (int32_t i = 0; const net::Challenge* challenge = client_.sentChallenge(i); ++i)
                     {
                       // With a1 and b2 known before, a listing of a1, b2 and c3 finds c3 and
                       // counts the challenge as issued.
                       if (std::find(before.begin(), before.end(), challenge->id()) == before.end())
                       {
                         return true;
                       }
                     }
                     return false;
                   });
}

// Settles a request whose outcome is unknown: lists the Pregame challenges again and shows the
// failure unless carriedOut finds its effect there. carriedOut reads the client's lists, so it may
// run only in the reply, once they are up to date.
void MultiplayerController::tellUnlessListed(const std::string& failure, std::function<bool()> carriedOut)
{
  client_.listChallenges(
      [this, failure, carriedOut = std::move(carriedOut)]
      {
        listSentChallenges();
        // The new listing must itself have succeeded; after a failed one the old lists would prove
        // nothing.
        if (client_.lastReplyFault() == net::Client::ReplyFault::None && carriedOut())
        {
          // The server did what was asked: its late or lost answer is no failure.
          if (faultShown_)
          {
            showMessage("");
          }
          return;
        }
        showMessage(failure);
        faultShown_ = true;
      },
      net::ServerChallengeStage::Pregame);
}

void MultiplayerController::update(float dt)
{
  // Without a spinner the constructor returned early, and there is no lobby to keep up to date.
  if (spinner_ == nullptr)
  {
    return;
  }
  // Orders kept from an earlier session leave at log-in; a refusal of them, or a kept turn set aside as
  // older than the server's game, is told here too, each game by its name.
  // The notice names games as the lists stand: when they change, the notice on show is worded again, and
  // a new notice is shown whatever was on show.
  const std::size_t notices = client_.ordersNoticeCount();
  if (notices == 0)
  {
    ordersNoticesShown_ = 0;
  }
  else if (client_.ordersNotice() != ordersNoticeShown_ &&
           (notices != ordersNoticesShown_ || message_ == ordersNoticeShown_))
  {
    // A rewording replaces only the notice itself: if a fault message has taken its place and the
    // count is still 2, nothing is shown, but a third notice appears over the fault.
    ordersNoticesShown_ = notices;
    ordersNoticeShown_ = client_.ordersNotice();
    showMessage(ordersNoticeShown_);
  }
  const bool busy = client_.isLobbyRequestPending();
  // A cancel answered since the list was filled (one asked by a lobby closed since among them): the rows
  // say what became of it.
  if (lastListKind_ == SentChallenges && statusIndex() == SentChallenges && sentListed() != sentShown_)
  {
    // The fill renews sentShown_, so the comparison holds again on the next frame and the list is
    // not rebuilt each time.
    listSentChallenges();
  }
  // The server took a turn a row said was waiting (or a turn began to wait): the rows say it.
  if (!busy && pendingPlay_.empty() && (lastListKind_ == MyTurn || lastListKind_ == OpponentsTurn) &&
      heldTurnsListed() != heldTurnsShown_)
  {
    // Not while a Play waits for its listing: listGamesInPlay would open that game from the old
    // record, before the server's answer.
    listGamesInPlay();
  }
  if (awaitingState_ && !busy)
  {
    // No request is pending, yet downloadedState, which clears this flag, was not called: the
    // download ended without a state.
    awaitingState_ = false;
    if (!reportFault("Can't open the game"))
    {
      showMessage("Can't open the game: the server sent no saved state for it");
    }
  }
  if (busy)
  {
    busyTime_ += dt;
    // Invisible for the first second, so that quick replies show no spinner, then faded in over
    // half a second: at 1.25 s it is 0.25 * 2 * 255 = 127.5, rounded to 128.
    const float opacity =
        busyTime_ < 1.0f ? 0.0f : (busyTime_ < 1.5f ? (busyTime_ - 1.0f) * 2.0f * 255.0f : 255.0f);
    spinnerOpacity_ = static_cast<int32_t>(std::nearbyint(opacity));
    spinner_->assignOpacity(static_cast<uint8_t>(spinnerOpacity_));
  }
  else
  {
    // Starts the delay afresh for the next request.
    busyTime_ = 0.0f;
  }
  spinner_->assignVisibility(busy);
  spinner_->update(dt);
}

bool MultiplayerController::onWheel(const engine::Vector2F& location, float notches)
{
  return messageView_ != nullptr && messageView_->readVisibility() &&
         menuui::turnWheelOver(messageView_, location, notches, menuui::WheelHitTest::Full);
}

// Offers the scroll to the issue view first, then to the message if the pointer is over it, and
// last to the list on show; the first to take it ends the search.
bool MultiplayerController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  if (issueView_ != nullptr && issueView_->onScroll(location, delta))
  {
    return true;
  }
  if (messageView_ != nullptr && messageView_->readVisibility() &&
      menuui::scrollByWheel(messageView_, location, delta, menuui::WheelHitTest::Full))
  {
    return true;
  }
  menuui::TextListSelection* list = statusIndex() == Results ? resultList_.get() : challengeList_.get();
  return list != nullptr && list->handleScroll(location, delta);
}

// The action button.

void MultiplayerController::play()
{
  // A new press replaces whatever an earlier one was waiting for.
  pendingPlay_.clear();
  if (acceptedShown_)
  {
    showMessage("");
  }
  switch (statusIndex())
  {
  case OpenChallenges:
    accept();
    return;
  case SentChallenges:
    cancel();
    return;
  case MyTurn:
  case OpponentsTurn:
  {
    // The game is played as the server has it now: the listing brings its current record and the
    // current checksum of its content version, which the server may have published again since the
    // list on show arrived.
    const net::Challenge* game =
        client_.playingChallenge(statusIndex() == MyTurn, challengeList_->selectedIndex());
    if (game == nullptr)
    {
      return;
    }
    // The id is kept, not the record, since the listing requested next may replace the records.
    // listGamesInPlay picks it up when the reply arrives.
    pendingPlay_ = game->id();
    client_.listChallenges([this] { listGamesInPlay(); }, net::ServerChallengeStage::Playing);
    return;
  }
  case Results:
    if (const net::Challenge* game = client_.completedChallenge(resultList_->selectedIndex()))
    {
      if (game->hasGameState())
      {
        continueGame(*game);
        // After continueGame, which clears openedOutcome_; downloadedState passes the text on once
        // the state has arrived.
        const std::string opponent = displayNameOf(game->opponentName(client_.userName()));
        openedOutcome_ = opponent.empty() ? "This game is over: " + outcomeFor(*game, client_.userName())
                                          : "This game against " + opponent +
                                                " is over: " + outcomeFor(*game, client_.userName());
      }
      else
      {
        showMessage("This game has no saved state on the server to show");
      }
    }
    return;
  default:
    return;
  }
}

void MultiplayerController::accept()
{
  if (challengeList_ == nullptr)
  {
    return;
  }
  const int32_t index = challengeList_->selectedIndex();
  const net::Challenge* challenge = client_.openChallenge(index);
  if (challenge == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Null challenge at index %d", index);
    return;
  }
  // Turned off while the request runs, so that the button does not send a second join.
  showChallengeControls(false);
  // The challenge leaves the open list when it becomes a game, so showAcceptedGame looks for it by
  // this id.
  acceptedId_ = challenge->id();
  client_.joinChallenge(*challenge, [this] { accepted(); });
}

// Two requests in a row: this answer to the join, then a Playing listing in which the new game is
// looked for.
void MultiplayerController::accepted()
{
  if (reportFault("Could not accept the challenge"))
  {
    // The refresh keeps the message: it tells why the challenge is still listed.
    client_.listChallenges([this] { listOpenChallenges(); }, net::ServerChallengeStage::Pregame);
    return;
  }
  // The accepted challenge is a game now: the player is shown where it went.
  client_.listChallenges([this] { showAcceptedGame(); }, net::ServerChallengeStage::Playing);
}

void MultiplayerController::showAcceptedGame()
{
  if (statusList_ == nullptr || reportFault("Could not list the games"))
  {
    return;
  }
  // Who moves first decides which list the game lands in, so both are searched.
  for (const bool myTurn : {true, false})
  {
    for (int32_t i = 0; const net::Challenge* game = client_.playingChallenge(myTurn, i); ++i)
    {
      if (game->id() != acceptedId_)
      {
        continue;
      }
      const int32_t status = myTurn ? MyTurn : OpponentsTurn;
      statusList_->select(status);
      // Set before statusSelectionChanged, so that its fill finds the game as the one shown last
      // and selects its row.
      lastShown_ = game;
      lastListKind_ = status;
      // No refresh, since the Playing lists have just arrived.
      statusSelectionChanged(false);
      showMessage(fmt::format("Challenge accepted: the game is under \"{}\"",
                              net::lobbyListName(kLobbyStatusRows[status].list)));
      // After showMessage, which clears the flag. acceptedInMyTurn_ tells listGamesInPlay which
      // list the message named, so that it can withdraw the message once the game leaves it.
      acceptedShown_ = true;
      acceptedInMyTurn_ = myTurn;
      return;
    }
  }
  // The join reported no fault, yet the game is in neither playing list.
  showMessage("The challenge could not be accepted: another player may have taken it");
  statusSelectionChanged(false);
}

void MultiplayerController::cancel()
{
  if (challengeList_ == nullptr)
  {
    return;
  }
  const int32_t index = challengeList_->selectedIndex();
  const net::Challenge* challenge = client_.sentChallenge(index);
  if (challenge == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Null challenge at index %d", index);
    return;
  }
  // A second press while the first cancel is under way is ignored.
  if (client_.isBeingCancelled(challenge->id()))
  {
    return;
  }
  showChallengeControls(false);
  // Copied now, because the record may be gone when cancelled() needs the id.
  cancelledId_ = challenge->id();
  client_.cancelChallenge(*challenge, [this] { cancelled(); });
  // The row says its cancel is on its way, and offers nothing more.
  listSentChallenges();
}

void MultiplayerController::cancelled()
{
  const net::Client::ReplyFault fault = client_.lastReplyFault();
  // With these two faults the server may still have carried out the cancel, so the sent list
  // decides: if the id is no longer listed, no failure is told.
  if (fault == net::Client::ReplyFault::Unreachable || fault == net::Client::ReplyFault::Unreadable)
  {
    // Captured by value, because another cancel could overwrite cancelledId_ before the listing
    // arrives.
    const std::string id = cancelledId_;
    tellUnlessListed("Could not cancel the challenge: " + faultText(fault),
                     [this, id] { return !listsSent(id); });
    return;
  }
  std::function<void()> fill = [this] { listSentChallenges(); };
  // After a failed cancel the refresh keeps the message that tells why the challenge stays.
  if (!reportFault("Could not cancel the challenge"))
  {
    // Wrapped only after success: refreshing ends with reportFault, which would wipe the failure
    // message as soon as the refresh went well.
    fill = refreshing(std::move(fill));
  }
  client_.listChallenges(fill, net::ServerChallengeStage::Pregame);
}

// Makes sure the published list of game files for the challenge's version is at hand, downloading
// it if need be, and leaves the comparison with the local files to versionReady.
void MultiplayerController::checkFileIntegrity(const net::Challenge& challenge, bool startNewGame)
{
  if (!challenge.version().has_value())
  {
    // A challenge without a version cannot be checked; versionReady reports it as a version that
    // could not be had.
    versionReady(false, challenge, startNewGame);
    return;
  }
  const z2d::utils::VersionNumber version = *challenge.version();
  const std::unique_ptr<state::ContentHash> published = state::ContentHash::loadVersion(version);
  // A stored list is used again only while its hash equals the checksum the server gives now; if
  // the version was published again, the list is downloaded anew.
  if (published != nullptr && published->hasFileHash() &&
      published->fileHash() == client_.versionChecksum(version))
  {
    versionReady(true, challenge, startNewGame);
    return;
  }
  // The record may be let go by a listing while the version downloads: the reply finds it again by
  // its id, and only while this window is open.
  const std::string id = challenge.id();
  client_.downloadVersion(version, guarded(
                                       [this, id, startNewGame](bool ok)
                                       {
                                         // All five lists are searched, as the game may have moved
                                         // between them meanwhile. If it is in none, nothing is
                                         // opened.
                                         for (int32_t status = OpenChallenges; status <= Results; ++status)
                                         {
                                           for (int32_t i = 0; net::Challenge* listed = entryOf(status, i);
                                                ++i)
                                           {
                                             if (listed->id() == id)
                                             {
                                               versionReady(ok, *listed, startNewGame);
                                               return;
                                             }
                                           }
                                         }
                                       }));
}

// Goes on to the game only if the published list loads, matches the server's checksum, reads
// properly and agrees with the local files. Each failure has its own message and ends the attempt.
void MultiplayerController::versionReady(bool ok, const net::Challenge& challenge, bool startNewGame)
{
  const char* action = startNewGame ? "start new game" : "continue game";
  const std::string versionText = challenge.version().has_value() ? challenge.version()->toString() : "?";
  if (!ok || !challenge.version().has_value())
  {
    logger_log(LOG_LEVEL_WARNING, "Can't %s: can't get version", action);
    const net::Client::ReplyFault fault = client_.lastReplyFault();
    // No fault, or an unreadable reply, is told as a missing list; another fault is told in its
    // own words, as in "Can't continue game: ...".
    const std::string why =
        fault == net::Client::ReplyFault::None || fault == net::Client::ReplyFault::Unreadable
            ? "the server has no list of game files for v" + versionText
            : faultText(fault);
    showMessage(fmt::format("Can't {}: {}", action, why));
    return;
  }
  const z2d::utils::VersionNumber version = *challenge.version();
  // Loaded again from storage, since the download reported only success or failure.
  const std::unique_ptr<state::ContentHash> published = state::ContentHash::loadVersion(version);
  if (published == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't %s: couldn't open file after getting version", action);
    showMessage(
        fmt::format("Can't {}: the list of game files for v{} could not be stored", action, versionText));
    return;
  }
  // The same test that led to the download. Failing it here ends the attempt instead of
  // downloading again.
  if (!published->hasFileHash() || published->fileHash() != client_.versionChecksum(version))
  {
    logger_log(LOG_LEVEL_WARNING, "Can't %s: file was corrupt after getting version", action);
    showMessage(fmt::format("Can't {}: the server's list of game files for v{} is damaged or out of date",
                            action, versionText));
    return;
  }
  if (published->isDamaged())
  {
    // The list is the one the server publishes, byte for byte, and it does not read: the fault is the
    // server's, not the player's files.
    logger_log(LOG_LEVEL_WARNING, "Can't %s: the server's list of game files for v%s is damaged", action,
               versionText.c_str());
    showMessage(
        fmt::format("Can't {}: the server's list of game files for v{} is damaged", action, versionText));
    return;
  }
  const state::ContentHash local(scenarioDataPath(challenge));
  std::vector<std::string> differences;
  // The differences go to the log one by one, while the player gets a single sentence.
  if (state::ContentHash::compare(local, *published, differences))
  {
    if (startNewGame)
    {
      // The this-> is required: the bool parameter of the same name hides the method.
      this->startNewGame(challenge);
    }
    else
    {
      continueGame(challenge);
    }
    return;
  }
  logger_log(LOG_LEVEL_WARNING, "Can't %s: local files do not match those expected for v%s", action,
             version.toString().c_str());
  for (const std::string& difference : differences)
  {
    logger_log(LOG_LEVEL_WARNING, "  Difference: %s", difference.c_str());
  }
  showMessage(fmt::format("Can't {}: your game files differ from those of v{}", action, versionText));
}

void MultiplayerController::startNewGame(const net::Challenge& challenge)
{
  // The cast is needed because the client takes a non-const pointer. It refers to the client's own
  // record, not a copy.
  client_.setLoadedChallenge(const_cast<net::Challenge*>(&challenge));
  const std::string path = challenge.scenarioPath();
  windows_.showWindow("scenario-briefing");
  if (ScenarioBriefingController* briefing = windows_.findScenarioBriefingController("scenario-briefing"))
  {
    briefing->setChallenge(&challenge);
    briefing->setScenario(path, nullptr, 1, 0);
  }
}

void MultiplayerController::continueGame(const net::Challenge& challenge)
{
  // Drops the result text of a game opened earlier, or a game still in play would be announced as
  // over after loading.
  openedOutcome_.clear();
  // Set before the request, so that an answer arriving at once finds it set and can clear it;
  // update() reports a download that ends without one.
  awaitingState_ = true;
  client_.downloadState(const_cast<net::Challenge&>(challenge),
                        [this](const std::string& fileName) { downloadedState(fileName); });
}

void MultiplayerController::downloadedState(const std::string& fileName)
{
  // The state has come, so update() must not report it as missing.
  awaitingState_ = false;
  // The load replaces the menus with the game: what it tells afterwards goes through the window
  // manager, which outlives this window.
  menuui::WindowManager& windows = windows_;
  // The callback holds a reference to the window manager and a copy of the outcome, and nothing of
  // this controller. The outcome is empty unless the game was opened from the results, and then no
  // "Game over" message appears.
  session_.loadGame(core::resolveSaveFilePath(fileName),
                    [&windows, outcome = openedOutcome_](bool success)
                    {
                      logger_log(LOG_LEVEL_INFO, "Loaded multiplayer state, success=%d", success ? 1 : 0);
                      if (success && !outcome.empty())
                      {
                        windows.showWindow("message");
                        windows.setControlText("message", "windowTitle", "Game over");
                        windows.setControlText("message", "windowText", outcome);
                      }
                    });
}

} // namespace wincontrollers
