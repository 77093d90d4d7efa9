#pragma once
// The game's link to the multiplayer server: registration, log-in and log-out, the challenge lists
// of the lobby, issuing, joining and cancelling challenges, state and content-version downloads, the
// numbered step batches of a running game, the fetch of the opponent's steps and the turn upload.
// What the games have not got onto the server yet (steps, batches, the waiting turn, their files and
// notices) is owned by its OutgoingTurns, which the client carries the requests of and forwards to; they
// ask the client only through its Link, and every list of the client is written by the client alone.
// Every request goes through the engine's HTTP client; every reply is handled on the main thread by
// the operation that sent it, and every value of a reply is checked before it is used.

#include "game/net/Challenge.h"
#include "game/net/OutgoingGame.h"
#include "game/net/OutgoingTurns.h"
#include "game/net/Request.h"
#include "game/net/StepMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::network
{
class HttpClient;
struct HttpConnection;
} // namespace engine::network

namespace orders
{
class Order;
}

namespace scripting
{
class Timer;
}

namespace net
{

class Client
{
public:
  using RegisterCallback = std::function<void(bool success, const std::string& message)>;
  using LogInCallback = std::function<void(bool success, bool versionNotFound)>;
  using DoneCallback = std::function<void()>;
  using StepsReply = std::function<void(const std::vector<StepMessage>&)>;
  using TurnSent = std::function<void(const std::string& challengeId)>;
  using StateDownloaded = std::function<void(const std::string& fileName)>;
  using VersionDownloaded = std::function<void(bool success)>;
  // Told when the game's requests stop reaching the server (false), and when one reaches it again and
  // none of the orders the outage held up waits any more (true).
  using Reachability = std::function<void(bool reachable)>;
  // Told, once a session for each game, when the server refuses a game's steps or turn with an answer that
  // will not change by asking again, and when a turn kept from an earlier session is set aside as older
  // than the server's game: what became of the orders and why, naming the game, in the player's words.
  using Refusal = std::function<void(const std::string& why)>;

  // Frames between queue checks, between a failed batch reply and its resend; steps that force a
  // flush; the longest step. Each further failure in a row doubles the wait before the next resend
  // (of a batch or a turn upload), up to BATCH_RETRY_MAX_FRAMES.
  static constexpr int32_t BATCH_CHECK_FRAMES = 30;
  static constexpr int32_t BATCH_RETRY_FRAMES = 120;
  static constexpr int32_t BATCH_RETRY_MAX_FRAMES = 960;
  static constexpr std::size_t BATCH_FLUSH_STEPS = 16;
  static constexpr std::size_t MAX_STEP_LENGTH = 32767;
  // Reply bodies beyond this are refused as a failed reply.
  static constexpr std::size_t MAX_REPLY_BYTES = 16 * 1024 * 1024;
  // Seconds a lobby request may take to connect and to be answered, so that a server that cannot be
  // reached or stays silent is told to the player within seconds and the next request gets through;
  // downloads of a game's state or content list may take longer once connected.
  static constexpr int32_t LOBBY_CONNECT_SECONDS = 4;
  static constexpr int32_t LOBBY_REPLY_SECONDS = 6;
  static constexpr int32_t DOWNLOAD_SECONDS = 30;
  // The server of the game: scheme, host, port 5000 and "/api/".
  static constexpr const char* DEFAULT_SERVER_ROOT = "https://localhost:5000/api/";

  Client(ChallengeStore& challenges, scripting::Timer& timer, const std::string& multiplayerProduct,
         const z2d::utils::VersionNumber& multiplayerVersion);
  virtual ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The address every endpoint path is appended to (ends in "/api/").
  void setServerRoot(const std::string& root) { serverRoot_ = root; }
  // The engine client that carries the requests; the shared one by default.
  void setHttpClient(engine::network::HttpClient& http) { http_ = &http; }

  // "<code> <name>" for 0-13, "<code> (unrecognised)" otherwise.
  static std::string resultCodeText(int32_t code);

