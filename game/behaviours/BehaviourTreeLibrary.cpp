/*
 * Loads behaviour trees by name from JSON, builds their nodes and keeps the results for sharing. A
 * request goes from tree() through load() to buildTree(), which calls buildNode() recursively;
 * makeNode() picks the class for each node and hands it the services the library holds. One
 * counter runs through a whole tree file, so the order in which nodes are built fixes their ids. A
 * damaged file gives a null tree, while many smaller faults only drop or replace a node.
 */
#include "game/behaviours/BehaviourTreeLibrary.h"

#include "engine/foundation/NestingLimit.h"
#include "game/behaviours/AdvanceOrRecoilAction.h"
#include "game/behaviours/AirSupportActions.h"
#include "game/behaviours/CloseAttackAction.h"
#include "game/behaviours/EndTurnAction.h"
#include "game/behaviours/FacingActions.h"
#include "game/behaviours/GameFlowActions.h"
#include "game/behaviours/HaveOrderCondition.h"
#include "game/behaviours/ImpactSupportShootingAction.h"
#include "game/behaviours/LoadActions.h"
#include "game/behaviours/MoraleActions.h"
#include "game/behaviours/MorphAction.h"
#include "game/behaviours/OrganisationActions.h"
#include "game/behaviours/PathFlyAction.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/behaviours/PathfindAction.h"
#include "game/behaviours/PrioritySelector.h"
#include "game/behaviours/RangedAttackAction.h"
#include "game/behaviours/RoutActions.h"
#include "game/behaviours/SequenceSelector.h"
#include "game/behaviours/SetBackAction.h"
#include "game/core/log/Logger.h"
#include "game/orders/Order.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"

#include <rapidjson/document.h>
#include <string_view>

namespace behaviours
{

namespace
{

// An optional bool key; a missing key, or one of another JSON type, gives the default.
bool optionalBool(const rapidjson::Value& object, const char* key, bool fallback)
{
  const auto member = object.FindMember(key);
  return member != object.MemberEnd() && member->value.IsBool() ? member->value.GetBool() : fallback;
}

// The number of the node type of that name, 0-41; COUNT + 1 when it names none.
uint32_t nodeTypeFromName(std::string_view name)
{
  // The loop includes COUNT itself, so the text "COUNT" gives 41 while an unknown text gives 42.
  // buildNode() treats the two differently: 41 drops the node, 42 becomes a priority selector. The
  // comparison is exact, including case.
  for (uint32_t type = 0; type <= COUNT; ++type)
  {
    if (kNodeTypeNames[type] == name)
    {
      return type;
    }
  }
  return COUNT + 1;
}

} // namespace

// Only stores the services; no tree is read until tree() asks for one. Nodes receive these same
// references and pointers, so the services have to outlive the trees.
BehaviourTreeLibrary::BehaviourTreeLibrary(components::BlueprintManager& blueprints,
                                           systems::ReplaySystem* replay, const staticmodel::Mod& mod,
                                           scripting::EventManager& events,
                                           staticmodel::WeaponSpecManager& weapons,
                                           state::EntityManager& entities, logic::CombatInfo* combatInfo,
                                           state::Spawner* spawner, gameui::EventLogView* eventLog,
                                           gamerules::Die& die)
    : blueprints_(blueprints), replay_(replay), mod_(mod), eventManager_(events), weapons_(weapons),
      entities_(entities), combatInfo_(combatInfo), spawner_(spawner), eventLog_(eventLog), die_(die)
{
}

// Destroying the cache frees the trees and their nodes, so pointers returned by tree() are valid
// only while the library lives.
BehaviourTreeLibrary::~BehaviourTreeLibrary() = default;

const BehaviourTree* BehaviourTreeLibrary::tree(const std::string& name)
{
  // A cached entry may be null, which records an earlier failed load. Such a name returns null
  // again without the file being read or the warnings repeated.
  if (auto cached = cache_.find(name); cached != cache_.end())
  {
    return cached->second.get();
  }
  // Tree names come from saved states too: only a plain name may become a path.
  if (!staticmodel::acceptPlainResourceName(name, "behaviour tree"))
  {
    return nullptr;
  }
  // The slot is created before loading, so a failure stays in the cache as null. A name refused
  // above never gets a slot and is checked afresh on each request.
  std::unique_ptr<BehaviourTree>& slot = cache_[name];
  slot = load(name);
  if (slot != nullptr)
  {
    // Gathers the union of the events of the trees loaded so far. It grows as trees are first
    // requested, so a tree's events are missing until then.
    events_.insert(slot->events().begin(), slot->events().end());
  }
  return slot.get();
}

std::unique_ptr<BehaviourTree> BehaviourTreeLibrary::load(const std::string& name)
{
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, "data/behaviours/" + name + ".json", "BehaviourTreeLibrary"))
  {
    return nullptr;
  }
  return buildTree(document, name);
}

