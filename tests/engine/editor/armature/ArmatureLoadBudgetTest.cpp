// The load budget on armatures: binary documents whose nodes share one block of children, armatures
// nested in one another's bone displays, and long bone parent chains are refused with a line naming
// the file, and bone chains within the budget are made without recursion.
#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/Bone.h"
#include "engine/foundation/LoadBudget.h"
#include "tests/engine/editor/SharedChildren.h"
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"
#include "tests/engine/editor/armature/ArmatureTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace editor;

using ArmatureSharedChildrenTest = armatureformtest::FormFixture;

// Every animation lists the same movements, every movement the same bone movements and every bone
// movement the same frames: 40^4 frame reads from a document of a few kilobytes.
TEST_F(ArmatureSharedChildrenTest, ADocumentWhoseNodesShareChildrenIsRefusedWhole)
{
  // Forty elements; each holds an empty list under the key but the last, whose list is the given
  // one. Every empty list is then pointed at the last one's block.
  auto list = [](const std::string& prefix, const std::string& key, const std::string& content)
  {
    std::string out;
    for (int i = 0; i < 40; ++i)
    {
      out += (i == 0 ? "{" : ",{") + std::string("\"name\":\"") + prefix + std::to_string(i) + "\",\"" + key +
             "\":[" + (i == 39 ? content : "") + "]}";
    }
    return out;
  };
  std::string frames;
  for (int i = 0; i < 40; ++i)
  {
    frames += (i == 0 ? "" : ",") + std::string("{\"x\":1,\"fi\":") + std::to_string(i) + "}";
  }
  const std::string animations =
      list("a", "mov_data", list("m", "mov_bone_data", list("b", "frame_data", frames)));
  std::string bytes = armatureformtest::BinaryFromJson::bytes("{\"animation_data\":[" + animations + "]}");
  ASSERT_EQ(sharedchildren::shareArrays(bytes, "mov_data"), 39);
  ASSERT_EQ(sharedchildren::shareArrays(bytes, "mov_bone_data"), 39);
  ASSERT_EQ(sharedchildren::shareArrays(bytes, "frame_data"), 39);

  ReadContext context = contextFor("anim/shared.csb");
  const std::string log =
      testsupport::capturedLog([&] { DataReaderHelper::readBinaryDocument(bytes, context); });
  EXPECT_NE(log.find("Load budget: 'anim/shared.csb' takes the load past its " +
                     std::to_string(engine::LoadLimits().elements) + " elements; refused"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("DataReaderHelper: 'anim/shared.csb' reads more than one load may; nothing read"),
            std::string::npos);
  EXPECT_EQ(store().findAnimation("a0"), nullptr);
  EXPECT_EQ(store().findAnimation("a39"), nullptr);

  // The same document without the sharing reads as before.
  ReadContext plain = contextFor("anim/plain.csb");
  DataReaderHelper::readBinaryDocument(
      armatureformtest::BinaryFromJson::bytes("{\"animation_data\":[" + animations + "]}"), plain);
  ASSERT_NE(boneMovementOf("a39", "m39", "b39"), nullptr);
  // Data before version 0.3 ends each bone's frames with a copy of the last.
  EXPECT_EQ(boneMovementOf("a39", "m39", "b39")->frames.size(), 41u);
  EXPECT_EQ(boneMovementOf("a0", "m0", "b0"), nullptr);
}

class ArmatureLoadBudgetTest : public armaturetest::ArmatureFixture
{
};

// Armatures shown in five bones of the armature above them, seven levels deep: 5^7 armatures from a
// few records, refused once the outermost armature's load is over its budget.
TEST_F(ArmatureLoadBudgetTest, ArmaturesNestedInEachOthersDisplaysAreRefusedAsOneLoad)
{
  const int levels = 8;
  std::vector<std::unique_ptr<armaturetest::ArmatureBuilder>> builders;
  for (int level = 0; level < levels; ++level)
  {
    builders.push_back(std::make_unique<armaturetest::ArmatureBuilder>("L" + std::to_string(level)));
    for (int bone = 0; bone < (level + 1 < levels ? 5 : 1); ++bone)
    {
      builders.back()->bone("b" + std::to_string(bone), "",
                            {level + 1 < levels ? "@L" + std::to_string(level + 1) : "plate.png"});
    }
    builders.back()->registerAll();
  }
  Armature* armature = Armature::make();
  ASSERT_NE(armature, nullptr);
  bool prepared = true;
  const std::string log = testsupport::capturedLog([&] { prepared = armature->prepareWithName("L0"); });
  EXPECT_FALSE(prepared);
  EXPECT_NE(log.find("Load budget: 'armature-test.json' takes the load past its " +
                     std::to_string(engine::LoadLimits().nodes) + " nodes; refused"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Armature: 'L0' is refused: it builds more than one load may"), std::string::npos);

  // A level near the bottom (5 + 25 armatures) is within the budget of a load of its own.
  Armature* small = armatureNamed("L5");
  ASSERT_NE(small, nullptr);
  ASSERT_NE(small->findBone("b0"), nullptr);
}

// Bone parent chains: one longer than the node budget (30,000 bones overflowed the stack of a
// recursive build), one deeper than the depth budget (bone steps
// walk the chain), and one within both, listed child first, made with every parent in place.
TEST_F(ArmatureLoadBudgetTest, LongBoneChainsAreRefusedAndShorterOnesAreMadeWithoutRecursion)
{
  const engine::LoadLimits limits;
  struct Case
  {
    std::string name;
    int bones;
    std::string refusal;
  };
  const Case cases[] = {
      {"endless", 30000, "takes the load past its " + std::to_string(limits.nodes) + " nodes; refused"},
      {"deep", static_cast<int>(limits.depth) + 1,
       "takes the load past its " + std::to_string(limits.depth) + " levels of nesting; refused"},
      {"fits", static_cast<int>(limits.depth), ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    armaturetest::ArmatureBuilder builder(c.name);
    // Child first, so that making the first bone walks the whole chain up.
    for (int i = c.bones - 1; i >= 0; --i)
    {
      builder.bone("b" + std::to_string(i), i == 0 ? "" : "b" + std::to_string(i - 1));
    }
    builder.registerAll();
    Armature* armature = Armature::make();
    ASSERT_NE(armature, nullptr);
    bool prepared = false;
    const std::string log = testsupport::capturedLog([&] { prepared = armature->prepareWithName(c.name); });
    EXPECT_EQ(prepared, c.refusal.empty()) << log;
    if (!c.refusal.empty())
    {
      EXPECT_NE(log.find("Load budget: 'armature-test.json' " + c.refusal), std::string::npos) << log;
      continue;
    }
    for (int i = 1; i < c.bones; ++i)
    {
      Bone* bone = armature->findBone("b" + std::to_string(i));
      ASSERT_NE(bone, nullptr);
      ASSERT_EQ(bone->readParentBone(), armature->findBone("b" + std::to_string(i - 1)));
    }
    EXPECT_EQ(armature->findBone("b0")->readParentBone(), nullptr);
    armature->stepFrame(kFrame);
  }
}

} // namespace
