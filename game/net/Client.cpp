#include "game/net/Client.h"

#include "engine/foundation/JsonNesting.h"
#include "game/net/LobbyTexts.h"
#include "game/net/UnsentSteps.h"

#include "engine/foundation/Base64Utils.h"
#include "engine/foundation/network/HttpClient.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/orders/OrderWire.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace net
{

namespace
{

// 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, ... 21st.
std::string ordinalText(int64_t n)
{
  const int64_t tens = n % 100;
  const int64_t ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : ones == 1                ? "st"
                       : ones == 2                ? "nd"
                       : ones == 3                ? "rd"
                                                  : "th";
  return std::to_string(n) + suffix;
}

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// One compact JSON object of text and integer members in the given order.
class JsonBody
{
public:
  JsonBody() : writer_(buffer_) { writer_.StartObject(); }
  JsonBody& text(const char* key, const std::string& value)
  {
    writer_.Key(key);
    writer_.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    return *this;
  }
  JsonBody& number(const char* key, int32_t value)
  {
    writer_.Key(key);
    writer_.Int(value);
    return *this;
  }
  std::string done()
  {
    writer_.EndObject();
    return buffer_.GetString();
  }

private:
  rapidjson::StringBuffer buffer_;
  JsonWriter writer_;
};

// A path segment as it goes into a URL: anything but unreserved characters is percent-encoded, so
// no text of the server or the mod can change the path of a request.
std::string pathSegment(const std::string& text)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text)
  {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain)
    {
      out += c;
    }
    else
    {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

// The integer of a whole decimal tag; the fallback for anything else.
int64_t tagNumber(const std::string& tag, int64_t fallback)
{
  if (tag.empty() || tag.size() > 20)
  {
    return fallback;
  }
  char* end = nullptr;
  const long long value = std::strtoll(tag.c_str(), &end, 10);
  return end != nullptr && *end == '\0' ? value : fallback;
}

int32_t resultOf(const rapidjson::Value& object)
{
  return object.HasMember("result") && object["result"].IsInt() ? object["result"].GetInt() : -1;
}

// Parses a reply body; false, with the message logged when one is given, for text that is not
// JSON or a body beyond the limit.
bool parseReply(rapidjson::Document& document, const std::string& body, const char* message)
{
  if (body.size() > Client::MAX_REPLY_BYTES)
  {
    logger_log(LOG_LEVEL_WARNING, "Server reply of %zu bytes refused as too large", body.size());
    return false;
  }
  // A reply nested deeper than any real one must not exhaust the call stack.
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, body);
  if (parsed.tooDeep)
  {
    logger_log(LOG_LEVEL_WARNING, "Server reply refused: it nests deeper than %zu levels",
               engine::MAX_NESTING_DEPTH);
    return false;
  }
  if (!parsed.ok())
  {
    if (message != nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, message, static_cast<int>(parsed.parse.Code()),
                 rapidjson::GetParseError_En(parsed.parse.Code()));
    }
    return false;
  }
  return true;
}

// The session id travels in every later request path: only a plain, bounded token is taken.
bool isSafeSessionId(const std::string& session)
{
  return isSafeServerId(session);
}

// Join and cancel replies carry no data the client needs: only a refusal in a readable answer, or a
// server that could not be reached, is a fault (an empty 200 is taken as done).
Client::ReplyFault joinOrCancelFault(long status, const std::string& body)
{
  if (status != 200)
  {
    return Client::faultOfStatus(status);
  }
  rapidjson::Document reply;
  if (!body.empty() && parseReply(reply, body, nullptr) && reply.IsObject() && reply.HasMember("result") &&
      resultOf(reply) != 0)
  {
    return Client::ReplyFault::Refused;
  }
  return Client::ReplyFault::None;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
  return z2d::utils::writeFileAtomically(path, bytes);
}

// The whole of a file of 1 to limit bytes; false otherwise.
bool readBoundedFile(const std::string& path, std::string& bytes, std::uintmax_t limit)
{
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > limit)
  {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof();
}

} // namespace

Client::Client(ChallengeStore& challenges, scripting::Timer& timer, const std::string& multiplayerProduct,
               const z2d::utils::VersionNumber& multiplayerVersion)
    : challenges_(challenges), timer_(timer), product_(multiplayerProduct), version_(multiplayerVersion)
{
}

Client::~Client()
{
  // Replies still on their way find their requests gone and are dropped; timer entries find the
  // client gone through alive_.
  for (auto& [id, game] : games_)
  {
    game.heldTurn.reset();
  }
  pool_.clear();
}

std::string Client::resultCodeText(int32_t code)
{
  static const char* const names[] = {"OK",
                                      "ChallengeNotFound",
                                      "MissingState",
                                      "ChallengeAlreadyStarted",
                                      "NoSlotAvailable",
                                      "ChallengeHasEnded",
                                      "AnotherPlayerIsPhasing",
                                      "FileTooSmall",
                                      "FileTooLarge",
                                      "DuplicateStep",
                                      "TooManySteps",
                                      "TooManyChallenges",
                                      "VersionNotFound",
                                      "IdentityError"};
  if (code < 0 || code > 13)
  {
    return std::to_string(code) + " (unrecognised)";
  }
  return std::to_string(code) + " " + names[code];
}

Client::ReplyFault Client::faultOfStatus(long status)
{
  if (status == 200)
  {
    return ReplyFault::None;
  }
  if (status <= 0 || status == 408 || (status >= 500 && status <= 599))
  {
    return ReplyFault::Unreachable;
  }
  if (status == 401 || status == 403)
  {
    return ReplyFault::Refused;
  }
  return ReplyFault::Unreadable;
}

const char* Client::faultText(ReplyFault fault)
{
  switch (fault)
  {
  case ReplyFault::Refused:
    return "The multiplayer server refused the request";
  case ReplyFault::Unreachable:
    return "Cannot reach the multiplayer server, please try again later";
  case ReplyFault::Unreadable:
    return "The multiplayer server's reply could not be read";
  default:
    return "";
  }
}

Client::ReplyFault Client::faultOfResultReply(long status, const std::string& body)
{
  if (status != 200)
  {
    return faultOfStatus(status);
  }
  rapidjson::Document reply;
  if (!parseReply(reply, body, nullptr) || !reply.IsObject())
  {
    return ReplyFault::Unreadable;
  }
  return resultOf(reply) == 0 ? ReplyFault::None : ReplyFault::Refused;
}

