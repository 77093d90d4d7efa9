/*
 * Checks how a node turns its position, scale, rotation, skew and anchor into a local-to-parent
 * matrix, and how that matrix combines with those of its ancestors. Setters mark the cached matrix
 * as out of date, reading it rebuilds it, and traversal refreshes the stored model-view matrix and
 * clears the mark. Tests therefore set fields, read or traverse, and then look at single elements:
 * m[12] and m[13] hold the translation, and m[0], m[1], m[4] and m[5] the 2D axes. The last test
 * covers the screen-point hit test, which refuses bad input early.
 */
#include "engine/scene/Node.h"

#include "engine/scene/Camera.h"

#include "tests/engine/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using engine::Matrix4F;
using engine::Node;
using scenetest::Held;

// The anchor point is placed on the position, so the origin moves back by anchor × extent: 10 -
// 0.5 × 100 = -40 and 20 - 0.5 × 50 = -5. With the anchor ignored the translation is the position
// itself.
TEST(NodeTransform, AnAnchorOffsetsTheTranslationAfterScaleAndRotation)
{
  struct Case
  {
    bool anchorIgnored;
    float scale;
    float expectedX;
    float expectedY;
  };
  const Case cases[] = {
      {false, 1.0f, -40.0f, -5.0f},
      {true, 1.0f, 10.0f, 20.0f},
      // The anchor offset is scaled with the content: 10 - 2 × 50, 20 - 2 × 25.
      {false, 2.0f, -90.0f, -30.0f},
  };
  for (const Case& c : cases)
  {
    Held<Node> node;
    node->assignPosition(engine::Vector2F(10.0f, 20.0f));
    node->assignAnchor(engine::Vector2F(0.5f, 0.5f));
    node->assignContentExtent(engine::Extent2F(100.0f, 50.0f));
    node->assignAnchorIgnored(c.anchorIgnored);
    node->assignScale(c.scale);
    const Matrix4F& m = node->readLocalToParentMatrix();
    EXPECT_FLOAT_EQ(m.m[12], c.expectedX);
    EXPECT_FLOAT_EQ(m.m[13], c.expectedY);
  }
}

