/*
 * Each frame beforeParticleUpdate turns the system's speed factor and the frame time into
 * velocityScale, and box and sphere also take up their world position; affectParticle then tests
 * particles against the shape. Box, sphere and plane share one pattern: a particle already on the
 * forbidden side is stepped back, one whose predicted position is forbidden is caught ahead of
 * time, and one allowed at both places is left alone. A caught particle passes through the shape's
 * respond, which acts by collisionKind, and then markCollided. beforeParticleUpdate has to run
 * first, because stepBack and predict scale by the value it leaves.
 */
#include "engine/particles/PSColliders.h"

#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <cmath>

namespace engine
{

namespace pscolliderdetail
{

float vectorLength(const Vector3F& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3F unitOf(Vector3F v)
{
  v.makeUnit();
  return v;
}

// v reflected about a surface of the given normal, keeping the length l times the bounciness.
Vector3F reflect(const Vector3F& v, const Vector3F& n, float bounciness)
{
  // The length is taken apart from the direction so that bounciness scales the speed alone. With v
  // (1, -1, 0), n (0, 1, 0) and bounciness 0.5 the result is (0.5, 0.5, 0). The formula mirrors
  // correctly only for an n of unit length.
  const float l = vectorLength(v);
  const Vector3F u = unitOf(v);
  const float twice = 2.0f * u.dotWith(n);
  const float k = l * bounciness;
  return Vector3F((u.x - n.x * twice) * k, (u.y - n.y * twice) * k, (u.z - n.z * twice) * k);
}

} // namespace pscolliderdetail

// Base.

void PSBaseCollider::beforeParticleUpdate(float dt)
{
  const PSParticleSystem3D* system = readSystem();
  // Without a system the speed factor counts as 1. A factor of 2 and a dt of 0.016 give 0.032, the
  // time by which both stepBack and predict multiply the velocity.
  velocityScale = (system != nullptr ? system->readSpeedFactor() : 1.0f) * dt;
}

void PSBaseCollider::copySettingsTo(PSAffector& target) const
{
  // The cast below is unchecked, so the target must be a collider. velocityScale is not copied,
  // since beforeParticleUpdate works it out anew.
  PSAffector::copySettingsTo(target);
  auto& collider = static_cast<PSBaseCollider&>(target);
  collider.friction = friction;
  collider.bounciness = bounciness;
  collider.intersectionKind = intersectionKind;
  collider.collisionKind = collisionKind;
}

void PSBaseCollider::boxAroundPoint(Box3F& box, const Vector3F& centre, float width, float height,
                                    float depth)
{
  // The sizes are full extents, so half of each goes to either side of the centre.
  const Vector3F half(width * 0.5f, height * 0.5f, depth * 0.5f);
  box.assignBounds(Vector3F(centre.x - half.x, centre.y - half.y, centre.z - half.z),
                   Vector3F(centre.x + half.x, centre.y + half.y, centre.z + half.z));
}

void PSBaseCollider::spinAfterCollision(PSParticle3D& particle) const
{
  if (particle.kind != PSParticle3D::Drawn)
  {
    return;
  }
  // The two outcomes differ only in sign: a friction of 0.2 gives 0.8 or -0.8, so the spin slows
  // by the same share and either keeps or reverses its direction. One draw serves both speeds,
  // which therefore turn together.
  const float m = unitDraw() > 0.5f ? 1.0f - friction : friction - 1.0f;
  particle.spinSpeed *= m;
  particle.textureSpinSpeed *= m;
}

void PSBaseCollider::markCollided(PSParticle3D& particle) const
{
  // Runs for a collisionKind of None too, so observers see the collision even when respond changed
  // nothing.
  spinAfterCollision(particle);
  particle.eventBits |= PSParticle3D::Collided;
}

void PSBaseCollider::stepBack(PSParticle3D& particle) const
{
  // Uses the present velocity, so it must run before respond alters that velocity.
  particle.position.x -= particle.velocity.x * velocityScale;
  particle.position.y -= particle.velocity.y * velocityScale;
  particle.position.z -= particle.velocity.z * velocityScale;
}

Vector3F PSBaseCollider::predict(const PSParticle3D& particle) const
{
  return Vector3F(particle.position.x + particle.velocity.x * velocityScale,
                  particle.position.y + particle.velocity.y * velocityScale,
                  particle.position.z + particle.velocity.z * velocityScale);
}

// Box.

PSBoxCollider* PSBoxCollider::make()
{
  return psMakeDeferred<PSBoxCollider>();
}

void PSBoxCollider::beforeParticleUpdate(float dt)
{
  PSBaseCollider::beforeParticleUpdate(dt);
  const Vector3F w = computeWorldPosition();
  const float sx = width * scaleFactors.x;
  const float sy = height * scaleFactors.y;
  const float sz = depth * scaleFactors.z;
  // The box is kept in two forms from the same centre and scaled sizes: bounds for the inside test
  // and the six limits for finding the nearest face in respond. Change both together. A width of
  // 100, a scale of 2 and a centre at x = 10 give xMin -90 and xMax 110.
  boxAroundPoint(bounds, w, sx, sy, sz);
  xMin = w.x - sx * 0.5f;
  xMax = w.x + sx * 0.5f;
  yMin = w.y - sy * 0.5f;
  yMax = w.y + sy * 0.5f;
  zMin = w.z - sz * 0.5f;
  zMax = w.z + sz * 0.5f;
}

bool PSBoxCollider::isInside(const PSParticle3D& particle, const Vector3F& position) const
{
  // For the Box kind an overlap of the particle's own box with the bounds counts as inside, so a
  // particle may be inside while its centre is not.
  if (intersectionKind == Box)
  {
    Box3F around;
    boxAroundPoint(around, position, particle.width, particle.height, particle.depth);
    return around.overlaps(bounds);
  }
  return bounds.holdsPoint(position);
}

void PSBoxCollider::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  if (intersectionKind != Point && intersectionKind != Box)
  {
    return;
  }
  predictedPosition = predict(particle);
  // Equality means the particle is where it may be: outside when innerCollision is false, inside
  // when it is true. Only then is the predicted position worth testing; otherwise the particle has
  // already crossed and goes back one step.
  if (isInside(particle, particle.position) == innerCollision)
  {
    if (isInside(particle, predictedPosition) == innerCollision)
    {
      return;
    }
  }
  else
  {
    stepBack(particle);
  }
  respond(particle);
  markCollided(particle);
}

void PSBoxCollider::respond(PSParticle3D& particle) const
{
  if (collisionKind != Bounce && collisionKind != Flow)
  {
    return;
  }
  const Vector3F& p = particle.position;
  // Signed distances to the six faces, negative beyond a face, so the face a particle has passed
  // gives the smallest value. In a box from -50 to 50 on each axis, a particle at (-55, 0, 0)
  // gives -5, 105, 50, 50, 50, 50 and axis 0.
  const float distances[6] = {p.x - xMin, xMax - p.x, p.y - yMin, yMax - p.y, p.z - zMin, zMax - p.z};
  int axis = -1;
  for (int i = 0; i < 6 && axis < 0; ++i)
  {
    bool nearest = true;
    for (int j = 0; j < 6; ++j)
    {
      // Written so that a not-a-number distance never qualifies.
      if (j != i && !(distances[i] <= distances[j]))
      {
        nearest = false;
        break;
      }
    }
    if (nearest)
    {
      // Faces come in pairs per axis, so indices 0 and 1 give x, 2 and 3 y, 4 and 5 z. On a tie
      // the earlier face wins, because the loop ends once an axis is set.
      axis = i / 2;
    }
  }
  // A single not-a-number distance disqualifies all six faces; the velocity then stays as it is,
  // though the caller still marks the collision.
  if (axis < 0)
  {
    return;
  }
  float* component = axis == 0   ? &particle.velocity.x
                     : axis == 1 ? &particle.velocity.y
                                 : &particle.velocity.z;
  float factor = bounciness;
  if (collisionKind == Bounce)
  {
    *component = -*component;
  }
  else
  {
    *component = 0.0f;
    factor = -friction;
  }
  particle.velocity.x *= factor;
  particle.velocity.y *= factor;
  particle.velocity.z *= factor;
}

void PSBoxCollider::copySettingsTo(PSAffector& target) const
{
  PSBaseCollider::copySettingsTo(target);
  auto& box = static_cast<PSBoxCollider&>(target);
  box.width = width;
  box.height = height;
  box.depth = depth;
  box.innerCollision = innerCollision;
}

// Sphere.

PSSphereCollider* PSSphereCollider::make()
{
  return psMakeDeferred<PSSphereCollider>();
}

void PSSphereCollider::assignRadius(float value)
{
  // The radius is held twice, here unscaled in both places; affectParticle scales the plain field
  // itself.
  radius = value;
  sphere.radius = value;
}

void PSSphereCollider::beforeParticleUpdate(float dt)
{
  PSBaseCollider::beforeParticleUpdate(dt);
  sphere.centre = computeWorldPosition();
}

void PSSphereCollider::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  predictedPosition = predict(particle);
  if (intersectionKind != Point)
  {
    return;
  }
  // A sphere has one radius, so the three scale factors are averaged. Factors of 2, 2 and 2 turn
  // 100 into 199.98.
  const float scaledRadius = radius * (scaleFactors.x + scaleFactors.y + scaleFactors.z) * 0.3333f;
  Vector3F offset(particle.position.x - worldPosition.x, particle.position.y - worldPosition.y,
                  particle.position.z - worldPosition.z);
  float distance = pscolliderdetail::vectorLength(offset);
  // A greater distance means outside, so equality here marks the forbidden side, the reverse of
  // the box's test. A particle exactly on the surface counts as inside.
  if ((distance > scaledRadius) == innerCollision)
  {
    // offset and distance keep the values from before the step, so respond works from the place
    // where the particle was found.
    stepBack(particle);
  }
  else
  {
    offset = Vector3F(predictedPosition.x - worldPosition.x, predictedPosition.y - worldPosition.y,
                      predictedPosition.z - worldPosition.z);
    distance = pscolliderdetail::vectorLength(offset);
    if ((distance > scaledRadius) != innerCollision)
    {
      return;
    }
  }
  respond(particle, offset, distance, scaledRadius);
  markCollided(particle);
}

