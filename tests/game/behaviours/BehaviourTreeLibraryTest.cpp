// Tree files: node numbering, the node kinds built from "type" texts and their keys, the refused and
// unknown kinds, the caching of failures, and the BehaviourTree component's JSON.

#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/game/components/ComponentRoundTrip.h"
#include "tests/support/LogLines.h"

#include "engine/foundation/NestingLimit.h"
#include "game/behaviours/BehaviourTreeComponentFactory.h"
#include "game/behaviours/HaveOrderCondition.h"
#include "game/behaviours/SequenceSelector.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace
{

using behaviours::BehaviourNode;
using behaviourtest::TreeWorld;

// One node as "<id>:<type name>[:<order type>]" with its subtree in preorder.
void describe(const BehaviourNode& node, std::vector<std::string>& out)
{
  std::string text =
      std::to_string(node.nodeId()) + ":" + std::string(behaviours::nodeTypeName(node.nodeType()));
  // The node type alone decides the cast, so a node reporting HaveOrder must really be a
  // HaveOrderCondition. Its order type is printed as a number: a condition on Face with id 1 reads
  // "1:HaveOrder:7", one on Move ends in ":0".
  if (node.nodeType() == behaviours::HaveOrder)
  {
    text += ":" + std::to_string(static_cast<const behaviours::HaveOrderCondition&>(node).orderType());
  }
  // The node goes in before its children, which makes the list preorder. For a tree's root subtree
  // the position in the list therefore equals the node id, and a gap or a swap in the numbering
  // shows up in the comparison.
  out.push_back(text);
  // A node without a child list gives a null pointer here, so leaves end the recursion.
  if (const auto* children = node.children())
  {
    for (const BehaviourNode* child : *children)
    {
      describe(*child, out);
    }
  }
}

std::vector<std::string> describe(const BehaviourNode& node)
{
  std::vector<std::string> out;
  describe(node, out);
  return out;
}

// GoogleTest makes a new fixture object for each test, so trees cached by one test's library are
// not seen by the next. The world comes before the log, hence its BundleFolder has set up the
// console logger by the time the log is created, and the log is destroyed first.
class TreeFiles : public ::testing::Test
{
protected:
  TreeWorld world;
  testsupport::LogLines log;
};

// One counter runs through both subtrees: the root subtree takes 0 to 4 and the arrival subtree
// carries on with 5 and 6 instead of starting again at 0. Ids thus stay unique in the whole tree,
// which matters because a component keeps its node data by id.
TEST_F(TreeFiles, NodesAreNumberedInPreorderThroughTheRootThenTheArrivalSubtree)
{
  world.bundle.writeTree("unit", R"({
    "root": {"type": "Priority", "children": [
      {"type": "HaveOrder", "order": "Face"},
      {"type": "Sequence", "children": [{"type": "HaveOrder", "order": "Move"}, {"type": "HaveOrder", "order": "Join"}]}
    ]},
    "arrival": {"type": "Sequence", "children": [{"type": "HaveOrder", "order": "Resign"}]}
  })");
  const behaviours::BehaviourTree* tree = world.library.tree("unit");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->name(), "unit");
  EXPECT_EQ(describe(tree->root()), (std::vector<std::string>{"0:Priority", "1:HaveOrder:7", "2:Sequence",
                                                              "3:HaveOrder:0", "4:HaveOrder:10"}));
  ASSERT_NE(tree->arrivalRoot(), nullptr);
  EXPECT_EQ(describe(*tree->arrivalRoot()), (std::vector<std::string>{"5:Sequence", "6:HaveOrder:15"}));
  // The arrival subtree adds nothing to the tree's node types.
  behaviours::NodeTypeSet expected;
  // Priority and Sequence are in this tree too, but selectors are not recorded in the set, so the
  // HaveOrder bit is the only one expected.
  expected.set(behaviours::HaveOrder);
  EXPECT_EQ(tree->nodeTypes(), expected);
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(TreeFiles, WithoutRootTheWholeObjectIsTheRootAndArrivalIsIgnored)
{
  // With no "root" key the outer object is itself read as a node, and "arrival" is then just a key
  // that nodes do not use. AimTurret is the third array element but gets id 2, because the 5
  // before it is not an object.
  world.bundle.writeTree("flat", R"({"type": "Sequence", "arrival": {"type": "HaveOrder", "order": "Move"},
    "children": [{"type": "HaveOrder", "order": "Face"}, 5, {"type": "AimTurret"}]})");
  const behaviours::BehaviourTree* tree = world.library.tree("flat");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->arrivalRoot(), nullptr);
  // The number is skipped and does not take a place in the numbering.
  EXPECT_EQ(describe(tree->root()), (std::vector<std::string>{"0:Sequence", "1:HaveOrder:7", "2:AimTurret"}));
}

