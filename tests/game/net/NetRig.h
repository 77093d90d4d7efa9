// A multiplayer client against a fake server of its own on 127.0.0.1, over the bundled sample mod
// (whose scenarios the challenges name), with a writable folder, the log lines, and the frame timer
// the client paces its step batches on.
#pragma once

#include "engine/foundation/network/HttpClient.h"
#include "game/net/Client.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/CampaignList.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/KeptTurnRecord.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>

namespace nettest
{

// A reply of the server with that status and body.
inline testsupport::LocalHttpReply reply(int status, const std::string& body)
{
  testsupport::LocalHttpReply made;
  made.status = status;
  made.body = body;
  return made;
}

// A record of the first version (see testsupport::firstVersionRecord) with one step, 11, of the bytes
// "abc".
inline std::string firstVersionRecord(const std::string& user, int32_t phasingSlot, int32_t turn,
                                      const std::string& state)
{
  return testsupport::firstVersionRecord(user, phasingSlot, turn, state, {{11, "abc"}});
}

inline const std::string RIDGE_PATH = "scenarios/pack-skirmishes/ridge/state.json";

class NetRig : public ::testing::Test
{
protected:
  void SetUp() override
  {
    engine::Director::singleton();
    files->assignSearchDirectories({bundle() + "art/", bundle()});
    client.setServerRoot(server.root());
    server.addUser("ann", "ann-secret-1");
    server.addUser("bob", "bob-secret-2");
  }

  static std::string bundle() { return std::string(TARVEL_BUNDLE_DIR) + "/"; }

  // Hands replies to the client until no request of it is under way.
  bool settle(net::Client& which)
  {
    return enginetest::pumpMainThreadUntil([&] { return !which.hasRequestInFlight(); });
  }
  bool settle() { return settle(client); }
  // Runs frames of the client's timer, settling the replies after each.
  void frames(int32_t count)
  {
    for (int32_t i = 0; i < count; ++i)
    {
      timer.tickFrame();
      settle();
    }
  }

  bool logIn(net::Client& which, const std::string& user, const std::string& password)
  {
    bool success = false;
    which.logIn(user, password, version, [&](bool ok, bool) { success = ok; });
    return settle(which) && success;
  }

  // The requests the server saw whose target begins with the path after "/api/".
  std::vector<testsupport::LocalHttpRequest> requestsTo(const std::string& path) const
  {
    std::vector<testsupport::LocalHttpRequest> found;
    for (const testsupport::LocalHttpRequest& request : server.requests())
    {
      if (request.target.rfind("/api/" + path, 0) == 0)
      {
        found.push_back(request);
      }
    }
    return found;
  }

  testsupport::LogLines log;
  testsupport::ScopedEnv bundleVariable{"BUNDLE_DIR", bundle()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  testsupport::FakeMultiplayerServer server;
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::Timer timer{commands};
  staticmodel::CampaignList campaigns;
  net::ChallengeStore store{campaigns};
  z2d::utils::VersionNumber version{1, 3, 0};
  net::Client client{store, timer, "tarvel-skirmish", version};
};

} // namespace nettest