void PSSphereCollider::respond(PSParticle3D& particle, const Vector3F& offset, float distance,
                               float scaledRadius) const
{
  if (collisionKind == Bounce)
  {
    // Mirroring gives the same result for a normal and its opposite, so the outward direction
    // serves inner and outer collisions alike.
    particle.velocity =
        pscolliderdetail::reflect(particle.velocity, pscolliderdetail::unitOf(offset), bounciness);
  }
  else if (collisionKind == Flow && distance > 0.0f)
  {
    // A particle exactly at the centre has no nearest surface point and stays where it is.
    const float k = scaledRadius / distance;
    // Moves the particle along its offset onto the surface: a scaled radius of 100 and an offset
    // of (0, 50, 0) give k = 2 and a new offset of (0, 100, 0). The velocity is untouched.
    particle.position = Vector3F(worldPosition.x + offset.x * k, worldPosition.y + offset.y * k,
                                 worldPosition.z + offset.z * k);
  }
}

void PSSphereCollider::copySettingsTo(PSAffector& target) const
{
  PSBaseCollider::copySettingsTo(target);
  auto& collider = static_cast<PSSphereCollider&>(target);
  collider.radius = radius;
  collider.sphere = sphere;
  collider.innerCollision = innerCollision;
}

// Plane.