std::unique_ptr<BehaviourTree> BehaviourTreeLibrary::buildTree(const rapidjson::Value& document,
                                                               const std::string& name)
{
  if (!document.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "BehaviourTreeLibrary: the tree '%s' is not an object", name.c_str());
    return nullptr;
  }

  // Owns the nodes of both subtrees until the tree takes them over, so each early return below
  // frees whatever was built. The root, arrival and child links are plain pointers to these nodes.
  NodeList nodes;
  bool tooDeep = false;
  uint32_t counter = 0;
  BehaviourNode* root = nullptr;
  BehaviourNode* arrival = nullptr;
  const auto rootMember = document.FindMember("root");
  // Two layouts are accepted: an object with "root" and an optional "arrival", or a document that
  // is itself the root node. An "arrival" key is looked at only in the first layout.
  if (rootMember != document.MemberEnd())
  {
    if (rootMember->value.IsObject())
    {
      root = buildNode(rootMember->value, counter, nodes, name, 1, tooDeep);
    }
    const auto arrivalMember = document.FindMember("arrival");
    if (arrivalMember != document.MemberEnd() && arrivalMember->value.IsObject())
    {
      // The counter carries on from the root subtree, keeping ids unique across both: if the root
      // subtree used 0 to 6, the arrival root gets 7. Since per-entity data can be kept under a
      // node id, restarting at 0 would make two nodes share a record.
      arrival = buildNode(arrivalMember->value, counter, nodes, name, 1, tooDeep);
    }
  }
  else
  {
    root = buildNode(document, counter, nodes, name, 1, tooDeep);
  }
  if (tooDeep)
  {
    // Every walk of a tree (ticks, events, searches) goes down it by recursion: a tree past the
    // depth is damaged as a whole, not cut to a shape its author never wrote.
    logger_log(LOG_LEVEL_WARNING,
               "BehaviourTreeLibrary: the nodes of the tree '%s' nest deeper than %zu levels", name.c_str(),
               engine::MAX_NESTING_DEPTH);
    return nullptr;
  }
  // A missing root makes the whole tree fail, even if an arrival subtree was built. A missing
  // arrival is acceptable and is passed on as null.
  if (root == nullptr)
  {
    return nullptr;
  }
  // Moving the list leaves the nodes where they are on the heap, so root, arrival and the child
  // links stay valid.
  return std::make_unique<BehaviourTree>(std::move(nodes), root, arrival, name);
}