bool Client::isFinalRefusal(long status, const std::string& body, std::string& why)
{
  if (status >= 400 && status <= 499 && status != 408 && status != 429)
  {
    why = "HTTP " + std::to_string(status);
    return true;
  }
  if (status != 200)
  {
    return false;
  }
  // Only a readable answer with a result of its own says no; an unreadable one may be a proxy's page.
  rapidjson::Document reply;
  if (!parseReply(reply, body, nullptr) || !reply.IsObject() || !reply.HasMember("result") ||
      !reply["result"].IsInt())
  {
    return false;
  }
  const int32_t result = reply["result"].GetInt();
  if (result == 0 || result == 9)
  {
    return false;
  }
  why = resultCodeText(result);
  return true;
}

Challenge* Client::at(const std::vector<Challenge*>& list, int64_t index)
{
  if (index < 0 || static_cast<uint64_t>(index) >= list.size())
  {
    return nullptr;
  }
  return list[static_cast<std::size_t>(index)];
}

std::shared_ptr<Request> Client::acquireRequest()
{
  for (const std::shared_ptr<Request>& request : pool_)
  {
    if (request->isIdle())
    {
      request->reset();
      return request;
    }
  }
  if (http_ == nullptr)
  {
    http_ = engine::network::HttpClient::shared();
  }
  if (connection_ == nullptr)
  {
    connection_ = http_->openConnection();
    jsonHeaderSet_ = http_->addHeaderSet(connection_, {"Content-Type: application/json"});
    multipartHeaderSet_ = http_->addHeaderSet(connection_, {"Content-Type: multipart/form-data"});
  }
  pool_.push_back(std::make_shared<Request>(*http_, connection_, jsonHeaderSet_, multipartHeaderSet_));
  return pool_.back();
}

std::string Client::url(const std::string& endpoint) const
{
  return serverRoot_ + endpoint;
}

void Client::postJson(const std::string& endpoint, const std::string& body,
                      std::function<void(long, const std::string&)> reply)
{
  std::shared_ptr<Request> request = acquireRequest();
  request->setUrl(url(endpoint));
  request->setPostJson(body);
  // Every JSON request is the lobby's (log-in, listings' actions, log-out): none may hold the
  // transfers behind it for long.
  request->setTimeouts(lobbyConnectSeconds_, lobbyReplySeconds_);
  if (reply)
  {
    request->setBodyCallback(
        [this, generation = generation_, reply = std::move(reply)](long status, const std::string& text)
        {
          // A reply to a request of a session that has ended since says nothing about this one.
          if (generation == generation_)
          {
            reply(status, text);
          }
        });
  }
  request->send();
}

void Client::get(const std::string& endpoint, const std::string& tag,
                 std::function<void(long, const std::string&, const std::string&)> reply,
                 int32_t transferSeconds)
{
  std::shared_ptr<Request> request = acquireRequest();
  request->setUrl(url(endpoint));
  request->setGet();
  if (transferSeconds > 0)
  {
    request->setTimeouts(lobbyConnectSeconds_, transferSeconds);
  }
  request->setTaggedBodyCallback(tag,
                                 [this, generation = generation_, reply = std::move(reply)](
                                     long status, const std::string& replyTag, const std::string& text)
                                 {
                                   if (generation == generation_)
                                   {
                                     reply(status, replyTag, text);
                                   }
                                 });
  request->send();
}

void Client::registerUser(const std::string& user, const std::string& password, const std::string& email,
                          RegisterCallback callback)
{
  registerCallback_ = std::move(callback);
  postJson("GameSession/register",
           JsonBody()
               .text("UserName", user)
               .text("Password", password)
               .text("Email", email)
               .text("MultiplayerProduct", product_)
               .text("Version", version_.toString())
               .done(),
           [this](long status, const std::string& body) { registerReply(status, body); });
}

void Client::registerReply(long status, const std::string& body)
{
  bool success = false;
  std::string message;
  rapidjson::Document reply;
  lastFault_ = status == 200 ? ReplyFault::Unreadable : faultOfStatus(status);
  if (status == 200 && parseReply(reply, body, "Could not parse register response: %d %s") &&
      reply.IsObject())
  {
    const int32_t result = resultOf(reply);
    logger_log(LOG_LEVEL_INFO, "Got register response: %s", resultCodeText(result).c_str());
    success = result == 0;
    lastFault_ = success ? ReplyFault::None : ReplyFault::Refused;
    if (!success && reply.HasMember("message") && reply["message"].IsString())
    {
      message = reply["message"].GetString();
    }
  }
  RegisterCallback callback = std::move(registerCallback_);
  registerCallback_ = nullptr;
  if (callback)
  {
    callback(success, message);
  }
}

void Client::logIn(const std::string& user, const std::string& password,
                   const z2d::utils::VersionNumber& version, LogInCallback callback)
{
  pendingUserName_ = user;
  logInCallback_ = std::move(callback);
  postJson("GameSession/login",
           JsonBody()
               .text("UserName", user)
               .text("Password", password)
               .text("MultiplayerProduct", product_)
               .text("Version", version.toString())
               .done(),
           [this](long status, const std::string& body) { logInReply(status, body); });
}

