/*
 * Samples keyframe curves built by hand, then loads whole animations through a cache keyed by path
 * and id. The curve tests feed short key arrays to make() and compare evaluate() with values
 * worked out on paper. The cache tests write a model into the rig's folder, load it, then
 * overwrite, restore or copy the file to see which requests still need the disk. Pointer equality
 * tells a cache hit from a new load, so the order of writes and loads inside that test matters.
 */
#include "engine/models3d/Animation3D.h"
#include "tests/engine/models3d/C3bWriter.h"
#include "tests/engine/models3d/ModelTestRig.h"

#include <filesystem>

namespace
{

using engine::Animation3D;
using engine::AnimationCurve;
using engine::CurveEvaluation;

class AnimationCurves : public ::testing::Test
{
protected:
  // A fixture member, so it exists before a test body makes its first curve and outlives the last
  // check. The tests never release a curve themselves.
  engine::DeferredReleasePool pool{"curve test"};
};

TEST_F(AnimationCurves, SamplingClampsAtTheEndsAndInterpolatesInside)
{
  const float times[3] = {0.0f, 1.0f, 2.0f};
  // Keys are (0,0,0), (10,0,0) and (10,20,0): x changes only in the first second and y only in the
  // second, so sampling the wrong interval shows up in the wrong component.
  const float values[9] = {0, 0, 0, 10, 0, 0, 10, 20, 0};
  AnimationCurve<3>* curve = AnimationCurve<3>::make(times, values, 3);
  // The size is in bytes: three floats of four bytes.
  EXPECT_EQ(curve->readValueSize(), 12);
  struct Case
  {
    float time;
    CurveEvaluation kind;
    float x;
    float y;
  };
  // Linear at 0.25 gives 10 * 0.25 = 2.5, and at 1.5 y is halfway to 20. Nearest at exactly 0.5
  // stays on the earlier key; 0.5001 already takes the later one.
  const Case cases[] = {
      {-1.0f, CurveEvaluation::Linear, 0, 0},    {0.0f, CurveEvaluation::Linear, 0, 0},
      {0.25f, CurveEvaluation::Linear, 2.5f, 0}, {1.5f, CurveEvaluation::Linear, 10, 10},
      {2.0f, CurveEvaluation::Linear, 10, 20},   {7.0f, CurveEvaluation::Linear, 10, 20},
      {0.5f, CurveEvaluation::Nearest, 0, 0},    {0.5001f, CurveEvaluation::Nearest, 10, 0},
      {1.4f, CurveEvaluation::Nearest, 10, 0},   {1.6f, CurveEvaluation::Nearest, 10, 20},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.time);
    // No case expects -1, so a component that evaluate() leaves unwritten fails the check.
    float out[3] = {-1, -1, -1};
    curve->evaluate(c.time, out, c.kind);
    EXPECT_FLOAT_EQ(out[0], c.x);
    EXPECT_FLOAT_EQ(out[1], c.y);
  }
  float untouched[3] = {-1, -1, -1};
  // A kind that evaluate() does not handle must leave the output alone, so the -1 survives.
  curve->evaluate(0.5f, untouched, static_cast<CurveEvaluation>(7));
  EXPECT_EQ(untouched[0], -1.0f);

  const float single = 0.3f;
  const float one[3] = {1, 2, 3};
  float out[3];
  // One key makes no interval, so even time 99 gives that key's value.
  AnimationCurve<3>::make(&single, one, 1)->evaluate(99.0f, out, CurveEvaluation::Linear);
  EXPECT_EQ(out[2], 3.0f);
  // Zero keys give null instead of an empty curve.
  EXPECT_EQ(AnimationCurve<3>::make(&single, one, 0), nullptr);
}

