// A battle between computer sides played headless on the composition root, from a bundled scenario
// or a saved state to the scenario's end: every side is played by the computer player in the
// players' AI test mode, on a clock that follows the simulated time, the simulation is stepped frame
// by frame, and what the battle came to is tallied (units that moved, fired, charged and died on
// each side; the written state at the start of every side's turn).
// Shared by the battle test and its benchmark.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/ChargeOrder.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "game/systems/System.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace battletest
{

inline const std::string RIDGE = "data/scenarios/pack-skirmishes/ridge/state.json";
inline const std::string RIDGE_WORLD = "world.json";
inline const std::string RIDGE_SCRIPT = "scenario.script";

// The in-game window as far as the scenario scripts reach it: it takes every control the scripts
// show, hide or label (the window manager's own headless form has no window open and says so).
class InGameWindow final : public menuui::WindowManager
{
public:
  void setControlText(const std::string& window, const std::string& control, const std::string& text) override
  {
    texts[window + "/" + control] = text;
  }
  void setControlVisibility(const std::string& window, const std::string& control, bool visible) override
  {
    shown[window + "/" + control] = visible;
  }
  std::map<std::string, std::string> texts;
  std::map<std::string, bool> shown;
};

// What one side's units did in a battle: each count is of distinct units.
struct SideTally
{
  std::set<uint32_t> moved;
  std::set<uint32_t> fired;
  std::set<uint32_t> charged;
  std::set<uint32_t> died;
};

// One battle on its own root (a fresh process state for the game).
class ComputerBattle
{
public:
  // The multiplayer client is the root's own headless one unless another is given. With a
  // computer side given, the computer plays that side only (this machine's side of a network game,
  // the other coming over the wire); otherwise it plays every side. The game's windows go to the
  // window manager given, else to a stand-in that records what the scripts show. The placement seed
  // seeds the root's army placement shuffles.
  explicit ComputerBattle(core::Config& config, net::Client* client = nullptr,
                          std::optional<uint32_t> computerSide = std::nullopt,
                          menuui::WindowManager* windows = nullptr, uint32_t placementSeed = 1)
      : root_(config, options(client, computerSide, windows, {}, placementSeed))
  {
  }

  // The same with the game's window manager made by the maker given, over the game's own commands,
  // script methods and timer, as the program makes it.
  ComputerBattle(core::Config& config, net::Client* client, std::optional<uint32_t> computerSide,
                 std::function<std::unique_ptr<menuui::WindowManager>(
                     const staticmodel::Mod&, scripting::CommandManager&, const scripting::QueryManager&,
                     scripting::Timer&)>
                     makeWindows)
      : root_(config, options(client, computerSide, nullptr, std::move(makeWindows)))
  {
  }

  bool isBuilt() const { return root_.isBuilt(); }
  core::GameRoot& root() { return root_; }
  core::GameServices& game() { return root_.game(); }

  // Starts the scenario, or loads the saved state, with every side played by the computer and the
  // rule die in the given state; the set-up chooses the sides' difficulties as the start window does.
  bool start(const std::string& scenarioPath, const std::string& dieState,
             const state::StartSetup& setup = {})
  {
    return begin([&] { return game().startScenario(scenarioPath, setup); }, dieState);
  }
  // Loads a saved game by its name in the saved-games folder, as the session does; with no die
  // state the die stays as the load left it.
  bool resume(const std::string& savedName, const std::string& dieState)
  {
    return begin([&] { return game().loadSavedGame(savedName); }, dieState);
  }
  // Begins the battle through a load of the caller's (a window's button, say), as start and resume
  // do: true when load gives true and the die could be set.
  bool beginThrough(const std::function<bool()>& load, const std::string& dieState)
  {
    return begin(load, dieState);
  }

  // Steps the battle until it is over or maxFrames have run; atTurnStart runs when a side's turn has
  // begun and the battle is idle, with the game turn and the phasing side. True when it is over.
  bool playToEnd(int64_t maxFrames, const std::function<void(int32_t, uint32_t)>& atTurnStart = {})
  {
    for (; frames_ < maxFrames; ++frames_)
    {
      const components::TurnCounterComponent* turn = counter();
      if (turn == nullptr)
      {
        return false;
      }
      if (turn->state == 2)
      {
        return true;
      }
      noteCharges();
      if (turn->state == 1 && isIdle())
      {
        const std::pair<int32_t, uint32_t> now{turn->gameTurn, turn->phasingSide};
        if (now != lastTurn_)
        {
          lastTurn_ = now;
          turnStates.push_back(writeState());
          if (atTurnStart)
          {
            atTurnStart(now.first, now.second);
          }
        }
      }
      game().runFrames(1);
    }
    return counter() != nullptr && counter()->state == 2;
  }

  const components::TurnCounterComponent* counter()
  {
    const auto& map = game().store.componentMap(components::TurnCounter);
    return map.empty() ? nullptr
                       : static_cast<const components::TurnCounterComponent*>(map.begin()->second.get());
  }
  std::string writeState() { return game().stateWriter.text(RIDGE, RIDGE_WORLD, RIDGE_SCRIPT); }
  bool save(const std::string& path)
  {
    return game().stateWriter.write(path, RIDGE, RIDGE_WORLD, RIDGE_SCRIPT, false);
  }

  int64_t frames() const { return frames_; }

  // The written state at the start of every side's turn, in order.
  std::vector<std::string> turnStates;
  std::map<uint32_t, SideTally> tally;

private:
  core::GameRootOptions options(net::Client* client, std::optional<uint32_t> computerSide,
                                menuui::WindowManager* windows,
                                decltype(core::GameRootOptions::makeWindows) makeWindows = {},
                                uint32_t placementSeed = 1)
  {
    core::GameRootOptions options;
    options.placementSeed = placementSeed;
    options.client = client;
    options.makeWindows = std::move(makeWindows);
    options.windows = windows != nullptr ? windows : options.makeWindows ? nullptr : &window_;
    // The computer players' turns last and their thinking is timed in simulated time: every frame
    // run is one step's length, as the battle screen shows one step a frame at the normal speed.
    options.computerPlayerClock = [this]
    { return static_cast<int64_t>(static_cast<double>(frames_) * systems::STEP_LENGTH * 1000.0); };
    if (computerSide.has_value())
    {
      // The computer player's library as the root builds it, for the one side only.
      options.computerPlayers = [this, computerSide, clock = options.computerPlayerClock](
                                    uint32_t side,
                                    orders::PossibleOrders& list) -> std::unique_ptr<core::ComputerPlayer>
      {
        if (side != *computerSide)
        {
          return nullptr;
        }
        core::GameServices& g = game();
        ai::AIPlayerServices services{
            g.store,         g.events,      g.mod,         [&g] { return g.world(); },
            g.combatFactory, g.combatInfo,  g.entityInfo,  g.positions,
            g.moveInfo,      g.timer,       g.regionCache, g.blueprints,
            g.pathFinder,    g.replaySystem};
        services.clock = clock;
        return ai::makeComputerPlayerFactory(services)(side, list);
      };
    }
    return options;
  }

  bool begin(const std::function<bool()>& load, const std::string& dieState)
  {
    if (!isBuilt())
    {
      return false;
    }
    game().players.toggleAITest();
    game().events.subscribeAll([this](const scripting::EventData* event) { count(*event); });
    return load() && (dieState.empty() || game().die.restoreStateText(dieState));
  }

  // No action runs, the last one has completed (so that the computer players have heard of it) and
  // no order waits in a tree.
  bool isIdle()
  {
    if (!settled_ || !counter()->actingEntities.empty())
    {
      return false;
    }
    for (const auto& [entity, component] : game().store.componentMap(components::BehaviourTree))
    {
      if (static_cast<const components::BehaviourTreeComponent&>(*component).order != nullptr)
      {
        return false;
      }
    }
    return true;
  }

  std::optional<uint32_t> sideOf(uint32_t entity)
  {
    for (const uint32_t candidate : {entity, game().entityInfo.partOwner(entity)})
    {
      const auto* allegiance = static_cast<const components::AllegianceComponent*>(
          game().store.getComponent(candidate, components::Allegiance));
      if (allegiance != nullptr && game().store.getComponent(candidate, components::HitPoints) != nullptr)
      {
        return allegiance->side;
      }
    }
    return std::nullopt;
  }

  void note(uint32_t entity, std::set<uint32_t> SideTally::*what)
  {
    if (const std::optional<uint32_t> side = sideOf(entity))
    {
      (tally[*side].*what).insert(entity);
    }
  }

  void count(const scripting::EventData& event)
  {
    namespace ev = scripting::events;
    switch (event.event)
    {
    case ev::ActionStarted:
      settled_ = false;
      break;
    case ev::ActionCompleted:
      settled_ = true;
      break;
    case ev::ChangeHexes:
      note(static_cast<const scripting::EventDataUII&>(event).arg0, &SideTally::moved);
      break;
    case ev::Fire:
      note(game().entityInfo.partOwner(static_cast<const scripting::EventDataFire&>(event).attackerID),
           &SideTally::fired);
      break;
    case ev::EntityWillBeDestroyed:
      note(static_cast<const scripting::EventDataUU&>(event).arg0, &SideTally::died);
      break;
    default:
      break;
    }
  }

  // A charge is seen in the tree of the unit that carries it out, whoever gave it.
  void noteCharges()
  {
    for (const auto& [entity, component] : game().store.componentMap(components::BehaviourTree))
    {
      const auto& tree = static_cast<const components::BehaviourTreeComponent&>(*component);
      if (tree.order != nullptr && tree.order->type() == orders::Charge)
      {
        note(entity, &SideTally::charged);
      }
    }
  }

  InGameWindow window_;
  int64_t frames_ = 0;
  // No action has started since the last one completed; a loaded game starts settled.
  bool settled_ = true;
  core::GameRoot root_;
  std::pair<int32_t, uint32_t> lastTurn_{-1, 0};
};

// Both sides played by the computer, side 0 at the first difficulty and side 1 at the second, as the
// start window sets them.
inline state::StartSetup computerSides(components::AIDifficulty first, components::AIDifficulty second)
{
  state::StartSetup setup;
  setup.aiSides = {0u, 1u};
  setup.aiDifficulties = {{0u, static_cast<uint32_t>(first)}, {1u, static_cast<uint32_t>(second)}};
  return setup;
}

// The die of the battles the root's tests play through, and a step cap that reaches well past
// their ends.
// Puts a unit on the hex's centre, as if it had marched there.
inline void placeOnHexCentre(core::GameServices& game, uint32_t unit, int32_t hex)
{
  auto* position =
      static_cast<components::PositionComponent*>(game.store.getComponent(unit, components::Position));
  ASSERT_NE(position, nullptr);
  const engine::Vector2F centre = game.world()->hexAt(hex)->getPosition();
  position->position.x = centre.x;
  position->position.y = centre.y;
  game.positions.invalidateOccupancy();
  ASSERT_EQ(game.positions.hexIndexOfEntity(unit), hex);
}

inline const std::string DIE = "20261214";
inline constexpr int64_t FRAME_CAP = 400000;

} // namespace battletest