void Client::logInReply(long status, const std::string& body)
{
  bool success = false;
  bool versionNotFound = false;
  rapidjson::Document reply;
  lastFault_ = status == 200 ? ReplyFault::Unreadable : faultOfStatus(status);
  if (status == 200 && parseReply(reply, body, nullptr) && reply.IsObject())
  {
    const int32_t result = resultOf(reply);
    // An answer of the server that names no session (or an error code) says no to these credentials.
    lastFault_ = ReplyFault::Refused;
    const std::string session =
        reply.HasMember("sessionID") && reply["sessionID"].IsString() ? reply["sessionID"].GetString() : "";
    if (!session.empty() && !isSafeSessionId(session))
    {
      logger_log(LOG_LEVEL_WARNING, "Log-in reply with an unusable session id refused");
      lastFault_ = ReplyFault::Unreadable;
    }
    else if (!session.empty() && result == 12)
    {
      versionNotFound = true;
    }
    else if (!session.empty() && result == 0)
    {
      sessionId_ = session;
      userName_ = pendingUserName_;
      pendingUserName_.clear();
      if (reply.HasMember("challenges"))
      {
        pregame_.clear();
        sent_.clear();
        open_.clear();
        playing_.clear();
        myTurn_.clear();
        theirTurn_.clear();
        challenges_.readLoginChallenges(reply["challenges"], pregame_, playing_);
        splitPregame();
        splitPlaying();
        forgetUnheldChallenges();
      }
      success = true;
      lastFault_ = ReplyFault::None;
      // A new session may be let through where the last one was refused; what an earlier session kept
      // of a game in play leaves now, so that the opponent need not wait for this player to open it.
      ordersNotices_.clear();
      ordersNoticeStale_ = true;
      sendKeptOrders();
    }
  }
  LogInCallback callback = std::move(logInCallback_);
  logInCallback_ = nullptr;
  if (callback)
  {
    callback(success, versionNotFound);
  }
}

void Client::forgetUnheldChallenges()
{
  std::unordered_set<const Challenge*> held(pregame_.begin(), pregame_.end());
  held.insert(playing_.begin(), playing_.end());
  held.insert(completed_.begin(), completed_.end());
  held.insert(awaitingDownload_);
  held.insert(loadedChallenge_);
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
  challenges_.keepOnly(held);
}

void Client::splitPregame()
{
  sent_.clear();
  open_.clear();
  for (Challenge* challenge : pregame_)
  {
    (challenge->challengerName() == userName_ ? sent_ : open_).push_back(challenge);
  }
}

void Client::splitPlaying()
{
  myTurn_.clear();
  theirTurn_.clear();
  for (Challenge* challenge : playing_)
  {
    (challenge->phasingPlayerName() == userName_ ? myTurn_ : theirTurn_).push_back(challenge);
  }
}

void Client::logOut()
{
  pendingUserName_.clear();
  userName_.clear();
  logInCallback_ = nullptr;
  if (!sessionId_.empty())
  {
    postJson("GameSession/logout", JsonBody().text("SessionID", sessionId_).done(), nullptr);
    sessionId_.clear();
  }
  loggedOut_ = true;
  ++generation_;
  registerCallback_ = nullptr;
  for (DoneCallback& callback : listingCallbacks_)
  {
    callback = nullptr;
  }
  issueCallback_ = nullptr;
  joinCallback_ = nullptr;
  cancelCallback_ = nullptr;
  turnCallback_ = nullptr;
  stateCallback_ = nullptr;
  messagesCallback_ = nullptr;
  versionCallback_ = nullptr;
  pregame_.clear();
  sent_.clear();
  open_.clear();
  playing_.clear();
  myTurn_.clear();
  theirTurn_.clear();
  completed_.clear();
  // A turn held for the steps of the session that ended must not leave under no session.
  for (auto& [id, game] : games_)
  {
    game.dropOrders();
  }
  games_.clear();
  sendFailures_ = 0;
  serverUnreachable_ = false;
  ordersNotices_.clear();
  ordersNoticeStale_ = true;
  challenges_.clear();
  loadedChallenge_ = nullptr;
  awaitingDownload_ = nullptr;
}

void Client::downloadVersion(const z2d::utils::VersionNumber& version, VersionDownloaded callback)
{
  versionCallback_ = std::move(callback);
  const std::string text = version.toString();
  get(
      "GameVersion/download/" + pathSegment(sessionId_) + "/" + pathSegment(product_) + "/" +
          pathSegment(text),
      text,
      [this](long status, const std::string& tag, const std::string& body)
      { versionReply(tag, status, body); },
      DOWNLOAD_SECONDS);
}

void Client::versionReply(const std::string& versionText, long status, const std::string& body)
{
  VersionDownloaded callback = std::move(versionCallback_);
  versionCallback_ = nullptr;
  bool written = false;
  lastFault_ = status == 200 && body.empty() ? ReplyFault::Unreadable : faultOfStatus(status);
  if (status == 200 && !body.empty() && callback)
  {
    if (body.size() > MAX_REPLY_BYTES)
    {
      logger_log(LOG_LEVEL_WARNING, "Server reply of %zu bytes refused as too large", body.size());
    }
    else
    {
      const std::string folder = z2d::utils::libraryDirectory() + "versions/";
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      written = writeBytes(folder + "v" + versionText + ".bin", body);
    }
  }
  if (callback)
  {
    callback(written);
  }
}

void Client::issueChallenge(int32_t challengerSlot, int32_t phasingSlot, const std::string& scenarioPath,
                            DoneCallback callback)
{
  issueCallback_ = std::move(callback);
  postJson("GameChallenge/issue",
           JsonBody()
               .text("SessionID", sessionId_)
               .number("ChallengerSideIndex", challengerSlot)
               .number("PhasingSideIndex", phasingSlot)
               .number("SideCount", 2)
               .text("ScenarioPath", scenarioPath)
               .text("MultiplayerProduct", product_)
               .text("Version", version_.toString())
               .done(),
           [this](long status, const std::string& body) { issueReply(status, body); });
}

void Client::issueReply(long status, const std::string& body)
{
  lastFault_ = faultOfResultReply(status, body);
  if (status == 200)
  {
    rapidjson::Document reply;
    if (parseReply(reply, body, "Could not parse issue-challenge response: %d %s") && reply.IsObject())
    {
      const int32_t result = resultOf(reply);
      logger_log(result == 0 ? LOG_LEVEL_INFO : LOG_LEVEL_WARNING, "Got issue-challenge response: %s",
                 resultCodeText(result).c_str());
    }
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Got issue-challenge response, code=%ld", status);
  }
  DoneCallback callback = std::move(issueCallback_);
  issueCallback_ = nullptr;
  if (callback)
  {
    callback();
  }
}

void Client::listChallenges(DoneCallback callback, ServerChallengeStage stage)
{
  const int32_t number = static_cast<int32_t>(stage);
  if (number < 0 || number > 2)
  {
    return;
  }
  listingCallbacks_[number] = std::move(callback);
  lastListingStage_ = number;
  get(
      "GameChallenge/list/" + pathSegment(sessionId_) + "/" + pathSegment(product_) + "/" +
          std::to_string(number),
      std::to_string(number),
      [this](long status, const std::string& tag, const std::string& body)
      {
        const int64_t stageNumber = tagNumber(tag, 0);
        listingReply(
            static_cast<ServerChallengeStage>(stageNumber >= 0 && stageNumber <= 2 ? stageNumber : 0), status,
            body);
      },
      lobbyReplySeconds_);
}