  // Why a reply let its request down, as the player is told: the server refused it (its own answer
  // saying no, or 401/403), the server could not be reached (no connection, no answer in time, a
  // server error), or its answer could not be read.
  enum class ReplyFault : int32_t
  {
    None = 0,
    Refused = 1,
    Unreachable = 2,
    Unreadable = 3,
  };
  // What the HTTP status alone says: 200 none; no reply, 408 and 5xx unreachable; 401 and 403
  // refused; anything else unreadable.
  static ReplyFault faultOfStatus(long status);
  // What the player is told of a fault, as a sentence ("" for none).
  static const char* faultText(ReplyFault fault);
  // The fault of the reply handled last by a lobby request (register, log-in, listing, issue, join,
  // cancel, state or version download); read it in that request's callback.
  ReplyFault lastReplyFault() const { return lastFault_; }
  // The lobby requests' time limits in seconds (tests of a slow server lengthen them).
  void setLobbyTimeouts(int32_t connectSeconds, int32_t replySeconds)
  {
    lobbyConnectSeconds_ = connectSeconds;
    lobbyReplySeconds_ = replySeconds;
  }

  void registerUser(const std::string& user, const std::string& password, const std::string& email,
                    RegisterCallback callback);
  void logIn(const std::string& user, const std::string& password, const z2d::utils::VersionNumber& version,
             LogInCallback callback);
  void logOut();
  void downloadVersion(const z2d::utils::VersionNumber& version, VersionDownloaded callback);
  void issueChallenge(int32_t challengerSlot, int32_t phasingSlot, const std::string& scenarioPath,
                      DoneCallback callback);
  void listChallenges(DoneCallback callback, ServerChallengeStage stage);
  void joinChallenge(const Challenge& challenge, DoneCallback callback);
  // A cancel asked again for a challenge whose cancel is under way sends nothing more: the answer to the
  // first is the one the server gives, and it goes to the later callback. A cancel the server answers as
  // done takes the challenge off the lists at once.
  void cancelChallenge(const Challenge& challenge, DoneCallback callback);
  // A cancel of the challenge has been sent and what the server did is not known yet: its answer is not in
  // (a lobby closed meanwhile included), or it came too late or did not read and no pregame listing has
  // told since. The lobby offers no action on it.
  bool isBeingCancelled(const std::string& challengeId) const
  {
    return cancelling_.count(challengeId) != 0 || cancelUntold_.count(challengeId) != 0;
  }
  // A game whose turn this run holds, not yet taken by the server, opens on that turn as played: its
  // state is the held upload's, not the server's older one, so that the turn is never played again.
  void downloadState(Challenge& challenge, StateDownloaded callback);
  // Whether this run holds a turn of the game that the server has not taken yet (waiting to leave, or
  // kept after a refusal until the next log-in).
  bool holdsTurnOf(const std::string& challengeId) const;
  // The name in the saved-games folder a challenge's downloaded state is stored under.
  static std::string downloadedStateName(const std::string& challengeId)
  {
    return "instance-" + challengeId + "-n.bin";
  }

  std::size_t openChallengeCount() const { return open_.size(); }
  Challenge* openChallenge(int64_t index) const { return at(open_, index); }
  std::size_t sentChallengeCount() const { return sent_.size(); }
  Challenge* sentChallenge(int64_t index) const { return at(sent_, index); }
  std::size_t playingChallengeCount(bool myTurn) const { return (myTurn ? myTurn_ : theirTurn_).size(); }
  Challenge* playingChallenge(bool myTurn, int64_t index) const
  {
    return at(myTurn ? myTurn_ : theirTurn_, index);
  }
  std::size_t completedChallengeCount() const { return completed_.size(); }
  Challenge* completedChallenge(int64_t index) const { return at(completed_, index); }

  virtual std::string userName() const { return userName_; }
  void setLoadedChallenge(Challenge* challenge);
  virtual const Challenge* loadedChallenge() const { return loadedChallenge_; }
  // A challenge is loaded and the server holds a state for it or this client uploaded a turn.
  virtual bool loadedChallengeHasServerState() const;
  uint64_t versionChecksum(const z2d::utils::VersionNumber& version) const;
  bool wasLoggedOut() const { return loggedOut_; }
  void clearLoggedOut() { loggedOut_ = false; }
  void cancelLobbyCallbacks();
  bool isLobbyRequestPending() const;
  // The session id, for the session's requests; empty while logged out.
  const std::string& sessionId() const { return sessionId_; }