// An unknown node type becomes Priority and an unknown order becomes order type 0, the number Move
// has, both without a warning. "COUNT" is a known order name and keeps its own number, 16, so it
// does not fall back.
TEST_F(TreeFiles, KeysTakeTheirDefaultsAndUnknownNamesFallBack)
{
  world.bundle.writeTree("keys", R"({"type": "Bogus", "children": [
    {"type": "HaveOrder", "order": "Teleport"},
    {"type": "Sequence"},
    {"type": "Sequence", "ignoreChildSequenceFailure": true},
    {"type": "HaveOrder", "order": "COUNT"}
  ]})");
  const behaviours::BehaviourTree* tree = world.library.tree("keys");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(describe(tree->root()), (std::vector<std::string>{"0:Priority", "1:HaveOrder:0", "2:Sequence",
                                                              "3:Sequence", "4:HaveOrder:16"}));
  const auto& children = *tree->root().children();
  // These indexes are places in the child list, one lower than the node ids: children[1] is node
  // 2, the Sequence without the key, and children[2] is node 3, which sets it. The casts hold
  // because the description above has shown both to be Sequence nodes.
  EXPECT_FALSE(static_cast<const behaviours::SequenceSelector&>(*children[1]).ignoresChildSequenceFailure());
  EXPECT_TRUE(static_cast<const behaviours::SequenceSelector&>(*children[2]).ignoresChildSequenceFailure());
  EXPECT_TRUE(log.warnings().empty());
}

// COUNT is found among the type names, so it does not fall back to Priority as an unknown text
// would; it yields number 41, for which no node is built. The Load condition after it gets id 1,
// as if the COUNT object and its child were not there.
TEST_F(TreeFiles, ACountNodeIsLeftOutWithItsChildrenAndTakesNoNumber)
{
  world.bundle.writeTree("count", R"({"type": "Priority", "children": [
    {"type": "COUNT", "children": [{"type": "HaveOrder", "order": "Move"}]},
    {"type": "HaveOrder", "order": "Load"}
  ]})");
  const behaviours::BehaviourTree* tree = world.library.tree("count");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(describe(tree->root()), (std::vector<std::string>{"0:Priority", "1:HaveOrder:6"}));
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"BehaviourTreeLibrary: unrecognised node type 41"}));

  // A root that is left out fails the whole tree.
  world.bundle.writeTree("countroot", R"({"root": {"type": "COUNT"}})");
  EXPECT_EQ(world.library.tree("countroot"), nullptr);
}

// The mismatch between tree and mod is only reported: the tree is still built and returned.
TEST_F(TreeFiles, AGoDisruptedNodeWarnsWhenTheModDoesNotDisruptUnits)
{
  world.bundle.writeTree("disrupt", R"({"type": "Priority", "children": [{"type": "GoDisrupted"}]})");
  ASSERT_NE(world.library.tree("disrupt"), nullptr);
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{
                "Found a BehaviourTree with a GoDisrupted node, but unitsBecomeDisrupted is set to false."}));
}