PSPlaneCollider* PSPlaneCollider::make()
{
  return psMakeDeferred<PSPlaneCollider>();
}

void PSPlaneCollider::assignNormal(const Vector3F& value)
{
  normal = value;
  // The plane keeps its own copy of the normal and a d worked out for the present position, so a
  // normal written directly to the field would not reach the distance test.
  plane.redefine(normal, computeWorldPosition());
}

void PSPlaneCollider::applySystemScale(const Vector3F& scale)
{
  (void)scale;
  plane.redefine(normal, computeWorldPosition());
}

void PSPlaneCollider::affectParticle(PSParticle3D& particle, float dt)
{
  predictedPosition = predict(particle);
  if (intersectionKind != Point)
  {
    return;
  }
  // The side the normal points to is the allowed one; a particle exactly on the plane already
  // counts as collided.
  if (plane.signedDistance(particle.position) <= 0.0f)
  {
    stepBack(particle);
  }
  else if (plane.signedDistance(predictedPosition) > 0.0f)
  {
    return;
  }
  respond(particle, dt);
  markCollided(particle);
}

void PSPlaneCollider::respond(PSParticle3D& particle, float dt) const
{
  if (collisionKind == Flow)
  {
    // The push follows the normal and depends on speed, not direction: a velocity of (3, 4, 0) and
    // a dt of 0.1 move the particle by 0.5 for a unit normal.
    const float push = pscolliderdetail::vectorLength(particle.velocity) * dt;
    particle.position.x += normal.x * push;
    particle.position.y += normal.y * push;
    particle.position.z += normal.z * push;
  }
  else if (collisionKind == Bounce)
  {
    particle.velocity = pscolliderdetail::reflect(particle.velocity, normal, bounciness);
  }
}

void PSPlaneCollider::copySettingsTo(PSAffector& target) const
{
  PSBaseCollider::copySettingsTo(target);
  auto& collider = static_cast<PSPlaneCollider&>(target);
  collider.normal = normal;
  // Built from the target's own position instead of copied, since d depends on where the affector
  // stands.
  collider.plane.redefine(collider.normal, collider.computeWorldPosition());
}

// Inter-particle.

PSParticle3DInterParticleCollider* PSParticle3DInterParticleCollider::make()
{
  return psMakeDeferred<PSParticle3DInterParticleCollider>();
}

void PSParticle3DInterParticleCollider::copySettingsTo(PSAffector& target) const
{
  PSBaseCollider::copySettingsTo(target);
  auto& collider = static_cast<PSParticle3DInterParticleCollider&>(target);
  collider.adjustment = adjustment;
  collider.response = response;
}

void registerColliderKinds(PSAffectorRegistry& registry)
{
  // The string is the key given to the registry, independent of the class name, so renaming a
  // class must leave it alone.
  psEnterKind<PSBoxCollider>(registry, "BoxCollider");
  psEnterKind<PSSphereCollider>(registry, "SphereCollider");
  psEnterKind<PSPlaneCollider>(registry, "PlaneCollider");
  psEnterKind<PSParticle3DInterParticleCollider>(registry, "InterParticleCollider");
}

} // namespace engine
