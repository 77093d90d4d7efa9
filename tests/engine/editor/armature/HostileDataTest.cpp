// Armature data comes from files: records with values out of every sensible range must play, jump
// and draw without faults. A valid armature is mutated by a seeded generator, one field at a time.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "engine/editor/armature/DisplayManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;

class HostileDataTest : public armaturetest::ArmatureFixture
{
protected:
  void SetUp() override
  {
    // The sprite frame is added after the base set-up and before a test creates its bones, which
    // name "plate.png" as a display.
    ArmatureFixture::SetUp();
    armaturetest::addSpriteFrame("plate.png", spritetest::solidTexture(4, 4), 4, 4);
  }
};

// The smallest value has no positive counterpart in 32 bits, so negating it or subtracting one
// overflows; the largest does the same when one is added.
const std::int32_t kExtremeInts[] = {
    0, -1, 1, 2, 10000, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
// NaN compares false with every bound, so a range check written as two comparisons can let it
// through. Infinity passes through sums and turns into NaN when multiplied by zero.
const float kExtremeFloats[] = {0.0f,
                                -1.0f,
                                0.5f,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};

TEST_F(HostileDataTest, MutatedRecordsPlayJumpAndDrawWithoutFaults)
{
  // The seed is fixed and the generator's sequence is set by the standard, so a failing round can
  // be repeated. All choices draw from this one sequence: adding a mutation or an extra draw
  // changes what the following rounds do.
  std::mt19937 random(20261215u);
  const auto pickInt = [&] { return kExtremeInts[random() % std::size(kExtremeInts)]; };
  const auto pickFloat = [&] { return kExtremeFloats[random() % std::size(kExtremeFloats)]; };

  using Mutation = std::function<void(ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData*)>;
  // A mutation receives the builder, the movement, the track of "hand" and one key frame, and
  // ignores what it does not change. Most spoil one field; a few set a group that has an effect
  // only together, or change the bone tree itself.
  const Mutation mutations[] = {
      [&](ArmatureBuilder&, MovementData* m, MovementBoneData*, FrameData*) { m->duration = pickInt(); },
      [&](ArmatureBuilder&, MovementData* m, MovementBoneData*, FrameData*) { m->tweenFrames = pickInt(); },
      [&](ArmatureBuilder&, MovementData* m, MovementBoneData*, FrameData*)
      { m->transitionFrames = pickInt(); },
      [&](ArmatureBuilder&, MovementData* m, MovementBoneData*, FrameData*) { m->scale = pickFloat(); },
      [&](ArmatureBuilder&, MovementData* m, MovementBoneData*, FrameData*) { m->easing = pickInt(); },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData* b, FrameData*) { b->delay = pickFloat(); },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData* b, FrameData*) { b->scale = pickFloat(); },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData* f) { f->frameIndex = pickInt(); },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData* f) { f->displayIndex = pickInt(); },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData* f) { f->easing = pickInt(); },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData* f)
      {
        // Easing -1 selects the curve made from parameters. Two values are too few for the full
        // curve of eight, so the short list is exercised along with the extreme numbers.
        const float params[2] = {pickFloat(), pickFloat()};
        f->easing = -1;
        f->assignEasingParams(params, 2);
      },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData* f)
      {
        // The colour values count only on a key frame that says it carries colour, so the flag has
        // to be set with them.
        f->hasColor = true;
        f->a = pickInt();
        f->r = pickInt();
      },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData* f)
      {
        // Four independent draws land on the same frame, so an infinite position can meet a NaN
        // skew or a scale of zero in one matrix.
        f->x = pickFloat();
        f->skewX = pickFloat();
        f->scaleY = pickFloat();
        f->tweenTurns = pickFloat();
      },
      [&](ArmatureBuilder&, MovementData*, MovementBoneData*, FrameData* f) { f->zOrder = pickInt(); },
      [&](ArmatureBuilder& b, MovementData*, MovementBoneData*, FrameData*)
      { b.armature->findBone("hand")->parentName = "hand"; },
      [&](ArmatureBuilder& b, MovementData*, MovementBoneData*, FrameData*)
      {
        // An armature shown inside itself.
        b.bone("nest", "", {"@hostile"});
      },
      [&](ArmatureBuilder& b, MovementData*, MovementBoneData*, FrameData*)
      { b.armature->dataVersion = pickFloat(); },
  };

  // With 17 mutations, 300 rounds give about 17 tries to each on average, enough to meet many of
  // the extreme values.
  for (int round = 0; round < 300; ++round)
  {
    SCOPED_TRACE(round);
    ArmatureBuilder build("hostile", 0.3f);
    build.bone("body", "", {"plate.png"});
    build.bone("hand", "body", {"plate.png", "plate"});
    // Even rounds loop and odd rounds play once, so both ways of ending a pass meet mutated data.
    MovementData* move = build.movement("move", 20, round % 2 == 0, 2);
    MovementBoneData* hand = ArmatureBuilder::boneMovement(move, "hand");
    ArmatureBuilder::frame(hand, 0, 0.0f)->eventName = "a";
    FrameData* middle = ArmatureBuilder::frame(hand, 8, 5.0f, 0.0f, 1);
    middle->eventName = "b";
    ArmatureBuilder::frame(hand, 19, 9.0f);
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(move, "body"), 0, 1.0f);
    const Mutation& mutate = mutations[random() % std::size(mutations)];
    // The target is the middle or the first key frame, not the last. A changed frameIndex can thus
    // break the ascending order 0, 8, 19, for example when the middle one becomes 10000 and still
    // stands before 19. The change comes before registration so that the armature is built from
    // the spoiled records.
    mutate(build, move, hand, random() % 2 == 0 ? middle : hand->frameAt(0));
    build.registerAll();

    Armature* armature = armatureNamed("hostile");
    armaturetest::EventLog log;
    log.listenTo(armature->readAnimation());
    armature->readAnimation()->playMovement("move", -1, -1);
    // The steps cover a whole frame, a fraction, a step longer than the unspoiled 20-frame
    // movement, no elapsed time at all, and another long one.
    for (float frames : {1.0f, 7.5f, 30.0f, 0.0f, 59.0f})
      armature->stepFrame(frames * kFrame);
    armature->readAnimation()->jumpAndPlay(5);
    // The same movement is queued twice, so the passage from one entry to the next also runs on
    // spoiled data.
    armature->readAnimation()->playMovementNames({"move", "move"}, -1, false);
    armature->stepFrame(3 * kFrame);
    // Drawing and measuring consume whatever transforms came out. Their results are not compared,
    // since reaching the end of the round is what is tested.
    armature->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
    armature->readBoundingBox();
    // The tree has "body", "hand" and at most the added "nest". Fewer bones are accepted, because
    // a spoiled parent name may keep one out.
    EXPECT_LE(armature->readBoneDictionary().size(), 3u);
    // The pool is drained and the data unloaded in every round, so the next one registers
    // "hostile" afresh.
    pool.drain();
    ArmatureDataManager::singleton()->unloadFile("armature-test.json");
  }
}

} // namespace