// The mod is read while the world is built, so a changed setting has to be passed to the
// constructor; that is why this test makes its own world instead of using the fixture. The log
// again follows the world.
TEST(TreeFilesMod, AGoDisruptedNodeIsQuietWhenTheModDisruptsUnits)
{
  TreeWorld world(R"({"set": {"unitsBecomeDisrupted": true}})");
  ASSERT_TRUE(world.mod.unitsBecomeDisrupted());
  testsupport::LogLines log;
  world.bundle.writeTree("disrupt", R"({"type": "Priority", "children": [{"type": "GoDisrupted"}]})");
  ASSERT_NE(world.library.tree("disrupt"), nullptr);
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(TreeFiles, AFailedTreeIsRememberedAndItsFileNotReadAgain)
{
  EXPECT_EQ(world.library.tree("absent"), nullptr);
  // The count is kept, not the texts, because the test only needs to know that the second request
  // adds nothing. At least one warning must exist, or the later comparison would prove little.
  const size_t warningsAfterFirst = log.warnings().size();
  EXPECT_GE(warningsAfterFirst, 1u);
  // The file appearing later changes nothing: the failure is cached.
  world.bundle.writeTree("absent", R"({"type": "Priority"})");
  EXPECT_EQ(world.library.tree("absent"), nullptr);
  EXPECT_EQ(log.warnings().size(), warningsAfterFirst);

  // Two more ways to fail: text that ends in the middle of an object, and valid JSON whose top
  // level is an array where an object is needed.
  world.bundle.writeTree("broken", R"({"type": "Priority",)");
  EXPECT_EQ(world.library.tree("broken"), nullptr);
  world.bundle.writeTree("array", R"([{"type": "Priority"}])");
  EXPECT_EQ(world.library.tree("array"), nullptr);
}

TEST_F(TreeFiles, ALoadedTreeIsSharedByEveryRequest)
{
  world.bundle.writeTree("shared", R"({"type": "Priority"})");
  const behaviours::BehaviourTree* first = world.library.tree("shared");
  ASSERT_NE(first, nullptr);
  // The addresses are compared, not the contents. Components hold a plain pointer to their tree,
  // so the library has to keep one object per name and leave it in place.
  EXPECT_EQ(world.library.tree("shared"), first);
}

TEST_F(TreeFiles, ATreeNameThatIsNoPlainFileNameIsRefused)
{
  // A file outside the behaviours folder that a crafted saved state might name.
  world.bundle.folder.writeFile("data/outside.json", R"({"type": "Priority"})");
  // Put into the folder's path, this name would lead to data/outside.json, which exists and holds
  // a valid tree. The null result is therefore not owed to a missing or broken file.
  EXPECT_EQ(world.library.tree("../outside"), nullptr);
  EXPECT_EQ(world.library.tree(""), nullptr);
  EXPECT_FALSE(log.warnings().empty());
}

// A missing or non-text "type" drops the whole node, while a bad value under another key costs
// only that key: the condition with order 4 stays with order type 0, and the Sequence whose
// children are an object stays without children. The two survivors get ids 1 and 2. Each of the
// four faults gives one warning, unlike unknown names, which are replaced silently.
TEST_F(TreeFiles, MalformedNodesAreLeftOutWithAWarning)
{
  world.bundle.writeTree("malformed", R"({"type": "Priority", "children": [
    {"order": "Move"},
    {"type": 3},
    {"type": "HaveOrder", "order": 4},
    {"type": "Sequence", "children": {"type": "HaveOrder"}}
  ]})");
  const behaviours::BehaviourTree* tree = world.library.tree("malformed");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(describe(tree->root()), (std::vector<std::string>{"0:Priority", "1:HaveOrder:0", "2:Sequence"}));
  EXPECT_EQ(log.warnings().size(), 4u);
}

