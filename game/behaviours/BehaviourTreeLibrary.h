#pragma once
// Loads behaviour trees from the mod's data/behaviours/<name>.json the first time an entity names
// them, builds their nodes and keeps them for the program's run; every entity naming a tree shares
// the one instance. Also keeps the union of the events that any loaded tree reacts to.

#include "game/behaviours/BehaviourTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <rapidjson/fwd.h>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace components
{
class BlueprintManager;
}

namespace systems
{
class ReplaySystem;
}

namespace staticmodel
{
class Mod;
class WeaponSpecManager;
} // namespace staticmodel

namespace scripting
{
class EventManager;
}

namespace state
{
class EntityManager;
class Spawner;
} // namespace state

namespace logic
{
class CombatInfo;
}

namespace gameui
{
class EventLogView;
}

namespace gamerules
{
class Die;
}

namespace core
{
class PlayerManager;
}

namespace behaviours
{

class BehaviourTreeLibrary
{
public:
  // The services that node kinds are built with. The replay system, the combat queries, the spawner
  // and the event log view may be null until those subsystems are wired in.
  BehaviourTreeLibrary(components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                       const staticmodel::Mod& mod, scripting::EventManager& events,
                       staticmodel::WeaponSpecManager& weapons, state::EntityManager& entities,
                       logic::CombatInfo* combatInfo, state::Spawner* spawner, gameui::EventLogView* eventLog,
                       gamerules::Die& die);
  ~BehaviourTreeLibrary();
  BehaviourTreeLibrary(const BehaviourTreeLibrary&) = delete;
  BehaviourTreeLibrary& operator=(const BehaviourTreeLibrary&) = delete;

  // Set once the player manager exists, before any tree is loaded.
  void setPlayerManager(core::PlayerManager* players) { players_ = players; }

  // The tree of that name, loaded on first request; null when it cannot be loaded. A failure is
  // remembered: the file is not read again.
  const BehaviourTree* tree(const std::string& name);
  // Builds the tree of a parsed tree file, uncached; null, with a log line, when the document yields
  // no tree or its nodes nest deeper than the one nesting depth of outside data.
  std::unique_ptr<BehaviourTree> buildTree(const rapidjson::Value& document, const std::string& name);
  // True when some loaded tree reacts to the event.
  bool handlesEvent(int32_t event) const { return events_.count(event) != 0; }
  const std::set<int32_t>& events() const { return events_; }

private:
  using NodeList = std::vector<std::unique_ptr<BehaviourNode>>;

  std::unique_ptr<BehaviourTree> load(const std::string& name);
  // Builds the node of one node object and its subtree; null when the object yields no node. depth
  // counts the object's own level; tooDeep is set, and the subtree left out, past the nesting depth.
  BehaviourNode* buildNode(const rapidjson::Value& object, uint32_t& counter, NodeList& nodes,
                           const std::string& treeName, std::size_t depth, bool& tooDeep);
  // The node of a type that this build knows; null for a kind that is not built.
  std::unique_ptr<BehaviourNode> makeNode(uint32_t type, uint32_t id, const rapidjson::Value& object,
                                          const std::string& treeName);

  std::unordered_map<std::string, std::unique_ptr<BehaviourTree>> cache_;
  components::BlueprintManager& blueprints_;
  systems::ReplaySystem* replay_;
  const staticmodel::Mod& mod_;
  scripting::EventManager& eventManager_;
  staticmodel::WeaponSpecManager& weapons_;
  state::EntityManager& entities_;
  logic::CombatInfo* combatInfo_;
  state::Spawner* spawner_;
  gameui::EventLogView* eventLog_;
  gamerules::Die& die_;
  core::PlayerManager* players_ = nullptr;
  std::set<int32_t> events_;
};

} // namespace behaviours