  // Steps of the local side of a network game, sent in numbered batches until acknowledged.
  virtual void queueOutgoingStep(const orders::Order& order, int32_t stepIndex);
  void flushOutgoingSteps() { outgoing_.flushOutgoingSteps(); }
  // Of the loaded game (of any game when none is loaded), on their way in this session: a refused game's
  // steps are kept for the next log-in, and no fetch waits on them.
  virtual bool hasPendingSteps() const;
  // The loaded game's orders were refused in this session and it keeps steps after the index: steps of
  // the user's turn that the server never took, which leave only after the next log-in.
  virtual bool keepsRefusedStepsAfter(int32_t stepIndex) const;
  // Uploads the saved game (a name in the saved-games folder) once every step is acknowledged.
  virtual void sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSlot,
                        int32_t turnNumber, int32_t winnerSlot, bool draw, int32_t stepIndex,
                        TurnSent callback);
  // Fetches the steps at or after the index; the callback gets them, checked, in reply order.
  virtual void checkMessages(int32_t firstStepIndex, StepsReply callback);
  // Forgets the callback of the check under way: its reply, when it comes, is dropped (the battle or
  // the replay that asked has gone).
  void cancelMessageCheck();

  // Whether a request of the running game (a batch, a turn upload or a message check) failed to reach
  // the server, or was answered by something that is not the server (a reply that does not read), and
  // the orders it held up have not all been taken since: the steps and the turn wait and are sent again
  // later. A reply that reads ends it only once no order of a game that is not refused waits.
  bool serverUnreachable() const { return outgoing_.serverUnreachable(); }
  void setReachabilityCallback(Reachability callback)
  {
    outgoing_.setReachabilityCallback(std::move(callback));
  }
  // Why the server refused the loaded game's steps or turn in this session (empty when it has not):
  // nothing more of that game is sent until the next log-in, and what was refused stays kept on disk.
  // Other games' orders go on as before. The orders are named by the turn they are for, the game as the
  // lists stand when this is asked.
  std::string sendingRefused() const;
  std::string sendingRefusedOf(const std::string& challengeId) const;
  void setRefusalCallback(Refusal callback) { outgoing_.setRefusalCallback(std::move(callback)); }
  // What the player is to be told of this session's orders held back: each refused game and each kept
  // turn set aside, one sentence each on a line of its own; empty when there is nothing. Each names the
  // turn of the orders, and the game in the words of the lists as they stand now, so the words follow the
  // lobby as it refreshes; a row is named only once the lobby has listed it.
  const std::string& ordersNotice() const { return outgoing_.ordersNotice(); }
  std::size_t ordersNoticeCount() const { return outgoing_.ordersNoticeCount(); }
  // Steps or a turn of the loaded game (of any game when none is loaded) have not reached the server
  // yet (they are kept on disk and sent when it can be reached, or after the next log-in).
  bool hasUnsentOrders() const;
  // Whether a reply says no in a way that asking again will not change: a 4xx status other than 408
  // (timeout) and 429 (too many requests), or an answer whose result is neither 0 nor 9 (the text of
  // the refusal in why).
  static bool isFinalRefusal(long status, const std::string& body, std::string& why);
  // The frames before the resend that follows the given number of failures in a row (1 or more).
  static int32_t retryFrames(int32_t failures);

  // For tests and the lobby's diagnostics.
  std::size_t awaitingBatchCount() const { return outgoing_.awaitingBatchCount(); }
  std::size_t queuedStepCount() const { return outgoing_.queuedStepCount(); }
  int32_t nextBatchNumber() const { return outgoing_.nextBatchNumber(); }
  std::size_t requestPoolSize() const { return pool_.size(); }
  bool hasConnection() const { return connection_ != nullptr; }
  // A request was sent and its reply has not been handled yet.
  bool hasRequestInFlight() const;

