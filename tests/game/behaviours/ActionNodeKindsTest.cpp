// The unit actions that tree files name: each "type" text builds its action, with its keys read and
// their defaults where a key is missing or of another JSON type.

#include "game/behaviours/MorphAction.h"
#include "game/behaviours/PathMoveAction.h"
#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace
{

using behaviours::BehaviourNode;

class ActionNodeKinds : public ::testing::Test
{
protected:
  // The children of the root of a tree whose root is a Priority over the given nodes.
  const std::vector<BehaviourNode*>& nodes(const std::string& children)
  {
    world.bundle.writeTree("actions", R"({"type": "Priority", "children": [)" + children + "]}");
    const behaviours::BehaviourTree* tree = world.library.tree("actions");
    EXPECT_NE(tree, nullptr);
    return *tree->root().children();
  }
  template <typename T> const T& as(const BehaviourNode* node, uint32_t type)
  {
    EXPECT_EQ(node->nodeType(), type);
    const T* typed = dynamic_cast<const T*>(node);
    EXPECT_NE(typed, nullptr);
    return *typed;
  }

  behaviourtest::TreeWorld world;
  testsupport::LogLines log;
};

TEST_F(ActionNodeKinds, PathMoveAndMorphReadTheirFlags)
{
  const auto& built = nodes(R"({"type": "PathMove"}, {"type": "PathMove", "minesweeper": true},
                               {"type": "PathMove", "minesweeper": 1}, {"type": "Morph"},
                               {"type": "Morph", "unformed": true})");
  ASSERT_EQ(built.size(), 5u);
  EXPECT_FALSE(as<behaviours::PathMoveAction>(built[0], behaviours::PathMove).minesweeper());
  EXPECT_TRUE(as<behaviours::PathMoveAction>(built[1], behaviours::PathMove).minesweeper());
  EXPECT_FALSE(as<behaviours::PathMoveAction>(built[2], behaviours::PathMove).minesweeper());
  EXPECT_EQ(as<behaviours::MorphAction>(built[3], behaviours::Morph).kind(), components::MorphTo::Standard);
  EXPECT_EQ(as<behaviours::MorphAction>(built[4], behaviours::Morph).kind(), components::MorphTo::Unformed);
  EXPECT_EQ(built[2]->nodeId(), 3u);
  EXPECT_TRUE(world.library.handlesEvent(scripting::events::LeadershipTest));
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
