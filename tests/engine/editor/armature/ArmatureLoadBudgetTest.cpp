// The load budget on armatures: binary documents whose nodes share one block of children, XML and
// JSON documents that read more elements than a load may, armatures nested in one another's bone
// displays, and long bone parent chains are refused with a line naming the file; bone chains within
// the budget are made without recursion, and many children of one long parent cost their own frames.
#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/Bone.h"
#include "engine/foundation/LoadBudget.h"
#include "tests/engine/editor/SharedChildren.h"
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"
#include "tests/engine/editor/armature/ArmatureTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

using ArmatureTextFormBudgetTest = armatureformtest::FormFixture;

// Armature "crowd": a bone "root" with the given number of key frames (x = its index, one frame
// each) and children "c0", "c1", ... under it, each with a frame at 0 and one at the root's last
// frame, so that every child looks up both ends of the root's frames.
std::string crowdXml(int rootFrames, int children)
{
  std::string bones = "<b name=\"root\"/>";
  std::string movements = "<b name=\"root\">";
  for (int i = 0; i < rootFrames; ++i)
    movements += "<f x=\"" + std::to_string(i) + "\" dr=\"1\"/>";
  movements += "</b>";
  for (int i = 0; i < children; ++i)
  {
    const std::string name = "c" + std::to_string(i);
    bones += "<b name=\"" + name + "\" parent=\"root\"/>";
    movements += "<b name=\"" + name + "\"><f x=\"1000\" dr=\"" + std::to_string(rootFrames - 1) +
                 "\"/><f x=\"1000\" dr=\"1\"/></b>";
  }
  return "<s><armatures><armature name=\"crowd\">" + bones +
         "</armature></armatures><animations><animation name=\"crowd\"><mov name=\"m\">" + movements +
         "</mov></animation></animations></s>";
}

// The same in the JSON form: the root's frames, and each child's two.
std::string crowdJson(int rootFrames, int children)
{
  std::string bones = "{\"name\":\"root\"}";
  std::string frames;
  for (int i = 0; i < rootFrames; ++i)
    frames += (i == 0 ? "" : ",") + std::string("{\"x\":") + std::to_string(i) + ",\"dr\":1}";
  std::string movements = "{\"name\":\"root\",\"frame_data\":[" + frames + "]}";
  for (int i = 0; i < children; ++i)
  {
    const std::string name = "c" + std::to_string(i);
    bones += ",{\"name\":\"" + name + "\",\"parent\":\"root\"}";
    movements += ",{\"name\":\"" + name +
                 "\",\"frame_data\":[{\"x\":1000,\"dr\":" + std::to_string(rootFrames - 1) +
                 "},{\"x\":1000,\"dr\":1}]}";
  }
  return "{\"armature_data\":[{\"name\":\"crowd\",\"bone_data\":[" + bones +
         "]}],\"animation_data\":[{\"name\":\"crowd\",\"mov_data\":[{\"name\":\"m\",\"mov_bone_data\":[" +
         movements + "]}]}]}";
}

// Every child of a long parent looks up the parent's frames: that costs the child's own frames, not
// the parent's whole list again (a 319 KB file of this shape took seconds). The work is counted by
// the elements the read charges to its load's budget.
TEST_F(ArmatureTextFormBudgetTest, ChildrenOfALongParentCostTheirOwnFramesOnly)
{
  const int rootFrames = 400;
  const int children = 400;
  ReadContext context = contextFor("anim/crowd.xml");
  engine::LoadScope load;
  DataReaderHelper::readXmlText(crowdXml(rootFrames, children), context);

  // Elements in the document: the armature, its bones, the animation, the movement, its bone
  // movements and their frames. Each is read about once; every parent lookup for every child over
  // the parent's whole list would charge rootFrames * children.
  const std::size_t documentElements =
      1 + (1 + children) + 1 + 1 + (1 + children) + rootFrames + 2 * children;
  EXPECT_GE(load.budget().elements(), documentElements);
  EXPECT_LE(load.budget().elements(), 2 * documentElements);

  // Each child frame is still expressed against the root frame whose span holds its start.
  for (const char* child : {"c0", "c399"})
  {
    SCOPED_TRACE(child);
    MovementBoneData* frames = boneMovementOf("crowd", "m", child);
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->frames.size(), 3u);
    EXPECT_NEAR(frames->frameAt(0)->x, 1000.0f, 1e-3);
    EXPECT_NEAR(frames->frameAt(1)->x, 1000.0f - static_cast<float>(rootFrames - 1), 1e-3);
  }
}

