/*
 * Carries the lobby's and the loaded game's traffic with the multiplayer server over HTTP. A
 * request method stores its caller's callback in a member and sends through postJson or get; the
 * matching reply method parses the body, refreshes the lists or files concerned and then runs that
 * callback. Late replies are told apart by the session generation, by ask counters and by a tag
 * handed back with the reply. The challenge lists hold plain pointers into the challenge store, so
 * a changed list is split anew and the store pruned afterwards. Turns and steps on their way to
 * the server are left to outgoing_. The session-bound requests need a successful logIn first, as
 * they carry sessionId_.
 */
#include "game/net/Client.h"

#include "game/net/ClientWire.h"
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
#include <tuple>

namespace net
{

namespace
{

// 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, ... 21st.
std::string ordinalText(int64_t n)
{
  // The teens are tested before the last digit: 111 leaves 11 and gives "111th", while 121 leaves
  // 21, whose last digit 1 gives "121st". Tested the other way round, 11 would become "11st".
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
  // The object is opened here and closed by done(), so members can be added only between the two.
  // JsonBody().text("SessionID", "abc").done() yields {"SessionID":"abc"}.
  JsonBody() : writer_(buffer_) { writer_.StartObject(); }
  JsonBody& text(const char* key, const std::string& value)
  {
    writer_.Key(key);
    // The length is passed along, so a text holding a null character is written whole. The writer
    // escapes quotes and control characters, which keeps a typed name or password inside its own
    // JSON string.
    writer_.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    return *this;
  }
  JsonBody& number(const char* key, int32_t value)
  {
    writer_.Key(key);
    writer_.Int(value);
    return *this;
  }
  // Ends the object, so it is called once and last. The result is a copy that outlives this
  // builder, which callers use as a temporary.
  std::string done()
  {
    writer_.EndObject();
    return buffer_.GetString();
  }

private:
  // Must stay declared before writer_: members are constructed in the order of declaration, and
  // the writer is constructed on this buffer.
  rapidjson::StringBuffer buffer_;
  JsonWriter writer_;
};

// The session id travels in every later request path: only a plain, bounded token is taken.
bool isSafeSessionId(const std::string& session)
{
  // The session id has to pass the same test as the challenge id that names a file in stateReply.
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
  // Anything but a readable object with a non-zero result falls through to None: {"result":4} is
  // Refused, while a 200 with plain text counts as done. HasMember is asked first so that a reply
  // without a result is not taken for a refusal.
  if (!body.empty() && wire::parseReply(reply, body, nullptr) && reply.IsObject() &&
      reply.HasMember("result") && wire::resultOf(reply) != 0)
  {
    return Client::ReplyFault::Refused;
  }
  return Client::ReplyFault::None;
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
  outgoing_.releaseRequests();
  // The reply callbacks in these requests capture a raw this, so the client gives up its share of
  // them before its members go.
  pool_.clear();
}

// Used for log lines and for the reason that isFinalRefusal gives. The code is the index into the
// table: 4 becomes "4 NoSlotAvailable" and 20 becomes "20 (unrecognised)".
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
  // 13 is the last index of the table above. A name added there needs this bound raised with it,
  // and a bound beyond the table would read past its end.
  if (code < 0 || code > 13)
  {
    return std::to_string(code) + " (unrecognised)";
  }
  return std::to_string(code) + " " + names[code];
}

// Judges by the HTTP status alone; what a 200 says in its body is for the caller to examine.
Client::ReplyFault Client::faultOfStatus(long status)
{
  if (status == 200)
  {
    return ReplyFault::None;
  }
  // No status at all, a timeout and the server's own errors are grouped as passing trouble, for
  // which faultText advises trying again later.
  if (status <= 0 || status == 408 || (status >= 500 && status <= 599))
  {
    return ReplyFault::Unreachable;
  }
  if (status == 401 || status == 403)
  {
    return ReplyFault::Refused;
  }
  // The remaining statuses end here: a 404 or a redirect such as 302 is an answer, but not one
  // this client can use.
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
    // None has no text of its own. The empty string lets a caller show or join the result without
    // testing for null.
    return "";
  }
}

// Stricter than joinOrCancelFault: a 200 whose body is empty or not a JSON object is Unreadable
// here, since the caller needs the result it should carry.
Client::ReplyFault Client::faultOfResultReply(long status, const std::string& body)
{
  if (status != 200)
  {
    return faultOfStatus(status);
  }
  rapidjson::Document reply;
  if (!wire::parseReply(reply, body, nullptr) || !reply.IsObject())
  {
    return ReplyFault::Unreadable;
  }
  return wire::resultOf(reply) == 0 ? ReplyFault::None : ReplyFault::Refused;
}

// Tells whether sending the same request again is pointless. The reason is written to why only
// when the answer is true; otherwise why keeps what it held.
bool Client::isFinalRefusal(long status, const std::string& body, std::string& why)
{
  // 408 and 429 are left out because they speak of timing and not of the request: the same request
  // may pass later. A 404 is final and gives "HTTP 404", while a 503 drops to the next test and is
  // not.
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
  // The member's presence and type are checked before it is read, because rapidjson asserts when a
  // missing member is accessed or a value is read as the wrong type.
  if (!wire::parseReply(reply, body, nullptr) || !reply.IsObject() || !reply.HasMember("result") ||
      !reply["result"].IsInt())
  {
    return false;
  }
  const int32_t result = reply["result"].GetInt();
  // Code 9 is DuplicateStep in the table of resultCodeText: the server already has the step, so a
  // repeated send has reached its goal and is no refusal. Code 5 would end as "5
  // ChallengeHasEnded".
  if (result == 0 || result == 9)
  {
    return false;
  }
  why = resultCodeText(result);
  return true;
}

