// The sample mod's unit trees: every unit kind plans and walks its moves (and joins what it reaches),
// the fighting kinds follow up or fall back after a fight, step back onto their hex, flee and lose
// formation, and the kinds with formations morph along a chain of blueprints that names only files
// of the mod and comes back to where it started.

#include "game/behaviours/BehaviourTree.h"
#include "game/behaviours/HaveOrderCondition.h"
#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <rapidjson/document.h>
#include <sstream>

namespace
{

using behaviours::BehaviourNode;

// The node types of the sequence that acts on an order type, in order; empty when the tree has none.
std::vector<uint32_t> sequenceFor(const BehaviourNode& root, int32_t orderType)
{
  for (const BehaviourNode* child : *root.children())
  {
    const auto* steps = child->children();
    if (steps == nullptr || steps->empty() || steps->front()->nodeType() != behaviours::HaveOrder ||
        static_cast<const behaviours::HaveOrderCondition*>(steps->front())->orderType() != orderType)
    {
      continue;
    }
    std::vector<uint32_t> types;
    for (const BehaviourNode* step : *steps)
    {
      types.push_back(step->nodeType());
    }
    return types;
  }
  return {};
}

// The node types of the sequence that begins with a node of the type; empty when the tree has none.
std::vector<uint32_t> sequenceStartingWith(const BehaviourNode& root, uint32_t type)
{
  for (const BehaviourNode* child : *root.children())
  {
    const auto* steps = child->children();
    if (steps == nullptr || steps->empty() || steps->front()->nodeType() != type)
    {
      continue;
    }
    std::vector<uint32_t> types;
    for (const BehaviourNode* step : *steps)
    {
      types.push_back(step->nodeType());
    }
    return types;
  }
  return {};
}

class SampleUnitTrees : public ::testing::Test
{
protected:
  SampleUnitTrees() { world.bundle.files->assignSearchDirectories({std::string(TARVEL_BUNDLE_DIR) + "/"}); }

  behaviourtest::TreeWorld world;
};

TEST_F(SampleUnitTrees, EveryKindMovesAndTheFightingKindsFollowUpOrFallBack)
{
  using namespace behaviours;
  testsupport::LogLines log;
  for (const std::string name : {"line-infantry", "cavalry", "artillery", "general", "escort", "transport"})
  {
    const BehaviourTree* tree = world.library.tree(name);
    ASSERT_NE(tree, nullptr) << name;
    const bool fights = name == "line-infantry" || name == "cavalry" || name == "artillery";
    // Fighting units merge with like units or board a transporter where their move ends, and a leader
    // attaches to the unit it reaches.
    const bool joins = fights || name == "general";
    std::vector<uint32_t> move = {HaveOrder, Pathfind, PathMove};
    if (joins)
    {
      move.push_back(Load);
    }
    EXPECT_EQ(sequenceFor(tree->root(), orders::Move), move) << name;
    EXPECT_EQ(tree->nodeTypes().test(AdvanceOrRecoil), fights) << name;
    EXPECT_EQ(tree->nodeTypes().test(SetBack), fights) << name;
    // Units that fight, and leaders that survive attacks, flee along the path the rout node sets.
    const bool flees = fights || name == "general";
    const std::vector<uint32_t> flight =
        flees ? std::vector<uint32_t>{Rout, PathMove} : std::vector<uint32_t>{};
    EXPECT_EQ(sequenceStartingWith(tree->root(), Rout), flight) << name;
    // Units with muskets or guns fire at, or form square against, a charge aimed at them.
    EXPECT_EQ(tree->nodeTypes().test(ImpactSupportShooting), name == "line-infantry" || name == "artillery")
        << name;
    const std::vector<uint32_t> melee = sequenceFor(tree->root(), orders::Melee);
    if (!melee.empty())
    {
      EXPECT_EQ(melee, (std::vector<uint32_t>{HaveOrder, CloseAttack})) << name;
    }
    const std::vector<uint32_t> morph = sequenceFor(tree->root(), orders::Morph);
    if (!morph.empty())
    {
      EXPECT_EQ(morph, (std::vector<uint32_t>{HaveOrder, Morph})) << name;
    }
  }
  EXPECT_EQ(sequenceStartingWith(world.library.tree("line-infantry")->root(), GoUnformed),
            (std::vector<uint32_t>{GoUnformed, Morph}))
      << "infantry loses its formation after a lost fight";
  for (const std::string name : {"line-infantry", "cavalry"})
  {
    EXPECT_EQ(sequenceFor(world.library.tree(name)->root(), orders::Charge),
              (std::vector<uint32_t>{HaveOrder, Pathfind, PathMove, CloseAttack}))
        << name;
  }
  EXPECT_THAT(log.warnings(), ::testing::IsEmpty());
}

// The JSON of a sample blueprint file.
rapidjson::Document readBlueprint(const std::string& name)
{
  std::ifstream file(std::string(TARVEL_BUNDLE_DIR) + "/data/blueprints/" + name + ".json");
  std::stringstream text;
  text << file.rdbuf();
  rapidjson::Document document;
  document.Parse(text.str().c_str());
  return document;
}

std::string member(const rapidjson::Value& components, const char* component, const char* key)
{
  const auto found = components.FindMember(component);
  if (found == components.MemberEnd() || !found->value.HasMember(key))
  {
    return "";
  }
  return found->value[key].GetString();
}

TEST(SampleFormations, MorphChainsNameSampleBlueprintsAndComeBackToTheirStart)
{
  struct Chain
  {
    const char* start;
    std::vector<std::string> formations;
  };
  const Chain chains[] = {
      {"br-line-infantry", {"Line", "Column", "Square", "Unformed"}},
      {"fr-line-infantry", {"Column", "Line", "Square", "Unformed"}},
      {"br-foot-battery", {"Deployed", "Limbered"}},
      {"fr-foot-battery", {"Deployed", "Limbered"}},
  };
  for (const Chain& chain : chains)
  {
    std::string name = chain.start;
    std::vector<std::string> formations;
    for (size_t step = 0; step < chain.formations.size(); ++step)
    {
      ASSERT_TRUE(
          std::filesystem::exists(std::string(TARVEL_BUNDLE_DIR) + "/data/blueprints/" + name + ".json"))
          << name;
      const rapidjson::Document document = readBlueprint(name);
      ASSERT_TRUE(document.IsObject()) << name;
      const rapidjson::Value& components = document["components"];
      formations.push_back(member(components, "ndef", "f"));
      name = member(components, "ma", "b");
    }
    EXPECT_EQ(formations, chain.formations) << chain.start;
    EXPECT_EQ(name, chain.start) << "the chain comes back to its start";
  }
}

} // namespace