void Client::listingReply(ServerChallengeStage stage, long status, const std::string& body)
{
  const int32_t number = static_cast<int32_t>(stage);
  rapidjson::Document reply;
  // A failed or unreadable listing keeps the lists the player saw: a lost reply says nothing about
  // the challenges on the server.
  lastFault_ = status == 200 ? ReplyFault::Unreadable : faultOfStatus(status);
  if (status != 200 || !parseReply(reply, body, nullptr))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not parse %s challenges response", serverChallengeStageName(number));
  }
  else if (reply.IsObject() && reply.HasMember("challenges"))
  {
    lastFault_ = ReplyFault::None;
    std::vector<Challenge*>& list = stage == ServerChallengeStage::Pregame   ? pregame_
                                    : stage == ServerChallengeStage::Playing ? playing_
                                                                             : completed_;
    list.clear();
    challenges_.readChallengeList(reply["challenges"], stage, list);
    if (stage == ServerChallengeStage::Pregame)
    {
      splitPregame();
    }
    else if (stage == ServerChallengeStage::Playing)
    {
      splitPlaying();
    }
    forgetUnheldChallenges();
    // The notices name games in the lists' words: they follow what the lobby now shows.
    ordersNoticeStale_ = true;
    if (reply.HasMember("versionChecks") && reply["versionChecks"].IsArray())
    {
      for (const rapidjson::Value& check : reply["versionChecks"].GetArray())
      {
        if (!check.IsObject())
        {
          continue;
        }
        const std::string version =
            check.HasMember("version") && check["version"].IsString() ? check["version"].GetString() : "";
        if (check.HasMember("checksum") && check["checksum"].IsUint64())
        {
          versionChecks_[version] = check["checksum"].GetUint64();
        }
      }
    }
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Could not parse %s challenges response", serverChallengeStageName(number));
  }
  DoneCallback callback = std::move(listingCallbacks_[number]);
  listingCallbacks_[number] = nullptr;
  if (callback && number == lastListingStage_)
  {
    callback();
  }
}

void Client::joinChallenge(const Challenge& challenge, DoneCallback callback)
{
  logger_log(LOG_LEVEL_INFO, "About to join challenge '%s'", challenge.id().c_str());
  joinCallback_ = std::move(callback);
  const z2d::utils::VersionNumber version =
      challenge.version().has_value() && !(*challenge.version() < version_) ? *challenge.version() : version_;
  postJson("GameChallenge/join",
           JsonBody()
               .text("SessionID", sessionId_)
               .text("ChallengeID", challenge.id())
               .text("Version", version.toString())
               .done(),
           [this](long status, const std::string& body)
           {
             lastFault_ = joinOrCancelFault(status, body);
             DoneCallback done = std::move(joinCallback_);
             joinCallback_ = nullptr;
             if (done)
             {
               done();
             }
           });
}

void Client::cancelChallenge(const Challenge& challenge, DoneCallback callback)
{
  cancelCallback_ = std::move(callback);
  postJson("GameChallenge/cancel",
           JsonBody().text("SessionID", sessionId_).text("ChallengeID", challenge.id()).done(),
           [this](long status, const std::string& body)
           {
             lastFault_ = joinOrCancelFault(status, body);
             DoneCallback done = std::move(cancelCallback_);
             cancelCallback_ = nullptr;
             if (done)
             {
               done();
             }
           });
}

void Client::downloadState(Challenge& challenge, StateDownloaded callback)
{
  stateCallback_ = std::move(callback);
  awaitingDownload_ = &challenge;
  // A turn an earlier run kept of a game in play is taken up first: the game may have to open on it.
  if (challenge.stage == ServerChallengeStage::Playing)
  {
    restoreUnsentOf(&challenge);
  }
  if (!opensOnHeldTurn(challenge))
  {
    requestState(challenge.id());
    return;
  }
  // The server's state stands before the turn this machine played and has not got onto the server yet:
  // opened on it, the player would play the turn a second time, and the server's steps and the upload
  // would tell two plays. The game opens on the turn as played, answered like a download (a frame later,
  // as a reply comes), from the state the upload carries.
  const std::string id = challenge.id();
  scheduleFrames(1,
                 [this, id, generation = generation_]
                 {
                   if (generation != generation_ || awaitingDownload_ == nullptr ||
                       awaitingDownload_->id() != id || !stateCallback_)
                   {
                     return;
                   }
                   const OutgoingGame* game = findGame(id);
                   if (game == nullptr || game->turn == nullptr)
                   {
                     // Taken by the server meanwhile: the server's state is the turn's.
                     requestState(id);
                     return;
                   }
                   logger_log(LOG_LEVEL_INFO, "Opening %s on its turn that waits to be uploaded", id.c_str());
                   const std::string state = game->turn->state;
                   stateReply(id, 200, state);
                 });
}

void Client::requestState(const std::string& challengeId)
{
  get(
      "GameChallenge/download/" + pathSegment(sessionId_) + "/" + pathSegment(challengeId), challengeId,
      [this](long status, const std::string& tag, const std::string& body) { stateReply(tag, status, body); },
      DOWNLOAD_SECONDS);
}

bool Client::holdsTurnOf(const std::string& challengeId) const
{
  const OutgoingGame* game = findGame(challengeId);
  return game != nullptr && game->turn != nullptr;
}

bool Client::opensOnHeldTurn(const Challenge& challenge) const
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

