/*
 * Creates light nodes and keeps the scene's light list in step with the stage. A light adds itself
 * when it enters and removes itself when it leaves, finding the list through its ancestors, so the
 * parent chain must end in the scene at both moments. Direction is stored as the node's rotation
 * and read back from its world matrix.
 */
#include "engine/scene/Light.h"

#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

namespace lightdetail
{

// The column is the node's z axis in world space. It is not normalised, so scaling in the matrix
// changes the length of the result.
Vector3F negatedThirdColumn(const Matrix4F& m)
{
  return Vector3F(-m.m[8], -m.m[9], -m.m[10]);
}

} // namespace lightdetail

void BaseLight::enterStage()
{
  if (Scene* scene = readScene())
  {
    std::vector<BaseLight*>& lights = scene->readLights();
    if (std::find(lights.begin(), lights.end(), this) == lights.end())
      lights.push_back(this);
  }
  Node::enterStage();
}

void BaseLight::leaveStage()
{
  // detachChild calls this before it clears the parent; with the parent gone, readScene would give
  // null and the list would keep a pointer to this light.
  if (Scene* scene = readScene())
  {
    std::vector<BaseLight*>& lights = scene->readLights();
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
  }
  Node::leaveStage();
}

void BaseLight::pointAlong(const Vector3F& direction)
{
  // atan2 works on ratios, so the length of the direction does not matter. (-1, 0, 0) gives no
  // pitch and a yaw of 90 degrees.
  const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  assignRotation3D(Vector3F(-std::atan2(-direction.y, horizontal) * 57.29578f,
                            std::atan2(-direction.x, -direction.z) * 57.29578f, 0.0f));
}

DirectionLight* DirectionLight::make(const Vector3F& direction, const ByteRGB& colour)
{
  DirectionLight* light = new (std::nothrow) DirectionLight();
  if (light == nullptr)
    return nullptr;
  light->pointAlong(direction);
  light->assignColour(colour);
  light->deferRelease();
  return light;
}

Vector3F DirectionLight::readDirectionInWorld() const
{
  return lightdetail::negatedThirdColumn(readLocalToWorldMatrix());
}

PointLight* PointLight::make(const Vector3F& position, const ByteRGB& colour, float range)
{
  PointLight* light = new (std::nothrow) PointLight();
  if (light == nullptr)
    return nullptr;
  light->assignPosition3D(position);
  light->assignColour(colour);
  light->range = range;
  light->deferRelease();
  return light;
}

SpotLight* SpotLight::make(const Vector3F& direction, const Vector3F& position, const ByteRGB& colour,
                           float innerAngle, float outerAngle, float range)
{
  SpotLight* light = new (std::nothrow) SpotLight();
  if (light == nullptr)
    return nullptr;
  light->pointAlong(direction);
  light->assignPosition3D(position);
  light->assignColour(colour);
  light->innerAngle = innerAngle;
  light->cosInnerAngle = std::cos(innerAngle);
  light->outerAngle = outerAngle;
  light->cosOuterAngle = std::cos(outerAngle);
  light->range = range;
  light->deferRelease();
  return light;
}

Vector3F SpotLight::readDirectionInWorld() const
{
  return lightdetail::negatedThirdColumn(readLocalToWorldMatrix());
}

AmbientLight* AmbientLight::make(const ByteRGB& colour)
{
  AmbientLight* light = new (std::nothrow) AmbientLight();
  if (light == nullptr)
    return nullptr;
  light->assignColour(colour);
  light->deferRelease();
  return light;
}

} // namespace engine
