// Mesh-surface emission: the shortest rotation between two directions, a point and a normal on one
// triangle for each distribution, the triangle each distribution picks, and particles placed on
// the triangles of a model file (and aimed along their normals), with a file that does not read
// leaving the emitter without triangles.
#include "engine/particles/PSDynamicAttribute.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSSurfaceAndSlaveEmitters.h"
#include "engine/particles/PSVectorMath.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace psmesh_test
{

using engine::PSMeshTriangle;
using engine::PSMeshTriangleSet;
using engine::PSParticleSystem3D;
using engine::Rotation4F;
using engine::Vector3F;

// The tolerance is absolute, so it suits the small coordinates used here. Each component is
// checked on its own with a non-fatal macro, and one failure still lets the other two be reported.
void expectNear(const Vector3F& actual, const Vector3F& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Hands out the given draws in order; 0 once they run out.
engine::PSUnitDraw drawsOf(std::vector<float> values)
{
  // The queue sits behind a shared pointer because a callable may be copied on its way to the code
  // that draws. All copies then take from one queue, and a value used through one copy is gone for
  // the others.
  auto left = std::make_shared<std::deque<float>>(values.begin(), values.end());
  return [left]
  {
    // front() on an empty deque is undefined, so this check has to come before it. A case may
    // therefore list fewer draws than the code under test takes.
    if (left->empty())
      return 0.0f;
    const float value = left->front();
    left->pop_front();
    return value;
  };
}

TEST(PSVectorMathRotation, TheShortestRotationBetweenTwoDirections)
{
  struct Case
  {
    const char* what;
    // The fallback is an axis for a half turn, where the two directions alone do not settle one. A
    // zero vector stands for having none.
    Vector3F from, to, fallback;
    float x, y, z, w;
  };
  // A quarter turn has sine and cosine of 45 degrees in its quaternion, both sqrt(0.5) = 0.7071.
  const float half = std::sqrt(0.5f);
  // The lengths 2 and 3 show that inputs need not be unit vectors. A half turn has w = cos 90 = 0
  // and its unit axis in x, y, z. From (1, 0, 0) the product (1, 0, 0) x from would be zero, hence
  // the other axis: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
  const Case cases[] = {
      {"the same direction", {0, 2, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, 0, 1},
      {"a quarter turn about z", {1, 0, 0}, {0, 3, 0}, {0, 0, 0}, 0, 0, half, half},
      {"opposite, about the fallback axis", {0, 1, 0}, {0, -1, 0}, {2, 0, 0}, 1, 0, 0, 0},
      {"opposite without a fallback: about (0, 1, 0) x from", {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 0, 0, -1, 0},
      {"opposite without a fallback: about (1, 0, 0) x from", {0, 0, 1}, {0, 0, -1}, {0, 0, 0}, 0, -1, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Rotation4F r = engine::PSVectorMath::rotationBetween(c.from, c.to, c.fallback);
    // A quaternion and its negative describe the same rotation, but these checks go component by
    // component and so also fix the sign.
    EXPECT_NEAR(r.x, c.x, 1e-5f);
    EXPECT_NEAR(r.y, c.y, 1e-5f);
    EXPECT_NEAR(r.z, c.z, 1e-5f);
    EXPECT_NEAR(r.w, c.w, 1e-5f);
  }
}

// P (0, 0, 0), Q (2, 0, 0), R (0, 2, 0): face normal +z; corner normals x, y and z.
PSMeshTriangle oneTriangle()
{
  PSMeshTriangle t;
  t.p = Vector3F(0, 0, 0);
  t.q = Vector3F(2, 0, 0);
  t.r = Vector3F(0, 2, 0);
  t.normalP = Vector3F(1, 0, 0);
  t.normalQ = Vector3F(0, 1, 0);
  t.normalR = Vector3F(0, 0, 1);
  // This comes after the corners and their normals are set. The cases below expect normals that
  // are not assigned here: the face's, (2, 0, 0) x (0, 2, 0) = (0, 0, 4) made unit length, and one
  // for each edge used.
  t.completeNormals();
  return t;
}

TEST(PSMeshTriangles, APointAndANormalForEachDistribution)
{
  const float h = std::sqrt(0.5f);
  struct Case
  {
    const char* what;
    std::int32_t distribution;
    std::vector<float> draws;
    Vector3F position, normal;
  };
  // Homogeneous: 0.25 P + 0.5 Q + 0.25 R = (1, 0.5, 0). Heterogeneous: 0.75 + 0.5 exceeds 1, so
  // the weights become 0.25 and 0.5 and give the same point. For an edge the first draw is the way
  // along it and the second picks it: a quarter of the way from Q (2, 0, 0) to P is (1.5, 0, 0),
  // with the unit sum of the two corner normals.
  const Case cases[] = {
      {"homogeneous: P a + Q b + R (1 - a - b)", 0, {0.25f, 0.5f}, {1, 0.5f, 0}, {0, 0, 1}},
      {"heterogeneous: a + b > 1 folds back", 2, {0.75f, 0.5f}, {1, 0.5f, 0}, {0, 0, 1}},
      {"vertex: the middle third is Q", 3, {0.5f}, {2, 0, 0}, {0, 1, 0}},
      {"vertex: the last third is R", 3, {0.9f}, {0, 2, 0}, {0, 0, 1}},
      {"edge: the first third runs from Q to P", 4, {0.25f, 0.1f}, {1.5f, 0, 0}, {h, h, 0}},
      {"edge: the last third runs from P to R", 4, {0.25f, 0.9f}, {0, 0.5f, 0}, {h, 0, h}},
      {"an unknown distribution: nothing", 7, {0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    PSMeshTriangleSet set;
    set.triangles.push_back(oneTriangle());
    set.distribution = c.distribution;
    // Starting from 9 shows that pickPoint writes both outputs, even for an unknown distribution,
    // where zeros must replace the old values.
    Vector3F position(9, 9, 9);
    Vector3F normal(9, 9, 9);
    set.pickPoint(0, drawsOf(c.draws), position, normal);
    expectNear(position, c.position);
    expectNear(normal, c.normal);
  }
  PSMeshTriangleSet set;
  Vector3F position(9, 9, 9);
  Vector3F normal;
  // Index 3 of an empty set must give the zero point and not read past the triangles.
  set.pickPoint(3, drawsOf({0.5f}), position, normal);
  expectNear(position, Vector3F(0, 0, 0));
}

TEST(PSMeshTriangles, TheTriangleEachDistributionPicks)
{
  PSMeshTriangleSet set;
  set.triangles.assign(5, oneTriangle());
  set.distribution = 2;
  // With five triangles, 0.6 x 4 = 2.4, which is cut down to index 2.
  EXPECT_EQ(set.pickTriangleIndex(drawsOf({0.6f})), 2u) << "U x (n - 1)";
  set.distribution = 0;
  // x = 0.5, y = 0: g = 0.5 sqrt(-2 ln 0.25 / 0.25) = 1.665, index (n - 1) x 0.25 x g = 1.665.
  EXPECT_EQ(set.pickTriangleIndex(drawsOf({0.75f, 0.5f})), 1u);
  // A source that never lands inside the unit circle ends the search all the same.
  set.distribution = 1;
  // Each pair of draws maps to x = y = 2 x 0.99 - 1 = 0.98, whose squares add up to 1.92, outside
  // the unit circle. Without a limit on the tries this call would not return; index 0 is the
  // result when they are used up.
  EXPECT_EQ(set.pickTriangleIndex([] { return 0.99f; }), 0u);
}

class PSMeshSurfaceFiles : public particletest::ParticleDirectorFixture
{
protected:
  // A technique under a root whose mesh emitter emits 20 particles a second for one second.
  std::vector<engine::PSParticle3D*> emitFrom(engine::PSMeshSurfaceEmitter* mesh)
  {
    auto* rate = new engine::PSDynamicAttributeFixed();
    rate->assignValue(20.0f);
    mesh->assignRate(rate);
    auto* straight = new engine::PSDynamicAttributeFixed();
    straight->assignValue(0.0f);
    mesh->assignSpreadAngle(straight);
    // The direction lies along x while the square's normals lie along z, so a test can tell the
    // emitter's own direction from one taken from a triangle.
    mesh->assignDirection(Vector3F(1, 0, 0));
    PSParticleSystem3D* technique = PSParticleSystem3D::make();
    technique->assignName("t");
    technique->attachEmitter(mesh);
    root = PSParticleSystem3D::make();
    root->attachChild(technique);
    root->startSystem();
    // Ten frames of 0.1 s at 20 a second make about 20 particles. The test below asks for at least
    // 10, which leaves room for rounding in the rate and for particles that have expired.
    for (int frame = 0; frame < 10; ++frame)
      scriptparticletest::stepFrameTree(root, 0.1f);
    return scriptparticletest::liveParticles(technique);
  }

  testsupport::TempFolder folder{"psmesh"};
  PSParticleSystem3D* root = nullptr;
};

// Two triangles that make the unit square in z = 0, facing +z.
const char* const squareObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
                              "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";

TEST_F(PSMeshSurfaceFiles, ParticlesArePlacedOnTheModelsTrianglesAndAimedAlongTheirNormals)
{
  auto* mesh = engine::PSMeshSurfaceEmitter::make();
  mesh->assignTriangleDistribution(0);
  mesh->assignMeshName(folder.writeFile("square.obj", squareObj), true);
  mesh->assignAimFromShape(true);
  const std::vector<engine::PSParticle3D*> made = emitFrom(mesh);
  // These two checks are fatal because the lines after them dereference the description and index
  // its first triangle.
  ASSERT_NE(mesh->readMeshDescription(), nullptr);
  ASSERT_EQ(mesh->readMeshDescription()->triangles.size(), 2u);
  expectNear(mesh->readMeshDescription()->triangles[0].surfaceNormal, Vector3F(0, 0, 1));
  ASSERT_GE(made.size(), 10u);
  bool spread = false;
  for (const engine::PSParticle3D* p : made)
  {
    EXPECT_GE(p->emissionPosition.x, 0.0f);
    EXPECT_LE(p->emissionPosition.x, 1.0f);
    EXPECT_GE(p->emissionPosition.y, 0.0f);
    EXPECT_LE(p->emissionPosition.y, 1.0f);
    // Exact equality holds here because every corner has z = 0, and a weighted sum of zeros is
    // zero whatever the weights.
    EXPECT_EQ(p->emissionPosition.z, 0.0f);
    expectNear(p->emissionDirection, Vector3F(0, 0, 1));
    // The first particle is compared with itself and adds nothing; one later particle with another
    // x is enough.
    spread = spread || p->emissionPosition.x != made.front()->emissionPosition.x;
  }
  EXPECT_TRUE(spread) << "particles land at different points";
}

TEST_F(PSMeshSurfaceFiles, AModelThatDoesNotReadLeavesTheEmitterWithoutTriangles)
{
  struct Case
  {
    const char* what;
    std::string name;
  };
  // In the last case the first face is sound and the second names vertex 7 of 3. No triangle may
  // be left at all, so one bad face drops the good one with it.
  const Case cases[] = {
      {"a missing file", folder.path() + "/missing.obj"},
      {"a file that is no model", folder.writeFile("rock.mesh", "not a model")},
      {"a model without faces", folder.writeFile("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n")},
      {"a model whose faces name missing vertices",
       folder.writeFile("holes.obj", "v 5 5 5\nv 6 5 5\nv 5 6 5\nf 1 2 3\nf 1 2 7\n")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Refusals pile up in the fixture, so without this an earlier case's message would satisfy the
    // check for a later one.
    refusals.clear();
    auto* mesh = engine::PSMeshSurfaceEmitter::make();
    mesh->assignMeshName(c.name, true);
    const std::vector<engine::PSParticle3D*> made = emitFrom(mesh);
    ASSERT_NE(mesh->readMeshDescription(), nullptr);
    EXPECT_TRUE(mesh->readMeshDescription()->triangles.empty());
    EXPECT_TRUE(refusedWith("PSMeshSurfaceEmitter")) << "the emitter says its mesh gave no triangles";
    ASSERT_FALSE(made.empty()) << "it emits by its rate";
    // With no triangle to aim along, the particle keeps the direction set in emitFrom.
    expectNear(made.front()->emissionDirection, Vector3F(1, 0, 0));
  }
}

} // namespace psmesh_test
