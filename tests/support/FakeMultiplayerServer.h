// A multiplayer server for the client's tests, on 127.0.0.1 and a free port: users, sessions,
// challenges with their participants, the numbered steps of each game and its uploaded state, as
// the client's protocol describes them. A test may put its own reply in place of the server's for
// any request, to play a server that fails, lies or answers late.
#pragma once

#include "tests/support/LocalHttpServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{

// One part of a multipart form: its field name, its file name (empty for a text field) and bytes.
struct FormPart
{
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string value;
};

// The parts of a multipart body, or nothing when it is not one.
std::optional<std::vector<FormPart>> parseMultipart(const std::string& body);

class FakeMultiplayerServer
{
public:
  struct Participant
  {
    int32_t slot = 0;
    std::string userName;
  };
  struct ServerChallenge
  {
    std::string id;
    std::string scenarioPath;
    int32_t challengerSlot = 0;
    int32_t phasingSlot = 0;
    int32_t sideCount = 2;
    int32_t stage = 0;
    int32_t turnNumber = 0;
    int32_t winnerSlot = -1;
    bool draw = false;
    std::string version;
    std::vector<std::string> users;
    // The state uploaded last (or seeded by the test); none yet when empty.
    std::string state;
    std::map<int32_t, std::string> steps;
    int32_t uploads = 0;
    // The ISO time the listings give as its last update.
    std::string lastUpdate = "2026-12-15T01:02:03.456Z";
  };
  // Returns a reply to send instead of the server's, or nothing to let the server answer.
  using Override = std::function<std::optional<LocalHttpReply>(const LocalHttpRequest&)>;

  FakeMultiplayerServer();
  ~FakeMultiplayerServer();

  // "http://127.0.0.1:<port>/api/".
  std::string root() const;
  std::vector<LocalHttpRequest> requests() const { return http_.requests(); }

  void setOverride(Override override);
  // Something other than the server (a proxy) answers the requests whose target holds the path with a
  // page of its own (status 200, not the server's JSON) while the flag returned stays set; the server
  // answers the others, and those too once the flag is cleared. Replaces any other override.
  std::shared_ptr<bool> putProxyPageBefore(const std::string& path);
  void addUser(const std::string& name, const std::string& password);
  // The id the next issued challenge gets (else "c1", "c2", ...).
  void nameNextChallenge(const std::string& id);
  // A challenge the server holds from the start, as if its challenger had issued it.
  void addChallenge(const ServerChallenge& challenge);
  void setVersionCheck(const std::string& version, uint64_t checksum);
  void setVersionFile(const std::string& version, const std::string& bytes);
  // A copy of the challenge, or nothing.
  std::optional<ServerChallenge> challenge(const std::string& id) const;
  void setState(const std::string& id, const std::string& state);
  // The session ids handed out so far.
  std::vector<std::string> sessions() const;

  // Carries the request out as the server does and gives the answer it would send, for an override that
  // sends that answer late (or not at all) after the server has done what was asked.
  LocalHttpReply carryOut(const LocalHttpRequest& request);
  // Blocks the override's caller (a server thread) until release(), for late replies.
  void waitForRelease() { http_.waitForRelease(); }
  void release() { http_.release(); }
  void stop() { http_.stop(); }

private:
  LocalHttpReply handle(const LocalHttpRequest& request);
  LocalHttpReply answer(const LocalHttpRequest& request);
  std::string challengeJson(const ServerChallenge& challenge) const;
  // The user of the session, or empty.
  std::string userOf(const std::string& session) const;

  mutable std::mutex lock_;
  Override override_;
  std::map<std::string, std::string> passwords_;
  std::map<std::string, std::string> sessions_;
  std::map<std::string, ServerChallenge> challenges_;
  std::vector<std::string> order_;
  std::map<std::string, uint64_t> versionChecks_;
  std::map<std::string, std::string> versionFiles_;
  std::string nextId_;
  int32_t counter_ = 0;
  LocalHttpServer http_;
};

} // namespace testsupport
