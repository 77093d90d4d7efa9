// A battle between computer sides played headless on the composition root, from a bundled scenario
// or a saved state to the scenario's end: every side is played in the players' AI test mode, the
// simulation is stepped frame by frame, and what the battle came to is tallied (units that moved,
// fired, charged and died on each side; the written state at the start of every side's turn).
// Shared by the battle test and its benchmark.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/shell/GameRoot.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/Hex.h"

#include <cstdint>
#include <functional>
#include <limits>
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

// A side played by a plain deterministic rule through its own order list and the issue gate, as a
// person would play it: each unit in ascending id fires if it can, else charges, else fights, else
// marches to the hex of its list nearest the enemy; a unit gets at most two orders a turn; then the
// side ends its turn.
class ScriptedSide final : public core::ComputerPlayer
{
public:
  ScriptedSide(uint32_t side, orders::PossibleOrders& list, core::GameServices*& game)
      : side_(side), list_(list), game_(game)
  {
  }
  void scenarioLoaded() override { given_.clear(); }

  // Gives one order; false when the side had no order to give, not even EndTurn.
  bool play()
  {
    std::set<uint32_t> units;
    list_.collectUnitsWithOrders(units, false);
    for (const uint32_t unit : units)
    {
      if (given_[unit] >= 2)
      {
        continue;
      }
      list_.selectEntity(unit);
      std::shared_ptr<orders::Order> chosen = choose(unit);
      list_.clearSelection();
      if (chosen != nullptr)
      {
        ++given_[unit];
        list_.issueOrder(chosen);
        return true;
      }
      given_[unit] = 2;
    }
    list_.clearSelection();
    for (const auto& entry : list_.orders())
    {
      if (entry->order->type() == orders::EndTurn)
      {
        given_.clear();
        list_.issueOrder(entry->order);
        return true;
      }
    }
    return false;
  }

private:
  std::shared_ptr<orders::Order> choose(uint32_t unit) const
  {
    for (const int32_t wanted : {orders::RangedAttack, orders::Charge, orders::Melee})
    {
      for (const auto& entry : list_.orders())
      {
        if (entry->order->type() == wanted)
        {
          return entry->order;
        }
      }
    }
    const staticmodel::World& world = *game_->world();
    const int32_t here = game_->positions.hexIndexOfEntity(unit);
    int32_t best = nearestEnemy(world.hexAt(here));
    std::shared_ptr<orders::Order> chosen;
    for (const auto& entry : list_.orders())
    {
      if (entry->order->type() != orders::Move)
      {
        continue;
      }
      const auto& move = static_cast<const orders::MoveOrder&>(*entry->order);
      const int32_t distance = nearestEnemy(world.hexAt(move.destinationHex()));
      if (!move.isForceMarch() && distance < best)
      {
        best = distance;
        chosen = entry->order;
      }
    }
    return chosen;
  }

  // The distance from the hex to the nearest enemy unit on the map.
  int32_t nearestEnemy(const staticmodel::Hex* from) const
  {
    int32_t nearest = std::numeric_limits<int32_t>::max();
    if (from == nullptr)
    {
      return nearest;
    }
    for (const auto& [entity, component] : game_->store.componentMap(components::Allegiance))
    {
      const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
      const staticmodel::Hex* hex = game_->positions.hexOfEntity(entity);
      if (allegiance.side == side_ || hex == nullptr ||
          game_->store.getComponent(entity, components::HitPoints) == nullptr)
      {
        continue;
      }
      nearest = std::min(nearest, from->distanceTo(hex));
    }
    return nearest;
  }

  uint32_t side_;
  orders::PossibleOrders& list_;
  core::GameServices*& game_;
  std::map<uint32_t, int32_t> given_;
};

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
  // The multiplayer client is the root's own headless one unless another is given.
  explicit ComputerBattle(core::Config& config, net::Client* client = nullptr)
      : root_(config, options(client))
  {
  }

  bool isBuilt() const { return root_.isBuilt(); }
  core::GameServices& game() { return root_.game(); }

  // Starts the scenario, or loads the saved state, with every side played by the computer and the
  // rule die in the given state.
  bool start(const std::string& scenarioPath, const std::string& dieState)
  {
    return begin([&] { return game().startScenario(scenarioPath); }, dieState);
  }
  // Loads a saved game by its name in the saved-games folder, as the session does; with no die
  // state the die stays as the load left it.
  bool resume(const std::string& savedName, const std::string& dieState)
  {
    return begin([&] { return game().loadSavedGame(savedName); }, dieState);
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
          seeEverything();
          turnStates.push_back(writeState());
          if (atTurnStart)
          {
            atTurnStart(now.first, now.second);
          }
        }
        const auto player = scripted_.find(turn->phasingSide);
        if (player != scripted_.end() && !player->second->play())
        {
          stalled = true;
          return false;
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
  bool stalled = false;

private:
  core::GameRootOptions options(net::Client* client)
  {
    core::GameRootOptions options;
    options.client = client;
    options.windows = &window_;
    options.computerPlayers = [this](uint32_t side, orders::PossibleOrders& list)
    {
      auto player = std::make_unique<ScriptedSide>(side, list, services_);
      scripted_[side] = player.get();
      return player;
    };
    return options;
  }

  bool begin(const std::function<bool()>& load, const std::string& dieState)
  {
    if (!isBuilt())
    {
      return false;
    }
    services_ = &game();
    game().players.toggleAITest();
    game().events.subscribeAll([this](const scripting::EventData* event) { count(*event); });
    return load() && (dieState.empty() || game().die.restoreStateText(dieState));
  }

  // No action runs and no order waits in a tree.
  bool isIdle()
  {
    if (!counter()->actingEntities.empty())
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

  // The side's sight is not computed by any system of the root yet: every side sees the whole field.
  void seeEverything()
  {
    for (const auto& [side, component] : game().store.componentMap(components::Side))
    {
      auto& visible = static_cast<components::SideComponent&>(*component).visibleHexes;
      visible.assign(visible.size(), true);
    }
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
  core::GameServices* services_ = nullptr;
  std::map<uint32_t, ScriptedSide*> scripted_;
  core::GameRoot root_;
  int64_t frames_ = 0;
  std::pair<int32_t, uint32_t> lastTurn_{-1, 0};
};

} // namespace battletest
