// Building an armature node from a data file: the armature takes the file's base name and starts or
// holds its movement.
#include "engine/editor/armature/ArmatureFileLoading.h"

#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;

TEST(ArmatureFileName, IsTheFileNameWithoutFoldersOrExtension)
{
  // Both kinds of slash end a folder, whichever comes last. Only the final extension goes, so
  // "rider.v2.xml" keeps "rider.v2", and a dot in a folder name is not taken for an extension.
  const std::pair<const char*, const char*> cases[] = {
      {"art/units/knight.ExportJson", "knight"},
      {"C:\\art\\horse.csb", "horse"},
      {"mixed/dir\\rider.v2.xml", "rider.v2"},
      {"plain", "plain"},
      {"folder.d/noext", "noext"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(armatureNameOfFile(path), expected) << path;
}

class ArmatureFileLoadingTest : public armaturetest::ArmatureFixture
{
protected:
  void SetUp() override
  {
    ArmatureFixture::SetUp();
    ArmatureBuilder build("drummer");
    build.bone("stick");
    MovementData* beat = build.movement("beat", 11, false);
    beat->tweenFrames = 10;
    MovementBoneData* stick = ArmatureBuilder::boneMovement(beat, "stick");
    ArmatureBuilder::frame(stick, 0, 0.0f);
    // Keys of 0 at frame 0 and 100 at frame 10 move the bone by 10 a frame, which gives the 50
    // expected after five frames.
    ArmatureBuilder::frame(stick, 10, 100.0f);
    build.registerAll();
  }
  void TearDown() override
  {
    // The records live in the singleton store and would otherwise reach later tests, so the path
    // is unloaded before the base fixture shuts down.
    ArmatureDataManager::singleton()->unloadFile("/nowhere/drummer.json");
    ArmatureFixture::TearDown();
  }
};

TEST_F(ArmatureFileLoadingTest, AutoPlayStartsTheMovementAndOtherwiseItHoldsItsFirstFrame)
{
  Armature* playing = Armature::make();
  loadArmatureFile(playing, "/nowhere/drummer.json", "beat", true, true);
  EXPECT_EQ(playing->readName(), "drummer");
  EXPECT_EQ(playing->readAnimation()->readMovementId(), "beat");
  EXPECT_EQ(playing->readAnimation()->readLoopKind(), loopFront);
  playing->stepFrame(5 * kFrame);
  EXPECT_NEAR(playing->findBone("stick")->readWorldInfo()->x, 50.0f, 1e-3);

  Armature* held = Armature::make();
  loadArmatureFile(held, "/nowhere/drummer.json", "beat", false, true);
  // Without automatic play the movement is still selected, but paused. The same five frames that
  // move the other armature to 50 leave this one at its first key, 0.
  EXPECT_TRUE(held->readAnimation()->isPaused());
  held->stepFrame(5 * kFrame);
  EXPECT_FLOAT_EQ(held->findBone("stick")->readWorldInfo()->x, 0.0f);
}

} // namespace
