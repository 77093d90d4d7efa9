// One machine of a network game in a headless test: its multiplayer client, the frame timer that paces
// the client's batches, and the waits that let the client's replies come in while a battle runs.
#pragma once

#include "game/net/Client.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/Mod.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/shell/ComputerBattle.h"

#include <functional>
#include <string>
#include <vector>

namespace battletest
{

// The multiplayer client, noting the index of every step this machine plays and queues to be sent.
class NotingClient : public net::Client
{
public:
  using net::Client::Client;
  void queueOutgoingStep(const orders::Order& order, int32_t stepIndex) override
  {
    played.push_back(stepIndex);
    net::Client::queueOutgoingStep(order, stepIndex);
  }
  std::vector<int32_t> played;
};

struct Station
{
  Station(const staticmodel::Mod& mod, const std::string& root)
      : store(mod.campaigns()), client(store, timer, mod.multiplayerProduct(), mod.multiplayerVersion())
  {
    client.setServerRoot(root);
  }
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::Timer timer{commands};
  net::ChallengeStore store;
  NotingClient client;
};

// Waits until the client has no request under way; false when the wait ran out.
inline bool settle(net::Client& client)
{
  return enginetest::pumpMainThreadUntil([&] { return !client.hasRequestInFlight(); });
}
inline bool settle(Station& station)
{
  return settle(station.client);
}

// Downloads the game's state as the lobby does, from the My Turn list or the Opponent's Turn one; the
// name of the file, empty on a failure. A game whose turn waits to leave opens on that turn a frame
// later, as a reply comes: the client's timer runs until the state is there.
inline std::string download(net::Client& client, scripting::Timer& timer, bool myTurn)
{
  client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
  if (!settle(client) || client.playingChallengeCount(myTurn) != 1u)
  {
    return "";
  }
  std::string name;
  bool answered = false;
  client.downloadState(*client.playingChallenge(myTurn, 0),
                       [&](const std::string& file)
                       {
                         name = file;
                         answered = true;
                       });
  for (int frame = 0; frame < 10 && !answered; ++frame)
  {
    if (!settle(client))
    {
      return "";
    }
    timer.tickFrame();
  }
  return settle(client) ? name : "";
}
inline std::string download(Station& station, bool myTurn)
{
  return download(station.client, station.timer, myTurn);
}

// Runs the battle frame by frame, its client's timer and replies with it, until done says so; false
// when the frame cap or a wait for a reply ran out first, or the battle ended (its frames stop counting
// then, so the cap would never come).
inline bool runUntil(ComputerBattle& battle, Station& station, const std::function<bool()>& done,
                     int64_t frameCap = 60000)
{
  while (!done())
  {
    if (battle.frames() >= frameCap)
    {
      return false;
    }
    if (battle.playToEnd(battle.frames() + 1) && !done())
    {
      ADD_FAILURE() << "the battle ended after " << battle.frames() << " steps while it was waited on";
      return false;
    }
    station.timer.tickFrame();
    if (!settle(station))
    {
      return false;
    }
  }
  return true;
}

} // namespace battletest
