#include "game/net/OutgoingTurns.h"

#include "game/net/Client.h"
#include "game/net/ClientWire.h"
#include "game/net/Request.h"
#include "game/net/UnsentSteps.h"

#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/orders/OrderWire.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

namespace net
{

namespace
{

// The folder of the copies turn uploads read, apart from the records so that no copy is taken for one.
std::string uploadCopyFolder()
{
  return core::savedGamesDirectory() + "uploads/";
}

// The copy of the state a game's turn upload reads as it leaves (a later autosave may rewrite the
// session's own file meanwhile). The server sees the copy's name as the file's.
std::string uploadCopyPath(const std::string& challengeId)
{
  return uploadCopyFolder() + "unsent-" + challengeId + "-n.bin";
}

// The first bytes of a file, at most count of them.
std::string headOfFile(const std::filesystem::path& path, std::size_t count)
{
  std::string head(count, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), static_cast<std::streamsize>(count));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

// The names of the files in the folder (none when it cannot be read).
std::vector<std::string> fileNamesIn(const std::string& folder)
{
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
  {
    if (entry->is_regular_file(error))
    {
      names.push_back(entry->path().filename().string());
    }
  }
  return names;
}

// What stands in the name where the pattern has "--" (its first two dashes' place): the id in a record's
// "unsent-<id>.bin" or a copy's "unsent-<id>-n.bin"; empty when the name is not of that pattern.
std::string idOfName(const std::string& name, const std::string& pattern)
{
  const std::size_t at = pattern.find('-') + 1;
  const std::string start = pattern.substr(0, at);
  const std::string end = pattern.substr(at);
  if (name.size() <= pattern.size() || name.rfind(start, 0) != 0 ||
      name.compare(name.size() - end.size(), end.size(), end) != 0)
  {
    return "";
  }
  return name.substr(start.size(), name.size() - start.size() - end.size());
}

} // namespace

void OutgoingTurns::loggedOut()
{
  turnCallback_ = nullptr;
  // A turn held for the steps of the session that ended must not leave under no session.
  for (auto& [id, game] : games_)
  {
    game.dropOrders();
    removeUploadCopy(id);
  }
  games_.clear();
  sendFailures_ = 0;
  serverUnreachable_ = false;
  ordersNotices_.clear();
  ordersNoticeStale_ = true;
}

void OutgoingTurns::loggedIn()
{
  // A new session may be let through where the last one was refused; what an earlier session kept of a
  // game in play leaves now, so that the opponent need not wait for this player to open it.
  ordersNotices_.clear();
  ordersNoticeStale_ = true;
  sendKeptOrders();
}

void OutgoingTurns::releaseRequests()
{
  for (auto& [id, game] : games_)
  {
    game.heldTurn.reset();
    // The turn lives on in its record; the next run sends it from a copy of its own.
    removeUploadCopy(id);
  }
}

void OutgoingTurns::removeUploadCopy(const std::string& id)
{
  if (!isSafeServerId(id))
  {
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(uploadCopyPath(id), ignored);
}

void OutgoingTurns::holdChallenges(std::unordered_set<const Challenge*>& held) const
{
  for (const auto& [id, game] : games_)
  {
    for (const OutgoingStep& step : game.queue)
    {
      held.insert(step.challenge);
    }
    for (const auto& [number, batch] : game.awaiting)
    {
      held.insert(batch.challenge);
    }
  }
}

bool OutgoingTurns::holdsRequest(const std::shared_ptr<Request>& request) const
{
  return std::any_of(games_.begin(), games_.end(),
                     [&](const auto& entry) { return entry.second.heldTurn == request; });
}

const std::string* OutgoingTurns::heldStateOf(const std::string& challengeId) const
{
  const OutgoingGame* game = findGame(challengeId);
  return game != nullptr && game->turn != nullptr ? &game->turn->state : nullptr;
}

bool OutgoingTurns::holdsTurnOf(const std::string& challengeId) const
{
  const OutgoingGame* game = findGame(challengeId);
  return game != nullptr && game->turn != nullptr;
}

bool OutgoingTurns::opensOnHeldTurn(const Challenge& challenge) const
{
  const OutgoingGame* game = findGame(challenge.id());
  if (game == nullptr || game->turn == nullptr || game->turn->state.empty())
  {
    return false;
  }
  const TurnUpload& held = *game->turn;
  const UnsentTurn turn{held.phasingSlot, held.turnNumber, held.winnerSlot, held.draw, held.stepIndex, {},
                        held.playedFrom};
  // A server's game that holds the turn already, or has ended or gone on without it, is shown as the
  // server has it.
  const KeptTurnStanding standing = standingOfKeptTurn(turn, challenge);
  return standing == KeptTurnStanding::Current || standing == KeptTurnStanding::Unmatched;
}

OutgoingGame& OutgoingTurns::gameOf(const std::string& id)
{
  return games_.try_emplace(id, id).first->second;
}

OutgoingGame* OutgoingTurns::findGame(const std::string& id)
{
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : &found->second;
}

const OutgoingGame* OutgoingTurns::findGame(const std::string& id) const
{
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : &found->second;
}

bool OutgoingTurns::loadedOrAnyGameHas(bool (OutgoingGame::*holds)() const) const
{
  if (const Challenge* loaded = client_.loadedGame(); loaded != nullptr)
  {
    const OutgoingGame* game = findGame(loaded->id());
    return game != nullptr && (game->*holds)();
  }
  return std::any_of(games_.begin(), games_.end(),
                     [holds](const auto& entry) { return (entry.second.*holds)(); });
}

bool OutgoingTurns::hasPendingSteps() const
{
  return loadedOrAnyGameHas(&OutgoingGame::hasStepsOnTheirWay);
}

bool OutgoingTurns::keepsRefusedStepsAfter(const std::string& challengeId, int32_t stepIndex) const
{
  const OutgoingGame* game = findGame(challengeId);
  return game != nullptr && game->keepsRefusedStepsAfter(stepIndex);
}

bool OutgoingTurns::hasUnsentOrders() const
{
  return loadedOrAnyGameHas(&OutgoingGame::hasUnsentOrders);
}

std::string OutgoingTurns::sendingRefusedOf(const std::string& challengeId) const
{
  const OutgoingGame* game = findGame(challengeId);
  if (game == nullptr || !game->isRefused())
  {
    return "";
  }
  const auto told =
      std::find_if(ordersNotices_.begin(), ordersNotices_.end(),
                   [&](const OrdersNotice& notice) { return notice.refused && notice.id == challengeId; });
  return noticeText(
      told != ordersNotices_.end() ? *told : OrdersNotice{challengeId, game->refusal, true, std::nullopt});
}

const std::string& OutgoingTurns::ordersNotice() const
{
  if (ordersNoticeStale_)
  {
    ordersNotice_.clear();
    for (const OrdersNotice& notice : ordersNotices_)
    {
      ordersNotice_ += (ordersNotice_.empty() ? "" : "\n") + noticeText(notice);
    }
    ordersNoticeStale_ = false;
  }
  return ordersNotice_;
}

std::string OutgoingTurns::ordersOf(const OrdersNotice& notice) const
{
  // The orders are named by the turn they are for, which the game's row may have left behind (the
  // opponent played on); the row as it stands only tells the game apart from alike ones.
  const std::string turn = notice.turn.has_value() ? "turn " + std::to_string(*notice.turn) + " of " : "";
  return turn + "your game " + client_.gameName(notice.id);
}

std::string OutgoingTurns::noticeText(const OrdersNotice& notice) const
{
  if (notice.refused)
  {
    return "The server refused the orders of " + ordersOf(notice) + " (" + notice.why +
           "): they are kept, and sent again only after you log in again.";
  }
  const std::string turn = notice.turn.has_value() ? " " + std::to_string(*notice.turn) : "";
  return "Your turn" + turn + " in " + client_.gameName(notice.id) +
         " kept from an earlier session was not sent: " + notice.why + ". It is kept aside.";
}

std::optional<int32_t> OutgoingTurns::turnPlayedOf(const UnsentTurn& turn, const Challenge* listed) const
{
  // A game the server holds no state of has not counted a turn yet: its place says nothing of the turn.
  if (turn.playedFrom.has_value() && turn.playedFrom->hasState)
  {
    return turn.playedFrom->turnNumber;
  }
  if (listed == nullptr || listed->participants.size() != 2)
  {
    return std::nullopt;
  }
  // Of two sides, the turn number goes up as the move passes back to the side that moves first: a turn
  // of the side that moves second hands the game on at the next number.
  const int32_t first = client_.firstSlotOf(*listed);
  int32_t userSlot = -1;
  for (std::size_t slot = 0; slot < listed->participants.size(); ++slot)
  {
    if (!client_.user().empty() && listed->participants[slot].userName == client_.user())
    {
      userSlot = static_cast<int32_t>(slot);
    }
  }
  if (first < 0 || userSlot < 0)
  {
    return std::nullopt;
  }
  return userSlot == first ? turn.turnNumber : turn.turnNumber - 1;
}

std::optional<int32_t> OutgoingTurns::ordersTurnOf(const OutgoingGame& game) const
{
  // The game as the lists hold it: the loaded one, or one in play whose kept orders left at the log-in.
  const Challenge* listed = client_.loadedGame();
  if (listed == nullptr || listed->id() != game.id())
  {
    const std::vector<Challenge*>& inPlay = client_.gamesInPlay();
    const auto found = std::find_if(inPlay.begin(), inPlay.end(),
                                    [&](const Challenge* each) { return each->id() == game.id(); });
    listed = found != inPlay.end() ? *found : nullptr;
  }
  if (game.turn != nullptr)
  {
    const TurnUpload& held = *game.turn;
    return turnPlayedOf(
        {held.phasingSlot, held.turnNumber, held.winnerSlot, held.draw, held.stepIndex, {}, held.playedFrom},
        listed);
  }
  // Steps with no turn after them belong to the turn the battle plays, while it is the user's move there.
  const std::optional<GamePosition>& standing = game.battleStanding();
  if (listed == nullptr || !standing.has_value() || !standing->hasState || standing->phasingSlot < 0 ||
      static_cast<std::size_t>(standing->phasingSlot) >= listed->participants.size() ||
      client_.user().empty() ||
      listed->participants[static_cast<std::size_t>(standing->phasingSlot)].userName != client_.user())
  {
    return std::nullopt;
  }
  return standing->turnNumber;
}

std::size_t OutgoingTurns::awaitingBatchCount() const
{
  std::size_t count = 0;
  for (const auto& [id, game] : games_)
  {
    count += game.awaiting.size();
  }
  return count;
}

std::size_t OutgoingTurns::queuedStepCount() const
{
  std::size_t count = 0;
  for (const auto& [id, game] : games_)
  {
    count += game.queue.size();
  }
  return count;
}

void OutgoingTurns::queueOutgoingStep(const orders::Order& order, int32_t stepIndex)
{
  const Challenge* loaded = client_.loadedGame();
  if (loaded == nullptr)
  {
    return;
  }
  OutgoingGame& game = gameOf(loaded->id());
  game.queue.push_back({loaded, orders::writeOrderRecord(order), stepIndex});
  game.stepQueued();
  persistUnsentOf(game.id());
  if (!batchTimer_ || game.queue.size() >= Client::BATCH_FLUSH_STEPS)
  {
    flushGame(game);
  }
}

void OutgoingTurns::persistUnsentOf(const std::string& id)
{
  const std::string& user = client_.user();
  if (!isSafeServerId(id) || user.empty())
  {
    return;
  }
  const OutgoingGame* game = findGame(id);
  if (game == nullptr || game->turn == nullptr)
  {
    // No turn of the game waits: the copy its last upload read has no more use.
    removeUploadCopy(id);
  }
  const UnsentRecord record = game != nullptr ? game->unsentRecord(user) : UnsentRecord{user, {}, {}};
  const std::string path = core::savedGamePath(unsentFileName(id));
  if (record.empty())
  {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return;
  }
  core::savedGamesDirectory();
  if (!wire::writeBytes(path, writeUnsent(record)))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not keep the unsent steps of %s", id.c_str());
  }
}

bool OutgoingTurns::gameLoaded()
{
  const Challenge* loaded = client_.loadedGame();
  if (loaded == nullptr)
  {
    return false;
  }
  OutgoingGame& game = gameOf(loaded->id());
  game.noteLoaded(*loaded, client_.user(), client_.firstSlotOf(*loaded));
  const bool turnTakenUp = restoreUnsentOf(loaded) && game.turn != nullptr;
  game.openedOnHeldTurn(*loaded);
  return turnTakenUp;
}

void OutgoingTurns::sendKeptOrders()
{
  // A game refused in the session that ended is asked again from what it kept on disk, checked against
  // the game the server lists now like any other record.
  for (auto& [id, game] : games_)
  {
    if (game.isRefused())
    {
      game.dropOrders();
    }
  }
  // Each game has its queue and its upload: every kept record leaves at once, and one the server
  // refuses again holds up no other.
  std::unordered_set<std::string> inPlay;
  for (const Challenge* challenge : client_.gamesInPlay())
  {
    inPlay.insert(challenge->id());
    restoreUnsentOf(challenge);
  }
  // A game may have ended on the server since its turn was kept (the opponent resigned): the log-in lists
  // no finished game, so they are asked for, once, when a record is kept for a game not in play.
  bool keptElsewhere = false;
  for (const std::string& name : fileNamesIn(core::savedGamesDirectory()))
  {
    const std::string id = idOfName(name, unsentFileName(""));
    if (!isSafeServerId(id))
    {
      continue;
    }
    const std::string path = core::savedGamePath(name);
    if (!isUnsentRecord(headOfFile(path, UNSENT_RECORD_MAGIC_BYTES)) && id.size() > 2 &&
        id.compare(id.size() - 2, 2, "-n") == 0)
    {
      // Earlier versions kept the copy an upload reads among the records, under the name the record of a
      // game "<id>-n" would have. It is no record, and no turn reads it again: each send makes its own.
      logger_log(LOG_LEVEL_INFO, "Removing %s, the copy of a turn upload an earlier run left", name.c_str());
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      continue;
    }
    keptElsewhere = keptElsewhere || inPlay.count(id) == 0;
  }
  // A copy no turn of this run waits on was left by a run that ended while its upload waited.
  for (const std::string& name : fileNamesIn(uploadCopyFolder()))
  {
    const std::string id = idOfName(name, "unsent--n.bin");
    if (isSafeServerId(id) && !holdsTurnOf(id))
    {
      std::error_code ignored;
      std::filesystem::remove(uploadCopyFolder() + name, ignored);
    }
  }
  if (keptElsewhere)
  {
    client_.listFinishedGames();
  }
}

void OutgoingTurns::finishedGamesListed(const std::vector<Challenge*>& finished)
{
  ordersNoticeStale_ = true;
  // A copy: settling a record does not change the list, but nothing here relies on that.
  for (const Challenge* challenge : std::vector<Challenge*>(finished))
  {
    restoreUnsentOf(challenge);
  }
}

bool OutgoingTurns::restoreUnsentOf(const Challenge* challenge)
{
  if (challenge == nullptr || !isSafeServerId(challenge->id()))
  {
    return false;
  }
  const std::string id = challenge->id();
  // What this run still holds of the game is newer than any file.
  const OutgoingGame* held = findGame(id);
  if (held != nullptr && held->hasUnsentOrders())
  {
    return false;
  }
  const std::string path = core::savedGamePath(unsentFileName(id));
  std::string bytes;
  // A record holds one state and the steps of a turn or so; anything far larger is not one.
  if (!std::filesystem::exists(path) ||
      !wire::readBoundedFile(path, bytes, 2 * MAX_UNSENT_STATE_BYTES + (1u << 24)))
  {
    return false;
  }
  std::optional<UnsentRecord> record = readUnsent(bytes);
  if (!record.has_value())
  {
    // Kept beside, for whoever looks into it; it is not read again.
    std::error_code ignored;
    std::filesystem::rename(path, path + ".damaged", ignored);
    return false;
  }
  if (record->userName != client_.user() || record->empty())
  {
    return false;
  }
  if (record->turn.has_value())
  {
    const KeptTurnStanding standing = standingOfKeptTurn(*record->turn, *challenge);
    switch (standing)
    {
    case KeptTurnStanding::Older:
    case KeptTurnStanding::Ended:
    case KeptTurnStanding::Unmatched:
      setAsideOlderRecord(path, *challenge, *record, standing);
      return false;
    case KeptTurnStanding::AlreadyTaken:
      logger_log(LOG_LEVEL_INFO, "The turn of %s kept from an earlier run is on the server already",
                 id.c_str());
      record->turn.reset();
      break;
    case KeptTurnStanding::Current:
      break;
    }
  }
  OutgoingGame& game = gameOf(id);
  if (record->empty())
  {
    persistUnsentOf(id);
    return false;
  }
  logger_log(LOG_LEVEL_INFO, "Sending %zu steps%s of %s kept from an earlier run", record->steps.size(),
             record->turn.has_value() ? " and the turn" : "", id.c_str());
  for (auto& [index, step] : record->steps)
  {
    game.queue.push_back({challenge, std::move(step), index});
  }
  if (record->turn.has_value())
  {
    UnsentTurn& turn = *record->turn;
    game.turn =
        std::make_unique<TurnUpload>(TurnUpload{std::move(turn.state), id, turn.phasingSlot, turn.turnNumber,
                                                turn.winnerSlot, turn.draw, turn.stepIndex, turn.playedFrom});
    ++game.turnUploads;
  }
  if (!game.queue.empty() && !batchTimer_)
  {
    flushGame(game);
  }
  postTurn(game);
  return true;
}

void OutgoingTurns::setAsideOlderRecord(const std::string& path, const Challenge& listed,
                                        const UnsentRecord& record, KeptTurnStanding standing)
{
  const std::string& id = listed.id();
  // Never over an earlier record set aside: each stays for whoever looks into it.
  std::string aside = path + ".older";
  std::error_code error;
  for (int32_t n = 2; std::filesystem::exists(aside, error) && n < 1000; ++n)
  {
    aside = path + ".older-" + std::to_string(n);
  }
  std::filesystem::rename(path, aside, error);
  if (error)
  {
    logger_log(LOG_LEVEL_WARNING, "Could not set the kept orders of %s aside: %s", id.c_str(),
               error.message().c_str());
    return;
  }
  const std::string name = client_.gameName(id);
  // Said as far as it is known: a record of an earlier version does not say where its turn was played
  // from, and at its own turn number the server's game may be waiting for it or have gone past it.
  const char* why = standing == KeptTurnStanding::Unmatched ? "could not be matched to"
                    : standing == KeptTurnStanding::Ended   ? "came after the end of"
                                                            : "is older than";
  logger_log(
      LOG_LEVEL_WARNING,
      "The turn of %s (%s) kept from an earlier run, handing it to slot %d at turn %d, %s the server's "
      "game, at turn %d with slot %d to move: not sent, kept aside as %s",
      id.c_str(), name.c_str(), record.turn->phasingSlot, record.turn->turnNumber, why, listed.turnNumber(),
      listed.phasingSlot(), std::filesystem::path(aside).filename().string().c_str());
  const char* told =
      standing == KeptTurnStanding::Unmatched
          ? "it was kept by an earlier version of the game, which did not note where the turn was "
            "played from, and it could not be matched to the game on the server"
      : standing == KeptTurnStanding::Ended ? "the game on the server is over"
                                            : "the game on the server has gone on since";
  tellPlayer({id, told, false, turnPlayedOf(*record.turn, &listed)});
}

void OutgoingTurns::tellPlayer(OrdersNotice notice)
{
  ordersNotices_.push_back(std::move(notice));
  ordersNoticeStale_ = true;
  if (refusal_)
  {
    refusal_(noticeText(ordersNotices_.back()));
  }
}

void OutgoingTurns::flushOutgoingSteps()
{
  for (auto& [id, game] : games_)
  {
    flushGame(game);
  }
}

bool OutgoingTurns::flushGame(OutgoingGame& game)
{
  // After a refusal the game's steps stay queued (and kept on disk) until the next log-in.
  if (game.queue.empty() || game.isRefused())
  {
    return false;
  }
  const Challenge* challenge = game.queue.front().challenge;
  for (const OutgoingStep& step : game.queue)
  {
    if (step.challenge != challenge)
    {
      logger_log(LOG_LEVEL_WARNING,
                 "Found outgoing steps for more than one Challenge. This is not supported");
      return false;
    }
    if (step.bytes.size() > Client::MAX_STEP_LENGTH)
    {
      logger_log(LOG_LEVEL_WARNING, "Step length too long!");
      return false;
    }
  }
  OutgoingStepBatch batch;
  batch.challenge = challenge;
  batch.challengeId = game.id();
  for (const OutgoingStep& step : game.queue)
  {
    const auto index = static_cast<uint32_t>(step.stepIndex);
    const auto length = static_cast<uint16_t>(step.bytes.size());
    for (int shift = 0; shift < 32; shift += 8)
    {
      batch.bytes.push_back(static_cast<uint8_t>(index >> shift));
    }
    batch.bytes.push_back(static_cast<uint8_t>(length & 0xFF));
    batch.bytes.push_back(static_cast<uint8_t>(length >> 8));
    batch.bytes.insert(batch.bytes.end(), step.bytes.begin(), step.bytes.end());
  }
  const int32_t number = nextBatchNumber_;
  nextBatchNumber_ = nextBatchNumber_ == INT_MAX ? 0 : nextBatchNumber_ + 1;
  game.awaiting[number] = std::move(batch);
  game.queue.clear();
  sendStepBatch(number, game.awaiting[number]);
  return true;
}

void OutgoingTurns::sendStepBatch(int32_t number, const OutgoingStepBatch& batch)
{
  std::shared_ptr<Request> request = client_.acquireRequest();
  request->setUrl(client_.url("GameMessage/send"));
  request->setMultipartData("Content", reinterpret_cast<const char*>(batch.bytes.data()), batch.bytes.size(),
                            {{"SessionID", client_.session()}, {"ChallengeID", batch.challengeId}});
  request->setTaggedBodyCallback(std::to_string(number),
                                 [this](long status, const std::string& tag, const std::string& body)
                                 { sendStepBatchResponse(status, tag, body); });
  batchTimer_ = true;
  request->send();
  client_.scheduleFrames(Client::BATCH_CHECK_FRAMES, [this] { nextBatch(); });
}

void OutgoingTurns::nextBatch()
{
  bool sent = false;
  bool waiting = false;
  for (auto& [id, game] : games_)
  {
    // A refused game waits for the next log-in; the others go on.
    if (game.isRefused())
    {
      continue;
    }
    if (!game.queue.empty() && (game.queue.size() >= Client::BATCH_FLUSH_STEPS || game.awaiting.empty()))
    {
      sent = flushGame(game) || sent;
    }
    waiting = waiting || game.hasPendingSteps();
  }
  // A send schedules its own check. A flush that refused to pack a queue sends nothing: checking goes on
  // so that the queue is not left without a timer.
  if (sent)
  {
    return;
  }
  batchTimer_ = waiting;
  if (waiting)
  {
    client_.scheduleFrames(Client::BATCH_CHECK_FRAMES, [this] { nextBatch(); });
  }
}

void OutgoingTurns::sendStepBatchResponse(long status, const std::string& tag, const std::string& body)
{
  const int64_t parsed = wire::tagNumber(tag, -1);
  bool acknowledged = false;
  bool duplicate = false;
  bool readable = false;
  std::string why;
  const bool refused = Client::isFinalRefusal(status, body, why);
  if (status == 200)
  {
    rapidjson::Document reply;
    if (wire::parseReply(reply, body, "Could not parse send-batch response: %d %s") && reply.IsObject())
    {
      readable = true;
      const int32_t result = wire::resultOf(reply);
      acknowledged = result == 0;
      duplicate = result == 9;
    }
  }
  else if (!serverUnreachable_ || refused)
  {
    // Said once for an outage; the resends that follow are logged as they go.
    logger_log(LOG_LEVEL_WARNING, "Got code %ld when trying to send batch %s", status, tag.c_str());
  }
  else
  {
    logger_log(LOG_LEVEL_INFO, "Got code %ld when trying to send batch %s", status, tag.c_str());
  }
  // A 200 that does not read came from something else (a proxy's page): the orders are held as in an
  // outage, and the player is told so.
  if (!readable && !refused)
  {
    noteServerUnreachable(status == 200);
  }
  OutgoingGame* game = nullptr;
  if (parsed >= 0 && parsed <= INT_MAX)
  {
    for (auto& [id, candidate] : games_)
    {
      if (candidate.awaiting.count(static_cast<int32_t>(parsed)) != 0)
      {
        game = &candidate;
        break;
      }
    }
  }
  if (game != nullptr)
  {
    const auto number = static_cast<int32_t>(parsed);
    const std::string id = game->id();
    if (acknowledged)
    {
      game->awaiting.erase(number);
      sendFailures_ = 0;
      persistUnsentOf(id);
    }
    else if (duplicate)
    {
      sendFailures_ = 0;
      checkDuplicateBatch(number, id);
    }
    else if (refused)
    {
      // Asking again would be refused again: the batch stays kept, and nothing more of the game is sent.
      sendFailures_ = 0;
      refuseSending(id, why);
    }
    else
    {
      retryBatch(number, id);
    }
    releaseHeldTurn(*game);
  }
  // A refusal is the server's answer: it can be reached. Whether the outage is over is told once what
  // the reply settled is counted.
  if (readable || refused)
  {
    noteServerReached();
  }
}

namespace
{
// The lowest index of the steps (0 for none).
int32_t firstStepOf(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& steps)
{
  int32_t first = steps.empty() ? 0 : steps.front().first;
  for (const auto& step : steps)
  {
    first = std::min(first, step.first);
  }
  return std::max(first, 0);
}
} // namespace

void OutgoingTurns::retryBatch(int32_t number, const std::string& challengeId)
{
  // A server that is down is not asked every two seconds for as long as it stays down.
  ++sendFailures_;
  client_.scheduleFrames(Client::retryFrames(sendFailures_),
                         [this, id = challengeId, number]
                         {
                           OutgoingGame* again = findGame(id);
                           if (again == nullptr || again->isRefused())
                           {
                             return;
                           }
                           const auto found = again->awaiting.find(number);
                           if (found != again->awaiting.end())
                           {
                             logger_log(LOG_LEVEL_INFO, "Retrying sending batch %d", number);
                             sendStepBatch(number, found->second);
                           }
                         });
}

void OutgoingTurns::checkDuplicateBatch(int32_t number, const std::string& challengeId)
{
  const OutgoingGame* game = findGame(challengeId);
  if (game == nullptr || game->awaiting.count(number) == 0)
  {
    return;
  }
  const int32_t first = firstStepOf(stepsOfBatch(game->awaiting.at(number).bytes));
  client_.get(
      "GameMessage/check/" + wire::pathSegment(client_.session()) + "/" + wire::pathSegment(challengeId) +
          "/" + std::to_string(first),
      std::to_string(first),
      [this, number, challengeId](long status, const std::string&, const std::string& body)
      { duplicateBatchChecked(number, challengeId, status, body); },
      0);
}

void OutgoingTurns::duplicateBatchChecked(int32_t number, const std::string& challengeId, long status,
                                          const std::string& body)
{
  OutgoingGame* game = findGame(challengeId);
  if (game == nullptr || game->isRefused())
  {
    return;
  }
  const auto found = game->awaiting.find(number);
  if (found == game->awaiting.end())
  {
    return;
  }
  const std::vector<std::pair<int32_t, std::vector<uint8_t>>> steps = stepsOfBatch(found->second.bytes);
  rapidjson::Document reply;
  if (status != 200 || !wire::parseReply(reply, body, nullptr) || !reply.IsArray() || steps.empty())
  {
    // Not known yet whether the server holds these very steps: the batch goes again later.
    noteServerUnreachable(status == 200);
    retryBatch(number, challengeId);
    return;
  }
  std::map<int32_t, std::vector<uint8_t>> held;
  for (StepMessage& message : Client::readMessages(firstStepOf(steps), body))
  {
    held.emplace(message.stepIndex, std::move(message.content));
  }
  bool missing = false;
  for (const auto& [index, bytes] : steps)
  {
    const auto there = held.find(index);
    if (there == held.end())
    {
      missing = true;
      continue;
    }
    if (there->second != bytes)
    {
      // The server holds another play of this step: taken, the steps and the upload would tell two plays.
      logger_log(LOG_LEVEL_WARNING, "The server holds another step %d of %s than this machine played", index,
                 challengeId.c_str());
      sendFailures_ = 0;
      refuseSending(challengeId,
                    "it holds other orders at step " + std::to_string(index) + " than this machine played");
      noteServerReached();
      return;
    }
  }
  if (missing)
  {
    // Said held and not listed: asked again later.
    retryBatch(number, challengeId);
    return;
  }
  game->awaiting.erase(found);
  sendFailures_ = 0;
  persistUnsentOf(challengeId);
  releaseHeldTurn(*game);
  noteServerReached();
}

void OutgoingTurns::releaseHeldTurn(OutgoingGame& game)
{
  if (!game.hasPendingSteps() && game.heldTurn != nullptr)
  {
    std::shared_ptr<Request> held = std::move(game.heldTurn);
    game.heldTurn.reset();
    held->send();
  }
}

void OutgoingTurns::noteServerUnreachable(bool unreadable)
{
  if (serverUnreachable_)
  {
    return;
  }
  serverUnreachable_ = true;
  logger_log(LOG_LEVEL_WARNING, unreadable
                                    ? "The server's replies can't be read (something else answers for it); "
                                      "orders will be sent when it can be reached"
                                    : "The server can't be reached; orders will be sent when it can be");
  if (reachability_)
  {
    reachability_(false);
  }
}

void OutgoingTurns::noteServerReached()
{
  // A reply that reads says the server can be reached, but the outage the player was told of is over
  // only once what it held up has gone: a page in the way of one kind of request alone (the turn
  // upload) lets the others through.
  if (!serverUnreachable_ || ordersWaiting())
  {
    return;
  }
  serverUnreachable_ = false;
  logger_log(LOG_LEVEL_INFO, "The server can be reached again");
  if (reachability_)
  {
    reachability_(true);
  }
}

bool OutgoingTurns::ordersWaiting() const
{
  // A refused game's orders wait for the next log-in, not for the server.
  return std::any_of(games_.begin(), games_.end(),
                     [](const auto& entry)
                     { return !entry.second.isRefused() && entry.second.hasUnsentOrders(); });
}

void OutgoingTurns::refuseSending(const std::string& id, const std::string& why)
{
  OutgoingGame& game = gameOf(id);
  if (game.isRefused())
  {
    return;
  }
  // The orders' turn is taken now, while the game's orders still tell it; the game's row is named when the
  // words are read, in the lists' words of that moment.
  game.refusal = why.empty() ? std::string("refused") : why;
  OrdersNotice notice{id, game.refusal, true, ordersTurnOf(game)};
  const std::string name = ordersOf(notice);
  logger_log(LOG_LEVEL_WARNING,
             "The server refused the orders of %s (%s, %s): they are kept and not sent again before the next "
             "log-in",
             id.c_str(), name.c_str(), why.c_str());
  if (game.heldTurn != nullptr)
  {
    game.heldTurn->abandon();
    game.heldTurn.reset();
  }
  persistUnsentOf(id);
  // The record holds the turn's state; a send after the next log-in makes a copy of its own.
  removeUploadCopy(id);
  tellPlayer(std::move(notice));
}

bool OutgoingTurns::sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSlot,
                             int32_t turnNumber, int32_t winnerSlot, bool draw, int32_t stepIndex,
                             TurnSent callback)
{
  turnCallback_ = std::move(callback);
  std::string state;
  if (!isSafeServerId(challengeId) ||
      !wire::readBoundedFile(core::savedGamesDirectory() + fileName, state, MAX_UNSENT_STATE_BYTES))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not read the turn %s to upload", fileName.c_str());
    return false;
  }
  OutgoingGame& game = gameOf(challengeId);
  const std::optional<GamePosition> from = game.turnEnded(phasingSlot, turnNumber);
  game.turn = std::make_unique<TurnUpload>(
      TurnUpload{std::move(state), challengeId, phasingSlot, turnNumber, winnerSlot, draw, stepIndex, from});
  ++game.turnUploads;
  const Challenge* loaded = client_.loadedGame();
  if (loaded != nullptr && loaded->id() != challengeId)
  {
    logger_log(LOG_LEVEL_WARNING, "Sending turn for a challenge other than the loaded one");
  }
  else if (loaded == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Sending turn without loaded challenge");
  }
  persistUnsentOf(challengeId);
  postTurn(game);
  return true;
}