void Client::stateReply(const std::string& challengeId, long status, const std::string& body)
{
  StateDownloaded callback = std::move(stateCallback_);
  stateCallback_ = nullptr;
  lastFault_ = status == 200 && body.empty() ? ReplyFault::Unreadable : faultOfStatus(status);
  if (status != 200 || body.empty())
  {
    logger_log(LOG_LEVEL_INFO, "Failed on download-state for %s (code=%ld)", challengeId.c_str(), status);
    return;
  }
  if (!callback)
  {
    return;
  }
  // The id names the file: one that could leave the saved-games folder is never used.
  if (!isSafeServerId(challengeId) || body.size() > MAX_REPLY_BYTES || awaitingDownload_ == nullptr ||
      awaitingDownload_->id() != challengeId)
  {
    logger_log(LOG_LEVEL_WARNING, "Refused the downloaded state for %s", challengeId.c_str());
    return;
  }
  const std::string fileName = downloadedStateName(challengeId);
  core::savedGamesDirectory();
  if (!writeBytes(core::savedGamePath(fileName), body))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not store the downloaded state for %s", challengeId.c_str());
    return;
  }
  loadedChallenge_ = awaitingDownload_;
  turnSent_ = false;
  awaitingDownload_ = nullptr;
  gameLoaded();
  callback(fileName);
}

void Client::setLoadedChallenge(Challenge* challenge)
{
  loadedChallenge_ = challenge;
  turnSent_ = false;
  gameLoaded();
}

bool Client::loadedChallengeHasServerState() const
{
  return loadedChallenge_ != nullptr && (loadedChallenge_->hasGameState() || turnSent_);
}

uint64_t Client::versionChecksum(const z2d::utils::VersionNumber& version) const
{
  const auto found = versionChecks_.find(version.toString());
  return found == versionChecks_.end() ? 0 : found->second;
}

void Client::cancelLobbyCallbacks()
{
  logInCallback_ = nullptr;
  for (DoneCallback& callback : listingCallbacks_)
  {
    callback = nullptr;
  }
  issueCallback_ = nullptr;
  joinCallback_ = nullptr;
  cancelCallback_ = nullptr;
  stateCallback_ = nullptr;
}

bool Client::isLobbyRequestPending() const
{
  return logInCallback_ || listingCallbacks_[0] || listingCallbacks_[1] || listingCallbacks_[2] ||
         issueCallback_ || joinCallback_ || cancelCallback_ || stateCallback_;
}

void Client::scheduleFrames(int32_t frames, std::function<void()> work)
{
  std::weak_ptr<bool> alive = alive_;
  timer_.addFrameCallback(frames,
                          [alive, work = std::move(work)]
                          {
                            if (!alive.expired())
                            {
                              work();
                            }
                          });
}

OutgoingGame& Client::gameOf(const std::string& id)
{
  return games_.try_emplace(id, id).first->second;
}

OutgoingGame* Client::findGame(const std::string& id)
{
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : &found->second;
}

const OutgoingGame* Client::findGame(const std::string& id) const
{
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : &found->second;
}

std::string Client::gameName(const std::string& id) const
{
  const Challenge* challenge = challenges_.find(id);
  if (challenge == nullptr)
  {
    return id;
  }
  const std::string name = plainGameName(*challenge);
  // Other games of the same scenario against the same opponent are told apart in what the lobby shows of
  // them: the turn and the side the user plays, then the list the game stands under, then when it was
  // updated, and, where even those agree, its row in that list.
  std::vector<const Challenge*> alike;
  for (const std::vector<Challenge*>* list : {&pregame_, &playing_, &completed_})
  {
    for (const Challenge* other : *list)
    {
      if (other != nullptr && other->id() != id &&
          std::none_of(alike.begin(), alike.end(),
                       [other](const Challenge* seen) { return seen->id() == other->id(); }) &&
          plainGameName(*other) == name)
      {
        alike.push_back(other);
      }
    }
  }
  if (alike.empty())
  {
    return name;
  }
  std::string told;
  for (int32_t detail = 1; detail <= kGameDetails; ++detail)
  {
    told = gameDetails(*challenge, detail);
    const bool apart =
        std::none_of(alike.begin(), alike.end(),
                     [&](const Challenge* other) { return gameDetails(*other, detail) == told; });
    if (apart)
    {
      break;
    }
  }
  return told.empty() ? name : name + told;
}

std::string Client::plainGameName(const Challenge& challenge) const
{
  const staticmodel::ScenarioDetails details("data/" + challenge.scenarioPath(), challenges_.campaigns());
  const std::string opponent = challenge.opponentName(userName_);
  std::string name = "\"" + (details.title().empty() ? challenge.id() : details.title()) + "\"";
  return opponent.empty() ? name : name + " against " + opponent;
}

std::string Client::gameDetails(const Challenge& challenge, int32_t detail) const
{
  std::string told;
  if (challenge.stage != ServerChallengeStage::Pregame)
  {
    told += ", turn " + std::to_string(challenge.turnNumber());
  }
  int32_t side = -1;
  for (const ChallengeParticipant& participant : challenge.participants)
  {
    if (!userName_.empty() && participant.userName == userName_)
    {
      side = static_cast<int32_t>(participant.sideIndex);
      break;
    }
  }
  const staticmodel::ScenarioDetails details("data/" + challenge.scenarioPath(), challenges_.campaigns());
  const auto code =
      side >= 0 ? details.sideCodes().find(static_cast<uint32_t>(side)) : details.sideCodes().end();
  if (code != details.sideCodes().end())
  {
    const staticmodel::SideSpecList sides;
    const staticmodel::SideSpec* spec = sides.getSideSpec(code->second);
    told += ", as " + (spec != nullptr && !spec->displayName().empty() ? spec->displayName() : code->second);
  }
  // The lobby shows when a game in play was last updated, and lists every game under one of its lists, in
  // the server's order.
  const std::vector<Challenge*>* list = nullptr;
  LobbyList listed = LobbyList::OpenChallenges;
  for (const auto& [candidate, name] :
       {std::pair{&open_, LobbyList::OpenChallenges}, std::pair{&sent_, LobbyList::SentChallenges},
        std::pair{&myTurn_, LobbyList::MyTurn}, std::pair{&theirTurn_, LobbyList::OpponentsTurn},
        std::pair{&completed_, LobbyList::Results}})
  {
    if (std::find(candidate->begin(), candidate->end(), &challenge) != candidate->end())
    {
      list = candidate;
      listed = name;
      break;
    }
  }
  const bool inPlay = listed == LobbyList::MyTurn || listed == LobbyList::OpponentsTurn;
  if (detail >= 3 && inPlay && challenge.lastUpdate() > 0)
  {
    told += ", updated " + lobbyTimeText(challenge.lastUpdate());
  }
  if (detail >= 2 && list != nullptr)
  {
    told += ", ";
    if (detail >= 4)
    {
      const auto row = std::find(list->begin(), list->end(), &challenge) - list->begin() + 1;
      told += "listed " + ordinalText(row) + " ";
    }
    told += "under \"" + std::string(lobbyListName(listed)) + "\"";
  }
  return told;
}

