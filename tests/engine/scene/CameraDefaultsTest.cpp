// A scene's default camera takes its projection from the Director's view, and widgets hit-test through it.
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using engine::Camera;
using engine::Director;
using engine::Matrix4F;
using engine::Vector2F;
using engine::Vector3F;

void expectMatrixNear(const Matrix4F& actual, const Matrix4F& expected)
{
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << "element " << i;
  }
}

class CameraDefaults : public testsupport::DirectorFixture
{
protected:
  Camera* makeDefault(Director::ProjectionKind kind)
  {
    if (director->readView() == nullptr)
    {
      attachView(1024.0f, 768.0f);
    }
    director->applyProjection(kind);
    return Camera::make();
  }
};

TEST_F(CameraDefaults, FlatProjectionCoversTheDesignAreaFromTheOrigin)
{
  Camera* camera = makeDefault(Director::Flat2D);
  EXPECT_EQ(camera->readKind(), Camera::Orthographic);
  EXPECT_EQ(camera->readDepth(), 0);
  EXPECT_EQ(camera->readRenderOrder(), 32512);
  EXPECT_EQ(camera->readZoomX(), 1024.0f);
  EXPECT_EQ(camera->readZoomY(), 768.0f);
  EXPECT_EQ(camera->readNearPlane(), -1024.0f);
  EXPECT_EQ(camera->readFarPlane(), 1024.0f);
  Matrix4F ortho;
  Matrix4F::buildOrthoProjection(0.0f, 1024.0f, 0.0f, 768.0f, -1024.0f, 1024.0f, ortho);
  expectMatrixNear(camera->readProjectionMatrix(), ortho);
  const Vector3F at = camera->readPosition3D();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_EQ(at.y, 0.0f);
  EXPECT_EQ(at.z, 0.0f);
}

TEST_F(CameraDefaults, PerspectiveProjectionLooksAtTheDesignCentreFromTheEyeDistance)
{
  Camera* camera = makeDefault(Director::Perspective3D);
  const float zEye = 768.0f / 1.1547005f;
  EXPECT_FLOAT_EQ(director->readZEye(), zEye);
  EXPECT_EQ(camera->readKind(), Camera::Perspective);
  EXPECT_EQ(camera->readFieldOfView(), 60.0f);
  EXPECT_FLOAT_EQ(camera->readNearPlane(), 10.0f);
  EXPECT_FLOAT_EQ(camera->readFarPlane(), zEye + 384.0f);
  Matrix4F perspective;
  Matrix4F::buildPerspective(60.0f, 1024.0f / 768.0f, 10.0f, zEye + 384.0f, perspective);
  expectMatrixNear(camera->readProjectionMatrix(), perspective);
  const Vector3F at = camera->readPosition3D();
  EXPECT_FLOAT_EQ(at.x, 512.0f);
  EXPECT_FLOAT_EQ(at.y, 384.0f);
  EXPECT_FLOAT_EQ(at.z, zEye);
  // The camera's view-projection equals the Director's own perspective: the design centre maps to the
  // centre of clip space.
  expectMatrixNear(camera->readViewProjectionMatrix(), director->readTopMatrix(Director::Projection));
}

// A screen point inside a box's projection hits it at the right local point; outside it misses.
TEST_F(CameraDefaults, AScreenPointOverABoxHitsItWhereTheRayCrossesItsPlane)
{
  for (Director::ProjectionKind kind : {Director::Flat2D, Director::Perspective3D})
  {
    SCOPED_TRACE(kind);
    Camera* camera = makeDefault(kind);
    camera->readViewProjectionMatrix(); // as the frame that drew the box did
    const engine::Box2F box(100.0f, 200.0f, 300.0f, 100.0f);
    Vector3F hit;
    ASSERT_TRUE(engine::screenPointHitsBox(Vector2F(250.0f, 240.0f), camera, Matrix4F(), box, &hit));
    EXPECT_NEAR(hit.x, 250.0f, 1e-2f);
    EXPECT_NEAR(hit.y, 240.0f, 1e-2f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-2f);
    EXPECT_FALSE(engine::screenPointHitsBox(Vector2F(450.0f, 240.0f), camera, Matrix4F(), box, nullptr));

    // Through a world-to-local transform: a node moved by (100, 0) sees the same screen point 100 to its
    // left.
    Matrix4F worldToLocal;
    worldToLocal.m[12] = -100.0f;
    ASSERT_TRUE(engine::screenPointHitsBox(Vector2F(250.0f, 240.0f), camera, worldToLocal, box, &hit));
    EXPECT_NEAR(hit.x, 150.0f, 1e-2f);
    EXPECT_FALSE(engine::screenPointHitsBox(Vector2F(150.0f, 240.0f), camera, worldToLocal, box, nullptr));
  }
}

} // namespace