TEST_F(AnimationCurves, SphericalSamplingAndDegenerateKeyTimes)
{
  const float times[2] = {0.0f, 1.0f};
  // Quaternions in x, y, z, w order: no turn, then a half turn about z. Halfway is a quarter turn,
  // whose z and w are sin 45° and cos 45°, both about 0.7071.
  const float turns[8] = {0, 0, 0, 1, 0, 0, 1, 0};
  AnimationCurve<4>* curve = AnimationCurve<4>::make(times, turns, 2);
  float half[4];
  curve->evaluate(0.5f, half, CurveEvaluation::Spherical);
  EXPECT_NEAR(half[2], 0.7071068f, 1e-3f);
  EXPECT_NEAR(half[3], 0.7071068f, 1e-3f);

  // Two keys at one time inside the curve: no division by a zero span.
  const float repeated[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  const float values[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  float out[3];
  AnimationCurve<3>::make(repeated, values, 4)->evaluate(0.5f, out, CurveEvaluation::Linear);
  EXPECT_FALSE(std::isnan(out[0]));
  // Key times out of order: no interval holds the time, and the answer is still a key's value.
  const float shuffled[3] = {0.0f, 0.9f, 0.1f};
  AnimationCurve<3>::make(shuffled, values, 3)->evaluate(0.05f, out, CurveEvaluation::Linear);
  EXPECT_FALSE(std::isnan(out[0]));
}

class Animation3DCache : public modeltest::ModelTestRig
{
};

TEST_F(Animation3DCache, AnimationsAreCachedByFullPathAndId)
{
  const std::string path = folder.writeFile("arm.c3t", testsupport::readFile(fixture("skinned_arm.c3t")));
  Animation3D* wave = Animation3D::make(path, "wave");
  ASSERT_NE(wave, nullptr);
  EXPECT_FLOAT_EQ(wave->readDuration(), 1.5f);
  const Animation3D::BoneCurves* elbow = wave->readBoneCurves("elbow");
  ASSERT_NE(elbow, nullptr);
  ASSERT_NE(elbow->translation, nullptr);
  ASSERT_NE(elbow->rotation, nullptr);
  float scale[3];
  elbow->scale->evaluate(0.5f, scale, CurveEvaluation::Linear);
  EXPECT_FLOAT_EQ(scale[0], 1.5f);
  const Animation3D::BoneCurves* wrist = wave->readBoneCurves("wrist");
  ASSERT_NE(wrist, nullptr);
  // A bone can have an entry without a single curve, so a non-null entry does not promise non-null
  // curves. A bone the animation does not mention gives no entry at all.
  EXPECT_EQ(wrist->translation, nullptr);
  EXPECT_EQ(wrist->rotation, nullptr);
  EXPECT_EQ(wrist->scale, nullptr);
  EXPECT_EQ(wave->readBoneCurves("shoulder"), nullptr);

  // The file is not read again: the cache answers even once the file no longer holds a model.
  folder.writeFile("arm.c3t", "not a model");
  EXPECT_EQ(Animation3D::make(path, "wave"), wave);
  // Another id of the same path is another entry, which needs the file.
  EXPECT_EQ(Animation3D::make(path, "other"), nullptr);
  // An empty id does not fall back on the cached "wave" either.
  EXPECT_EQ(Animation3D::make(path, ""), nullptr);

  // A failed load is not remembered.
  folder.writeFile("arm.c3t", testsupport::readFile(fixture("skinned_arm.c3t")));
  Animation3D* first = Animation3D::make(path, "");
  ASSERT_NE(first, nullptr);
  // The result is stored under the empty id, apart from "wave", and the next request with that id
  // returns the same pointer.
  EXPECT_NE(first, wave);
  EXPECT_EQ(Animation3D::make(path, ""), first);

  // The same content under another path is another entry.
  const std::string copy =
      folder.writeFile("copy/arm.c3t", testsupport::readFile(fixture("skinned_arm.c3t")));
  Animation3D* other = Animation3D::make(copy, "wave");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, wave);
}

TEST_F(Animation3DCache, BinaryModelAnimationsLoadThroughTheSameCache)
{
  const std::string path = folder.writeFile("arm.c3b", modeltest::c3bSkinnedModel(6));
  Animation3D* wave = Animation3D::make(path, "wave");
  ASSERT_NE(wave, nullptr);
  float out[3];
  wave->readBoneCurves("arm")->translation->evaluate(0.25f, out, CurveEvaluation::Linear);
  EXPECT_FLOAT_EQ(out[0], 2.5f);
  // An unknown id in a good file and a file that does not exist both end in null.
  EXPECT_EQ(Animation3D::make(path, "missing"), nullptr);
  EXPECT_EQ(Animation3D::make(folder.path("absent.c3b"), ""), nullptr);
}

} // namespace