bool Client::loadedOrAnyGameHas(bool (OutgoingGame::*holds)() const) const
{
  if (loadedChallenge_ != nullptr)
  {
    const OutgoingGame* game = findGame(loadedChallenge_->id());
    return game != nullptr && (game->*holds)();
  }
  return std::any_of(games_.begin(), games_.end(),
                     [holds](const auto& entry) { return (entry.second.*holds)(); });
}

bool Client::hasPendingSteps() const
{
  return loadedOrAnyGameHas(&OutgoingGame::hasPendingSteps);
}

bool Client::hasUnsentOrders() const
{
  return loadedOrAnyGameHas(&OutgoingGame::hasUnsentOrders);
}

std::string Client::sendingRefused() const
{
  return loadedChallenge_ != nullptr ? sendingRefusedOf(loadedChallenge_->id()) : std::string();
}

std::string Client::sendingRefusedOf(const std::string& challengeId) const
{
  const OutgoingGame* game = findGame(challengeId);
  return game != nullptr && game->isRefused() ? noticeText({challengeId, game->refusal, true}) : std::string();
}

const std::string& Client::ordersNotice() const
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

std::string Client::noticeText(const OrdersNotice& notice) const
{
  const std::string name = gameName(notice.id);
  if (notice.refused)
  {
    return "The server refused the orders of your game " + name + " (" + notice.why +
           "): they are kept, and sent again only after you log in again.";
  }
  return "Your turn in " + name + " kept from an earlier session was not sent: " + notice.why +
         ". It is kept aside.";
}

std::size_t Client::awaitingBatchCount() const
{
  std::size_t count = 0;
  for (const auto& [id, game] : games_)
  {
    count += game.awaiting.size();
  }
  return count;
}

std::size_t Client::queuedStepCount() const
{
  std::size_t count = 0;
  for (const auto& [id, game] : games_)
  {
    count += game.queue.size();
  }
  return count;
}

void Client::queueOutgoingStep(const orders::Order& order, int32_t stepIndex)
{
  if (loadedChallenge_ == nullptr)
  {
    return;
  }
  OutgoingGame& game = gameOf(loadedChallenge_->id());
  game.queue.push_back({loadedChallenge_, orders::writeOrderRecord(order), stepIndex});
  persistUnsentOf(game.id());
  if (!batchTimer_ || game.queue.size() >= BATCH_FLUSH_STEPS)
  {
    flushGame(game);
  }
}

void Client::persistUnsentOf(const std::string& id)
{
  if (!isSafeServerId(id) || userName_.empty())
  {
    return;
  }
  const OutgoingGame* game = findGame(id);
  const UnsentRecord record =
      game != nullptr ? game->unsentRecord(userName_) : UnsentRecord{userName_, {}, {}};
  const std::string path = core::savedGamePath(unsentFileName(id));
  if (record.empty())
  {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return;
  }
  core::savedGamesDirectory();
  if (!writeBytes(path, writeUnsent(record)))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not keep the unsent steps of %s", id.c_str());
  }
}

void Client::gameLoaded()
{
  if (loadedChallenge_ == nullptr)
  {
    return;
  }
  OutgoingGame& game = gameOf(loadedChallenge_->id());
  game.noteLoaded(*loadedChallenge_, userName_, firstSlotOf(*loadedChallenge_));
  restoreUnsentOf(loadedChallenge_);
  game.openedOnHeldTurn(*loadedChallenge_);
}

int32_t Client::firstSlotOf(const Challenge& challenge) const
{
  // A game starts at its scenario's phasing side, which opens every game turn after.
  const staticmodel::ScenarioDetails details("data/" + challenge.scenarioPath(), challenges_.campaigns());
  return details.isReadable() ? challenge.participantIndexOfSide(details.phasingSide()) : -1;
}

void Client::sendKeptOrders()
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
  for (Challenge* challenge : playing_)
  {
    inPlay.insert(challenge->id());
    restoreUnsentOf(challenge);
  }
  // A game may have ended on the server since its turn was kept (the opponent resigned): the log-in lists
  // no finished game, so they are asked for, once, when a record is kept for a game not in play.
  const std::string prefix = unsentFileName("");
  const std::string suffix = prefix.substr(prefix.find('.'));
  const std::string start = prefix.substr(0, prefix.find('.'));
  std::error_code error;
  bool keptElsewhere = false;
  for (std::filesystem::directory_iterator entry(core::savedGamesDirectory(), error), end;
       !error && entry != end && !keptElsewhere; entry.increment(error))
  {
    const std::string name = entry->path().filename().string();
    if (name.size() > prefix.size() && name.rfind(start, 0) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    {
      const std::string id = name.substr(start.size(), name.size() - prefix.size());
      keptElsewhere = isSafeServerId(id) && inPlay.count(id) == 0;
    }
  }
  if (keptElsewhere)
  {
    get(
        "GameChallenge/list/" + pathSegment(sessionId_) + "/" + pathSegment(product_) + "/" +
            std::to_string(static_cast<int32_t>(ServerChallengeStage::Complete)),
        "finished", [this](long status, const std::string&, const std::string& body)
        { finishedGamesReply(status, body); },
        lobbyReplySeconds_);
  }
}

void Client::finishedGamesReply(long status, const std::string& body)
{
  rapidjson::Document reply;
  if (status != 200 || !parseReply(reply, body, nullptr) || !reply.IsObject() || !reply.HasMember("challenges"))
  {
    // Settled at the next log-in, or when the player opens the game from Results.
    logger_log(LOG_LEVEL_WARNING, "Could not list the finished games to settle the orders kept for them");
    return;
  }
  // The lobby's Results list is the server's list of finished games: it is kept as it came.
  completed_.clear();
  challenges_.readChallengeList(reply["challenges"], ServerChallengeStage::Complete, completed_);
  forgetUnheldChallenges();
  ordersNoticeStale_ = true;
  for (Challenge* challenge : std::vector<Challenge*>(completed_))
  {
    restoreUnsentOf(challenge);
  }
}