// Parent frames whose durations go back in time: the spans overlap and are no longer in order, and
// a child frame takes the first one, from the last it took on, that holds its start; else the
// parent's last frame.
TEST_F(ArmatureTextFormBudgetTest, ParentFramesThatGoBackInTimeAreLookedUpInOrder)
{
  // The root's spans: [0,1) x 0, [1,10) x 10, [10,2) x 20 (empty: it goes back), [2,3) x 30,
  // [3,4) x 40, [4,9) x 50, [9,10) x 60. The child starts at 0 (the first span), 5 (the second,
  // though the sixth holds 5 too) and 11 (none holds it: the last).
  ReadContext context = contextFor("anim/back.xml");
  DataReaderHelper::readXmlText(
      "<s><armatures><armature name=\"back\"><b name=\"root\"/><b name=\"hand\" parent=\"root\"/>"
      "</armature></armatures><animations><animation name=\"back\"><mov name=\"m\">"
      "<b name=\"root\"><f x=\"0\" dr=\"1\"/><f x=\"10\" dr=\"9\"/><f x=\"20\" dr=\"-8\"/>"
      "<f x=\"30\" dr=\"1\"/><f x=\"40\" dr=\"1\"/><f x=\"50\" dr=\"5\"/><f x=\"60\" dr=\"1\"/></b>"
      "<b name=\"hand\"><f x=\"100\" dr=\"5\"/><f x=\"100\" dr=\"6\"/><f x=\"100\" dr=\"1\"/></b>"
      "</mov></animation></animations></s>",
      context);
  MovementBoneData* hand = boneMovementOf("back", "m", "hand");
  ASSERT_NE(hand, nullptr);
  ASSERT_EQ(hand->frames.size(), 4u);
  const float expected[] = {100.0f, 90.0f, 40.0f};
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_NEAR(hand->frameAt(i)->x, expected[i], 1e-3);
  }
}

