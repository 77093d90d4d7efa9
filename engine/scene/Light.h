// Light sources for 3D drawing: nodes whose colour is the light's colour and whose orientation is
// its direction. A light on stage in a scene is listed once in that scene's lights.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector3F.h"
#include "engine/scene/Node.h"

namespace engine
{

class BaseLight : public Node
{
public:
  enum Kind : std::int32_t
  {
    Directional = 0,
    Point = 1,
    Spot = 2,
    Ambient = 3,
  };

  void enterStage() override;
  void leaveStage() override;
  virtual std::int32_t readLightKind() const = 0;

  void assignIntensity(float value) { intensity = value; }
  float readIntensity() const { return intensity; }
  void assignLightFlag(std::int32_t value) { lightFlag = value; }
  std::int32_t readLightFlag() const { return lightFlag; }
  void assignEnabled(bool on) { enabled = on; }
  bool isEnabled() const { return enabled; }

protected:
  // Turns the node's -z axis towards the direction.
  void pointAlong(const Vector3F& direction);

  float intensity = 1.0f;
  std::int32_t lightFlag = 1;
  bool enabled = true;
};

class DirectionLight : public BaseLight
{
public:
  static DirectionLight* make(const Vector3F& direction, const ByteRGB& colour);
  std::int32_t readLightKind() const override { return Directional; }
  // The light's -z axis in world space.
  Vector3F readDirectionInWorld() const;
};

class PointLight : public BaseLight
{
public:
  static PointLight* make(const Vector3F& position, const ByteRGB& colour, float range);
  std::int32_t readLightKind() const override { return Point; }
  float readRange() const { return range; }
  void assignRange(float value) { range = value; }

private:
  float range = 0.0f;
};

class SpotLight : public BaseLight
{
public:
  // Angles in radians.
  static SpotLight* make(const Vector3F& direction, const Vector3F& position, const ByteRGB& colour,
                         float innerAngle, float outerAngle, float range);
  std::int32_t readLightKind() const override { return Spot; }
  Vector3F readDirectionInWorld() const;
  float readRange() const { return range; }
  float readInnerAngle() const { return innerAngle; }
  float readCosInnerAngle() const { return cosInnerAngle; }
  float readOuterAngle() const { return outerAngle; }
  float readCosOuterAngle() const { return cosOuterAngle; }

private:
  float range = 0.0f;
  float innerAngle = 0.0f;
  float cosInnerAngle = 0.0f;
  float outerAngle = 0.0f;
  float cosOuterAngle = 0.0f;
};

class AmbientLight : public BaseLight
{
public:
  static AmbientLight* make(const ByteRGB& colour);
  std::int32_t readLightKind() const override { return Ambient; }
};

} // namespace engine
