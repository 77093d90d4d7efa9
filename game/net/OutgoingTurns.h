#pragma once
// The one owner of what each network game of the session has not got onto the server yet: the local
// side's steps in numbered batches until they are acknowledged (with the check of a batch the server says
// it holds already), the turn upload held until they are, the records of both kept on disk for a later
// run, and what the player is told when the server refuses them or a kept turn is set aside. The client,
// the replay and the lobby ask it through the client, which carries its requests; it asks the client only
// through its OutgoingLink.

#include "game/net/OutgoingGame.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace orders
{
class Order;
}

namespace net
{

class Challenge;
class Request;
struct UnsentRecord;

// What the outgoing turns ask of the client that carries them: the loaded game, the user and the session,
// the games in play, a game's name in the lobby's words, and the requests and frame callbacks they go by.
// The client's lists are its own: the outgoing turns read them through this and never write them.
class OutgoingLink
{
public:
  using Reply = std::function<void(long status, const std::string& tag, const std::string& body)>;

  virtual ~OutgoingLink() = default;
  // Null when no game is loaded.
  virtual const Challenge* loadedGame() const = 0;
  // Empty while logged out.
  virtual const std::string& user() const = 0;
  virtual const std::string& session() const = 0;
  // The games in play as the client lists them.
  virtual const std::vector<Challenge*>& gamesInPlay() const = 0;
  // Asks the server for the user's finished games: the client lists them under Results and hands them to
  // OutgoingTurns::finishedGamesListed.
  virtual void listFinishedGames() = 0;
  // The game as the player knows it, with what tells its row apart from alike games as the lists stand.
  virtual std::string gameName(const std::string& id) const = 0;
  // The participant slot that moves first in each game turn of the game; -1 when not known.
  virtual int32_t firstSlotOf(const Challenge& challenge) const = 0;
  virtual std::shared_ptr<Request> acquireRequest() = 0;
  virtual std::string url(const std::string& endpoint) const = 0;
  // A GET of the endpoint; transfer seconds 0 keep the engine client's limits.
  virtual void get(const std::string& endpoint, const std::string& tag, Reply reply,
                   int32_t transferSeconds) = 0;
  virtual void scheduleFrames(int32_t frames, std::function<void()> work) = 0;
};

class OutgoingTurns
{
public:
  using TurnSent = std::function<void(const std::string& challengeId)>;
  using Reachability = std::function<void(bool reachable)>;
  using Refusal = std::function<void(const std::string& why)>;

  explicit OutgoingTurns(OutgoingLink& client) : client_(client) {}
  OutgoingTurns(const OutgoingTurns&) = delete;
  OutgoingTurns& operator=(const OutgoingTurns&) = delete;

  // The session has ended: every game's orders are let go (a turn held for the steps of that session
  // must not leave under no session), and the outage and the notices with them.
  void loggedOut();
  // A session has begun: what an earlier session kept of each of the user's games leaves now.
  void loggedIn();
  // The lists changed: the notices are worded again from them when next read.
  void listsChanged() { ordersNoticeStale_ = true; }
  // The program closes: lets go of every held upload, before the client's requests go, and of the copies
  // the uploads read (each turn waits on in its record).
  void releaseRequests();
  // The challenges the queued steps and awaiting batches point at, which must outlive them.
  void holdChallenges(std::unordered_set<const Challenge*>& held) const;
  // Whether the request is a turn upload held back for its game's steps (prepared, not in flight).
  bool holdsRequest(const std::shared_ptr<Request>& request) const;

  // The loaded game has become the one given: where its next turn is played from, and what an earlier
  // run kept of it. True when a turn kept of it was taken up to be sent.
  bool gameLoaded();
  // Queues again what an earlier run kept for the challenge; true when something was.
  bool restoreUnsentOf(const Challenge* challenge);
  // The finished games the client listed for the log-in: each record kept for one of them is settled.
  void finishedGamesListed(const std::vector<Challenge*>& finished);
  // The state of the turn this run holds of the game (null when none): the state a game opens on when
  // the server's still stands before it.
  const std::string* heldStateOf(const std::string& challengeId) const;
  bool holdsTurnOf(const std::string& challengeId) const;
  // The game's held turn is the one to open it on: the server's game still stands before it.
  bool opensOnHeldTurn(const Challenge& challenge) const;

  void queueOutgoingStep(const orders::Order& order, int32_t stepIndex);
  void flushOutgoingSteps();
  // False when the turn's file could not be read: nothing waits to be sent.
  bool sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSlot,
                int32_t turnNumber, int32_t winnerSlot, bool draw, int32_t stepIndex, TurnSent callback);
  void sendStepBatchResponse(long status, const std::string& tag, const std::string& body);

