// Lights: the rotation that turns a light's -z axis along its direction, the direction read back in
// world space, the stored angles and ranges, and the scene's light list.
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using engine::Vector3F;

// A light is aimed through its node rotation, so each row is checked both ways: the angles in
// degrees derived from the direction, then the direction read back from those angles. For (1, 0,
// 0) a yaw of -90 turns (0, 0, -1) onto +x.
TEST(LightDirections, TheLightsMinusZAxisPointsAlongItsDirection)
{
  struct Case
  {
    Vector3F direction;
    Vector3F rotation;
  };
  const Case cases[] = {
      {{0, 0, -1}, {0, 0, 0}},
      {{1, 0, 0}, {0, -90, 0}},
      {{-1, 0, 0}, {0, 90, 0}},
      // Straight up, down or back the yaw comes from atan2 of a negative zero: -180 degrees.
      {{0, -1, 0}, {-90, -180, 0}},
      {{0, 1, 0}, {90, -180, 0}},
      {{0, 0, 1}, {0, -180, 0}},
  };
  for (const Case& c : cases)
  {
    engine::DirectionLight* light = engine::DirectionLight::make(c.direction, engine::ByteRGB(255, 255, 255));
    ASSERT_NE(light, nullptr);
    const Vector3F rotation = light->readRotation3D();
    EXPECT_NEAR(rotation.x, c.rotation.x, 1e-3f)
        << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    EXPECT_NEAR(rotation.y, c.rotation.y, 1e-3f)
        << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    // A direction fixes pitch and yaw but says nothing about roll, so z must be a plain zero and
    // is compared exactly, while the two computed angles get a tolerance.
    EXPECT_EQ(rotation.z, 0.0f);
    const Vector3F world = light->readDirectionInWorld();
    EXPECT_NEAR(world.x, c.direction.x, 1e-5f);
    EXPECT_NEAR(world.y, c.direction.y, 1e-5f);
    EXPECT_NEAR(world.z, c.direction.z, 1e-5f);
  }
  // Any direction, not only the axes, and only its sense counts.
  engine::SpotLight* spot = engine::SpotLight::make(Vector3F(2, -2, -1), Vector3F(1, 2, 3),
                                                    engine::ByteRGB(10, 20, 30), 0.5f, 1.0f, 40);
  // The vector (2, -2, -1) has length sqrt(4 + 4 + 1) = 3, so it comes back at unit length as
  // (2/3, -2/3, -1/3).
  const Vector3F world = spot->readDirectionInWorld();
  EXPECT_NEAR(world.x, 2.0f / 3, 1e-5f);
  EXPECT_NEAR(world.y, -2.0f / 3, 1e-5f);
  EXPECT_NEAR(world.z, -1.0f / 3, 1e-5f);
}

// The light's own rotation is zero here, so the turn comes from the parent's yaw of 90 degrees,
// which carries the -z axis onto the x axis. The fabs accepts either end of that axis.
TEST(LightDirections, TheDirectionInWorldFollowsTheParents)
{
  engine::Node* parent = engine::Node::make();
  parent->assignRotation3D(Vector3F(0, 90, 0));
  engine::DirectionLight* light =
      engine::DirectionLight::make(Vector3F(0, 0, -1), engine::ByteRGB(255, 255, 255));
  parent->attachChild(light);
  const Vector3F world = light->readDirectionInWorld();
  EXPECT_NEAR(std::fabs(world.x), 1.0f, 1e-5f);
  EXPECT_NEAR(world.z, 0.0f, 1e-5f);
}

TEST(LightKinds, FactoriesStoreTheirFields)
{
  engine::SpotLight* spot = engine::SpotLight::make(Vector3F(0, 0, -1), Vector3F(1, 2, 3),
                                                    engine::ByteRGB(10, 20, 30), 0.5f, 1.0f, 40);
  EXPECT_EQ(spot->readLightKind(), engine::BaseLight::Spot);
  EXPECT_EQ(spot->readInnerAngle(), 0.5f);
  // The cosines are taken of the arguments as given, so cone angles are in radians, unlike node
  // rotations, which are in degrees.
  EXPECT_FLOAT_EQ(spot->readCosInnerAngle(), std::cos(0.5f));
  EXPECT_FLOAT_EQ(spot->readCosOuterAngle(), std::cos(1.0f));
  EXPECT_EQ(spot->readRange(), 40.0f);
  EXPECT_EQ(spot->readPosition3D().z, 3.0f);
  EXPECT_EQ(spot->readColour(), engine::ByteRGB(10, 20, 30));

  engine::PointLight* point = engine::PointLight::make(Vector3F(4, 5, 6), engine::ByteRGB(1, 2, 3), 12);
  EXPECT_EQ(point->readLightKind(), engine::BaseLight::Point);
  EXPECT_EQ(point->readPosition3D().y, 5.0f);
  EXPECT_EQ(point->readRange(), 12.0f);
  // Intensity, light flag and the enabled state are not arguments of make, so these three lines
  // pin the defaults of a new light.
  EXPECT_EQ(point->readIntensity(), 1.0f);
  EXPECT_EQ(point->readLightFlag(), 1);
  EXPECT_TRUE(point->isEnabled());

  engine::AmbientLight* ambient = engine::AmbientLight::make(engine::ByteRGB(9, 9, 9));
  EXPECT_EQ(ambient->readLightKind(), engine::BaseLight::Ambient);
  EXPECT_EQ(ambient->readColour(), engine::ByteRGB(9, 9, 9));
  EXPECT_EQ(engine::DirectionLight::make(Vector3F(0, 0, -1), engine::ByteRGB())->readLightKind(),
            engine::BaseLight::Directional);
}

TEST(LightLists, ALightIsListedOnceWhileOnStageInItsScene)
{
  engine::Scene* scene = engine::Scene::make();
  ASSERT_NE(scene, nullptr);
  scene->enterStage();
  engine::Node* holder = engine::Node::make();
  scene->attachChild(holder);
  engine::PointLight* light = engine::PointLight::make(Vector3F(), engine::ByteRGB(255, 255, 255), 10);
  // The test's own reference keeps the light alive between the detach and the second attach, when
  // no node holds it. The dropReference at the end pairs with it.
  light->addReference();
  holder->attachChild(light);
  // This one is an ASSERT because the next line indexes the list.
  ASSERT_EQ(scene->readLights().size(), 1u);
  EXPECT_EQ(scene->readLights()[0], light);
  // Entering again does not list it twice.
  light->enterStage();
  EXPECT_EQ(scene->readLights().size(), 1u);
  holder->detachChild(light, true);
  EXPECT_TRUE(scene->readLights().empty());
  // A light outside any scene lists nowhere.
  light->enterStage();
  light->leaveStage();
  EXPECT_TRUE(scene->readLights().empty());
  holder->attachChild(light);
  EXPECT_EQ(scene->readLights().size(), 1u);
  // The light is still attached to the holder at this point. Leaving the stage walks down from the
  // scene and takes it off the list, so being listed depends on the stage and not on attachment
  // alone.
  scene->leaveStage();
  EXPECT_TRUE(scene->readLights().empty());
  light->dropReference();
}

} // namespace
