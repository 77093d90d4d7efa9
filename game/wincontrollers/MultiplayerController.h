#pragma once
// The controller of the window "multiplayer", the lobby of online play: it logs the player in with
// the stored credentials (or sends the player to the log-in window), shows the player's challenges
// and games in five lists chosen from a status list, acts on the selected entry with one button
// (accept, cancel, play, view) after checking the local content files against the challenge's
// content version, and hosts the panel for issuing a new challenge.

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace art
{
class FrameAnimationManager;
}
namespace components
{
class BlueprintManager;
}
namespace core
{
class Config;
class Session;
} // namespace core
namespace engine
{
class Ref;
namespace ui
{
class Button;
class ImageView;
class Layout;
class ScrollView;
class Text;
} // namespace ui
} // namespace engine
namespace menuui
{
class SpinnerAnimation;
class TextListSelection;
class WindowManager;
} // namespace menuui
namespace net
{
class Challenge;
class Client;
class PlayerList;
} // namespace net
namespace scripting
{
class CommandManager;
class Timer;
} // namespace scripting
namespace staticmodel
{
class Mod;
class SideSpecList;
} // namespace staticmodel
namespace z2d::utils
{
class PasswordStore;
}

namespace wincontrollers
{

class IssueChallengeView;

class MultiplayerController : public WindowController
{
public:
  // The rows of the status list.
  enum Status : int32_t
  {
    OpenChallenges = 0,
    SentChallenges = 1,
    MyTurn = 2,
    OpponentsTurn = 3,
    Results = 4,
  };

  MultiplayerController(engine::Node* root, scripting::CommandManager& commands,
                        menuui::WindowManager& windows, net::Client& client, core::Config& config,
                        components::BlueprintManager& blueprints, const staticmodel::Mod& mod,
                        net::PlayerList& players, core::Session& session, staticmodel::SideSpecList& sides,
                        scripting::Timer& timer, art::FrameAnimationManager& frameSets,
                        z2d::utils::PasswordStore& passwords);
  ~MultiplayerController() override;

  void windowClosing() override;
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Over the lobby's message, when it is longer than its view, a few of its lines a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root_; }
  void update(float dt) override;

  void statusSelectionChanged(bool refresh);
  void loggedIn(bool ok, bool versionNotFound);
  void listOpenChallenges();
  void listSentChallenges();
  // Open and sent challenges list alike: the rows, the controls, the selected one shown.
  void listChallenges(int32_t kind, int32_t count, bool withOpponent,
                      const std::function<const net::Challenge*(int64_t)>& challengeAt);
  void listGamesInPlay();
  void listResults();
  void showChallenge(const net::Challenge& challenge);
  void showChallengeControls(bool on);
  void challengeIssued();
  // Tells the player something under the lists ("textLobbyMessage"); an empty text clears it.
  void showMessage(const std::string& text);
  const std::string& shownMessage() const { return message_; }

  // The action button and the start of a networked game.
  void play();
  void accept();
  void accepted();
  void cancel();
  void cancelled();
  void checkFileIntegrity(const net::Challenge& challenge, bool startNewGame);
  void versionReady(bool ok, const net::Challenge& challenge, bool startNewGame);
  void startNewGame(const net::Challenge& challenge);
  void continueGame(const net::Challenge& challenge);
  void downloadedState(const std::string& fileName);

  void statusTouched(engine::Ref* sender, int32_t type);
  void challengeTouched(engine::Ref* sender, int32_t type);
  void resultTouched(engine::Ref* sender, int32_t type);

