// Affectors that keep particles out of (or inside) a box, a sphere or a half-space around the
// affector: a collision bounces the particle, lets it flow along the surface or only marks it, damps
// its spin and sets its collided bit for the collision observers.
#pragma once

#include "engine/models3d/Box3F.h"
#include "engine/particles/PSAffector.h"

#include <cstdint>

namespace engine
{

// A plane through a point with the given normal: normal · x + d = 0.
struct PSPlaneEquation
{
  void redefine(const Vector3F& newNormal, const Vector3F& point)
  {
    normal = newNormal;
    d = -normal.dotWith(point);
  }
  // Positive on the normal's side when the normal has unit length.
  float signedDistance(const Vector3F& point) const { return normal.dotWith(point) + d; }

  Vector3F normal;
  float d = 0.0f;
};

class PSBaseCollider : public PSAffector
{
public:
  enum IntersectionKind : std::int32_t
  {
    Point = 0,
    Box = 1,
  };
  enum CollisionKind : std::int32_t
  {
    None = 0,
    Bounce = 1,
    Flow = 2,
  };

  // Keeps the movement of one frame: the speed factor times the frame time.
  void beforeParticleUpdate(float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  void assignFriction(float value) { friction = value; }
  void assignBounciness(float value) { bounciness = value; }
  void assignIntersectionKind(const std::int32_t& value) { intersectionKind = value; }
  void assignCollisionKind(const std::int32_t& value) { collisionKind = value; }

  static void boxAroundPoint(Box3F& box, const Vector3F& centre, float width, float height, float depth);
  // Damps (or reverses) the spin of a drawn particle by the friction, one way or the other at
  // random.
  void spinAfterCollision(PSParticle3D& particle) const;

  float friction = 0.0f;
  float bounciness = 1.0f;
  std::int32_t intersectionKind = Point;
  std::int32_t collisionKind = Bounce;
  float velocityScale = 1.0f;

protected:
  // The outcome every collision shares, whatever the response: spin damping and the collided bit.
  void markCollided(PSParticle3D& particle) const;
  // Steps the particle back by one frame of movement.
  void stepBack(PSParticle3D& particle) const;
  Vector3F predict(const PSParticle3D& particle) const;
};

class PSBoxCollider : public PSBaseCollider
{
public:
  static PSBoxCollider* make();

  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  void assignWidth(float value) { width = value; }
  void assignHeight(float value) { height = value; }
  void assignDepth(float value) { depth = value; }
  void assignInnerCollision(bool on) { innerCollision = on; }

  float width = 100.0f;
  float height = 100.0f;
  float depth = 100.0f;
  float xMin = 0.0f;
  float xMax = 0.0f;
  float yMin = 0.0f;
  float yMax = 0.0f;
  float zMin = 0.0f;
  float zMax = 0.0f;
  Box3F bounds;
  Vector3F predictedPosition;
  // Keep particles inside the box instead of outside.
  bool innerCollision = false;

private:
  bool isInside(const PSParticle3D& particle, const Vector3F& position) const;
  void respond(PSParticle3D& particle) const;
};

class PSSphereCollider : public PSBaseCollider
{
public:
  struct Sphere
  {
    float radius = 0.0f;
    Vector3F centre;
  };

  static PSSphereCollider* make();

  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  void assignRadius(float value);
  void assignInnerCollision(bool on) { innerCollision = on; }

  float radius = 100.0f;
  Sphere sphere;
  Vector3F predictedPosition;
  bool innerCollision = false;

private:
  void respond(PSParticle3D& particle, const Vector3F& offset, float distance, float scaledRadius) const;
};

class PSPlaneCollider : public PSBaseCollider
{
public:
  static PSPlaneCollider* make();

  // Fixes the plane again through the affector's present position; the scale factors stay.
  void applySystemScale(const Vector3F& scale) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  void assignNormal(const Vector3F& value);

  Vector3F normal;
  Vector3F predictedPosition;
  PSPlaneEquation plane;

private:
  void respond(PSParticle3D& particle, float dt) const;
};

// Carries its settings; particles are not changed.
class PSParticle3DInterParticleCollider : public PSBaseCollider
{
public:
  static PSParticle3DInterParticleCollider* make();

  void copySettingsTo(PSAffector& target) const override;
  void assignAdjustment(float value) { adjustment = value; }
  void assignResponse(std::int32_t value) { response = value; }

  float adjustment = 1.0f;
  std::int32_t response = 0;
};

void registerColliderKinds(PSAffectorRegistry& registry);

} // namespace engine