bool Client::restoreUnsentOf(Challenge* challenge)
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
      !readBoundedFile(path, bytes, 2 * MAX_UNSENT_STATE_BYTES + (1u << 24)))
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
  if (record->userName != userName_ || record->empty())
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
    turnSent_ = true;
  }
  if (!game.queue.empty() && !batchTimer_)
  {
    flushGame(game);
  }
  postTurn(game);
  return true;
}

void Client::setAsideOlderRecord(const std::string& path, const Challenge& listed, const UnsentRecord& record,
                                 KeptTurnStanding standing)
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
  const std::string name = gameName(id);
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
  tellPlayer({id, told, false});
}

void Client::tellPlayer(OrdersNotice notice)
{
  ordersNotices_.push_back(std::move(notice));
  ordersNoticeStale_ = true;
  if (refusal_)
  {
    refusal_(noticeText(ordersNotices_.back()));
  }
}

void Client::flushOutgoingSteps()
{
  for (auto& [id, game] : games_)
  {
    flushGame(game);
  }
}

bool Client::flushGame(OutgoingGame& game)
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
    if (step.bytes.size() > MAX_STEP_LENGTH)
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

void Client::sendStepBatch(int32_t number, const OutgoingStepBatch& batch)
{
  std::shared_ptr<Request> request = acquireRequest();
  request->setUrl(url("GameMessage/send"));
  request->setMultipartData("Content", reinterpret_cast<const char*>(batch.bytes.data()), batch.bytes.size(),
                            {{"SessionID", sessionId_}, {"ChallengeID", batch.challengeId}});
  request->setTaggedBodyCallback(std::to_string(number),
                                 [this](long status, const std::string& tag, const std::string& body)
                                 { sendStepBatchResponse(status, tag, body); });
  batchTimer_ = true;
  request->send();
  scheduleFrames(BATCH_CHECK_FRAMES, [this] { nextBatch(); });
}

void Client::nextBatch()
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
    if (!game.queue.empty() && (game.queue.size() >= BATCH_FLUSH_STEPS || game.awaiting.empty()))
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
    scheduleFrames(BATCH_CHECK_FRAMES, [this] { nextBatch(); });
  }
}