  // Steps of the loaded game (any game when none is loaded) that leave in this session: a refused game's
  // are kept for the next log-in, so nothing waits on them.
  bool hasPendingSteps() const;
  bool hasUnsentOrders() const;
  bool keepsRefusedStepsAfter(const std::string& challengeId, int32_t stepIndex) const;
  bool serverUnreachable() const { return serverUnreachable_; }
  void setReachabilityCallback(Reachability callback) { reachability_ = std::move(callback); }
  std::string sendingRefusedOf(const std::string& challengeId) const;
  void setRefusalCallback(Refusal callback) { refusal_ = std::move(callback); }
  const std::string& ordersNotice() const;
  std::size_t ordersNoticeCount() const { return ordersNotices_.size(); }
  std::size_t awaitingBatchCount() const;
  std::size_t queuedStepCount() const;
  int32_t nextBatchNumber() const { return nextBatchNumber_; }

  // Told by every reply of the running game: a reply that reads, and one that does not (unreadable: it
  // came, from something other than the server).
  void noteServerUnreachable(bool unreadable = false);
  void noteServerReached();

private:
  OutgoingGame& gameOf(const std::string& id);
  OutgoingGame* findGame(const std::string& id);
  const OutgoingGame* findGame(const std::string& id) const;
  // Whether the loaded game (any game when none is loaded) has what the question asks of it.
  bool loadedOrAnyGameHas(bool (OutgoingGame::*holds)() const) const;

  // Keeps on disk what the game of the id has not got onto the server yet (or removes the file once all
  // of it is there, and the upload's copy once no turn of the game waits).
  void persistUnsentOf(const std::string& id);
  // The copy of the state the game's turn upload reads goes: the turn was taken, or it waits in its record
  // alone (refused, given up with the session, or the program closes).
  void removeUploadCopy(const std::string& id);
  // A kept record whose turn is not to be sent over the server's game (older than it, after its end, or
  // not to be matched with it) goes beside its name, and the player is told why.
  void setAsideOlderRecord(const std::string& path, const Challenge& listed, const UnsentRecord& record,
                           KeptTurnStanding standing);
  // After a log-in: sends what an earlier session kept of each of the user's games in play, and asks for
  // the finished games when a record is kept for a game no longer in play.
  void sendKeptOrders();

  // Packs a game's queue into a batch and sends it; false when nothing was sent.
  bool flushGame(OutgoingGame& game);
  void sendStepBatch(int32_t number, const OutgoingStepBatch& batch);
  void nextBatch();
  void retryBatch(int32_t number, const std::string& challengeId);
  // The server answered that it holds steps of the batch already: the batch is taken only once the
  // server's steps at its indexes are found to be these very steps; other steps there are a conflict.
  void checkDuplicateBatch(int32_t number, const std::string& challengeId);
  void duplicateBatchChecked(int32_t number, const std::string& challengeId, long status,
                             const std::string& body);
  // Sends a held turn upload once its game has no step left to acknowledge.
  void releaseHeldTurn(OutgoingGame& game);
  // Sends a game's kept turn upload, or holds it until every step of that game is acknowledged.
  void postTurn(OutgoingGame& game);
  void turnReply(uint64_t upload, long status, const std::string& tag, const std::string& body);
  void refuseSending(const std::string& id, const std::string& why);
  // Steps or a turn of a game the server has not refused still wait to be taken.
  bool ordersWaiting() const;

  // The user's own turn a kept or waiting turn upload ends, where it can be told: the turn it was played
  // from, else what the turn it hands the game to says of two sides taking turns.
  std::optional<int32_t> turnPlayedOf(const UnsentTurn& turn, const Challenge* listed) const;
  // The user's turn the game's unsent orders belong to, where it can be told: the waiting turn's, else the
  // turn the battle plays while it is the user's move.
  std::optional<int32_t> ordersTurnOf(const OutgoingGame& game) const;

  // What the player is told of a game's orders held back, kept so that its words are made again from
  // the lists whenever they are read.
  struct OrdersNotice
  {
    std::string id;
    // The server's refusal ("HTTP 403"), or, for a kept turn set aside, why it was not sent.
    std::string why;
    bool refused = false;
    // The user's turn the orders are for, as their record holds it, when it can be told.
    std::optional<int32_t> turn;
  };
  std::string noticeText(const OrdersNotice& notice) const;
  // "turn 3 of your game <name>" (the orders' turn, then the game as the lists stand).
  std::string ordersOf(const OrdersNotice& notice) const;
  void tellPlayer(OrdersNotice notice);

  OutgoingLink& client_;
  // What each game of this session has not got onto the server yet, by challenge id.
  std::map<std::string, OutgoingGame> games_;
  TurnSent turnCallback_;
  bool batchTimer_ = false;
  int32_t nextBatchNumber_ = 0;
  // Failed batch and turn-upload replies in a row; the outage is told once.
  int32_t sendFailures_ = 0;
  bool serverUnreachable_ = false;
  Reachability reachability_;
  Refusal refusal_;
  std::vector<OrdersNotice> ordersNotices_;
  // The notices' words as the lists stood when they were last made; made again once the lists change.
  mutable std::string ordersNotice_;
  mutable bool ordersNoticeStale_ = false;
};

} // namespace net