TEST_F(TreeFiles, TreeQueriesFindOrderConditionsAndNodeTypes)
{
  world.bundle.writeTree("orders", R"({"type": "Priority", "children": [
    {"type": "Sequence", "children": [{"type": "Priority", "children": [{"type": "HaveOrder", "order": "Melee"}]}]},
    {"type": "HaveOrder", "order": "Face"}
  ]})");
  world.bundle.writeTree("selectors", R"({"type": "Sequence", "children": [{"type": "Priority"}]})");
  const behaviours::BehaviourTree* tree = world.library.tree("orders");
  const behaviours::BehaviourTree* selectors = world.library.tree("selectors");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(selectors, nullptr);
  // Melee sits below a Sequence and a further Priority, so finding it takes a search through all
  // levels, not just the root's children.
  EXPECT_TRUE(behaviours::treeHandlesOrderType(tree->root(), orders::Melee));
  EXPECT_TRUE(behaviours::treeHandlesOrderType(tree->root(), orders::Face));
  EXPECT_FALSE(behaviours::treeHandlesOrderType(tree->root(), orders::Move));
  // The given node itself is not tested.
  const BehaviourNode& face = *(*tree->root().children())[1];
  EXPECT_FALSE(behaviours::treeHandlesOrderType(face, orders::Face));

  EXPECT_TRUE(behaviours::treeHasNodeType(*tree, behaviours::HaveOrder));
  // The root is a Priority node, yet the answer is false, since selectors are left out of the type
  // set. COUNT, the number after the last real type, must also give false.
  EXPECT_FALSE(behaviours::treeHasNodeType(*tree, behaviours::Priority));
  EXPECT_FALSE(behaviours::treeHasNodeType(*tree, behaviours::COUNT));
  EXPECT_TRUE(selectors->nodeTypes().none());
}

// A chain of Sequence nodes, levels deep counting the root, whose last level is a Melee condition;
// built in memory, as a file this deep is refused by the JSON reader before any node is built.
void deepTree(rapidjson::Document& document, std::size_t levels)
{
  // All values draw on the document's own pool allocator, so they may be moved into it but must
  // not outlive it. The pool is released in blocks without walking the values, so even a chain of
  // 300000 levels is freed without deep recursion.
  rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
  rapidjson::Value node(rapidjson::kObjectType);
  node.AddMember("type", "HaveOrder", allocator);
  node.AddMember("order", "Melee", allocator);
  // The chain grows from the innermost node outwards, one Sequence per pass. With levels at 1 the
  // loop does not run and the condition itself is the root; with 3 it is wrapped twice.
  for (std::size_t level = 1; level < levels; ++level)
  {
    rapidjson::Value children(rapidjson::kArrayType);
    // RapidJSON moves values on PushBack, AddMember and assignment, leaving the source null. No
    // level is copied, and node can be filled again with outer at the end of the pass.
    children.PushBack(node, allocator);
    rapidjson::Value outer(rapidjson::kObjectType);
    outer.AddMember("type", "Sequence", allocator);
    outer.AddMember("children", children, allocator);
    node = outer;
  }
  document.SetObject();
  document.AddMember("root", node, allocator);
}

TEST_F(TreeFiles, NodesNestedPastTheDepthRefuseTheTree)
{
  const std::size_t limit = engine::MAX_NESTING_DEPTH;
  rapidjson::Document fits;
  // A tree of exactly the limit must still be accepted; the loop further down starts one level
  // above it.
  deepTree(fits, limit);
  std::unique_ptr<behaviours::BehaviourTree> tree = world.library.buildTree(fits, "deep");
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(log.warnings().empty());
  EXPECT_TRUE(behaviours::treeHandlesOrderType(tree->root(), orders::Melee));
  EXPECT_TRUE(behaviours::treeHasNodeType(*tree, behaviours::HaveOrder));
  // A tick goes down to the last level: every sequence on the way keeps its place.
  const uint32_t unit = world.store.createEntity();
  // The component stores only the tree's address, so the local tree has to stay alive while the
  // world is stepped.
  components::BehaviourTreeComponent& component = world.giveTree(unit, *tree);
  world.addTurnCounter(world.store.createEntity());
  world.step();
  // Each Sequence stores one entry and the condition at the bottom none, so 256 levels leave 255
  // entries. Ids start at 0, which gives the last node the id 255.
  EXPECT_EQ(component.nodeData.size(), limit - 1);
  EXPECT_EQ(describe(tree->root()).back(),
            std::to_string(limit - 1) + ":HaveOrder:" + std::to_string(orders::Melee));

  // The first depth tests the exact boundary. The second is far beyond it, where building one
  // nested call per level without a limit could exhaust the stack.
  for (const std::size_t levels : {limit + 1, std::size_t{300000}})
  {
    // Without this the second pass would also see the first pass's warning, and the exact
    // comparison below would fail.
    log.clear();
    rapidjson::Document deeper;
    deepTree(deeper, levels);
    EXPECT_EQ(world.library.buildTree(deeper, "deep"), nullptr) << levels;
    // Exactly one warning is expected, however many levels are too deep. The 256 is written out in
    // the text, so a change to MAX_NESTING_DEPTH needs a change here as well.
    EXPECT_EQ(log.warnings(),
              (std::vector<std::string>{"BehaviourTreeLibrary: the nodes of the tree 'deep' nest "
                                        "deeper than 256 levels"}))
        << levels;
  }
}