  // The steps of a message-check reply at or after the first index, in reply order; entries whose
  // index or content cannot be a step are left out (those with bad content with a warning).
  static std::vector<StepMessage> readMessages(int32_t firstIndex, const std::string& body);
  // The reply of a step batch (its number as the tag): acknowledged batches are forgotten, others
  // sent again later.
  void sendStepBatchResponse(long status, const std::string& tag, const std::string& body)
  {
    outgoing_.sendStepBatchResponse(status, tag, body);
  }

protected:
  // A client whose user is set directly (test stand-ins of the session).
  void assignUserName(const std::string& user) { userName_ = user; }

private:
  // What the outgoing turns ask of the client, and no more: they write none of its lists.
  class Link final : public OutgoingLink
  {
  public:
    explicit Link(Client& client) : client_(client) {}
    const Challenge* loadedGame() const override { return client_.loadedChallenge_; }
    const std::string& user() const override { return client_.userName_; }
    const std::string& session() const override { return client_.sessionId_; }
    const std::vector<Challenge*>& gamesInPlay() const override { return client_.playing_; }
    void listFinishedGames() override { client_.listFinishedGames(); }
    std::string gameName(const std::string& id) const override { return client_.gameName(id); }
    int32_t firstSlotOf(const Challenge& challenge) const override { return client_.firstSlotOf(challenge); }
    std::shared_ptr<Request> acquireRequest() override { return client_.acquireRequest(); }
    std::string url(const std::string& endpoint) const override { return client_.url(endpoint); }
    void get(const std::string& endpoint, const std::string& tag, Reply reply,
             int32_t transferSeconds) override
    {
      client_.get(endpoint, tag, std::move(reply), transferSeconds);
    }
    void scheduleFrames(int32_t frames, std::function<void()> work) override
    {
      client_.scheduleFrames(frames, std::move(work));
    }

  private:
    Client& client_;
  };

  std::shared_ptr<Request> acquireRequest();
  std::string url(const std::string& endpoint) const;
  void postJson(const std::string& endpoint, const std::string& body,
                std::function<void(long, const std::string&)> reply);
  // Transfer seconds: 0 keeps the engine client's limits (the game's own polling), else the lobby's
  // connect limit and this one.
  void get(const std::string& endpoint, const std::string& tag,
           std::function<void(long, const std::string&, const std::string&)> reply, int32_t transferSeconds);
  // The fault of a reply that needs only its status and, for a 200, a JSON object whose "result" is 0.
  static ReplyFault faultOfResultReply(long status, const std::string& body);

  void registerReply(long status, const std::string& body);
  void logInReply(long status, const std::string& body);
  void issueReply(long status, const std::string& body);
  void listingReply(ServerChallengeStage stage, long status, const std::string& body);
  // The stage's list (pregame, playing or completed) becomes the challenges of a reply, split for the lobby.
  void replaceList(ServerChallengeStage stage, const rapidjson::Value& challenges);
  // The finished games, asked at log-in to settle the orders kept for them: listed under Results as they
  // came, then handed to the outgoing turns.
  void listFinishedGames();
  void finishedGamesReply(long status, const std::string& body);
  void stateReply(const std::string& challengeId, long status, const std::string& body);
  void requestState(const std::string& challengeId);
  void versionReply(const std::string& versionText, long status, const std::string& body);
  void splitPregame();
  // The server has cancelled the challenge: it leaves the pregame lists.
  void dropCancelled(const std::string& challengeId);
  void splitPlaying();
  // Frees the challenge records that no list, download, loaded game or queued step holds.
  void forgetUnheldChallenges();

