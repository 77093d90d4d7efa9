/*
 * Answers a small multiplayer web API from memory, so client code can be run against real HTTP
 * requests. A request enters through handle, where a test's override may answer it; otherwise
 * carryOut takes the lock and answer picks the endpoint by method and path. Users, sessions,
 * challenges and version data live in maps guarded by one mutex, which the test's own setters and
 * getters share with the request handler. A session id from login is what most other endpoints ask
 * for, and steps sent to a challenge are kept by index until a check reads them back.
 */
#include "tests/support/FakeMultiplayerServer.h"

#include "tests/support/Base64Text.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace testsupport
{

namespace
{

using JsonOut = rapidjson::Writer<rapidjson::StringBuffer>;

// Empty parts between slashes are kept but a trailing slash adds none: "a//b" gives "a", "", "b"
// and "a/b/" gives "a", "b". The endpoints test the exact number of parts, so this decides what
// matches.
std::vector<std::string> splitPath(const std::string& path)
{
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/'))
  {
    parts.push_back(part);
  }
  return parts;
}

LocalHttpReply jsonReply(const std::string& body)
{
  LocalHttpReply reply;
  reply.headers.emplace_back("Content-Type", "application/json");
  reply.body = body;
  return reply;
}

LocalHttpReply resultReply(int result)
{
  return jsonReply("{\"result\":" + std::to_string(result) + "}");
}

// Yields an empty string when the value is not an object, the key is absent or its value is not a
// string. The IsObject test has to come first, since RapidJSON asserts on a member lookup in
// anything else, and a body that failed to parse leaves a null document.
std::string text(const rapidjson::Value& object, const char* key)
{
  return object.IsObject() && object.HasMember(key) && object[key].IsString() ? object[key].GetString() : "";
}

int number(const rapidjson::Value& object, const char* key, int fallback)
{
  return object.IsObject() && object.HasMember(key) && object[key].IsInt() ? object[key].GetInt() : fallback;
}

// The first part of that name wins, and an absent field reads the same as an empty one.
std::string fieldOf(const std::vector<FormPart>& parts, const std::string& name)
{
  for (const FormPart& part : parts)
  {
    if (part.name == name)
    {
      return part.value;
    }
  }
  return "";
}

// The value of name="..." in a Content-Disposition line.
std::string dispositionValue(const std::string& line, const std::string& key)
{
  // The opening quote is part of the marker, so the value starts right after it. From form-data;
  // name="File"; filename="a.bin" the key name gives File and the key filename gives a.bin. A
  // value without its closing quote counts as absent.
  const std::string marker = key + "=\"";
  const std::size_t at = line.find(marker);
  if (at == std::string::npos)
  {
    return "";
  }
  const std::size_t end = line.find('"', at + marker.size());
  return end == std::string::npos ? "" : line.substr(at + marker.size(), end - at - marker.size());
}

} // namespace

// Splits a multipart body into its parts, or gives nullopt when it does not start with a boundary
// line, a part's headers have no blank line after them, or a value has no delimiter after it.
// There is no partial result: parts already read are dropped on failure.
std::optional<std::vector<FormPart>> parseMultipart(const std::string& body)
{
  // The boundary is the first line, whatever the header said.
  const std::size_t firstEnd = body.find("\r\n");
  if (body.rfind("--", 0) != 0 || firstEnd == std::string::npos)
  {
    return std::nullopt;
  }
  // The line break before a boundary belongs to the delimiter, not to the value, so values come
  // out without an added line end. With a first line of "--b" the delimiter is "\r\n--b", and a
  // value may itself hold line breaks or binary bytes.
  const std::string delimiter = "\r\n" + body.substr(0, firstEnd);
  std::vector<FormPart> parts;
  std::size_t at = firstEnd + 2;
  while (true)
  {
    const std::size_t headerEnd = body.find("\r\n\r\n", at);
    if (headerEnd == std::string::npos)
    {
      return std::nullopt;
    }
    const std::size_t valueEnd = body.find(delimiter, headerEnd + 4);
    if (valueEnd == std::string::npos)
    {
      return std::nullopt;
    }
    FormPart part;
    std::istringstream headers(body.substr(at, headerEnd - at));
    std::string line;
    while (std::getline(headers, line))
    {
      // getline splits at the line feed only, so the carriage return has to be taken off here or
      // it would end up in the content type.
      if (!line.empty() && line.back() == '\r')
      {
        line.pop_back();
      }
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      // Header names are case-insensitive in HTTP and MIME, so they are lowered before the
      // comparison; the values keep their case.
      for (char& c : name)
      {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (name == "content-disposition")
      {
        part.name = dispositionValue(line, "name");
        part.fileName = dispositionValue(line, "filename");
      }
      else if (name == "content-type" && colon != std::string::npos)
      {
        part.contentType = line.substr(colon + 2);
      }
    }
    part.value = body.substr(headerEnd + 4, valueEnd - headerEnd - 4);
    parts.push_back(part);
    at = valueEnd + delimiter.size();
    // After a delimiter come either two dashes, which close the body, or the line break that leads
    // to the next part's headers; the latter is two bytes long and is skipped below.
    if (body.compare(at, 2, "--") == 0)
    {
      return parts;
    }
    at += 2;
  }
}

// The handler keeps a pointer to this object, so the object must stay at its address for as long
// as the HTTP server runs.
FakeMultiplayerServer::FakeMultiplayerServer()
    : http_([this](const LocalHttpRequest& request) { return handle(request); })
{
}

// The destructor body runs before any member is destroyed, so the server is told to stop while the
// maps and the mutex its handler uses still exist.
FakeMultiplayerServer::~FakeMultiplayerServer()
{
  http_.stop();
}

std::string FakeMultiplayerServer::root() const
{
  return http_.url("/api/");
}

void FakeMultiplayerServer::setOverride(Override override)
{
  std::lock_guard<std::mutex> guard(lock_);
  override_ = std::move(override);
}

// Answers requests whose target contains the path with an HTML page in place of JSON, until the
// caller sets the returned flag to false. The flag is shared with the override, so it stays valid
// after either side lets go of it. There is one override slot, so this replaces an override set
// earlier. No lock is taken here because setOverride takes it.
std::shared_ptr<bool> FakeMultiplayerServer::putProxyPageBefore(const std::string& path)
{
  auto proxy = std::make_shared<bool>(true);
  setOverride(
      [proxy, path](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (*proxy && request.target.find(path) != std::string::npos)
        {
          LocalHttpReply page;
          page.body = "<html>Bad gateway</html>";
          return page;
        }
        return std::nullopt;
      });
  return proxy;
}

void FakeMultiplayerServer::addUser(const std::string& name, const std::string& password)
{
  std::lock_guard<std::mutex> guard(lock_);
  passwords_[name] = password;
}

// The id serves one issue request, which clears it; later challenges go back to numbered ids.
void FakeMultiplayerServer::nameNextChallenge(const std::string& id)
{
  std::lock_guard<std::mutex> guard(lock_);
  nextId_ = id;
}

void FakeMultiplayerServer::addChallenge(const ServerChallenge& challenge)
{
  std::lock_guard<std::mutex> guard(lock_);
  // Adding a known id again replaces the challenge but keeps its place in order_, so the lists do
  // not show it twice.
  if (challenges_.count(challenge.id) == 0)
  {
    order_.push_back(challenge.id);
  }
  challenges_[challenge.id] = challenge;
}

// The checksum goes out with the challenge list, while the file for a version is set apart through
// setVersionFile, so a test can set either without the other.
void FakeMultiplayerServer::setVersionCheck(const std::string& version, uint64_t checksum)
{
  std::lock_guard<std::mutex> guard(lock_);
  versionChecks_[version] = checksum;
}

void FakeMultiplayerServer::setVersionFile(const std::string& version, const std::string& bytes)
{
  std::lock_guard<std::mutex> guard(lock_);
  versionFiles_[version] = bytes;
}

// Returns a copy made under the lock, so the caller can inspect it while requests go on changing
// the stored challenge.
std::optional<FakeMultiplayerServer::ServerChallenge>
FakeMultiplayerServer::challenge(const std::string& id) const
{
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = challenges_.find(id);
  if (found == challenges_.end())
  {
    return std::nullopt;
  }
  return found->second;
}

void FakeMultiplayerServer::setState(const std::string& id, const std::string& state)
{
  std::lock_guard<std::mutex> guard(lock_);
  challenges_[id].state = state;
}

std::vector<std::string> FakeMultiplayerServer::sessions() const
{
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> ids;
  for (const auto& [id, user] : sessions_)
  {
    ids.push_back(id);
  }
  return ids;
}

// Takes no lock itself: it is called from answer, which already runs under lock_, and locking this
// non-recursive mutex again would deadlock. An unknown session gives an empty name, which the
// endpoints treat as not logged in.
std::string FakeMultiplayerServer::userOf(const std::string& session) const
{
  const auto found = sessions_.find(session);
  return found == sessions_.end() ? std::string() : found->second;
}

LocalHttpReply FakeMultiplayerServer::handle(const LocalHttpRequest& request)
{
  // The override is copied under the lock but called outside it, so it may call methods that take
  // the lock themselves, or block for a while, without holding up the others. Returning nullopt
  // passes the request on to the normal answer.
  Override override;
  {
    std::lock_guard<std::mutex> guard(lock_);
    override = override_;
  }
  if (override)
  {
    if (std::optional<LocalHttpReply> replaced = override(request))
    {
      return *replaced;
    }
  }
  return carryOut(request);
}

LocalHttpReply FakeMultiplayerServer::carryOut(const LocalHttpRequest& request)
{
  std::lock_guard<std::mutex> guard(lock_);
  return answer(request);
}

// Reads only the challenge passed in and takes no lock, since answer calls it with lock_ held.
std::string FakeMultiplayerServer::challengeJson(const ServerChallenge& challenge) const
{
  rapidjson::StringBuffer buffer;
  JsonOut out(buffer);
  out.StartObject();
  out.Key("id");
  out.String(challenge.id.c_str());
  out.Key("scenarioPath");
  out.String(challenge.scenarioPath.c_str());
  out.Key("challengerSideIndex");
  out.Int(challenge.challengerSlot);
  out.Key("phasingSideIndex");
  out.Int(challenge.phasingSlot);
  out.Key("sideCount");
  out.Int(challenge.sideCount);
  out.Key("stage");
  out.Int(challenge.stage);
  out.Key("turnNumber");
  out.Int(challenge.turnNumber);
  out.Key("winnerSideIndex");
  out.Int(challenge.winnerSlot);
  out.Key("draw");
  out.Bool(challenge.draw);
  out.Key("lastUpdate");
  out.String(challenge.lastUpdate.c_str());
  out.Key("gameStateId");
  // Tells the client only whether a state is stored: -1 while there is none, 1 once there is.
  out.Int(challenge.state.empty() ? -1 : 1);
  out.Key("version");
  out.String(challenge.version.c_str());
  out.Key("participants");
  out.StartArray();
  // Open slots are listed too, with an empty user name: users of "anna" and "" give two
  // participants, with side indexes 0 and 1.
  for (std::size_t slot = 0; slot < challenge.users.size(); ++slot)
  {
    out.StartObject();
    out.Key("sideIndex");
    out.Int(static_cast<int>(slot));
    out.Key("userName");
    out.String(challenge.users[slot].c_str());
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  return buffer.GetString();
}

// Must be called with lock_ held, as carryOut does. Each endpoint returns from its own block, and
// a request that matches none, by method, name or number of path parts, reaches the 404 at the
// end.
LocalHttpReply FakeMultiplayerServer::answer(const LocalHttpRequest& request)
{
  const std::string prefix = "/api/";
  if (request.target.rfind(prefix, 0) != 0)
  {
    LocalHttpReply missing;
    missing.status = 404;
    return missing;
  }
  // For "/api/GameMessage/check/S1x5/c2/7" the parts are GameMessage, check, S1x5, c2 and 7: the
  // endpoint is the first two, path[2] is the session and the rest are its arguments.
  const std::vector<std::string> path = splitPath(request.target.substr(prefix.size()));
  const std::string endpoint = path.size() >= 2 ? path[0] + "/" + path[1] : "";
  rapidjson::Document json;
  // Parsed for every request, though GET and multipart requests carry no JSON; the failed parse
  // does no harm there because their branches do not read it.
  json.Parse(request.body.c_str(), request.body.size());

  if (request.method == "POST" && endpoint == "GameSession/register")
  {
    const std::string user = text(json, "UserName");
    if (user.empty() || passwords_.count(user) != 0)
    {
      return jsonReply(R"({"result":13,"message":"That user name is taken"})");
    }
    passwords_[user] = text(json, "Password");
    return resultReply(0);
  }
  if (request.method == "POST" && endpoint == "GameSession/login")
  {
    const std::string user = text(json, "UserName");
    const auto found = passwords_.find(user);
    if (found == passwords_.end() || found->second != text(json, "Password"))
    {
      return jsonReply(R"({"result":13,"sessionID":""})");
    }
    // The counter alone makes the id unique, even if the random part repeats. The same counter
    // numbers challenges, so the first login may give S1x followed by digits and the next issued
    // challenge c2.
    const std::string session = "S" + std::to_string(++counter_) + "x" + std::to_string(std::rand() % 100000);
    sessions_[session] = user;
    std::string challenges;
    for (const std::string& id : order_)
    {
      const ServerChallenge& challenge = challenges_.at(id);
      // Stage 2 is set when an upload reports a winner or a draw, so login leaves finished
      // challenges out; the list endpoint can still ask for them.
      if (challenge.stage != 2)
      {
        challenges += (challenges.empty() ? "" : ",") + challengeJson(challenge);
      }
    }
    return jsonReply(R"({"result":0,"sessionID":")" + session + R"(","challenges":[)" + challenges + "]}");
  }
  if (request.method == "POST" && endpoint == "GameSession/logout")
  {
    // Erasing an unknown session does nothing, so logging out twice also gives result 0.
    sessions_.erase(text(json, "SessionID"));
    return resultReply(0);
  }
  if (request.method == "GET" && endpoint == "GameVersion/download" && path.size() == 5)
  {
    const auto found = versionFiles_.find(path[4]);
    if (userOf(path[2]).empty() || found == versionFiles_.end())
    {
      LocalHttpReply missing;
      missing.status = 404;
      return missing;
    }
    LocalHttpReply reply;
    reply.body = found->second;
    return reply;
  }
  if (request.method == "POST" && endpoint == "GameChallenge/issue")
  {
    const std::string user = userOf(text(json, "SessionID"));
    if (user.empty())
    {
      return resultReply(13);
    }
    ServerChallenge challenge;
    challenge.id = nextId_.empty() ? "c" + std::to_string(++counter_) : nextId_;
    nextId_.clear();
    challenge.scenarioPath = text(json, "ScenarioPath");
    challenge.sideCount = number(json, "SideCount", 2);
    challenge.challengerSlot = number(json, "ChallengerSideIndex", 0);
    challenge.phasingSlot = number(json, "PhasingSideIndex", 0);
    challenge.version = text(json, "Version");
    // An empty name marks an open slot, which join later fills. With the default two sides and
    // challenger slot 0, the users become the issuer and "".
    challenge.users.assign(static_cast<std::size_t>(challenge.sideCount), "");
    challenge.users[static_cast<std::size_t>(challenge.challengerSlot)] = user;
    order_.push_back(challenge.id);
    challenges_[challenge.id] = challenge;
    return resultReply(0);
  }
  if (request.method == "GET" && endpoint == "GameChallenge/list" && path.size() == 5)
  {
    if (userOf(path[2]).empty())
    {
      return resultReply(13);
    }
    // Text that is not a number reads as stage 0, the value atoi gives.
    const int stage = std::atoi(path[4].c_str());
    std::string list;
    for (const std::string& id : order_)
    {
      const ServerChallenge& challenge = challenges_.at(id);
      if (challenge.stage == stage)
      {
        list += (list.empty() ? "" : ",") + challengeJson(challenge);
      }
    }
    std::string checks;
    for (const auto& [version, checksum] : versionChecks_)
    {
      checks += (checks.empty() ? "" : ",") + std::string(R"({"version":")") + version + R"(","checksum":)" +
                std::to_string(checksum) + "}";
    }
    return jsonReply(R"({"result":0,"challenges":[)" + list + R"(],"versionChecks":[)" + checks + "]}");
  }
  if (request.method == "POST" && (endpoint == "GameChallenge/join" || endpoint == "GameChallenge/cancel"))
  {
    const std::string user = userOf(text(json, "SessionID"));
    const auto found = challenges_.find(text(json, "ChallengeID"));
    if (user.empty() || found == challenges_.end())
    {
      // The session is judged before the challenge: an unknown session gives 13 even when the
      // challenge is missing as well.
      return resultReply(user.empty() ? 13 : 1);
    }
    ServerChallenge& challenge = found->second;
    if (endpoint == "GameChallenge/cancel")
    {
      challenges_.erase(found);
      // The id has to leave order_ along with the map, because login and list look up each ordered
      // id with at(), which throws for one that is gone.
      order_.erase(std::find(order_.begin(), order_.end(), text(json, "ChallengeID")));
      return resultReply(0);
    }
    // The joiner takes the first open slot, and the challenge moves to stage 1 with that join.
    // When no slot is open the result is 4 and nothing changes.
    for (std::string& slot : challenge.users)
    {
      if (slot.empty())
      {
        slot = user;
        challenge.stage = 1;
        return resultReply(0);
      }
    }
    return resultReply(4);
  }
  if (request.method == "GET" && endpoint == "GameChallenge/download" && path.size() == 4)
  {
    const auto found = challenges_.find(path[3]);
    // A challenge without an uploaded state answers 404, just as an unknown session or challenge
    // does.
    if (userOf(path[2]).empty() || found == challenges_.end() || found->second.state.empty())
    {
      LocalHttpReply missing;
      missing.status = 404;
      return missing;
    }
    LocalHttpReply reply;
    reply.body = found->second.state;
    return reply;
  }
  if (request.method == "POST" && (endpoint == "GameMessage/send" || endpoint == "GameChallenge/upload"))
  {
    const std::optional<std::vector<FormPart>> form = parseMultipart(request.body);
    if (!form)
    {
      LocalHttpReply bad;
      bad.status = 400;
      return bad;
    }
    const auto found = challenges_.find(fieldOf(*form, "ChallengeID"));
    if (userOf(fieldOf(*form, "SessionID")).empty())
    {
      return resultReply(13);
    }
    if (found == challenges_.end())
    {
      return resultReply(1);
    }
    ServerChallenge& challenge = found->second;
    if (endpoint == "GameChallenge/upload")
    {
      challenge.state = fieldOf(*form, "File");
      // A missing or unreadable number reads as 0 here. Because any winner index from 0 up ends
      // the game, an upload for a game still in play has to send a negative WinnerSideIndex.
      challenge.phasingSlot = std::atoi(fieldOf(*form, "PhasingSideIndex").c_str());
      challenge.turnNumber = std::atoi(fieldOf(*form, "TurnNumber").c_str());
      challenge.winnerSlot = std::atoi(fieldOf(*form, "WinnerSideIndex").c_str());
      challenge.draw = fieldOf(*form, "Draw") == "1";
      if (challenge.winnerSlot >= 0 || challenge.draw)
      {
        challenge.stage = 2;
      }
      ++challenge.uploads;
      return resultReply(0);
    }
    // The content is a run of records: a four-byte step index and a two-byte length, both
    // little-endian, then that many bytes. The bytes 5 0 0 0 3 0 followed by "abc" are step 5 with
    // three bytes, and the next record starts 9 bytes on. An empty batch gives result 0.
    const std::string batch = fieldOf(*form, "Content");
    bool duplicate = false;
    std::size_t at = 0;
    while (at < batch.size())
    {
      if (batch.size() - at < 6)
      {
        return resultReply(7);
      }
      // Going through unsigned char keeps bytes from 128 up from being sign-extended, which would
      // set the higher bits of the index and length.
      const auto byte = [&](std::size_t i)
      { return static_cast<uint32_t>(static_cast<unsigned char>(batch[at + i])); };
      const auto index = static_cast<int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
      const std::size_t length = byte(4) | byte(5) << 8;
      // Checked before the record is cut out, since substr would quietly return a shorter step.
      // Records ahead of a truncated one are already stored when 7 is returned.
      if (batch.size() - at - 6 < length)
      {
        return resultReply(7);
      }
      // emplace leaves an existing step as it was, so the first content sent for an index stays.
      // It stands left of the || so that it still runs after a duplicate was found: a batch with
      // steps 4 and 5, where 4 is known, stores 5 and gives 9.
      duplicate = !challenge.steps.emplace(index, batch.substr(at + 6, length)).second || duplicate;
      at += 6 + length;
    }
    return resultReply(duplicate ? 9 : 0);
  }
  if (request.method == "GET" && endpoint == "GameMessage/check" && path.size() == 5)
  {
    const auto found = challenges_.find(path[3]);
    if (userOf(path[2]).empty() || found == challenges_.end())
    {
      // This endpoint replies with a bare array, so an unknown session or challenge looks the same
      // as having no new steps.
      return jsonReply("[]");
    }
    std::string list;
    // The index asked for is included: with steps 5, 7 and 9 stored, asking from 7 returns 7 and
    // 9, in rising order.
    for (auto step = found->second.steps.lower_bound(std::atoi(path[4].c_str()));
         step != found->second.steps.end(); ++step)
    {
      // Step contents are arbitrary bytes, so they travel as Base64, which needs no escaping
      // inside a JSON string.
      list += (list.empty() ? "" : ",") + std::string(R"({"stepIndex":)") + std::to_string(step->first) +
              R"(,"content":")" + testsupport::base64OfText(step->second) + "\"}";
    }
    return jsonReply("[" + list + "]");
  }
  LocalHttpReply missing;
  missing.status = 404;
  return missing;
}

} // namespace testsupport