// Types are looked up by number, so a type inserted in the middle shifts the names after it and
// breaks one of these checks. COUNT still has a name at 41; the unknown text begins at 42.
TEST(NodeTypeNames, NamesRunToCountAndBeyondAreUnknown)
{
  EXPECT_EQ(behaviours::nodeTypeName(0), "Priority");
  EXPECT_EQ(behaviours::nodeTypeName(23), "PathFly");
  EXPECT_EQ(behaviours::nodeTypeName(40), "Resign");
  EXPECT_EQ(behaviours::nodeTypeName(41), "COUNT");
  EXPECT_EQ(behaviours::nodeTypeName(42), "[Unknown NodeType]");
}

class BehaviourTreeComponentJson : public ::testing::Test
{
protected:
  // The members are already built when this body runs. Writing the file this late is fine because
  // the library reads a tree only when it is first asked for.
  BehaviourTreeComponentJson() { world.bundle.writeTree("unit", R"({"type": "Priority"})"); }

  TreeWorld world;
  // The factory is built from the world's library and the reader from the factory, so the three
  // members must stay in this order.
  components::BehaviourTreeComponentFactory factory{world.library};
  componentroundtrip::ComponentIO io{factory};
};

TEST_F(BehaviourTreeComponentJson, ReadsAndWritesTheTreeAndTheFinishedFlag)
{
  // A case gives the input and the JSON expected back, or null and the error text. The output has
  // "t" first whatever the input order, and "po" appears only when true, so an explicit false
  // vanishes. "t" is required. The state number in an error tells which key was being read: 1 for
  // "t", 2 for "po".
  componentroundtrip::checkCases(
      io,
      {
          {R"({"t": "unit"})", R"({"t":"unit"})"},
          {R"({"t": "unit", "po": true})", R"({"t":"unit","po":true})"},
          {R"({"po": false, "t": "unit"})", R"({"t":"unit"})"},
          {R"({"t": "unit", "order": 1})", nullptr, "BehaviourTree: Unrecognised key 'order'"},
          {R"({"t": "nosuch"})", nullptr, "BehaviourTree: No such behaviour tree 'nosuch'"},
          {R"({"t": true})", nullptr, "BehaviourTree: Did not expect Bool in state '1'"},
          {R"({"po": "yes"})", nullptr, "BehaviourTree: Did not expect String in state '2'"},
          {R"({"po": true})", nullptr, "BehaviourTree: Missing key 't'"},
          {R"({"t": "unit", "po": 1})", nullptr, "BehaviourTree: Did not expect Uint here."},
      },
      false);
}

TEST_F(BehaviourTreeComponentJson, TheReadComponentSharesTheLibrarysTreeAndStartsEmpty)
{
  auto component = componentroundtrip::readAs<components::BehaviourTreeComponent>(io, R"({"t": "unit"})");
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->tree, world.library.tree("unit"));
  EXPECT_EQ(component->order, nullptr);
  EXPECT_TRUE(component->nodeData.empty());
  EXPECT_FALSE(component->doneForTurn);
}