  // The game as the player knows it: its scenario's title and the opponent, else its id; with what tells
  // it apart from the other games of the user that would be named alike, as the lists stand.
  std::string gameName(const std::string& id) const;
  // The scenario's title and the opponent.
  std::string plainGameName(const Challenge& challenge) const;
  // The words that tell alike games apart, in the lobby's words: the turn its row stands at and the
  // user's side (detail 1), the lobby's list the game stands under (2), when it was updated (3), its row in
  // that list (4); each beginning with ", ". With listedOnly, of a row the lobby has not listed yet in this
  // session (the log-in's lists alone hold it) only the side is told.
  std::string gameDetails(const Challenge& challenge, int32_t detail, bool listedOnly) const;
  // Whether the lobby has listed the stage in this session (a listing reply, not the log-in's lists).
  bool stageListed(ServerChallengeStage stage) const;
  // A turn of the loaded game waits to be sent, taken up from what an earlier session kept.
  void noteLoadedTurnHeld();
  static constexpr int32_t kGameDetails = 4;
  // The participant slot that moves first in each game turn of the challenge; -1 when not known.
  int32_t firstSlotOf(const Challenge& challenge) const;
  void messagesReply(int32_t firstIndex, long status, const std::string& body);
  void scheduleFrames(int32_t frames, std::function<void()> work);

  static Challenge* at(const std::vector<Challenge*>& list, int64_t index);

  ChallengeStore& challenges_;
  scripting::Timer& timer_;
  std::string product_;
  const z2d::utils::VersionNumber& version_;
  std::string serverRoot_ = DEFAULT_SERVER_ROOT;
  engine::network::HttpClient* http_ = nullptr;

  std::string sessionId_;
  std::string pendingUserName_;
  std::string userName_;

  RegisterCallback registerCallback_;
  LogInCallback logInCallback_;
  DoneCallback listingCallbacks_[3];
  DoneCallback issueCallback_;
  DoneCallback joinCallback_;
  DoneCallback cancelCallback_;
  // Count the joins and cancels asked: only the reply to the latest is handed to its callback, so a
  // late reply to a closed window's ask never answers the next window's.
  uint64_t issueAsked_ = 0;
  uint64_t joinAsked_ = 0;
  uint64_t cancelAsked_ = 0;
  // Counts the cancels sent; cancelAsked_ is the one whose answer the cancel callback waits for (a cancel
  // asked again while the challenge's cancel is under way waits for that one's).
  uint64_t cancelAsks_ = 0;
  // The challenges whose cancel is on its way, each with the ask its request was sent for.
  std::unordered_map<std::string, uint64_t> cancelling_;
  // The challenges whose cancel ended without an answer that says what the server did: the next pregame
  // listing (or log-in) does.
  std::unordered_set<std::string> cancelUntold_;
  StateDownloaded stateCallback_;
  StepsReply messagesCallback_;
  // Counts the checks for steps asked: only the reply to the latest is handed to its callback, so a
  // late reply to a check that a closed battle asked never answers the next battle's.
  uint64_t messagesAsked_ = 0;
  VersionDownloaded versionCallback_;
  // The version the callback waits for: a late reply for another one leaves the callback to its own.
  std::string versionAsked_;

  std::vector<Challenge*> pregame_;
  std::vector<Challenge*> sent_;
  std::vector<Challenge*> open_;
  std::vector<Challenge*> playing_;
  std::vector<Challenge*> myTurn_;
  std::vector<Challenge*> theirTurn_;
  std::vector<Challenge*> completed_;

  engine::network::HttpConnection* connection_ = nullptr;
  int32_t jsonHeaderSet_ = -1;
  int32_t multipartHeaderSet_ = -1;
  std::vector<std::shared_ptr<Request>> pool_;

  Challenge* awaitingDownload_ = nullptr;
  Challenge* loadedChallenge_ = nullptr;
  bool turnSent_ = false;
  std::unordered_map<std::string, uint64_t> versionChecks_;
  int32_t lastListingStage_ = 0;
  // The stages a listing reply has come for in this session, by stage number.
  bool listed_[3] = {false, false, false};

  bool loggedOut_ = false;
  ReplyFault lastFault_ = ReplyFault::None;
  int32_t lobbyConnectSeconds_ = LOBBY_CONNECT_SECONDS;
  int32_t lobbyReplySeconds_ = LOBBY_REPLY_SECONDS;
  // Counts log-outs: replies to requests sent before the last one are dropped.
  uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Link link_{*this};
  // Declared last: its held uploads go before the pool of requests they came from.
  OutgoingTurns outgoing_{link_};
};

} // namespace net