// Gives null for an index outside the list, such as -1 or 3 in a list of three, so a row number
// may be passed unchecked but the result must be tested.
Challenge* Client::at(const std::vector<Challenge*>& list, int64_t index)
{
  if (index < 0 || static_cast<uint64_t>(index) >= list.size())
  {
    return nullptr;
  }
  return list[static_cast<std::size_t>(index)];
}

// Hands out the first idle request of the pool and adds a new one only when all are busy, so the
// pool grows to the largest number of requests needed at once. The caller sets the URL, method and
// callback before sending.
std::shared_ptr<Request> Client::acquireRequest()
{
  for (const std::shared_ptr<Request>& request : pool_)
  {
    if (request->isIdle())
    {
      // The previous use left its own URL, method and callback behind, so the request is reset
      // before it is handed out again.
      request->reset();
      return request;
    }
  }
  if (http_ == nullptr)
  {
    http_ = engine::network::HttpClient::shared();
  }
  // The connection and its two header sets are made once, at the first need, and shared by the
  // requests created below.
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
  // Plain joining: the endpoints, such as "GameSession/login", have no leading slash, so
  // serverRoot_ has to end with one.
  return serverRoot_ + endpoint;
}

// Sends a body built by JsonBody. A null reply means that nobody waits for the answer, as with the
// log-out.
void Client::postJson(const std::string& endpoint, const std::string& body,
                      std::function<void(long, const std::string&)> reply)
{
  std::shared_ptr<Request> request = acquireRequest();
  request->setUrl(url(endpoint));
  request->setPostJson(body);
  // Every JSON request is the lobby's (log-in, listings' actions, log-out): none may hold the
  // transfers behind it for long.
  request->setTimeouts(lobbyConnectSeconds_, lobbyReplySeconds_);
  // An empty std::function throws when called, so no body callback is set for a request without a
  // reply handler.
  if (reply)
  {
    // The generation is captured by value at the time of sending. A request sent in generation 3
    // and answered after logOut has raised it to 4 fails the comparison, and its handler does not
    // run.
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

// The tag comes back with the reply and tells the handler what was asked, such as a stage number,
// a version or a challenge id. Replies of an ended session are dropped as in postJson.
void Client::get(const std::string& endpoint, const std::string& tag,
                 std::function<void(long, const std::string&, const std::string&)> reply,
                 int32_t transferSeconds)
{
  std::shared_ptr<Request> request = acquireRequest();
  request->setUrl(url(endpoint));
  request->setGet();
  // A transferSeconds of 0 leaves the request's time limits as acquireRequest delivered them;
  // checkMessages uses this.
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
  // There is one callback slot for each kind of request, so a second registration before the first
  // reply replaces the first caller's callback.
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
  // A 200 starts out as Unreadable and is changed only once the body has been read, so every way
  // out below leaves a fitting value without setting it again.
  lastFault_ = status == 200 ? ReplyFault::Unreadable : faultOfStatus(status);
  if (status == 200 && wire::parseReply(reply, body, "Could not parse register response: %d %s") &&
      reply.IsObject())
  {
    const int32_t result = wire::resultOf(reply);
    logger_log(LOG_LEVEL_INFO, "Got register response: %s", resultCodeText(result).c_str());
    success = result == 0;
    lastFault_ = success ? ReplyFault::None : ReplyFault::Refused;
    // Only a refusal passes the server's own wording on. After a success, a lost connection or an
    // unreadable reply the callback gets an empty message, and lastFault_ tells the cases apart.
    if (!success && reply.HasMember("message") && reply["message"].IsString())
    {
      message = reply["message"].GetString();
    }
  }
  // The callback is moved out and its slot cleared before it runs, because it may start another
  // registration: clearing afterwards would wipe the new callback. The explicit null is needed, as
  // a moved-from std::function has no specified content. The other reply methods do the same.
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
  // The name is only pending until the server accepts it. userName_ decides which challenges count
  // as the player's own, so a failed log-in must not change it.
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

// Ends in one of three ways for the callback: success, version not found, or plain failure, with
// lastFault_ telling why. The session and the lists change only on success.
void Client::logInReply(long status, const std::string& body)
{
  bool success = false;
  bool versionNotFound = false;
  rapidjson::Document reply;
  lastFault_ = status == 200 ? ReplyFault::Unreadable : faultOfStatus(status);
  if (status == 200 && wire::parseReply(reply, body, nullptr) && reply.IsObject())
  {
    const int32_t result = wire::resultOf(reply);
    // An answer of the server that names no session (or an error code) says no to these credentials.
    lastFault_ = ReplyFault::Refused;
    const std::string session =
        reply.HasMember("sessionID") && reply["sessionID"].IsString() ? reply["sessionID"].GetString() : "";
    // Tested before the result code, so an id that fails the test is not stored in sessionId_
    // whatever else the reply says.
    if (!session.empty() && !isSafeSessionId(session))
    {
      logger_log(LOG_LEVEL_WARNING, "Log-in reply with an unusable session id refused");
      lastFault_ = ReplyFault::Unreadable;
    }
    else if (!session.empty() && result == 12)
    {
      // Code 12 is VersionNotFound. It gets a flag of its own so that the caller can tell it from
      // wrong credentials, for which lastFault_ would read Refused just the same.
      versionNotFound = true;
    }
    else if (!session.empty() && result == 0)
    {
      sessionId_ = session;
      // Must be set before splitPregame and splitPlaying run below, since both compare the
      // challenges' player names with it.
      userName_ = pendingUserName_;
      pendingUserName_.clear();
      // A reply without this member leaves the lists as they are. One with it replaces the pregame
      // and playing lists; completed_ is not part of a log-in reply and stays.
      if (reply.HasMember("challenges"))
      {
        pregame_.clear();
        sent_.clear();
        open_.clear();
        playing_.clear();
        myTurn_.clear();
        theirTurn_.clear();
        challenges_.readLoginChallenges(reply["challenges"], pregame_, playing_);
        cancelUntold_.clear();
        splitPregame();
        splitPlaying();
        // Comes after the lists are filled and split, because whatever none of them holds is given
        // up here.
        forgetUnheldChallenges();
      }
      // The log-in's lists are not the lobby's: its rows are named once it lists them in this session.
      listed_[static_cast<int32_t>(ServerChallengeStage::Pregame)] = false;
      listed_[static_cast<int32_t>(ServerChallengeStage::Playing)] = false;
      success = true;
      lastFault_ = ReplyFault::None;
      outgoing_.loggedIn();
      // A turn of the loaded game may still be waiting in outgoing_; turnSent_ is brought in line
      // with it once outgoing_ knows of the log-in.
      noteLoadedTurnHeld();
    }
  }
  LogInCallback callback = std::move(logInCallback_);
  logInCallback_ = nullptr;
  if (callback)
  {
    callback(success, versionNotFound);
  }
}

// Collects every challenge this client still points to and has the store keep only those. sent_,
// open_, myTurn_ and theirTurn_ need no mention, being parts of pregame_ and playing_. A new
// member that keeps a Challenge pointer must be added to the set, or it could be left pointing at
// a dropped challenge.
void Client::forgetUnheldChallenges()
{
  std::unordered_set<const Challenge*> held(pregame_.begin(), pregame_.end());
  held.insert(playing_.begin(), playing_.end());
  held.insert(completed_.begin(), completed_.end());
  held.insert(awaitingDownload_);
  held.insert(loadedChallenge_);
  // outgoing_ is given the set before the store prunes by it; keep this order.
  outgoing_.holdChallenges(held);
  challenges_.keepOnly(held);
}

// Sorts the pregame challenges by who issued them, keeping the server's order. For the user "ann"
// a challenge issued by "ann" goes to sent_ and the others to open_. It has to run again whenever
// pregame_ or userName_ changes.
void Client::splitPregame()
{
  sent_.clear();
  open_.clear();
  for (Challenge* challenge : pregame_)
  {
    (challenge->challengerName() == userName_ ? sent_ : open_).push_back(challenge);
  }
}

// The same for games in play, sorted by whose turn it is: a game whose phasing player is the user
// goes to myTurn_, the others to theirTurn_.
void Client::splitPlaying()
{
  myTurn_.clear();
  theirTurn_.clear();
  for (Challenge* challenge : playing_)
  {
    (challenge->phasingPlayerName() == userName_ ? myTurn_ : theirTurn_).push_back(challenge);
  }
}

// Returns the client to its state before a log-in. Waiting callbacks are dropped without being
// run, so their owners hear nothing of it.
void Client::logOut()
{
  pendingUserName_.clear();
  userName_.clear();
  logInCallback_ = nullptr;
  if (!sessionId_.empty())
  {
    // Sent while sessionId_ still holds the session to be closed. No reply is awaited, so the
    // local log-out is complete even if the server cannot be reached.
    postJson("GameSession/logout", JsonBody().text("SessionID", sessionId_).done(), nullptr);
    sessionId_.clear();
  }
  loggedOut_ = true;
  // From here on the replies to earlier requests, and the frame callback set by downloadState,
  // find another generation and do nothing.
  ++generation_;
  registerCallback_ = nullptr;
  for (DoneCallback& callback : listingCallbacks_)
  {
    callback = nullptr;
  }
  issueCallback_ = nullptr;
  joinCallback_ = nullptr;
  cancelCallback_ = nullptr;
  cancelling_.clear();
  cancelUntold_.clear();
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
  std::fill(std::begin(listed_), std::end(listed_), false);
  outgoing_.loggedOut();
  // The store is emptied after the lists that point into it, and the two single pointers are
  // nulled right after. Nothing that follows a challenge pointer belongs between these lines.
  challenges_.clear();
  loadedChallenge_ = nullptr;
  awaitingDownload_ = nullptr;
}

void Client::downloadVersion(const z2d::utils::VersionNumber& version, VersionDownloaded callback)
{
  versionCallback_ = std::move(callback);
  const std::string text = version.toString();
  // Remembers the latest version asked for. If version A and then B are requested, the reply
  // tagged A no longer matches and is dropped, while the callback waits for B.
  versionAsked_ = text;
  get(
      "GameVersion/download/" + wire::pathSegment(sessionId_) + "/" + wire::pathSegment(product_) + "/" +
          wire::pathSegment(text),
      text,
      [this](long status, const std::string& tag, const std::string& body)
      { versionReply(tag, status, body); },
      DOWNLOAD_SECONDS);
}

void Client::versionReply(const std::string& versionText, long status, const std::string& body)
{
  if (versionText != versionAsked_)
  {
    // Asked by a window that has closed since: the callback waits for the version asked after it.
    logger_log(LOG_LEVEL_INFO, "Dropped the late reply to the download of v%s", versionText.c_str());
    return;
  }
  VersionDownloaded callback = std::move(versionCallback_);
  versionCallback_ = nullptr;
  bool written = false;
  // lastFault_ tells only how the transfer went. A body that is too large or cannot be stored
  // still leaves None here and is reported through the callback's false.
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
      // This overload reports through the error code and does not throw, and a folder that already
      // exists is no error. Whether the file could be stored is decided by the result of
      // writeBytes.
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      written = wire::writeBytes(folder + "v" + versionText + ".bin", body);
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
  // Each ask takes the next number and its reply carries it. After asks 1 and 2 the reply to 1
  // finds issueAsked_ at 2 and is ignored, so it cannot use up the callback of ask 2.
  const uint64_t ask = ++issueAsked_;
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
           [this, ask](long status, const std::string& body)
           {
             // Asked by a window that has closed since: the callback is the later ask's.
             if (ask == issueAsked_)
             {
               issueReply(status, body);
             }
           });
}

// The outcome goes to lastFault_, as the callback takes no arguments. The body is parsed a second
// time below only to log the result code.
void Client::issueReply(long status, const std::string& body)
{
  lastFault_ = faultOfResultReply(status, body);
  if (status == 200)
  {
    rapidjson::Document reply;
    if (wire::parseReply(reply, body, "Could not parse issue-challenge response: %d %s") && reply.IsObject())
    {
      const int32_t result = wire::resultOf(reply);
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

// Each stage has its own callback slot, so listings of different stages can be under way together;
// a repeated ask for one stage replaces that stage's callback.
void Client::listChallenges(DoneCallback callback, ServerChallengeStage stage)
{
  const int32_t number = static_cast<int32_t>(stage);
  // The number indexes the per-stage arrays. A stage outside 0 to 2 sends nothing, and its
  // callback is neither stored nor run.
  if (number < 0 || number > 2)
  {
    return;
  }
  listingCallbacks_[number] = std::move(callback);
  lastListingStage_ = number;
  get(
      "GameChallenge/list/" + wire::pathSegment(sessionId_) + "/" + wire::pathSegment(product_) + "/" +
          std::to_string(number),
      std::to_string(number),
      [this](long status, const std::string& tag, const std::string& body)
      {
        // The stage returns as the tag's decimal text. Anything outside 0 to 2 is read as 0, so
        // that listingReply can index its arrays with the result.
        const int64_t stageNumber = wire::tagNumber(tag, 0);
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
  if (status != 200 || !wire::parseReply(reply, body, nullptr))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not parse %s challenges response", serverChallengeStageName(number));
  }
  else if (reply.IsObject() && reply.HasMember("challenges"))
  {
    lastFault_ = ReplyFault::None;
    if (stage == ServerChallengeStage::Pregame)
    {
      // Sent after every cancel that ended before it, the listing says what became of them.
      cancelUntold_.clear();
    }
    replaceList(stage, reply["challenges"]);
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
        // Checksums are merged into those already known: a version this listing does not name
        // keeps its entry, and a repeated one takes the last value. versionChecksum reads them.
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
  // The lists above are updated by any stage's reply, but only the stage asked for last reports
  // back. If stage 0 and then 1 are asked, the reply for 0 fills its list and its callback is
  // discarded.
  if (callback && number == lastListingStage_)
  {
    callback();
  }
}

// Replaces one stage's list in a fixed order: fill, split, prune the store, then tell outgoing_.
// Pruning before the split would leave the partial lists pointing at challenges that are already
// given up.
void Client::replaceList(ServerChallengeStage stage, const rapidjson::Value& challenges)
{
  std::vector<Challenge*>& list = stage == ServerChallengeStage::Pregame   ? pregame_
                                  : stage == ServerChallengeStage::Playing ? playing_
                                                                           : completed_;
  list.clear();
  challenges_.readChallengeList(challenges, stage, list);
  if (stage == ServerChallengeStage::Pregame)
  {
    splitPregame();
  }
  else if (stage == ServerChallengeStage::Playing)
  {
    splitPlaying();
  }
  // Marks the stage as listed in this session; gameDetails names a row to the player only after
  // that.
  listed_[static_cast<int32_t>(stage)] = true;
  forgetUnheldChallenges();
  // The notices name games in the lists' words: they follow what the lobby now shows.
  outgoing_.listsChanged();
}

// Asks for the same list as listChallenges does for the Complete stage, but in the background: it
// takes no callback and leaves lastListingStage_ and lastFault_ alone, so a lobby listing under
// way is not disturbed.
void Client::listFinishedGames()
{
  get(
      "GameChallenge/list/" + wire::pathSegment(sessionId_) + "/" + wire::pathSegment(product_) + "/" +
          std::to_string(static_cast<int32_t>(ServerChallengeStage::Complete)),
      "finished",
      [this](long status, const std::string&, const std::string& body) { finishedGamesReply(status, body); },
      lobbyReplySeconds_);
}

void Client::finishedGamesReply(long status, const std::string& body)
{
  rapidjson::Document reply;
  if (status != 200 || !wire::parseReply(reply, body, nullptr) || !reply.IsObject() ||
      !reply.HasMember("challenges"))
  {
    // Settled at the next log-in, or when the player opens the game from Results; the Results list stays
    // as the player saw it.
    logger_log(LOG_LEVEL_WARNING, "Could not list the finished games to settle the orders kept for them");
    return;
  }
  // The lobby's Results list is the server's list of finished games: it is kept as it came.
  replaceList(ServerChallengeStage::Complete, reply["challenges"]);
  // completed_ has just been refilled by replaceList, so outgoing_ sees the server's current list.
  // Only then is the loaded game's turn looked up again.
  outgoing_.finishedGamesListed(completed_);
  noteLoadedTurnHeld();
}

bool Client::stageListed(ServerChallengeStage stage) const
{
  const auto number = static_cast<int32_t>(stage);
  // The range is tested before the array is read, because an enum value made by a cast can hold
  // any number.
  return number >= 0 && number <= 2 && listed_[number];
}

// Only ever sets turnSent_ and does not clear it: a turn the server has taken is no longer held
// but still counts as sent. The flag is worked out anew when a game is loaded.
void Client::noteLoadedTurnHeld()
{
  if (loadedChallenge_ != nullptr && outgoing_.holdsTurnOf(loadedChallenge_->id()))
  {
    turnSent_ = true;
  }
}

void Client::joinChallenge(const Challenge& challenge, DoneCallback callback)
{
  logger_log(LOG_LEVEL_INFO, "About to join challenge '%s'", challenge.id().c_str());
  joinCallback_ = std::move(callback);
  const uint64_t ask = ++joinAsked_;
  // Sends the newer of the two versions: with the client at 1.4, a challenge of 1.6 joins with
  // 1.6, and one of 1.2 or without a version joins with 1.4.
  const z2d::utils::VersionNumber version =
      challenge.version().has_value() && !(*challenge.version() < version_) ? *challenge.version() : version_;
  postJson("GameChallenge/join",
           JsonBody()
               .text("SessionID", sessionId_)
               .text("ChallengeID", challenge.id())
               .text("Version", version.toString())
               .done(),
           [this, ask](long status, const std::string& body)
           {
             if (ask != joinAsked_)
             {
               // Asked by a window that has closed since: the callback is the later ask's.
               return;
             }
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
  // The id is copied because the answer may arrive after a listing has dropped the Challenge
  // object; the reply handler works with the id alone.
  const std::string id = challenge.id();
  const auto underWay = cancelling_.find(id);
  if (underWay != cancelling_.end())
  {
    // A second cancel of the challenge would reach a server that has carried out the first and be refused;
    // the first one's answer says what became of it.
    cancelAsked_ = underWay->second;
    return;
  }
  // cancelAsks_ only counts up, whereas cancelAsked_ names the ask whose answer the current
  // callback waits for and may go back to an earlier one.
  const uint64_t ask = ++cancelAsks_;
  cancelAsked_ = ask;
  cancelling_[id] = ask;
  cancelUntold_.erase(id);
  postJson("GameChallenge/cancel", JsonBody().text("SessionID", sessionId_).text("ChallengeID", id).done(),
           [this, ask, id](long status, const std::string& body)
           {
             // Once answered, the challenge is no longer under way, and a later cancel of it will
             // be sent again.
             cancelling_.erase(id);
             const ReplyFault fault = joinOrCancelFault(status, body);
             // Whichever lobby asked, the lists say what the server did; where the answer does not say,
             // the challenge is not offered again until a listing does.
             if (fault == ReplyFault::None)
             {
               dropCancelled(id);
             }
             else if (fault != ReplyFault::Refused)
             {
               cancelUntold_.insert(id);
             }
             // The lists are updated for whichever cancel was answered; only lastFault_ and the
             // callback are reserved for the one being waited for.
             if (ask != cancelAsked_)
             {
               return;
             }
             lastFault_ = fault;
             DoneCallback done = std::move(cancelCallback_);
             cancelCallback_ = nullptr;
             if (done)
             {
               done();
             }
           });
}

void Client::dropCancelled(const std::string& challengeId)
{
  const auto named = [&challengeId](const Challenge* challenge) { return challenge->id() == challengeId; };
  const auto before = pregame_.size();
  pregame_.erase(std::remove_if(pregame_.begin(), pregame_.end(), named), pregame_.end());
  // Nothing was removed, for instance because a listing has already taken the challenge out, so
  // the split, the pruning and the notice are not needed.
  if (pregame_.size() == before)
  {
    return;
  }
  // sent_ and open_ are rebuilt before the store is pruned, since they still point at the removed
  // challenge until then.
  splitPregame();
  forgetUnheldChallenges();
  outgoing_.listsChanged();
}

void Client::downloadState(Challenge& challenge, StateDownloaded callback)
{
  stateCallback_ = std::move(callback);
  // While this pointer is set, forgetUnheldChallenges keeps the challenge, so a listing that
  // arrives during the download cannot take it away.
  awaitingDownload_ = &challenge;
  // A turn an earlier run kept of a game in play is taken up first: the game may have to open on it.
  if (challenge.stage == ServerChallengeStage::Playing)
  {
    // Has to come before opensOnHeldTurn is asked, or a turn kept by an earlier run would not be
    // considered.
    outgoing_.restoreUnsentOf(&challenge);
  }
  if (!outgoing_.opensOnHeldTurn(challenge))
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
                   // A frame has passed, so everything is checked again: the user may have logged
                   // out, another game may have been asked for, or the waiting window may have
                   // closed and cleared the callback.
                   if (generation != generation_ || awaitingDownload_ == nullptr ||
                       awaitingDownload_->id() != id || !stateCallback_)
                   {
                     return;
                   }
                   const std::string* held = outgoing_.heldStateOf(id);
                   if (held == nullptr)
                   {
                     // Taken by the server meanwhile: the server's state is the turn's.
                     requestState(id);
                     return;
                   }
                   logger_log(LOG_LEVEL_INFO, "Opening %s on its turn that waits to be uploaded", id.c_str());
                   // Copied so that the handling of the reply does not depend on a pointer into
                   // what outgoing_ holds.
                   const std::string state = *held;
                   // Goes through the same path as a download with status 200, so the file is
                   // written and the game marked as loaded in one place.
                   stateReply(id, 200, state);
                 });
}

// The challenge id doubles as the tag, by which stateReply recognises whether the state is still
// wanted.
void Client::requestState(const std::string& challengeId)
{
  get(
      "GameChallenge/download/" + wire::pathSegment(sessionId_) + "/" + wire::pathSegment(challengeId),
      challengeId,
      [this](long status, const std::string& tag, const std::string& body) { stateReply(tag, status, body); },
      DOWNLOAD_SECONDS);
}

// Stores the state as a file and makes the awaited challenge the loaded one. The callback receives
// the file name and runs only if everything worked.
void Client::stateReply(const std::string& challengeId, long status, const std::string& body)
{
  if (awaitingDownload_ == nullptr || awaitingDownload_->id() != challengeId)
  {
    // Asked for a game that is no longer awaited (its window closed, another game was asked since): the
    // callback, if any, waits for its own game's state.
    logger_log(LOG_LEVEL_INFO, "Dropped the late reply to the download of %s", challengeId.c_str());
    return;
  }
  StateDownloaded callback = std::move(stateCallback_);
  stateCallback_ = nullptr;
  lastFault_ = status == 200 && body.empty() ? ReplyFault::Unreadable : faultOfStatus(status);
  // On a failure the callback is discarded without being run. The caller can see it from
  // isLobbyRequestPending, which no longer counts this request, and from lastFault_.
  if (status != 200 || body.empty())
  {
    logger_log(LOG_LEVEL_INFO, "Failed on download-state for %s (code=%ld)", challengeId.c_str(), status);
    return;
  }
  // The window that asked has closed, so the state is neither written nor made the loaded game.
  if (!callback)
  {
    return;
  }
  // The id names the file: one that could leave the saved-games folder is never used.
  if (!isSafeServerId(challengeId) || body.size() > MAX_REPLY_BYTES)
  {
    logger_log(LOG_LEVEL_WARNING, "Refused the downloaded state for %s", challengeId.c_str());
    return;
  }
  const std::string fileName = downloadedStateName(challengeId);
  core::savedGamesDirectory();
  if (!wire::writeBytes(core::savedGamePath(fileName), body))
  {
    logger_log(LOG_LEVEL_WARNING, "Could not store the downloaded state for %s", challengeId.c_str());
    return;
  }
  // Changed only after the file is stored: until then a failure leaves the previously loaded game
  // in place. turnSent_ is renewed before the callback, which may ask
  // loadedChallengeHasServerState.
  loadedChallenge_ = awaitingDownload_;
  awaitingDownload_ = nullptr;
  turnSent_ = outgoing_.gameLoaded();
  callback(fileName);
}

// Sets the loaded game without a download, or none when given null. turnSent_ belongs to the
// loaded game and is therefore worked out anew with it.
void Client::setLoadedChallenge(Challenge* challenge)
{
  loadedChallenge_ = challenge;
  turnSent_ = outgoing_.gameLoaded();
}

// The challenge's own data may date from before the player's first turn was sent; turnSent_ covers
// the time until a listing brings it up to date.
bool Client::loadedChallengeHasServerState() const
{
  return loadedChallenge_ != nullptr && (loadedChallenge_->hasGameState() || turnSent_);
}

uint64_t Client::versionChecksum(const z2d::utils::VersionNumber& version) const
{
  const auto found = versionChecks_.find(version.toString());
  // 0 stands for a version that no listing has given a checksum for, so a caller has to treat it
  // as unknown and not compare against it.
  return found == versionChecks_.end() ? 0 : found->second;
}

// For a lobby that closes while the session goes on. The requests are not stopped, and a listing
// that arrives later still refreshes the lists; only the reports to the closed window are dropped.
// Registration and version downloads keep their callbacks.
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
  // Judged by the waiting callbacks and not by the transfers: after cancelLobbyCallbacks this is
  // false even while replies are on their way. Registration, version downloads and step checks are
  // not counted.
  return logInCallback_ || listingCallbacks_[0] || listingCallbacks_[1] || listingCallbacks_[2] ||
         issueCallback_ || joinCallback_ || cancelCallback_ || stateCallback_;
}

// The timer can outlive this client, and the work usually captures this. The weak pointer expires
// with alive_, so an entry that fires after the client's end does nothing.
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

// Gives the shortest name that tells the game from the others in the lists: the plain name alone
// if it is unique, else with as many details as are needed. An id the store does not know is
// returned as it is.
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
      // Each list is refreshed by its own reply, so one game can stand in two lists for a while,
      // such as playing_ and completed_; comparing ids keeps it from being counted twice or as its
      // own double.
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
  // What tells the games apart is what they are on the server; what is named of the game's row is what the
  // lobby has listed of it.
  int32_t detail = 1;
  // Stops at the first level of detail that no other game shares. If two games differ in their
  // turn, 3 against 5, level 1 is enough. When no level decides, the loop ends at kGameDetails and
  // the fullest text is used.
  for (; detail < kGameDetails; ++detail)
  {
    const std::string own = gameDetails(*challenge, detail, false);
    if (std::none_of(alike.begin(), alike.end(),
                     [&](const Challenge* other) { return gameDetails(*other, detail, false) == own; }))
    {
      break;
    }
  }
  return name + gameDetails(*challenge, detail, true);
}

// Builds a name such as "Ridge" against bob, with the title in quotes. A scenario without a title
// is named by the challenge id, and an unknown opponent is left out.
std::string Client::plainGameName(const Challenge& challenge) const
{
  const staticmodel::ScenarioDetails details("data/" + challenge.scenarioPath(), challenges_.campaigns());
  const std::string opponent = challenge.opponentName(userName_);
  std::string name = "\"" + (details.title().empty() ? challenge.id() : details.title()) + "\"";
  return opponent.empty() ? name : name + " against " + opponent;
}

// Level 1 gives the turn and the side, 2 adds the list, 3 the time of the last update and 4 the
// row. listedOnly limits the turn, the list, the time and the row to stages the lobby has listed
// in this session; the side is told either way.
std::string Client::gameDetails(const Challenge& challenge, int32_t detail, bool listedOnly) const
{
  // The lobby shows when a game in play was last updated, and lists every game under one of its lists, in
  // the server's order; a row the lobby has not listed yet is not named.
  const std::vector<Challenge*>* list = nullptr;
  LobbyList listed = LobbyList::OpenChallenges;
  for (const auto& [candidate, name, stage] :
       {std::tuple{&open_, LobbyList::OpenChallenges, ServerChallengeStage::Pregame},
        std::tuple{&sent_, LobbyList::SentChallenges, ServerChallengeStage::Pregame},
        std::tuple{&myTurn_, LobbyList::MyTurn, ServerChallengeStage::Playing},
        std::tuple{&theirTurn_, LobbyList::OpponentsTurn, ServerChallengeStage::Playing},
        std::tuple{&completed_, LobbyList::Results, ServerChallengeStage::Complete}})
  {
    // The search compares addresses, so the challenge must be the very object the lists point to
    // and not a copy. The first list that holds it wins.
    if ((!listedOnly || stageListed(stage)) &&
        std::find(candidate->begin(), candidate->end(), &challenge) != candidate->end())
    {
      list = candidate;
      listed = name;
      break;
    }
  }
  std::string told;
  if ((list != nullptr || !listedOnly) && challenge.stage != ServerChallengeStage::Pregame)
  {
    told += ", now at turn " + std::to_string(challenge.turnNumber());
  }
  int32_t side = -1;
  for (const ChallengeParticipant& participant : challenge.participants)
  {
    // Without a user name no side is looked for, as a participant whose name is empty would
    // otherwise match. The side then stays -1 and is left out of the text.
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
    // A side without a specification or a display name is told by its code.
    told += ", as " + (spec != nullptr && !spec->displayName().empty() ? spec->displayName() : code->second);
  }
  // listed starts as OpenChallenges, so a game found in no list does not count as being in play
  // and gets no update time.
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
      // Rows count from 1: the first entry has distance 0 and becomes "1st", the second "2nd". The
      // list is known to hold the challenge, so the search cannot end at its end.
      const auto row = std::find(list->begin(), list->end(), &challenge) - list->begin() + 1;
      told += "listed " + ordinalText(row) + " ";
    }
    told += "under \"" + std::string(lobbyListName(listed)) + "\"";
  }
  return told;
}

int32_t Client::firstSlotOf(const Challenge& challenge) const
{
  // A game starts at its scenario's phasing side, which opens every game turn after.
  const staticmodel::ScenarioDetails details("data/" + challenge.scenarioPath(), challenges_.campaigns());
  // The result is an index into the participants and not the side's own number. -1 means that the
  // scenario could not be read.
  return details.isReadable() ? challenge.participantIndexOfSide(details.phasingSide()) : -1;
}

// The wait doubles with each failure in a row: with a base of B frames, 0 or 1 failures wait B, 2
// wait 2B and 3 wait 4B, up to the cap. The loop stops on reaching the cap, so a long run of
// failures cannot overflow the number.
int32_t Client::retryFrames(int32_t failures)
{
  int32_t frames = BATCH_RETRY_FRAMES;
  for (int32_t i = 1; i < failures && frames < BATCH_RETRY_MAX_FRAMES; ++i)
  {
    frames *= 2;
  }
  return std::min(frames, BATCH_RETRY_MAX_FRAMES);
}

bool Client::holdsTurnOf(const std::string& challengeId) const
{
  return outgoing_.holdsTurnOf(challengeId);
}

bool Client::hasPendingSteps() const
{
  return outgoing_.hasPendingSteps();
}

bool Client::keepsRefusedStepsAfter(int32_t stepIndex) const
{
  // Asked only about the loaded game; without one the answer is false.
  return loadedChallenge_ != nullptr && outgoing_.keepsRefusedStepsAfter(loadedChallenge_->id(), stepIndex);
}

bool Client::hasUnsentOrders() const
{
  return outgoing_.hasUnsentOrders();
}

std::string Client::sendingRefused() const
{
  // Gives an empty text while no game is loaded.
  return loadedChallenge_ != nullptr ? sendingRefusedOf(loadedChallenge_->id()) : std::string();
}

std::string Client::sendingRefusedOf(const std::string& challengeId) const
{
  return outgoing_.sendingRefusedOf(challengeId);
}

void Client::queueOutgoingStep(const orders::Order& order, int32_t stepIndex)
{
  outgoing_.queueOutgoingStep(order, stepIndex);
}

void Client::sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSlot,
                      int32_t turnNumber, int32_t winnerSlot, bool draw, int32_t stepIndex, TurnSent callback)
{
  // turnSent_ is set only when outgoing_ takes the turn. A turn it declines leaves the flag
  // unchanged, since an earlier turn of the game may already have set it.
  if (outgoing_.sendTurn(fileName, challengeId, phasingSlot, turnNumber, winnerSlot, draw, stepIndex,
                         std::move(callback)))
  {
    turnSent_ = true;
  }
}

void Client::checkMessages(int32_t firstStepIndex, StepsReply callback)
{
  // Without a loaded game there is no id to ask for: the callback is neither stored nor run.
  if (loadedChallenge_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't check messages as no challenge is loaded.");
    return;
  }
  messagesCallback_ = std::move(callback);
  // The tag is only the first step index, which two checks in a row may share. The counter tells
  // them apart, so the earlier reply cannot use up the later callback.
  const uint64_t asked = ++messagesAsked_;
  const std::string first = std::to_string(firstStepIndex);
  get(
      "GameMessage/check/" + wire::pathSegment(sessionId_) + "/" + wire::pathSegment(loadedChallenge_->id()) +
          "/" + first,
      first,
      [this, asked](long status, const std::string& tag, const std::string& body)
      {
        if (asked != messagesAsked_)
        {
          logger_log(LOG_LEVEL_INFO, "Dropped the reply to an earlier check for steps from %s", tag.c_str());
          return;
        }
        messagesReply(static_cast<int32_t>(wire::tagNumber(tag, 0)), status, body);
      },
      0);
}

void Client::cancelMessageCheck()
{
  messagesCallback_ = nullptr;
  // Clearing the callback alone would still let the reply through to messagesReply, which reports
  // to outgoing_; raising the counter drops the whole reply.
  ++messagesAsked_;
}

void Client::messagesReply(int32_t firstIndex, long status, const std::string& body)
{
  std::vector<StepMessage> messages;
  rapidjson::Document reply;
  // A 200 that does not read as a list of steps came from something else than the server.
  if (status == 200 && wire::parseReply(reply, body, nullptr) && reply.IsArray())
  {
    outgoing_.noteServerReached();
    messages = readMessages(firstIndex, body);
  }
  else
  {
    // The flag is true when something answered with a 200 that is no list of steps, and false when
    // the status itself shows the failure.
    outgoing_.noteServerUnreachable(status == 200);
  }
  StepsReply callback = std::move(messagesCallback_);
  messagesCallback_ = nullptr;
  if (callback)
  {
    // Runs after a failure too, with an empty list. An empty list therefore does not prove that
    // the server has no new steps.
    callback(messages);
  }
}

// Turns the JSON list into decoded steps. A bad entry is skipped by itself and the rest are kept
// in the order received, so the result can have gaps and is neither sorted nor cleared of repeated
// indexes.
std::vector<StepMessage> Client::readMessages(int32_t firstIndex, const std::string& body)
{
  std::vector<StepMessage> messages;
  rapidjson::Document reply;
  if (wire::parseReply(reply, body, "Could not parse messages response: %d %s") && reply.IsArray())
  {
    for (const rapidjson::Value& entry : reply.GetArray())
    {
      if (!entry.IsObject())
      {
        continue;
      }
      // A missing or non-integer index becomes -1, which the next test turns away.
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
      // The decoder allocates this buffer and leaves it to this loop to release.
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
      // Reached for good and bad content alike. The vector above has its own copy of the bytes by
      // now, and freeing a null pointer does nothing.
      std::free(decoded);
    }
  }
  return messages;
}

// Tells whether a transfer other than those held by outgoing_ is still running: a busy request
// that outgoing_ claims is passed over.
bool Client::hasRequestInFlight() const
{
  for (const std::shared_ptr<Request>& request : pool_)
  {
    if (!request->isIdle() && !outgoing_.holdsRequest(request))
    {
      return true;
    }
  }
  return false;
}

} // namespace net