// Builds one node and then its subtree in preorder, and returns null when the node is dropped. The
// value must be a JSON object, which the callers check, because FindMember requires one.
BehaviourNode* BehaviourTreeLibrary::buildNode(const rapidjson::Value& object, uint32_t& counter,
                                               NodeList& nodes, const std::string& treeName,
                                               std::size_t depth, bool& tooDeep)
{
  // The root has depth 1, so a node exactly at the limit is built and its child sets the flag. The
  // flag is shared by the whole build: once set, remaining siblings and the arrival subtree return
  // here at once, and buildTree() discards everything.
  if (depth > engine::MAX_NESTING_DEPTH || tooDeep)
  {
    tooDeep = true;
    return nullptr;
  }
  const auto typeMember = object.FindMember("type");
  if (typeMember == object.MemberEnd() || !typeMember->value.IsString())
  {
    logger_log(LOG_LEVEL_WARNING, "BehaviourTreeLibrary: a node of the tree '%s' has no type text",
               treeName.c_str());
    // Returning before the counter moves means a dropped node takes no id, and its children are
    // never visited. The parent simply has one child fewer.
    return nullptr;
  }
  const uint32_t type =
      nodeTypeFromName(std::string_view(typeMember->value.GetString(), typeMember->value.GetStringLength()));
  if (type == COUNT)
  {
    logger_log(LOG_LEVEL_WARNING, "BehaviourTreeLibrary: unrecognised node type %d", static_cast<int>(COUNT));
    return nullptr;
  }
  // This is only a warning: the GoDisrupted node is still built and keeps its place and id.
  if (type == GoDisrupted && !mod_.unitsBecomeDisrupted())
  {
    logger_log(LOG_LEVEL_WARNING,
               "Found a BehaviourTree with a GoDisrupted node, but unitsBecomeDisrupted is set to false.");
  }

  std::unique_ptr<BehaviourNode> made = makeNode(type, counter, object, treeName);
  if (made == nullptr)
  {
    // A type text that names no node type, and a kind that this build does not have, become a
    // priority selector: the tree keeps its shape and its numbering.
    made = std::make_unique<PrioritySelector>(counter);
  }
  // Counting before the children are built gives preorder ids: a root is 0, its first child 1,
  // that child's own child 2, and the root's second child 3. Inserting a node in a file therefore
  // shifts the ids of the nodes after it.
  ++counter;
  BehaviourNode* node = made.get();
  nodes.push_back(std::move(made));

  const auto childrenMember = object.FindMember("children");
  if (childrenMember != object.MemberEnd())
  {
    if (!childrenMember->value.IsArray())
    {
      logger_log(LOG_LEVEL_WARNING,
                 "BehaviourTreeLibrary: \"children\" of a node of the tree '%s' is not an array",
                 treeName.c_str());
      // The node is kept without children, so the rest of the tree still loads.
      return node;
    }
    for (const rapidjson::Value& child : childrenMember->value.GetArray())
    {
      if (!child.IsObject())
      {
        // Entries that are not objects are skipped without a log line and take no id.
        continue;
      }
      if (BehaviourNode* built = buildNode(child, counter, nodes, treeName, depth + 1, tooDeep))
      {
        // A leaf ignores addChild, but children listed under it have still been built, hold ids
        // and are owned by the list; they are just not reachable from the root.
        node->addChild(built);
      }
    }
  }
  return node;
}