// Parent frames with durations that go back in time or last nothing, against child frames at
// chosen times: each child frame takes the first parent frame, from the one the child's previous
// frame took on, whose span holds its start; the parent's last frame when none does. The child's
// x (100) is read back less the x of the parent frame it took.
TEST_F(ArmatureTextFormBudgetTest, OddParentDurationsAreLookedUpFrameByFrame)
{
  struct Case
  {
    const char* what;
    std::string rootFrames;
    std::string handFrames;
    std::vector<float> parentXs;
  };
  const auto frame = [](int x, int dr)
  { return "<f x=\"" + std::to_string(x) + "\" dr=\"" + std::to_string(dr) + "\"/>"; };
  const Case cases[] = {
      // Spans [0,2) x 10, [2,2) x 20, [2,2) x 30, [2,5) x 40: a start of 2 skips the empty spans.
      {"zero durations",
       frame(10, 2) + frame(20, 0) + frame(30, 0) + frame(40, 3),
       frame(100, 1) + frame(100, 1) + frame(100, 1),
       {10, 10, 40}},
      // [0,-3) x 10 holds nothing; [-3,1) x 20, [1,3) x 30.
      {"a first frame that goes back",
       frame(10, -3) + frame(20, 4) + frame(30, 2),
       frame(100, 1) + frame(100, 1) + frame(100, 5),
       {20, 30, 30}},
      // [0,5) x 10, [5,10) x 20, [10,0) x 30 holds nothing, [0,5) x 40. The child goes back from 6
      // to 1: the look-up goes on from the frame it took last, so the second [0,5) serves it.
      {"a child that goes back too",
       frame(10, 5) + frame(20, 5) + frame(30, -10) + frame(40, 5),
       frame(100, 6) + frame(100, -5) + frame(100, 1),
       {10, 20, 40}},
      // Only durations that go back: no span holds anything, every child frame takes the last.
      {"no span holds anything",
       frame(10, -1) + frame(20, -1) + frame(30, 0),
       frame(100, 1) + frame(100, 1),
       {30, 30}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ReadContext context = contextFor("anim/odd.xml");
    DataReaderHelper::readXmlText(
        "<s><armatures><armature name=\"odd\"><b name=\"root\"/><b name=\"hand\" parent=\"root\"/>"
        "</armature></armatures><animations><animation name=\"odd\"><mov name=\"m\"><b name=\"root\">" +
            c.rootFrames + "</b><b name=\"hand\">" + c.handFrames + "</b></mov></animation></animations></s>",
        context);
    MovementBoneData* hand = boneMovementOf("odd", "m", "hand");
    ASSERT_NE(hand, nullptr);
    ASSERT_GE(hand->frames.size(), c.parentXs.size());
    for (std::size_t i = 0; i < c.parentXs.size(); ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_NEAR(hand->frameAt(static_cast<int>(i))->x, 100.0f - c.parentXs[i], 1e-3);
    }
    store().unloadFile("anim/odd.xml");
  }
}

// A file of some 150 KB: one parent whose first frame goes back in time, so that its spans are not
// in order, and 800 children each with a frame at 0, one inside the parent's spans and one past
// them all. It reads within the default budget (a walk along the parent's frames per child frame
// would charge far more than it allows), and every child frame finds its parent frame.
TEST_F(ArmatureTextFormBudgetTest, AParentThatGoesBackInTimeStillReadsItsManyChildren)
{
  // Root frame 0 lasts -5; frame i >= 1 lasts 1 and spans [i - 6, i - 5), with x = i.
  const int rootFrames = 1500;
  const int children = 800;
  std::string bones = "<b name=\"root\"/>";
  std::string movements = "<b name=\"root\"><f x=\"0\" dr=\"-5\"/>";
  for (int i = 1; i < rootFrames; ++i)
    movements += "<f x=\"" + std::to_string(i) + "\" dr=\"1\"/>";
  movements += "</b>";
  const auto inside = [](int child) { return child % 1000 + 3; };
  for (int i = 0; i < children; ++i)
  {
    const std::string name = "c" + std::to_string(i);
    bones += "<b name=\"" + name + "\" parent=\"root\"/>";
    movements += "<b name=\"" + name + "\"><f x=\"1000\" dr=\"" + std::to_string(inside(i)) +
                 "\"/><f x=\"1000\" dr=\"5000\"/><f x=\"1000\" dr=\"1\"/></b>";
  }
  const std::string text = "<s><armatures><armature name=\"back\">" + bones +
                           "</armature></armatures><animations><animation name=\"back\"><mov name=\"m\">" +
                           movements + "</mov></animation></animations></s>";
  ASSERT_GT(text.size(), std::size_t{100} << 10);

  ReadContext context = contextFor("anim/back-wide.xml");
  std::string log;
  {
    engine::LoadScope load;
    log = testsupport::capturedLog([&] { DataReaderHelper::readXmlText(text, context); });
    EXPECT_FALSE(load.budget().isExhausted()) << log;
  }
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
  ASSERT_NE(store().findArmature("back"), nullptr);
  for (int i : {0, 1, 417, children - 1})
  {
    SCOPED_TRACE(i);
    MovementBoneData* frames = boneMovementOf("back", "m", "c" + std::to_string(i));
    ASSERT_NE(frames, nullptr);
    ASSERT_GE(frames->frames.size(), 3u);
    // At 0: frame 6 spans [0, 1). Inside: the time t is spanned by frame t + 6. Past the end: the last.
    EXPECT_NEAR(frames->frameAt(0)->x, 1000.0f - 6.0f, 1e-3);
    EXPECT_NEAR(frames->frameAt(1)->x, 1000.0f - static_cast<float>(inside(i) + 6), 1e-3);
    EXPECT_NEAR(frames->frameAt(2)->x, 1000.0f - static_cast<float>(rootFrames - 1), 1e-3);
  }
}

// A document that reads more elements than the load may is refused whole, with a line naming it,
// in both text forms; within the budget the same document reads.
TEST_F(ArmatureTextFormBudgetTest, ADocumentOverTheElementBudgetIsRefusedWhole)
{
  struct Case
  {
    std::string file;
    std::string text;
    std::function<void(const std::string&, ReadContext&)> read;
  };
  const Case cases[] = {
      {"anim/crowd.xml", crowdXml(300, 300),
       [](const std::string& text, ReadContext& context) { DataReaderHelper::readXmlText(text, context); }},
      {"anim/crowd.json", crowdJson(300, 300),
       [](const std::string& text, ReadContext& context) { DataReaderHelper::readJsonText(text, context); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    engine::LoadLimits limits;
    limits.elements = 1000;
    std::string log;
    {
      engine::LoadScope load(limits);
      ReadContext context = contextFor(c.file);
      log = testsupport::capturedLog([&] { c.read(c.text, context); });
      EXPECT_TRUE(load.budget().isExhausted());
    }
    EXPECT_NE(log.find("Load budget: '" + c.file + "' takes the load past its 1000 elements; refused"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("DataReaderHelper: '" + c.file + "' reads more than one load may; nothing read"),
              std::string::npos)
        << log;
    EXPECT_EQ(store().findArmature("crowd"), nullptr);
    EXPECT_EQ(store().findAnimation("crowd"), nullptr);

    ReadContext context = contextFor(c.file);
    c.read(c.text, context);
    ASSERT_NE(store().findArmature("crowd"), nullptr);
    EXPECT_EQ(store().findArmature("crowd")->bones.size(), 301u);
    ASSERT_NE(boneMovementOf("crowd", "m", "c299"), nullptr);
    store().unloadFile(c.file);
  }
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