void OutgoingTurns::postTurn(OutgoingGame& game)
{
  if (game.turn == nullptr || game.isRefused())
  {
    return;
  }
  const TurnUpload& upload = *game.turn;
  const std::string challengeId = upload.challengeId;
  // The upload reads its file when it leaves: it reads a copy of the turn's own state, which lives as
  // long as the turn waits.
  const std::string sending = uploadCopyPath(challengeId);
  std::error_code error;
  std::filesystem::create_directories(uploadCopyFolder(), error);
  if (!wire::writeBytes(sending, upload.state))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not store the turn of %s to upload", challengeId.c_str());
  }
  std::shared_ptr<Request> request = client_.acquireRequest();
  request->setUrl(client_.url("GameChallenge/upload"));
  request->setMultipartFile("File", sending,
                            {{"SessionID", client_.session()},
                             {"ChallengeID", challengeId},
                             {"PhasingSideIndex", std::to_string(upload.phasingSlot)},
                             {"TurnNumber", std::to_string(upload.turnNumber)},
                             {"StepIndex", std::to_string(upload.stepIndex)},
                             {"WinnerSideIndex", std::to_string(upload.winnerSlot)},
                             {"Draw", upload.draw ? "1" : "0"}});
  request->setTaggedBodyCallback(
      challengeId,
      [this, sent = game.turnUploads](long status, const std::string& tag, const std::string& body)
      { turnReply(sent, status, tag, body); });
  if (game.hasPendingSteps())
  {
    // A newer turn replaces the one still held; the older request goes back to the pool.
    if (game.heldTurn != nullptr)
    {
      game.heldTurn->abandon();
    }
    game.heldTurn = request;
  }
  else
  {
    request->send();
  }
}

