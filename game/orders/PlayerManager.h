#pragma once
// Who plays each side of the loaded game: one possible-order list per side, a computer player for
// each side the computer plays (every side in AI test mode), and in a network game which user plays
// which side.

#include "game/orders/PossibleOrders.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace scripting
{
class CommandManager;
}

namespace core
{

// A computer player as the player manager sees it; the AI builds the real ones through the factory.
class ComputerPlayer
{
public:
  virtual ~ComputerPlayer() = default;
  virtual void scenarioLoaded() = 0;
};

class PlayerManager
{
public:
  static constexpr uint32_t NO_SIDE = 0xFFFFFFFF;
  // Builds the computer player of a side on that side's possible-order list.
  using ComputerPlayerFactory =
      std::function<std::unique_ptr<ComputerPlayer>(uint32_t side, orders::PossibleOrders&)>;
  // The user name with which this machine is logged in to the multiplayer service.
  using LoggedInUser = std::function<std::string()>;

  // Registers "toggleAITest".
  PlayerManager(state::EntityManager& store, orders::OrderDispatcher& dispatcher, const staticmodel::Mod& mod,
                const gamerules::CombatFactory& combatFactory, logic::CombatInfo& combatInfo,
                logic::EntityInfo& entityInfo, logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                components::BlueprintManager& blueprints, scripting::CommandManager& commands,
                systems::ReplaySystem& replay, const state::SpawnableManager& spawnables,
                ComputerPlayerFactory makeComputerPlayer, LoggedInUser loggedInUser);
  ~PlayerManager();
  PlayerManager(const PlayerManager&) = delete;
  PlayerManager& operator=(const PlayerManager&) = delete;

  void setUpGame(const staticmodel::World& world, const std::set<uint32_t>& aiSides,
                 const std::map<uint32_t, std::string>& netSides, const std::string& netInstanceId);
  void gameClosed();

  // The local player's side; NO_SIDE when there is none.
  uint32_t localSide() const;
  // Of the sides the users given play (a network game's players, before its game is set up here), the
  // side of the user logged in on this machine, as localSide finds it in the running game; NO_SIDE
  // when that user plays none of them or nobody is logged in.
  uint32_t sideOfLoggedInUser(const std::map<uint32_t, std::string>& users) const;
  orders::PossibleOrders* localPossibleOrders() const;
  orders::PossibleOrders* possibleOrdersOf(uint32_t side) const;
  bool isAISide(uint32_t side) const { return aiPlayers_.contains(side); }
  bool isNetworkGame() const { return !netUsers_.empty(); }
  std::string netUserOfSide(uint32_t side) const;
  const std::string& netInstanceId() const { return netInstanceId_; }
  bool aiTestMode() const { return aiTestMode_; }
  bool hasTestAIPlayer(uint32_t side) const { return testAIPlayers_.contains(side); }
  void toggleAITest();

private:
  template <typename Map> static Map withLoadFactor()
  {
    Map map;
    map.max_load_factor(1.0f);
    return map;
  }
  void addTestAIPlayers();

  std::unordered_map<uint32_t, std::unique_ptr<orders::PossibleOrders>> possibleOrders_ =
      withLoadFactor<std::unordered_map<uint32_t, std::unique_ptr<orders::PossibleOrders>>>();
  state::EntityManager& store_;
  orders::OrderDispatcher& dispatcher_;
  const staticmodel::Mod& mod_;
  const gamerules::CombatFactory& combatFactory_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positions_;
  logic::MoveInfo& moveInfo_;
  scripting::CommandManager& commands_;
  std::unordered_map<uint32_t, std::unique_ptr<ComputerPlayer>> aiPlayers_ =
      withLoadFactor<std::unordered_map<uint32_t, std::unique_ptr<ComputerPlayer>>>();
  std::unordered_map<uint32_t, std::unique_ptr<ComputerPlayer>> testAIPlayers_ =
      withLoadFactor<std::unordered_map<uint32_t, std::unique_ptr<ComputerPlayer>>>();
  std::unordered_map<uint32_t, std::string> netUsers_ =
      withLoadFactor<std::unordered_map<uint32_t, std::string>>();
  components::BlueprintManager& blueprints_;
  systems::ReplaySystem& replay_;
  const state::SpawnableManager& spawnables_;
  bool aiTestMode_ = false;
  const staticmodel::World* world_ = nullptr;
  std::string netInstanceId_;
  ComputerPlayerFactory makeComputerPlayer_;
  LoggedInUser loggedInUser_;
};

} // namespace core