  int32_t statusIndex() const;
  IssueChallengeView* issueChallengeView() const { return issueView_.get(); }
  float busyTime() const { return busyTime_; }
  // The opacity the spinner was last given (0-255).
  int32_t spinnerOpacity() const { return spinnerOpacity_; }

private:
  // Sizes the message's text and its view to its lines and shows its first line.
  void fitMessage();
  // The entry of the status's list at the index; null when there is none.
  net::Challenge* entryOf(int32_t status, int32_t index) const;
  bool hasListControls(bool needsHeading) const;
  void fillChallengeRows(int32_t kind, int32_t count, bool withOpponent, bool withTime);
  // The ids of the games of the in-play list on show whose turn waits to leave this machine.
  std::string heldTurnsListed() const;
  // The ids of the sent challenges the client lists, each with whether its cancel is under way: the list
  // on show is filled again when they change (a cancel asked by a lobby closed since is answered).
  std::string sentListed() const;
  // Whether the client lists a sent challenge of the id.
  bool listsSent(const std::string& id) const;
  // The answer to a cancel or a new challenge did not say what the server did (it came late, or not at
  // all, or did not read): the listing asked after it does. The player is told the failure (its words
  // given) only when the listing does not show the challenge gone (a cancel) or come (a new one).
  void tellUnlessListed(const std::string& failure, std::function<bool()> carriedOut);
  std::string displayNameOf(const std::string& userName) const;
  void showFlag(engine::ui::ImageView* image, const std::string& code);
  // The listing reply's callback: fills the list as the operation does and tells a failed refresh.
  std::function<void()> refreshing(std::function<void()> fill);
  // Tells the player why the reply just handled failed, after the text given; false when it did not.
  bool reportFault(const std::string& before);
  // The listing that shows where an accepted challenge went.
  void showAcceptedGame();
  // Plays or views the game of the id as the current listing has it.
  void playListed(const std::string& id);
  // A callback that reaches this controller only while its window is open.
  template <typename Function> auto guarded(Function function);

  engine::Node* root_;
  scripting::CommandManager& commands_;
  menuui::WindowManager& windows_;
  net::Client& client_;
  core::Config& config_;
  components::BlueprintManager& blueprints_;
  const staticmodel::Mod& mod_;
  net::PlayerList& players_;
  core::Session& session_;
  staticmodel::SideSpecList& sides_;
  scripting::Timer& timer_;
  z2d::utils::PasswordStore& passwords_;

  engine::ui::Layout* challengePanel_ = nullptr;
  engine::ui::Layout* resultPanel_ = nullptr;
  engine::ui::Button* playButton_ = nullptr;
  engine::ui::Button* logOutButton_ = nullptr;
  engine::ui::Text* scenarioHeading_ = nullptr;
  engine::ui::Text* opponentHeading_ = nullptr;
  engine::ui::Text* lastUpdateHeading_ = nullptr;
  engine::ui::Text* displayName_ = nullptr;
  engine::ui::Text* sideYouText_ = nullptr;
  engine::ui::Text* sideOpponentText_ = nullptr;
  engine::ui::ImageView* sideYouImage_ = nullptr;
  engine::ui::ImageView* sideOpponentImage_ = nullptr;
  engine::ui::Text* turnLabel_ = nullptr;
  engine::ui::Text* turnText_ = nullptr;
  engine::ui::Text* messageText_ = nullptr;
  // Holds the message: it grows to the message's lines and scrolls by the wheel, so that a long message
  // (every notice of a log-in) is there to its last word.
  engine::ui::ScrollView* messageView_ = nullptr;
  std::string message_;
  // The message tells a server fault, which a later good reply clears.
  bool faultShown_ = false;
  // The id of the challenge being accepted.
  std::string acceptedId_;
  // A game's state is downloading: a download that fails calls nothing back, so the frame update
  // tells it once the request is over.
  bool awaitingState_ = false;
  // What a finished game being opened ended in, told once it is loaded; empty for a running game.
  std::string openedOutcome_;

  std::unique_ptr<menuui::TextListSelection> statusList_;
  std::unique_ptr<menuui::TextListSelection> challengeList_;
  std::unique_ptr<menuui::TextListSelection> resultList_;
  std::unique_ptr<IssueChallengeView> issueView_;
  std::unique_ptr<menuui::SpinnerAnimation> spinner_;
  float busyTime_ = 0.0f;
  int32_t spinnerOpacity_ = 0;
  int32_t lastListKind_ = 0;
  const net::Challenge* lastShown_ = nullptr;
  // The game Play or View was pressed on, acted on once the listing that brings its current record (and
  // the current checksum of its content version) has arrived; empty when none.
  std::string pendingPlay_;
  // The message says where an accepted challenge went: it goes when the player looks elsewhere or the
  // game moves on.
  bool acceptedShown_ = false;
  bool acceptedInMyTurn_ = false;
  // What the client had to tell of the orders held back (refused games, kept turns set aside) when it
  // was last shown.
  std::string ordersNoticeShown_;
  std::size_t ordersNoticesShown_ = 0;
  // The games whose rows say their turn waits to leave: the list is filled again once one leaves.
  std::string heldTurnsShown_;
  // The sent challenges as the list on show has them (see sentListed).
  std::string sentShown_;
  // The challenge the last cancel was asked for.
  std::string cancelledId_;
  // Cleared when the window closes: the version download's reply is not among the client's lobby
  // callbacks that closing drops.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace wincontrollers