void OutgoingTurns::turnReply(uint64_t upload, long status, const std::string& tag, const std::string& body)
{
  OutgoingGame* game = findGame(tag);
  // Whether the game still holds the turn this reply is for, not a newer one made since.
  const bool own = game != nullptr && game->turn != nullptr && game->turnUploads == upload;
  std::string why;
  if (Client::isFinalRefusal(status, body, why))
  {
    // The server has answered no: the turn stays kept, and is not sent again in this session.
    logger_log(LOG_LEVEL_WARNING, "Got %s when trying to send the turn of %s", why.c_str(), tag.c_str());
    sendFailures_ = 0;
    turnCallback_ = nullptr;
    refuseSending(tag, why);
    noteServerReached();
    return;
  }
  rapidjson::Document reply;
  const bool readable = status == 200 &&
                        wire::parseReply(reply, body, "Could not parse send-turn response: %d %s") &&
                        reply.IsObject();
  if (!readable)
  {
    // The turn did not reach the server (or something else answered for it): the opponent would never
    // get it. It is sent again, later and later while the server stays away; a newer turn or a log-out
    // replaces it.
    if (status != 200)
    {
      logger_log(serverUnreachable_ ? LOG_LEVEL_INFO : LOG_LEVEL_WARNING,
                 "Got code %ld when trying to send the turn of %s", status, tag.c_str());
    }
    noteServerUnreachable(status == 200);
    if (own)
    {
      ++sendFailures_;
      client_.scheduleFrames(Client::retryFrames(sendFailures_),
                             [this, tag, upload]
                             {
                               OutgoingGame* again = findGame(tag);
                               if (again != nullptr && again->turn != nullptr &&
                                   again->turnUploads == upload && !again->isRefused())
                               {
                                 logger_log(LOG_LEVEL_INFO, "Retrying sending the turn of %s", tag.c_str());
                                 postTurn(*again);
                               }
                             });
    }
    return;
  }
  sendFailures_ = 0;
  if (own)
  {
    game->turn.reset();
  }
  // The game's record loses the turn the server has taken, whichever turn this run holds now (and the
  // copy goes with the turn).
  persistUnsentOf(tag);
  noteServerReached();
  TurnSent callback = std::move(turnCallback_);
  turnCallback_ = nullptr;
  if (wire::resultOf(reply) == 0 && callback)
  {
    callback(tag);
  }
}

} // namespace net
