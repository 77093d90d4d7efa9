// The turn-flow and organisation node kinds are built from their "type" texts in tree files.

#include "tests/game/behaviours/BehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(TurnNodeKinds, TreeFilesBuildEveryTurnAndOrganisationKind)
{
  const std::vector<uint32_t> kinds = {
      behaviours::EndTurn,     behaviours::StartGame,           behaviours::Deployment,
      behaviours::Resign,      behaviours::AttackingWithTurret, behaviours::LeaveGame,
      behaviours::Script,      behaviours::PointsDetermination, behaviours::Join,
      behaviours::Unjoin,      behaviours::PostForceMarchRoll,  behaviours::PreGameDeployment,
      behaviours::GoDisrupted, behaviours::DoorOpenClose,       behaviours::Rally,
      behaviours::AutoReform,  behaviours::ForceMarchRoll};
  behaviourtest::TreeWorld world;
  std::string children;
  for (uint32_t kind : kinds)
  {
    children += std::string(children.empty() ? "" : ",") + R"({"type": ")" +
                std::string(behaviours::nodeTypeName(kind)) + R"("})";
  }
  world.bundle.writeTree("kinds", R"({"type": "Sequence", "children": [)" + children + "]}");
  const behaviours::BehaviourTree* tree = world.library.tree("kinds");
  ASSERT_NE(tree, nullptr);
  const auto* built = tree->root().children();
  ASSERT_NE(built, nullptr);
  std::vector<uint32_t> types;
  for (const behaviours::BehaviourNode* node : *built)
  {
    types.push_back(node->nodeType());
  }
  // A kind the library did not know would come back as a priority selector.
  EXPECT_EQ(types, kinds);
}

} // namespace
