/*
 * Holds what a running game needs for each side: its list of possible orders, its computer player
 * if it has one, and its user in a network game. setUpGame fills these from the store's sides, and
 * gameClosed empties them again. The lists come first and go last, because computer players are
 * built on them. The dispatcher is given this object so that it can find the list that judges an
 * outside order. Test computer players are kept apart from the regular ones, so switching the test
 * mode off removes only them.
 */
#include "game/orders/PlayerManager.h"

#include "game/core/log/Logger.h"
#include "game/orders/OrderDispatcher.h"
#include "game/orders/UnitState.h"
#include "game/scripting/CommandManager.h"
#include "game/state/EntityManager.h"

namespace core
{

PlayerManager::PlayerManager(state::EntityManager& store, orders::OrderDispatcher& dispatcher,
                             const staticmodel::Mod& mod, const gamerules::CombatFactory& combatFactory,
                             logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                             logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                             components::BlueprintManager& blueprints, scripting::CommandManager& commands,
                             systems::ReplaySystem& replay, const state::SpawnableManager& spawnables,
                             ComputerPlayerFactory makeComputerPlayer, LoggedInUser loggedInUser)
    : store_(store), dispatcher_(dispatcher), mod_(mod), combatFactory_(combatFactory),
      combatInfo_(combatInfo), entityInfo_(entityInfo), positions_(positions), moveInfo_(moveInfo),
      commands_(commands), blueprints_(blueprints), replay_(replay), spawnables_(spawnables),
      makeComputerPlayer_(std::move(makeComputerPlayer)), loggedInUser_(std::move(loggedInUser))
{
  commands_.registerCommand(
      "toggleAITest", [this] { toggleAITest(); }, "", this);
  // Orders from a peer or a replay are judged by the sides' lists kept here.
  dispatcher_.assignPlayers(this);
}

PlayerManager::~PlayerManager()
{
  // The dispatcher and the command both hold a pointer to this object, so both must let go of it
  // before it is gone.
  dispatcher_.assignPlayers(nullptr);
  commands_.removeCommand("toggleAITest");
}

void PlayerManager::setUpGame(const staticmodel::World& world, const std::set<uint32_t>& aiSides,
                              const std::map<uint32_t, std::string>& netSides,
                              const std::string& netInstanceId)
{
  // Only the address is kept, here and in the call below, so the world must stay alive until
  // gameClosed.
  world_ = &world;
  dispatcher_.assignWorld(&world);
  netInstanceId_ = netInstanceId;
  for (const auto& [side, component] : store_.componentMap(components::Side))
  {
    // A list that already exists is kept: a computer player may have been built on it, and
    // replacing it would destroy the object that player was given.
    if (!possibleOrders_.contains(side))
    {
      possibleOrders_.emplace(side, std::make_unique<orders::PossibleOrders>(
                                        side, store_, mod_, world, dispatcher_, combatFactory_, combatInfo_,
                                        entityInfo_, positions_, moveInfo_, replay_, spawnables_, blueprints_,
                                        *this));
    }
  }
  for (const auto& [side, user] : netSides)
  {
    // emplace does not overwrite, so a side that already has a user keeps that user.
    netUsers_.emplace(side, user);
  }
  for (const uint32_t side : aiSides)
  {
    const auto list = possibleOrders_.find(side);
    if (list == possibleOrders_.end())
    {
      logger_log(LOG_LEVEL_WARNING, "Have AI difficulty for player %d, but no such player",
                 static_cast<int>(side));
      continue;
    }
    if (!aiPlayers_.contains(side) && makeComputerPlayer_)
    {
      // The factory may return nothing; the side then simply has no computer player.
      if (auto player = makeComputerPlayer_(side, *list->second))
      {
        aiPlayers_.emplace(side, std::move(player));
      }
    }
  }
  for (auto& [side, player] : aiPlayers_)
  {
    player->scenarioLoaded();
  }
  if (aiTestMode_)
  {
    addTestAIPlayers();
  }
}

void PlayerManager::addTestAIPlayers()
{
  // In a network game the other sides are played on their own machines: orders given for them here
  // would reach no one and part this machine's game from theirs. A machine that plays no side of it
  // (no user of the game is logged in) still has the computer play them all.
  const uint32_t onlySide = netUsers_.empty() ? NO_SIDE : localSide();
  // With users a on side 1 and b on side 2, and b logged in here, only side 2 gets a test player.
  // This needs netUsers_ to be filled, which setUpGame does beforehand.
  for (const auto& [side, component] : store_.componentMap(components::Side))
  {
    const auto list = possibleOrders_.find(side);
    if (aiPlayers_.contains(side) || testAIPlayers_.contains(side) || list == possibleOrders_.end() ||
        !makeComputerPlayer_ || (onlySide != NO_SIDE && side != onlySide))
    {
      continue;
    }
    if (auto player = makeComputerPlayer_(side, *list->second))
    {
      testAIPlayers_.emplace(side, std::move(player));
    }
  }
  for (auto& [side, player] : testAIPlayers_)
  {
    player->scenarioLoaded();
  }
}

void PlayerManager::toggleAITest()
{
  aiTestMode_ = !aiTestMode_;
  // Without a game only the flag changes; setUpGame reads it later and adds the test players then.
  if (world_ == nullptr)
  {
    return;
  }
  if (aiTestMode_)
  {
    addTestAIPlayers();
  }
  else
  {
    testAIPlayers_.clear();
  }
}

void PlayerManager::gameClosed()
{
  // From here on toggleAITest only flips its flag. The flag itself is not reset, so a test mode
  // left on applies to the next game too.
  world_ = nullptr;
  // The computer players are built on the lists: they go first.
  aiPlayers_.clear();
  testAIPlayers_.clear();
  possibleOrders_.clear();
  netUsers_.clear();
  dispatcher_.clearWorld();
}

namespace
{

// The side the user plays among the sides and their users; NO_SIDE for no user or none of theirs.
template <typename Users> uint32_t sideOfUser(const Users& users, const std::string& user)
{
  // Without this test, having no user logged in would match a side whose user name is empty.
  if (user.empty())
  {
    return PlayerManager::NO_SIDE;
  }
  for (const auto& [side, name] : users)
  {
    if (name == user)
    {
      return side;
    }
  }
  return PlayerManager::NO_SIDE;
}

} // namespace

// The answer comes from the first case that fits: with computer players, a side that has none;
// without network users, the side whose phase it is; otherwise the logged-in user's side. In the
// second case it changes as the turn passes, so callers should ask again and not store it. Test
// players do not count as computer players here.
uint32_t PlayerManager::localSide() const
{
  if (!aiPlayers_.empty())
  {
    uint32_t local = NO_SIDE;
    // With sides 1 and 2 and a computer player on 2, this gives 1. If every side has one, local
    // stays NO_SIDE; if several have none, the last one visited is taken.
    for (const auto& [side, list] : possibleOrders_)
    {
      if (!aiPlayers_.contains(side))
      {
        local = side;
      }
    }
    return local;
  }
  if (netUsers_.empty())
  {
    const components::TurnCounterComponent* counter = orders::findTurnCounter(store_);
    return counter != nullptr && possibleOrders_.contains(counter->phasingSide) ? counter->phasingSide
                                                                                : NO_SIDE;
  }
  return sideOfUser(netUsers_, loggedInUser_ ? loggedInUser_() : std::string());
}

// If a user appears for several sides, the lowest side number wins, because the map is walked in
// key order: 1 and 3 give 1.
uint32_t PlayerManager::sideOfLoggedInUser(const std::map<uint32_t, std::string>& users) const
{
  return sideOfUser(users, loggedInUser_ ? loggedInUser_() : std::string());
}

// The list stays owned by this object, so the pointer is good only until gameClosed. A side
// without a list gives null.
orders::PossibleOrders* PlayerManager::possibleOrdersOf(uint32_t side) const
{
  const auto list = possibleOrders_.find(side);
  return list == possibleOrders_.end() ? nullptr : list->second.get();
}

orders::PossibleOrders* PlayerManager::localPossibleOrders() const
{
  return possibleOrdersOf(localSide());
}

std::string PlayerManager::netUserOfSide(uint32_t side) const
{
  const auto user = netUsers_.find(side);
  return user == netUsers_.end() ? std::string() : user->second;
}

} // namespace core