// Creates the node for a type number, reading the optional settings that kind understands from its
// JSON object. It neither advances the counter nor looks at children; buildNode() does both.
std::unique_ptr<BehaviourNode> BehaviourTreeLibrary::makeNode(uint32_t type, uint32_t id,
                                                              const rapidjson::Value& object,
                                                              const std::string& treeName)
{
  switch (type)
  {
  case Priority:
    return std::make_unique<PrioritySelector>(id);
  case Sequence:
    return std::make_unique<SequenceSelector>(id, optionalBool(object, "ignoreChildSequenceFailure", false));
  case HaveOrder:
  {
    const auto order = object.FindMember("order");
    if (order == object.MemberEnd() || !order->value.IsString())
    {
      logger_log(LOG_LEVEL_WARNING,
                 "BehaviourTreeLibrary: a HaveOrder node of the tree '%s' has no order text",
                 treeName.c_str());
      // A HaveOrder node without an order text becomes a condition for the Move order instead of
      // being dropped, so it keeps its id and its place in the parent.
      return std::make_unique<HaveOrderCondition>(id, orders::Move);
    }
    return std::make_unique<HaveOrderCondition>(
        id, orders::orderTypeFromName(
                std::string_view(order->value.GetString(), order->value.GetStringLength())));
  }
  case EndTurn:
    return std::make_unique<EndTurnAction>(id, spawner_, blueprints_, mod_, die_, players_);
  case StartGame:
    return std::make_unique<StartGameAction>(id);
  case Deployment:
    return std::make_unique<DeploymentAction>(id, spawner_);
  case Resign:
    return std::make_unique<ResignAction>(id);
  case AttackingWithTurret:
    return std::make_unique<AttackingWithTurretCondition>(id, optionalBool(object, "turret", false));
  case LeaveGame:
    return std::make_unique<LeaveGameAction>(id);
  case Script:
  {
    const auto command = object.FindMember("command");
    return std::make_unique<ScriptCondition>(
        id, command != object.MemberEnd() && command->value.IsString() ? command->value.GetString() : "");
  }
  case PointsDetermination:
    return std::make_unique<PointsDeterminationAction>(id, die_, eventLog_);
  case Join:
    return std::make_unique<JoinAction>(id, MorphServices{blueprints_, replay_, spawner_, mod_}, players_);
  case Unjoin:
    return std::make_unique<UnjoinAction>(id, MorphServices{blueprints_, replay_, spawner_, mod_});
  case PostForceMarchRoll:
    return std::make_unique<PostForceMarchRollAction>(id, die_, eventLog_);
  case PreGameDeployment:
    return std::make_unique<PreGameDeploymentAction>(id, players_);
  case GoDisrupted:
    return std::make_unique<GoDisruptedAction>(id, mod_);
  case Rally:
    return std::make_unique<RallyAction>(id);
  case AutoReform:
    return std::make_unique<AutoReformAction>(id, MorphServices{blueprints_, replay_, spawner_, mod_});
  case ForceMarchRoll:
    return std::make_unique<ForceMarchRollAction>(id, die_);
  case DoorOpenClose:
    return std::make_unique<DoorOpenCloseAction>(id, optionalBool(object, "open", false));
  case PathMove:
    return std::make_unique<PathMoveAction>(id, optionalBool(object, "minesweeper", false), mod_, blueprints_,
                                            replay_, spawner_);
  case Morph:
    return std::make_unique<MorphAction>(id, blueprints_, replay_, spawner_,
                                         optionalBool(object, "unformed", false)
                                             ? components::MorphTo::Unformed
                                             : components::MorphTo::Standard,
                                         false, mod_);
  case Pathfind:
    return std::make_unique<PathfindAction>(id, mod_, blueprints_, replay_, spawner_, eventLog_);
  case PathFly:
    return std::make_unique<PathFlyAction>(id, mod_, blueprints_, replay_, spawner_);
  case AdvanceOrRecoil:
    // The default here is true, unlike the other optional flags: a node without "recoil" is built
    // as a recoil, and an advance needs an explicit false.
    return std::make_unique<AdvanceOrRecoilAction>(id, optionalBool(object, "recoil", true));
  case SetBack:
    return std::make_unique<SetBackAction>(id);
  case RangedAttack:
    return std::make_unique<RangedAttackAction>(id, blueprints_, spawner_, mod_);
  case FaceTarget:
    return std::make_unique<FaceTargetAction>(id, replay_);
  case FaceAttacker:
    return std::make_unique<FaceAttackerAction>(id, weapons_, entities_, combatInfo_, eventManager_);
  case FaceShore:
    return std::make_unique<FaceShoreAction>(id);
  case AimTurret:
    return std::make_unique<AimTurretAction>(id);
  case BombingRun:
    return std::make_unique<BombingRunAction>(id, mod_);
  case UnloadAndLeave:
    return std::make_unique<UnloadAndLeaveAction>(id);
  case RemoveByAir:
    // Without the key the node acts whenever it is ticked; with true it waits for a departure
    // event naming its entity.
    return std::make_unique<RemoveByAirAction>(id, optionalBool(object, "airSupport", false));
  case Crash:
    return std::make_unique<CrashAction>(id, weapons_);
  case Rout:
    // The era is read while the tree is built, so a cached tree keeps the value passed at that
    // moment.
    return std::make_unique<RoutAction>(id, mod_.era());
  case GoUnformed:
    return std::make_unique<GoUnformedAction>(id, optionalBool(object, "acceptDisrupted", false));
  case Load:
    return std::make_unique<LoadAction>(id, MorphServices{blueprints_, replay_, spawner_, mod_});
  case ReturnAndLoad:
    return std::make_unique<ReturnAndLoadAction>(id);
  case CloseAttack:
    return std::make_unique<CloseAttackAction>(id);
  case ImpactSupportShooting:
    return std::make_unique<ImpactSupportShootingAction>(id, mod_, mod_.leadershipModifiers(), blueprints_,
                                                         replay_, spawner_, die_);
  // Each type from 0 to 40 has a case above and buildNode() has already dropped 41, so what
  // arrives here is 42, the number for an unknown type text.
  default:
    // Kinds with no action of their own are built as selectors by the caller.
    return nullptr;
  }
}

} // namespace behaviours
