#pragma once
// The node interface of behaviour trees, the statuses a tick returns and the fixed node-type table.
// A tree is built once from its file and shared by every entity that runs it, so nodes keep no
// per-entity state: what an entity has reached lives in its BehaviourTree component.

#include <array>
#include <bitset>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace components
{
class BehaviourTreeComponent;
}

namespace scripting
{
struct EventData;
}

namespace behaviours
{

struct BehaviourContext;

enum class NodeStatus : int32_t
{
  NotApplicable = 0, // does not apply now: a sequence stops, a priority selector tries the next child
  Running = 1,       // busy; wants to be ticked again
  Succeeded = 2,     // has done its work in this tick
  Failed = 3
};

// The node types; the names are the "type" texts of tree files, and the numbers key per-entity
// action records and index the tree's node-type set.
enum NodeType : uint32_t
{
  Priority = 0,
  Sequence = 1,
  HaveOrder = 2,
  AttackingWithTurret = 3,
  Pathfind = 4,
  PathMove = 5,
  EndTurn = 6,
  FaceTarget = 7,
  AimTurret = 8,
  RangedAttack = 9,
  StartGame = 10,
  Morph = 11,
  BombingRun = 12,
  LeaveGame = 13,
  FaceAttacker = 14,
  CloseAttack = 15,
  AdvanceOrRecoil = 16,
  SetBack = 17,
  GoUnformed = 18,
  Rout = 19,
  ImpactSupportShooting = 20,
  Load = 21,
  AutoReform = 22,
  PathFly = 23,
  UnloadAndLeave = 24,
  ReturnAndLoad = 25,
  Script = 26,
  RemoveByAir = 27,
  Crash = 28,
  PointsDetermination = 29,
  Join = 30,
  Unjoin = 31,
  Rally = 32,
  ForceMarchRoll = 33,
  PostForceMarchRoll = 34,
  PreGameDeployment = 35,
  Deployment = 36,
  GoDisrupted = 37,
  DoorOpenClose = 38,
  FaceShore = 39,
  Resign = 40,
  COUNT = 41
};

inline constexpr std::array<std::string_view, COUNT + 1> kNodeTypeNames = {
    "Priority",
    "Sequence",
    "HaveOrder",
    "AttackingWithTurret",
    "Pathfind",
    "PathMove",
    "EndTurn",
    "FaceTarget",
    "AimTurret",
    "RangedAttack",
    "StartGame",
    "Morph",
    "BombingRun",
    "LeaveGame",
    "FaceAttacker",
    "CloseAttack",
    "AdvanceOrRecoil",
    "SetBack",
    "GoUnformed",
    "Rout",
    "ImpactSupportShooting",
    "Load",
    "AutoReform",
    "PathFly",
    "UnloadAndLeave",
    "ReturnAndLoad",
    "Script",
    "RemoveByAir",
    "Crash",
    "PointsDetermination",
    "Join",
    "Unjoin",
    "Rally",
    "ForceMarchRoll",
    "PostForceMarchRoll",
    "PreGameDeployment",
    "Deployment",
    "GoDisrupted",
    "DoorOpenClose",
    "FaceShore",
    "Resign",
    "COUNT",
};

// The type's name for 0-41 ("COUNT" for 41); "[Unknown NodeType]" for a larger number.
inline std::string_view nodeTypeName(uint32_t type)
{
  return type <= COUNT ? kNodeTypeNames[type] : "[Unknown NodeType]";
}

// One bit per node type 0-40.
using NodeTypeSet = std::bitset<COUNT>;

// An entity id that no entity has: the selectors trace the nodes this entity runs, so setting it to
// a real id while debugging shows its decisions in the log.
inline constexpr uint32_t kWatchedEntity = 0xFFFFFFFF;

class BehaviourNode
{
public:
  explicit BehaviourNode(uint32_t id) : id_(id) {}
  // Trees own their nodes and free them with the library that built them.
  virtual ~BehaviourNode() = default;
  BehaviourNode(const BehaviourNode&) = delete;
  BehaviourNode& operator=(const BehaviourNode&) = delete;

  // Appends a child; leaves ignore it.
  virtual void addChild(BehaviourNode* child) { (void)child; }
  // The child list; null for leaves.
  virtual const std::vector<BehaviourNode*>* children() const { return nullptr; }
  virtual uint32_t nodeType() const = 0;
  // Adds the indexes of the game events this node reacts to.
  virtual void collectEvents(std::set<int32_t>& events) const { (void)events; }
  virtual NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                          uint32_t entity, float dt) const = 0;
  // The node's preorder number within its tree file.
  virtual uint32_t nodeId() const { return id_; }
  // True when the node is this one or lies in this node's subtree.
  virtual bool contains(const BehaviourNode* node) const
  {
    (void)node;
    return false;
  }
  // Sets the bit of this node's type; selectors forward to their children instead.
  virtual void collectNodeTypes(NodeTypeSet& types) const
  {
    if (nodeType() < COUNT)
    {
      types.set(nodeType());
    }
  }
  // Reacts to a raised game event for one entity.
  virtual void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                           BehaviourContext& context, uint32_t entity) const
  {
    (void)event;
    (void)component;
    (void)context;
    (void)entity;
  }

private:
  uint32_t id_;
};

} // namespace behaviours