TEST(NodeTransform, RotationTurnsClockwiseAndUnequalSkewsLeaveZOutOfTheQuaternion)
{
  Held<Node> node;
  node->assignRotation(90.0f);
  // A quaternion holds the sine and cosine of half the angle, here 45 degrees; z is negative
  // because a positive node rotation turns clockwise.
  EXPECT_FLOAT_EQ(node->readRotationQuaternion().z, -0.70710677f);
  EXPECT_FLOAT_EQ(node->readRotationQuaternion().w, 0.70710677f);
  // Clockwise: the x axis maps to (0, -1).
  const Matrix4F& turned = node->readLocalToParentMatrix();
  EXPECT_NEAR(turned.m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(turned.m[1], -1.0f, 1e-6f);

  // This changes one of the two skew angles that assignRotation had set to 90. With 30 and 90 no
  // single z rotation describes the node, so the quaternion drops z and only the matrix carries
  // the turn.
  node->assignRotationSkewX(30.0f);
  EXPECT_EQ(node->readRotationQuaternion().z, 0.0f);
  EXPECT_EQ(node->readRotationQuaternion().w, 1.0f);
  // Column 0 takes the y-skew angle (90), column 1 the x-skew angle (30), both clockwise.
  const Matrix4F& skewed = node->readLocalToParentMatrix();
  EXPECT_NEAR(skewed.m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(skewed.m[1], -1.0f, 1e-6f);
  // Column 1 is (sin 30, cos 30), the y axis turned clockwise by 30 degrees.
  EXPECT_NEAR(skewed.m[4], 0.5f, 1e-6f);
  EXPECT_NEAR(skewed.m[5], 0.8660254f, 1e-6f);
}

// Both directions of the conversion are run, angles to quaternion and back, so a mismatch in axis
// order or sign between them shows up as changed angles.
TEST(NodeTransform, AQuaternionGivesBackItsAngles)
{
  Held<Node> source;
  source->assignRotation3D(engine::Vector3F(20.0f, 30.0f, 40.0f));
  Held<Node> copy;
  copy->assignRotationQuaternion(source->readRotationQuaternion());
  const engine::Vector3F angles = copy->readRotation3D();
  EXPECT_NEAR(angles.x, 20.0f, 1e-3f);
  EXPECT_NEAR(angles.y, 30.0f, 1e-3f);
  EXPECT_NEAR(angles.z, 40.0f, 1e-3f);
  // The z angle has to be written to both skew fields alike; otherwise the node would count as
  // unequally skewed.
  EXPECT_EQ(copy->readRotationSkewY(), copy->readRotationSkewX());
}

TEST(NodeTransform, UniformScaleSetsAllThreeFactors)
{
  Held<Node> node;
  node->assignScaleXY(2.0f, 2.0f);
  // Reading the matrix here leaves the cache up to date. Since x and y are already 2, assignScale
  // must notice that z is still 1, or the old matrix with m[10] = 1 would be returned below.
  node->readLocalToParentMatrix();
  node->assignScale(2.0f);
  EXPECT_EQ(node->readScaleZ(), 2.0f);
  EXPECT_FLOAT_EQ(node->readLocalToParentMatrix().m[10], 2.0f);
}

// Skewing x by 45 degrees shifts x by tan 45 = 1 for each unit of y, while y does not depend on x.
TEST(NodeTransform, SkewAngles)
{
  Held<Node> node;
  node->assignSkewX(45.0f);
  const Matrix4F& m = node->readLocalToParentMatrix();
  EXPECT_NEAR(m.m[4], 1.0f, 1e-6f);
  EXPECT_EQ(m.m[1], 0.0f);
}

TEST(NodeTransform, NormalisedPositionFollowsTheParentsExtentAtTraversal)
{
  Held<Node> parent;
  Held<Node> child;
  parent->assignContentExtent(engine::Extent2F(200.0f, 100.0f));
  parent->attachChild(child);
  child->assignNormalisedPosition(engine::Vector2F(0.5f, 0.5f));
  // The fraction is turned into a position during traversal: 0.5 × 200 = 100 and 0.5 × 100 = 50.
  // The child's model-view must already use that result in the same pass.
  parent->traverse(nullptr, Matrix4F(), 0);
  EXPECT_EQ(child->readPosition().x, 100.0f);
  EXPECT_EQ(child->readPosition().y, 50.0f);
  EXPECT_EQ(child->readModelViewMatrix().m[12], 100.0f);

  parent->assignContentExtent(engine::Extent2F(400.0f, 100.0f));
  parent->traverse(nullptr, Matrix4F(), 0);
  EXPECT_EQ(child->readPosition().x, 200.0f);

  // An absolute position ends the normalised positioning.
  child->assignPositionXY(7.0f, 8.0f);
  parent->assignContentExtent(engine::Extent2F(10.0f, 10.0f));
  parent->traverse(nullptr, Matrix4F(), 0);
  // If the fraction were still in force, the 10 wide parent would have put the child at 5.
  EXPECT_EQ(child->readPosition().x, 7.0f);
}

// The parent matrix passed to traverse is not compared with the one used last time. A caller that
// moves it has to pass the changed flag, or nodes keep their old model-view.
TEST(NodeTransform, TraversalRefreshesTheModelViewOnlyWhenSomethingAboveChanged)
{
  Held<Node> root;
  Held<Node> child;
  root->attachChild(child);
  child->assignPosition(engine::Vector2F(5.0f, 0.0f));
  root->traverse(nullptr, Matrix4F(), 0);
  EXPECT_EQ(child->readModelViewMatrix().m[12], 5.0f);

  // An unchanged tree under a moved parent matrix keeps the stored model-view: nothing flagged it.
  Matrix4F shifted;
  Matrix4F::buildTranslation(100.0f, 0.0f, 0.0f, shifted);
  root->traverse(nullptr, shifted, 0);
  EXPECT_EQ(child->readModelViewMatrix().m[12], 5.0f);

  // With the transform flag from above, or after the root moved, everything below is recomputed.
  root->traverse(nullptr, shifted, Node::kTransformChanged);
  EXPECT_EQ(child->readModelViewMatrix().m[12], 105.0f);
  root->assignPosition(engine::Vector2F(1.0f, 0.0f));
  root->traverse(nullptr, Matrix4F(), 0);
  // The root's new position gives 1 + 5 = 6; the parent matrix is the identity again, so the 100
  // from before must be gone.
  EXPECT_EQ(child->readModelViewMatrix().m[12], 6.0f);
}

TEST(NodeTransform, ExtraTransformAppliesFirstAndRemovingItRestoresTheNodesOwn)
{
  Held<Node> node;
  node->assignPosition(engine::Vector2F(10.0f, 0.0f));
  Matrix4F extra;
  Matrix4F::buildScale(2.0f, 2.0f, 1.0f, extra);
  node->assignExtraTransform(&extra);
  Matrix4F seen = node->readLocalToParentMatrix();
  EXPECT_EQ(seen.m[0], 2.0f);
  // The scale works on local points before the node's translation. In the other order the 10 would
  // be scaled too and read 20.
  EXPECT_EQ(seen.m[12], 10.0f);

  node->assignExtraTransform(nullptr);
  seen = node->readLocalToParentMatrix();
  EXPECT_EQ(seen.m[0], 1.0f);
  EXPECT_EQ(seen.m[12], 10.0f);
}

TEST(NodeTransform, AnAssignedMatrixHoldsUntilASetterRebuildsFromTheFields)
{
  Held<Node> node;
  Matrix4F assigned;
  Matrix4F::buildTranslation(3.0f, 4.0f, 0.0f, assigned);
  node->assignLocalToParentMatrix(assigned);
  EXPECT_EQ(node->readLocalToParentMatrix().m[12], 3.0f);
  node->assignScale(2.0f);
  // The assigned translation was never written to the position field, which is still zero, so the
  // rebuild loses it.
  EXPECT_EQ(node->readLocalToParentMatrix().m[12], 0.0f);
  EXPECT_EQ(node->readLocalToParentMatrix().m[0], 2.0f);
}

TEST(NodeTransform, SpaceConversionsThroughTheAncestors)
{
  Held<Node> root;
  Held<Node> middle;
  Held<Node> leaf;
  root->attachChild(middle);
  middle->attachChild(leaf);
  root->assignPosition(engine::Vector2F(100.0f, 0.0f));
  middle->assignScale(2.0f);
  leaf->assignPosition(engine::Vector2F(5.0f, 5.0f));

  const engine::Vector2F world = leaf->mapLocalToWorld(engine::Vector2F(1.0f, 0.0f));
  // The point goes up one level at a time: 1 + 5 = 6 in the middle node, 6 × 2 = 12 in the root,
  // and 12 + 100 = 112 in the world.
  EXPECT_FLOAT_EQ(world.x, 112.0f);
  EXPECT_FLOAT_EQ(world.y, 10.0f);
  const engine::Vector2F back = leaf->mapWorldToLocal(world);
  EXPECT_NEAR(back.x, 1.0f, 1e-5f);
  EXPECT_NEAR(back.y, 0.0f, 1e-5f);

  const Matrix4F toMiddle = leaf->readLocalToAncestorMatrix(middle);
  // The result is in the middle node's own space, so that node's scale is not part of it: the x is
  // 5, not 10.
  EXPECT_EQ(toMiddle.m[12], 5.0f);
  const engine::Affine2F affine = leaf->readLocalToWorldAffine();
  // The leaf's origin maps to 5 × 2 + 100 = 110.
  EXPECT_FLOAT_EQ(affine.tx, 110.0f);
  EXPECT_FLOAT_EQ(affine.a, 2.0f);
  const engine::Affine2F inverse = leaf->readWorldToLocalAffine();
  EXPECT_FLOAT_EQ(inverse.a, 0.5f);

  leaf->assignContentExtent(engine::Extent2F(10.0f, 4.0f));
  leaf->assignRotation(90.0f);
  // Turned clockwise about its origin, the 10 by 4 content reaches 4 to the right and 10 down.
  // Shifted by (5, 5), the box starts at (5, -5) and its width and height have traded places.
  const engine::Box2F box = leaf->readBoundingBox();
  EXPECT_NEAR(box.origin.x, 5.0f, 1e-5f);
  EXPECT_NEAR(box.origin.y, -5.0f, 1e-5f);
  EXPECT_NEAR(box.size.width, 4.0f, 1e-5f);
  EXPECT_NEAR(box.size.height, 10.0f, 1e-5f);
}

TEST(NodeTransform, SettersLeaveTheCacheAloneWhenTheValueIsUnchanged)
{
  Held<Node> node;
  node->assignPosition(engine::Vector2F(1.0f, 2.0f));
  // Traversal clears the updated mark, which gives the setters below a known state to start from.
  node->traverse(nullptr, Matrix4F(), 0);
  ASSERT_FALSE(node->isTransformUpdated());
  node->assignPosition(engine::Vector2F(1.0f, 2.0f));
  // This and the next three calls pass the values a new node starts with, so they count as
  // unchanged.
  node->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  node->assignScale(1.0f);
  node->assignRotation(0.0f);
  node->assignContentExtent(engine::Extent2F(0.0f, 0.0f));
  EXPECT_FALSE(node->isTransformUpdated());
  node->assignRotation(1.0f);
  EXPECT_TRUE(node->isTransformUpdated());
}

} // namespace

namespace
{

TEST(ScreenPointHitTest, NoCameraOrAnEmptyBoxNeverHits)
{
  engine::Camera* camera = engine::Camera::makeOrthographic(100.0f, 100.0f, -1.0f, 1.0f);
  // The hit point starts from a recognisable value so that a write to it would be seen.
  engine::Vector3F hit(7.0f, 7.0f, 7.0f);
  EXPECT_FALSE(engine::screenPointHitsBox(engine::Vector2F(5.0f, 5.0f), nullptr, engine::Matrix4F(),
                                          engine::Box2F(0.0f, 0.0f, 10.0f, 10.0f), &hit));
  EXPECT_FALSE(engine::screenPointHitsBox(engine::Vector2F(5.0f, 5.0f), camera, engine::Matrix4F(),
                                          engine::Box2F(0.0f, 0.0f, 0.0f, 10.0f), &hit));
  EXPECT_FALSE(engine::screenPointHitsBox(engine::Vector2F(5.0f, 5.0f), camera, engine::Matrix4F(),
                                          engine::Box2F(0.0f, 0.0f, 10.0f, -1.0f), &hit));
  // Refused before any ray is cast: the hit point is left alone.
  EXPECT_EQ(hit.x, 7.0f);
}

} // namespace