void Client::sendStepBatchResponse(long status, const std::string& tag, const std::string& body)
{
  const int64_t parsed = tagNumber(tag, -1);
  bool acknowledged = false;
  bool duplicate = false;
  bool readable = false;
  std::string why;
  const bool refused = isFinalRefusal(status, body, why);
  if (status == 200)
  {
    rapidjson::Document reply;
    if (parseReply(reply, body, "Could not parse send-batch response: %d %s") && reply.IsObject())
    {
      readable = true;
      const int32_t result = resultOf(reply);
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

void Client::retryBatch(int32_t number, const std::string& challengeId)
{
  // A server that is down is not asked every two seconds for as long as it stays down.
  ++sendFailures_;
  scheduleFrames(retryFrames(sendFailures_),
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

void Client::checkDuplicateBatch(int32_t number, const std::string& challengeId)
{
  const OutgoingGame* game = findGame(challengeId);
  if (game == nullptr || game->awaiting.count(number) == 0)
  {
    return;
  }
  const int32_t first = firstStepOf(stepsOfBatch(game->awaiting.at(number).bytes));
  get(
      "GameMessage/check/" + pathSegment(sessionId_) + "/" + pathSegment(challengeId) + "/" +
          std::to_string(first),
      std::to_string(first),
      [this, number, challengeId](long status, const std::string&, const std::string& body)
      { duplicateBatchChecked(number, challengeId, status, body); },
      0);
}

void Client::duplicateBatchChecked(int32_t number, const std::string& challengeId, long status,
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
  if (status != 200 || !parseReply(reply, body, nullptr) || !reply.IsArray() || steps.empty())
  {
    // Not known yet whether the server holds these very steps: the batch goes again later.
    noteServerUnreachable(status == 200);
    retryBatch(number, challengeId);
    return;
  }
  std::map<int32_t, std::vector<uint8_t>> held;
  for (StepMessage& message : readMessages(firstStepOf(steps), body))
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

void Client::releaseHeldTurn(OutgoingGame& game)
{
  if (!game.hasPendingSteps() && game.heldTurn != nullptr)
  {
    std::shared_ptr<Request> held = std::move(game.heldTurn);
    game.heldTurn.reset();
    held->send();
  }
}

int32_t Client::retryFrames(int32_t failures)
{
  int32_t frames = BATCH_RETRY_FRAMES;
  for (int32_t i = 1; i < failures && frames < BATCH_RETRY_MAX_FRAMES; ++i)
  {
    frames *= 2;
  }
  return std::min(frames, BATCH_RETRY_MAX_FRAMES);
}

void Client::noteServerUnreachable(bool unreadable)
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

void Client::noteServerReached()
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

bool Client::ordersWaiting() const
{
  // A refused game's orders wait for the next log-in, not for the server.
  return std::any_of(games_.begin(), games_.end(),
                     [](const auto& entry)
                     { return !entry.second.isRefused() && entry.second.hasUnsentOrders(); });
}

void Client::refuseSending(const std::string& id, const std::string& why)
{
  OutgoingGame& game = gameOf(id);
  if (game.isRefused())
  {
    return;
  }
  const std::string name = gameName(id);
  logger_log(LOG_LEVEL_WARNING,
             "The server refused the orders of %s (%s, %s): they are kept and not sent again before the next "
             "log-in",
             id.c_str(), name.c_str(), why.c_str());
  // The words name the game when they are read, in the lists' words of that moment.
  game.refusal = why.empty() ? std::string("refused") : why;
  if (game.heldTurn != nullptr)
  {
    game.heldTurn->abandon();
    game.heldTurn.reset();
  }
  persistUnsentOf(id);
  tellPlayer({id, game.refusal, true});
}

void Client::sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSlot,
                      int32_t turnNumber, int32_t winnerSlot, bool draw, int32_t stepIndex, TurnSent callback)
{
  turnCallback_ = std::move(callback);
  std::string state;
  if (!isSafeServerId(challengeId) ||
      !readBoundedFile(core::savedGamesDirectory() + fileName, state, MAX_UNSENT_STATE_BYTES))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not read the turn %s to upload", fileName.c_str());
    return;
  }
  OutgoingGame& game = gameOf(challengeId);
  const std::optional<GamePosition> from = game.turnEnded(phasingSlot, turnNumber);
  game.turn = std::make_unique<TurnUpload>(
      TurnUpload{std::move(state), challengeId, phasingSlot, turnNumber, winnerSlot, draw, stepIndex, from});
  ++game.turnUploads;
  if (loadedChallenge_ != nullptr && loadedChallenge_->id() != challengeId)
  {
    logger_log(LOG_LEVEL_WARNING, "Sending turn for a challenge other than the loaded one");
  }
  else if (loadedChallenge_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Sending turn without loaded challenge");
  }
  turnSent_ = true;
  persistUnsentOf(challengeId);
  postTurn(game);
}

void Client::postTurn(OutgoingGame& game)
{
  if (game.turn == nullptr || game.isRefused())
  {
    return;
  }
  const TurnUpload& upload = *game.turn;
  const std::string challengeId = upload.challengeId;
  // The upload reads its file when it leaves: it reads a copy of the turn's own state.
  const std::string sending = "unsent-" + challengeId + "-n.bin";
  core::savedGamesDirectory();
  if (!writeBytes(core::savedGamePath(sending), upload.state))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not store the turn of %s to upload", challengeId.c_str());
  }
  std::shared_ptr<Request> request = acquireRequest();
  request->setUrl(url("GameChallenge/upload"));
  request->setMultipartFile("File", core::savedGamesDirectory() + sending,
                            {{"SessionID", sessionId_},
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

void Client::turnReply(uint64_t upload, long status, const std::string& tag, const std::string& body)
{
  OutgoingGame* game = findGame(tag);
  // Whether the game still holds the turn this reply is for, not a newer one made since.
  const bool own = game != nullptr && game->turn != nullptr && game->turnUploads == upload;
  std::string why;
  if (isFinalRefusal(status, body, why))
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
                        parseReply(reply, body, "Could not parse send-turn response: %d %s") &&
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
      scheduleFrames(retryFrames(sendFailures_),
                     [this, tag, upload]
                     {
                       OutgoingGame* again = findGame(tag);
                       if (again != nullptr && again->turn != nullptr && again->turnUploads == upload &&
                           !again->isRefused())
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
    std::error_code ignored;
    std::filesystem::remove(core::savedGamePath("unsent-" + tag + "-n.bin"), ignored);
  }
  // The game's record loses the turn the server has taken, whichever turn this run holds now.
  persistUnsentOf(tag);
  noteServerReached();
  TurnSent callback = std::move(turnCallback_);
  turnCallback_ = nullptr;
  if (resultOf(reply) == 0 && callback)
  {
    callback(tag);
  }
}

void Client::checkMessages(int32_t firstStepIndex, StepsReply callback)
{
  if (loadedChallenge_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't check messages as no challenge is loaded.");
    return;
  }
  messagesCallback_ = std::move(callback);
  const std::string first = std::to_string(firstStepIndex);
  get(
      "GameMessage/check/" + pathSegment(sessionId_) + "/" + pathSegment(loadedChallenge_->id()) + "/" +
          first,
      first,
      [this](long status, const std::string& tag, const std::string& body)
      { messagesReply(static_cast<int32_t>(tagNumber(tag, 0)), status, body); },
      0);
}

void Client::messagesReply(int32_t firstIndex, long status, const std::string& body)
{
  std::vector<StepMessage> messages;
  rapidjson::Document reply;
  // A 200 that does not read as a list of steps came from something else than the server.
  if (status == 200 && parseReply(reply, body, nullptr) && reply.IsArray())
  {
    noteServerReached();
    messages = readMessages(firstIndex, body);
  }
  else
  {
    noteServerUnreachable(status == 200);
  }
  StepsReply callback = std::move(messagesCallback_);
  messagesCallback_ = nullptr;
  if (callback)
  {
    callback(messages);
  }
}

std::vector<StepMessage> Client::readMessages(int32_t firstIndex, const std::string& body)
{
  std::vector<StepMessage> messages;
  rapidjson::Document reply;
  if (parseReply(reply, body, "Could not parse messages response: %d %s") && reply.IsArray())
  {
    for (const rapidjson::Value& entry : reply.GetArray())
    {
      if (!entry.IsObject())
      {
        continue;
      }
      const int32_t index =
          entry.HasMember("stepIndex") && entry["stepIndex"].IsInt() ? entry["stepIndex"].GetInt() : -1;
      // Steps before the first asked for, and indexes no step can have, are not the game's.
      if (index < firstIndex || index < 0)
      {
        continue;
      }
      const std::string content =
          entry.HasMember("content") && entry["content"].IsString()
              ? std::string(entry["content"].GetString(), entry["content"].GetStringLength())
              : std::string();
      if (content.empty())
      {
        continue;
      }
      // A step never holds more than MAX_STEP_LENGTH bytes: longer text is not decoded at all.
      if (content.size() > (MAX_STEP_LENGTH + 2) / 3 * 4)
      {
        logger_log(LOG_LEVEL_WARNING, "Message response: invalid content at index %i", index);
        continue;
      }
      unsigned char* decoded = nullptr;
      const int length =
          engine::Base64Utils::decodeToNewBuffer(reinterpret_cast<const unsigned char*>(content.data()),
                                                 static_cast<unsigned int>(content.size()), &decoded);
      if (length >= 1 && decoded != nullptr)
      {
        messages.push_back({index, std::vector<uint8_t>(decoded, decoded + length)});
      }
      else
      {
        logger_log(LOG_LEVEL_WARNING, "Message response: invalid content at index %i", index);
      }
      std::free(decoded);
    }
  }
  return messages;
}

bool Client::hasRequestInFlight() const
{
  for (const std::shared_ptr<Request>& request : pool_)
  {
    const bool held = std::any_of(games_.begin(), games_.end(),
                                  [&](const auto& entry) { return entry.second.heldTurn == request; });
    if (!request->isIdle() && !held)
    {
      return true;
    }
  }
  return false;
}

} // namespace net
