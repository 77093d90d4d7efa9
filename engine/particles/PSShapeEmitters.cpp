/*
 * Computes where new particles start and, for the circle, line and sphere surface, which way they
 * may head, then enters the makers of the six kinds in a registry by name. The circle, line and
 * sphere surface keep the direction found while placing and read it back in aimParticle, so a
 * particle has to be placed before it is aimed. The line and position kinds also carry progress
 * through a run: placeParticle advances it, countParticlesToEmit reads it to decide when to stop,
 * and onSystemStarted resets it.
 */
#include "engine/particles/PSShapeEmitters.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSVectorMath.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace engine
{

namespace psshapedetail
{

template <typename T> T* makeKind()
{
  T* emitter = new (std::nothrow) T();
  if (emitter != nullptr)
  {
    emitter->deferRelease();
  }
  return emitter;
}

// Builds the copy through the kind's own make, then fills it through the virtual copySettingsTo.
// Null when the copy could not be allocated.
template <typename T> PSEmitter* cloneKind(const T& source)
{
  T* copy = T::make();
  if (copy != nullptr)
  {
    source.copySettingsTo(copy);
  }
  return copy;
}

Vector3F turnedBy(const Rotation4F& rotation, const Vector3F& v)
{
  Matrix4F matrix;
  Matrix4F::buildFromRotation(rotation, matrix);
  Vector3F out;
  matrix.transformDirection(v, out);
  return out;
}

Vector3F sum(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3F scaled(const Vector3F& v, float k)
{
  return Vector3F(v.x * k, v.y * k, v.z * k);
}

Vector3F perAxis(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Sets the current and the emission position together; a particle moved off its emission point, as
// on a deviating line, has to write the two separately.
void placeAt(PSParticle3D* particle, const Vector3F& place)
{
  particle->position = place;
  particle->emissionPosition = place;
}

void aimAt(PSParticle3D* particle, const Vector3F& direction)
{
  particle->velocity = direction;
  particle->emissionDirection = direction;
}

} // namespace psshapedetail

using namespace psshapedetail;

// Box.

PSBoxEmitter* PSBoxEmitter::make()
{
  return makeKind<PSBoxEmitter>();
}

PSEmitter* PSBoxEmitter::clone()
{
  return cloneKind(*this);
}

void PSBoxEmitter::copySettingsTo(PSEmitter* target) const
{
  PSEmitter::copySettingsTo(target);
  // A target of another kind still receives the base settings above and is then left alone;
  // copying onto itself stops here too.
  auto* box = dynamic_cast<PSBoxEmitter*>(target);
  if (box == nullptr || box == this)
  {
    return;
  }
  box->boxHeight = boxHeight;
  box->boxWidth = boxWidth;
  box->boxDepth = boxDepth;
  box->halfWidth = halfWidth;
  box->halfHeight = halfHeight;
  box->halfDepth = halfDepth;
}

// Keeps the half extent in step with the full one. Placement reads only the halves, so writing
// boxWidth directly would not change where particles start.
void PSBoxEmitter::assignBoxWidth(float value)
{
  boxWidth = value;
  halfWidth = 0.5f * value;
}

void PSBoxEmitter::assignBoxHeight(float value)
{
  boxHeight = value;
  halfHeight = 0.5f * value;
}

void PSBoxEmitter::assignBoxDepth(float value)
{
  boxDepth = value;
  halfDepth = 0.5f * value;
}

// Picks a point in the box's own axes, scales it, then turns it with the system and adds the
// emitter's world position. With halfWidth 50, an x scale of 2 and a draw of 0.75, x is (1.5 - 1)
// * 50 * 2 = 50. Without a system the box stays unturned.
void PSBoxEmitter::placeParticle(PSParticle3D* particle)
{
  const float x = (2.0f * unitDraw() - 1.0f) * halfWidth * scaleFactors.x;
  const float y = (2.0f * unitDraw() - 1.0f) * halfHeight * scaleFactors.y;
  const float z = (2.0f * unitDraw() - 1.0f) * halfDepth * scaleFactors.z;
  const PSParticleSystem3D* system = readSystem();
  const Rotation4F turn = system != nullptr ? system->readWorldOrientation() : Rotation4F::identity();
  placeAt(particle, sum(computeWorldPosition(), turnedBy(turn, Vector3F(x, y, z))));
}

// Circle.

PSCircleEmitter* PSCircleEmitter::make()
{
  return makeKind<PSCircleEmitter>();
}

PSEmitter* PSCircleEmitter::clone()
{
  return cloneKind(*this);
}

void PSCircleEmitter::copySettingsTo(PSEmitter* target) const
{
  PSEmitter::copySettingsTo(target);
  auto* circle = dynamic_cast<PSCircleEmitter*>(target);
  if (circle == nullptr || circle == this)
  {
    return;
  }
  circle->radius = radius;
  circle->circleAngle = circleAngle;
  circle->startAngle = startAngle;
  circle->angleStep = angleStep;
  circle->randomAngle = randomAngle;
  circle->circleNormal = circleNormal;
  circle->circleOrientation = circleOrientation;
}

void PSCircleEmitter::onSystemStarted()
{
  circleAngle = startAngle;
}

// Writes both angles: the current one moves the next sequential particle at once, while startAngle
// is what onSystemStarted goes back to.
void PSCircleEmitter::assignCircleAngle(float value)
{
  startAngle = value;
  circleAngle = value;
}

void PSCircleEmitter::assignNormal(const Vector3F& normal)
{
  // The normal is kept as given, but placing and aiming use only the rotation derived from it, so
  // the two must be changed together through this method.
  circleNormal = normal;
  circleOrientation =
      PSVectorMath::rotationBetween(Vector3F(0.0f, 1.0f, 0.0f), normal, Vector3F(1.0f, 0.0f, 0.0f));
}

// Chooses an angle, at random or one step past the last, and puts the particle there on the
// circle. The cosine and sine stay in circleX and circleZ for aimParticle.
void PSCircleEmitter::placeParticle(PSParticle3D* particle)
{
  constexpr double kTurn = 6.283185307179586;
  float angle = 0.0f;
  if (randomAngle)
  {
    const PSParticleSystem3D* system = readSystem();
    static const PSRandomSource shared;
    const PSRandomSource& source = system != nullptr ? system->readRandomSource() : shared;
    const auto draw = [&source]()
    { return source ? source() : static_cast<std::uint32_t>(engineutil::randomEngine()()); };
    const double first = draw();
    const double second = draw();
    // Joins two 32-bit draws into one 64-bit fraction of a turn, the second draw being the high
    // half. A first draw of 0 and a second of 2147483648 give u = 0.5, half a turn.
    const double u = (first + second * 4294967296.0) * (1.0 / 18446744073709551616.0);
    angle = static_cast<float>(u * kTurn);
  }
  else
  {
    // The step is added before placing, so with a start of 0 and a step of 0.1 the first particle
    // sits at 0.1. Past a full turn one turn is taken off: 6.25 + 0.1 = 6.35 becomes about 0.067.
    angle = circleAngle + angleStep;
    if (static_cast<double>(angle) > kTurn)
    {
      angle = static_cast<float>(static_cast<double>(angle) - kTurn);
    }
  }
  circleAngle = angle;
  circleX = std::cos(angle);
  circleZ = std::sin(angle);
  const Vector3F local(circleX * radius * scaleFactors.x, 0.0f, radius * circleZ * scaleFactors.z);
  const PSParticleSystem3D* system = readSystem();
  Rotation4F turn = system != nullptr ? system->readWorldOrientation() : Rotation4F::identity();
  // The circle's own tilt applies to the offset first and the system's orientation after it;
  // swapping the two would tilt the circle about the wrong axes once the system is turned.
  turn.postMultiply(circleOrientation);
  placeAt(particle, sum(computeWorldPosition(), turnedBy(turn, local)));
}

void PSCircleEmitter::aimParticle(PSParticle3D* particle)
{
  if (!aimFromShape)
  {
    PSEmitter::aimParticle(particle);
    return;
  }
  const float angle = drawSpreadAngle();
  const Vector3F d = turnedBy(circleOrientation, Vector3F(circleX, 0.0f, circleZ));
  aimAt(particle, angle == 0.0f ? d : deviate(d, angle));
}

// Line.

PSLineEmitter* PSLineEmitter::make()
{
  return makeKind<PSLineEmitter>();
}

PSEmitter* PSLineEmitter::clone()
{
  return cloneKind(*this);
}

void PSLineEmitter::copySettingsTo(PSEmitter* target) const
{
  PSEmitter::copySettingsTo(target);
  auto* line = dynamic_cast<PSLineEmitter*>(target);
  if (line == nullptr || line == this)
  {
    return;
  }
  // Only the settings are copied. The scaled values and the progress along the line are not, so a
  // copy needs applySystemScale before it places particles along its line.
  line->lineEnd = lineEnd;
  line->maxDeviation = maxDeviation;
  line->minIncrement = minIncrement;
  line->maxIncrement = maxIncrement;
}

void PSLineEmitter::onSystemStarted()
{
  PSEmitter::onSystemStarted();
  distanceTravelled = 0.0f;
  stillOnLine = true;
  firstOfRun = true;
}

// Derives the scaled values that counting and placing work with. The setters change only the raw
// ones, so a new line end, deviation or increment moves the starting points only after the next
// call of this method.
void PSLineEmitter::applySystemScale(const Vector3F& scale)
{
  PSEmitter::applySystemScale(scale);
  const float k = std::sqrt(scaleFactors.dotWith(scaleFactors));
  scaledLineEnd = perAxis(lineEnd, scaleFactors);
  scaledMaxDeviation = k * maxDeviation;
  scaledMinIncrement = k * minIncrement;
  scaledIncrementRange = k * (maxIncrement - minIncrement);
  scaledLineLength = std::sqrt(scaledLineEnd.dotWith(scaledLineEnd));
}

std::uint16_t PSLineEmitter::countParticlesToEmit(float dt)
{
  const std::uint16_t count = PSEmitter::countParticlesToEmit(dt);
  // A range above zero means stepping mode, the only one that can run off the end. The base is
  // asked for its count on every call, even when the answer is dropped.
  return scaledIncrementRange > 0.0f && !stillOnLine ? 0 : count;
}

// Places a particle either a random step further along the line or, when the increment range is
// not above zero, at a random point of it, and may then push it sideways.
void PSLineEmitter::placeParticle(PSParticle3D* particle)
{
  if (aimFromShape || (scaledMaxDeviation > 0.0f && !firstOfRun))
  {
    const float rx = 2.0f * unitDraw() - 1.0f;
    const float ry = 2.0f * unitDraw() - 1.0f;
    const float rz = 2.0f * unitDraw() - 1.0f;
    // The cross product with a random vector is perpendicular to the line, which gives a random
    // sideways direction. It serves both the deviation below and aimParticle, hence the two cases
    // in the condition.
    Vector3F::crossProduct(lineEnd, Vector3F(rx, ry, rz), sidewaysAxis);
    sidewaysAxis.makeUnit();
  }
  float fraction = 0.0f;
  if (scaledIncrementRange > 0.0f)
  {
    if (!firstOfRun)
    {
      // The first particle of a run skips this and stays at the line's start. With a scaled
      // minimum of 2, a range of 4 and a draw of 0.5 the next one goes 4 further. Reaching the end
      // only lowers the flag, which countParticlesToEmit sees on its next call.
      distanceTravelled += scaledMinIncrement + unitDraw() * scaledIncrementRange;
      if (distanceTravelled >= scaledLineLength)
      {
        stillOnLine = false;
      }
      fraction = scaledLineLength > 0.0f ? distanceTravelled / scaledLineLength : 0.0f;
    }
  }
  else
  {
    fraction = unitDraw();
  }
  const Vector3F origin = computeWorldPosition();
  const Vector3F onLine = sum(origin, scaled(scaledLineEnd, fraction));
  if (scaledMaxDeviation > 0.0f && stillOnLine)
  {
    if (firstOfRun)
    {
      placeAt(particle, origin);
    }
    else
    {
      particle->position = sum(onLine, scaled(sidewaysAxis, scaledMaxDeviation * unitDraw()));
      // The emission position stays on the line; only the current position carries the sideways
      // offset.
      particle->emissionPosition = onLine;
    }
  }
  else
  {
    placeAt(particle, onLine);
  }
  firstOfRun = false;
}

void PSLineEmitter::aimParticle(PSParticle3D* particle)
{
  if (!aimFromShape)
  {
    PSEmitter::aimParticle(particle);
    return;
  }
  const float angle = drawSpreadAngle();
  aimAt(particle, angle == 0.0f ? sidewaysAxis : deviate(sidewaysAxis, angle));
}

// Point.

PSPointEmitter* PSPointEmitter::make()
{
  return makeKind<PSPointEmitter>();
}

PSEmitter* PSPointEmitter::clone()
{
  return cloneKind(*this);
}

// Position.

PSPositionEmitter* PSPositionEmitter::make()
{
  return makeKind<PSPositionEmitter>();
}

PSEmitter* PSPositionEmitter::clone()
{
  return cloneKind(*this);
}

void PSPositionEmitter::copySettingsTo(PSEmitter* target) const
{
  PSEmitter::copySettingsTo(target);
  auto* positions = dynamic_cast<PSPositionEmitter*>(target);
  if (positions == nullptr || positions == this)
  {
    return;
  }
  positions->randomPick = randomPick;
  positions->positionList = positionList;
}

void PSPositionEmitter::onSystemStarted()
{
  PSEmitter::onSystemStarted();
  nextIndex = 0;
}

// Limits the base's count in sequential mode to the positions still unused. nextIndex moves only
// in placeParticle, so this relies on counted particles being placed before the next count.
std::uint16_t PSPositionEmitter::countParticlesToEmit(float dt)
{
  if (positionList.empty())
  {
    return 0;
  }
  if (randomPick)
  {
    return PSEmitter::countParticlesToEmit(dt);
  }
  const std::uint64_t n = positionList.size();
  if (nextIndex >= n)
  {
    return 0;
  }
  // Capped at 65535 so that the narrowing below cannot wrap: with 70000 positions left, an
  // uncapped cast could turn a large count into a small one.
  const std::uint64_t left = std::min<std::uint64_t>(n - nextIndex, 0xFFFFu);
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(PSEmitter::countParticlesToEmit(dt), left));
}

void PSPositionEmitter::placeParticle(PSParticle3D* particle)
{
  if (positionList.empty())
  {
    return;
  }
  const std::size_t n = positionList.size();
  if (randomPick)
  {
    // With 4 positions a draw of 0.6 gives 2.4, so index 2. The cap at n - 1 guards against the
    // float product reaching n, which would read past the list.
    const auto index = std::min(static_cast<std::size_t>(unitDraw() * static_cast<float>(n)), n - 1);
    particle->position = sum(computeWorldPosition(), perAxis(scaleFactors, positionList[index]));
  }
  else if (nextIndex < n)
  {
    particle->position = sum(computeWorldPosition(), perAxis(scaleFactors, positionList[nextIndex]));
    ++nextIndex;
  }
  // Runs in both modes; when sequential positions have run out, the particle keeps the position it
  // had and that becomes its emission position.
  particle->emissionPosition = particle->position;
}

// Sphere surface.

PSSphereSurfaceEmitter* PSSphereSurfaceEmitter::make()
{
  return makeKind<PSSphereSurfaceEmitter>();
}

PSEmitter* PSSphereSurfaceEmitter::clone()
{
  return cloneKind(*this);
}

void PSSphereSurfaceEmitter::copySettingsTo(PSEmitter* target) const
{
  PSEmitter::copySettingsTo(target);
  auto* sphere = dynamic_cast<PSSphereSurfaceEmitter*>(target);
  if (sphere != nullptr && sphere != this)
  {
    sphere->sphereRadius = sphereRadius;
  }
}

// Takes a random point of a cube and makes it unit length, which puts it on the unit sphere. The
// three draws are separate statements because C++ leaves the evaluation order of constructor
// arguments open.
void PSSphereSurfaceEmitter::placeParticle(PSParticle3D* particle)
{
  const float x = 2.0f * unitDraw() - 1.0f;
  const float y = 2.0f * unitDraw() - 1.0f;
  const float z = 2.0f * unitDraw() - 1.0f;
  surfaceDirection = Vector3F(x, y, z);
  surfaceDirection.makeUnit();
  const PSParticleSystem3D* system = readSystem();
  const Rotation4F turn = system != nullptr ? system->readWorldOrientation() : Rotation4F::identity();
  // Scaling after normalising lets uneven factors stretch the sphere: radius 10 with factors (2,
  // 1, 1) reaches 20 along x. surfaceDirection itself stays unscaled and unturned for aimParticle.
  const Vector3F local = scaled(perAxis(scaleFactors, surfaceDirection), sphereRadius);
  placeAt(particle, sum(computeWorldPosition(), turnedBy(turn, local)));
}

void PSSphereSurfaceEmitter::aimParticle(PSParticle3D* particle)
{
  if (!aimFromShape)
  {
    PSEmitter::aimParticle(particle);
    return;
  }
  const float angle = drawSpreadAngle();
  aimAt(particle, angle == 0.0f ? surfaceDirection : deviate(surfaceDirection, angle));
}

void registerShapeEmitterKinds(PSEmitterRegistry& registry)
{
  // Wraps a maker so that each emitter it yields carries its registered name in factoryKey. The
  // lambda holds the type pointer, not the text, so the name must outlive the registry, as string
  // literals do.
  const auto enter = [&registry](const char* type, PSEmitterRegistry::Maker maker)
  {
    registry.registerKind(type,
                          [type, maker]()
                          {
                            PSEmitter* emitter = maker();
                            if (emitter != nullptr)
                            {
                              emitter->factoryKey = type;
                            }
                            return emitter;
                          });
  };
  enter("Box", [] { return PSBoxEmitter::make(); });
  enter("Circle", [] { return PSCircleEmitter::make(); });
  enter("Line", [] { return PSLineEmitter::make(); });
  enter("Point", [] { return PSPointEmitter::make(); });
  enter("Position", [] { return PSPositionEmitter::make(); });
  enter("SphereSurface", [] { return PSSphereSurfaceEmitter::make(); });
}

} // namespace engine