TEST_F(BehaviourTreeComponentJson, ACopyKeepsTheTreeAndTheFinishedFlagButNoProgress)
{
  auto component =
      componentroundtrip::readAs<components::BehaviourTreeComponent>(io, R"({"t": "unit", "po": true})");
  ASSERT_NE(component, nullptr);
  component->order = std::make_shared<behaviourtest::TestOrder>(orders::Move, 3);
  // Any node data will do for both maps, since the test only checks whether they end up empty.
  component->nodeData[0] = std::make_unique<behaviours::SequenceSelectorData>();
  component->actionData[behaviours::PathMove] = std::make_unique<behaviours::SequenceSelectorData>();

  const auto copy = component->clone();
  const auto& cloned = static_cast<const components::BehaviourTreeComponent&>(*copy);
  EXPECT_EQ(cloned.tree, component->tree);
  EXPECT_TRUE(cloned.doneForTurn);
  EXPECT_EQ(cloned.order, nullptr);
  EXPECT_TRUE(cloned.nodeData.empty());
  EXPECT_TRUE(cloned.actionData.empty());
  // Never equal, so that a saved state always carries the component.
  EXPECT_FALSE(cloned.equals(*component));
  // Even a comparison of the component with itself is false, so equality must not be used to
  // detect an unchanged one.
  EXPECT_FALSE(component->equals(*component));

  // Reset drops the order and both kinds of progress, as a copy does, but leaves the finished flag
  // set; whoever wants a new turn to begin has to clear that flag separately.
  component->reset();
  EXPECT_EQ(component->order, nullptr);
  EXPECT_TRUE(component->nodeData.empty());
  EXPECT_TRUE(component->actionData.empty());
  EXPECT_TRUE(component->doneForTurn);
}

TEST_F(BehaviourTreeComponentJson, AMissingTreeFailsEveryReadButIsLookedForOnce)
{
  testsupport::LogLines log;
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    componentroundtrip::ReadResult result = io.read(R"({"t": "gone"})");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "BehaviourTree: No such behaviour tree 'gone'");
  }
  size_t lookups = 0;
  for (const std::string& warning : log.warnings())
  {
    // Only the library's own warnings are counted, so messages from elsewhere, such as from
    // reading the component, do not disturb the result. Two failed reads with a single library
    // warning show that the second was answered from the cached failure.
    lookups += warning.find("BehaviourTreeLibrary") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(lookups, 1u);
}

} // namespace

namespace
{

// A Priority node holding one child, `levels` deep: two JSON levels a node, an object and its
// children array.
std::string chainOfPriorities(std::size_t levels)
{
  // The innermost node has no children array, so n nodes take 2n - 1 JSON levels. For 2 nodes the
  // text is {"type": "Priority", "children": [{"type": "Priority"}]}, which is 3 levels.
  std::string text;
  for (std::size_t i = 1; i < levels; ++i)
  {
    text += R"({"type": "Priority", "children": [)";
  }
  text += R"({"type": "Priority"})";
  for (std::size_t i = 1; i < levels; ++i)
  {
    text += "]}";
  }
  return text;
}

TEST_F(TreeFiles, ATreeNestedPastTheLimitIsRefusedAndTheDeepestWithinItLoads)
{
  world.bundle.writeTree("deep", chainOfPriorities(150000));
  EXPECT_EQ(world.library.tree("deep"), nullptr);
  // The single warning names the file and not the tree's nodes: the nesting of the JSON text is
  // what is refused here, before the library's own check of node depth comes into play.
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("data/behaviours/deep.json' nests deeper than 256 levels"),
            std::string::npos)
      << log.warnings()[0];

  // 128 nodes take 255 levels.
  world.bundle.writeTree("deepest", chainOfPriorities(128));
  // One more node would take 257 levels and pass the limit of 256, so 128 is the longest such
  // chain a file can hold. That is half the node depth reached by a document built in memory.
  const behaviours::BehaviourTree* tree = world.library.tree("deepest");
  ASSERT_NE(tree, nullptr);
  const std::vector<std::string> nodes = describe(tree->root());
  EXPECT_EQ(nodes.size(), 128u);
  EXPECT_EQ(nodes.back(), "127:Priority");
}

} // namespace
