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

// The bytes a record of the first version held (no position of the turn), integers little-endian: the
// user's turn handing the game to the slot at the turn number with that state, its step index 11, and one
// step, 11, of the bytes "abc".
inline std::string firstVersionRecord(const std::string& user, int32_t phasingSlot, int32_t turn,
                                      const std::string& state)
{
  const auto put = [](std::string& out, uint32_t value, int bytes)
  {
    for (int i = 0; i < bytes; ++i)
    {
      out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
  };
  std::string out = "TVUN";
  out.push_back(1);
  put(out, static_cast<uint32_t>(user.size()), 2);
  out += user;
  out.push_back(1);
  put(out, static_cast<uint32_t>(phasingSlot), 4);
  put(out, static_cast<uint32_t>(turn), 4);
  put(out, static_cast<uint32_t>(-1), 4);
  out.push_back(0);
  put(out, 11, 4);
  put(out, static_cast<uint32_t>(state.size()), 4);
  out += state;
  put(out, 1, 4);
  put(out, 11, 4);
  put(out, 3, 2);
  out += "abc";
  return out;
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
