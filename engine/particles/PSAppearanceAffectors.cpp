/*
 * Changes the colour, size, texture frame, spin and orientation of particles; positions are only
 * read. Setup methods put starting values into a new particle, then affectParticle advances it by
 * the elapsed time. Running values live mostly in the particle, but the texture animator's shared
 * clock and the align affector's previous particle live in the affector, so those two rely on
 * beforeParticleUpdate and meetFirstParticle running first in an update. Rates come from
 * attributes that the affectors own, which is why copying settings clones them. The registration
 * function at the end ties type names to the make methods.
 */
#include "engine/particles/PSAppearanceAffectors.h"

#include "engine/particles/PSOwnedAttribute.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

namespace psappearancedetail
{

// Common body of the make methods. The nothrow allocation yields null on failure, so each make
// here can return null, and deferRelease is reached only with a real object.
template <typename T> T* makeKind()
{
  T* affector = new (std::nothrow) T();
  if (affector != nullptr)
  {
    affector->deferRelease();
  }
  return affector;
}

// Uses 0 as the fallback, which for the callers here means no size change, no spin speed and a
// starting angle of 0.
float sampleAt(PSDynamicAttribute* attribute, float x)
{
  return PSDynamicAttribute::sampleOr(attribute, x, 0.0f);
}

} // namespace psappearancedetail

using namespace psappearancedetail;

// Colour.

PSColorAffector* PSColorAffector::make()
{
  return makeKind<PSColorAffector>();
}

// Blends the two colour keys around the particle's age. The result is built from the keys and the
// emission colour, not from the current colour, so repeated updates do not multiply on top of each
// other.
void PSColorAffector::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  // Without keys the colour stays as it is. The lookup below needs at least one entry, because it
  // dereferences the iterator it ends on.
  if (timeColours.empty())
  {
    return;
  }
  // Runs from 0 at birth to 1 at the end of life: a life span of 4 with 3 left gives 0.25.
  const float t = (particle.lifeSpan - particle.lifeLeft) / particle.lifeSpan;
  // This finds the first key later than t, so one step back is the last key at or before t. With
  // keys 0, 0.5 and 1, t = 0.25 finds 0.5 and steps back to 0, while t = 0.5 finds 1 and steps
  // back to 0.5.
  auto first = timeColours.upper_bound(t);
  if (first != timeColours.begin())
  {
    --first;
  }
  const auto second = std::next(first);
  Vector4F c = first->second;
  // From the last key onwards there is no partner to blend with and that key's colour holds; a map
  // with a single key always ends up here.
  if (second != timeColours.end())
  {
    // Map keys are distinct, so the divisor is not zero. Between keys 0 and 0.5, t = 0.25 gives k
    // = 0.5, the midpoint of both colours.
    const float k = (t - first->first) / (second->first - first->first);
    const Vector4F& a = first->second;
    const Vector4F& b = second->second;
    c = Vector4F(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w + (b.w - a.w) * k);
  }
  if (colourOperation == Set)
  {
    particle.colour = c;
    return;
  }
  const Vector4F& e = particle.emissionColour;
  particle.colour = Vector4F(c.x * e.x, c.y * e.y, c.z * e.z, c.w * e.w);
}

// A target of another kind receives the base settings only, as the cast then gives null.
void PSColorAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto* colour = dynamic_cast<PSColorAffector*>(&target);
  if (colour != nullptr && colour != this)
  {
    colour->timeColours = timeColours;
    colour->colourOperation = colourOperation;
  }
}

// Scale.

PSScaleAffector* PSScaleAffector::make()
{
  return makeKind<PSScaleAffector>();
}

// These fixed attributes are placeholders: affectParticle samples an attribute only once its Given
// flag is set, which the assign methods do.
PSScaleAffector::PSScaleAffector()
    : scaleX(psMakeFixedAttribute(1.0f)), scaleY(psMakeFixedAttribute(1.0f)),
      scaleZ(psMakeFixedAttribute(1.0f)), scaleXYZ(psMakeFixedAttribute(1.0f))
{
}

PSScaleAffector::~PSScaleAffector()
{
  psDestroyAttribute(scaleX);
  psDestroyAttribute(scaleY);
  psDestroyAttribute(scaleZ);
  psDestroyAttribute(scaleXYZ);
}

void PSScaleAffector::assignScaleX(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(scaleX, attribute);
  scaleXGiven = true;
}

void PSScaleAffector::assignScaleY(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(scaleY, attribute);
  scaleYGiven = true;
}

void PSScaleAffector::assignScaleZ(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(scaleZ, attribute);
  scaleZGiven = true;
}

// From here on affectParticle ignores the three single-axis attributes, and no assign method
// clears the flag again.
void PSScaleAffector::assignScaleXYZ(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(scaleXYZ, attribute);
  scaleXYZGiven = true;
}

// Treats the samples as rates and adds rate times dt to the current size, held at 0 from below.
// With a rate of -3, dt 0.5 and a factor and weight of 1, width 2 becomes 0.5, and width 1 becomes
// 0 instead of -0.5.
void PSScaleAffector::affectParticle(PSParticle3D& particle, float dt)
{
  // With system time all particles read the same point of the curve in an update; otherwise each
  // reads it at its own age.
  const float x = useSystemTime ? systemTime() : particle.lifeFraction;
  float w = 0.0f;
  float h = 0.0f;
  float d = 0.0f;
  if (scaleXYZGiven)
  {
    const float v = sampleAt(scaleXYZ, x) * dt * readAgeWeight(&particle);
    w = std::max(particle.width + v * scaleFactors.x, 0.0f);
    h = std::max(particle.height + v * scaleFactors.y, 0.0f);
    d = std::max(particle.depth + v * scaleFactors.z, 0.0f);
  }
  else
  {
    if (scaleXGiven)
      w = std::max(particle.width + sampleAt(scaleX, x) * dt * scaleFactors.x, 0.0f);
    if (scaleYGiven)
      h = std::max(particle.height + sampleAt(scaleY, x) * dt * scaleFactors.y, 0.0f);
    if (scaleZGiven)
      d = std::max(particle.depth + sampleAt(scaleZ, x) * dt * scaleFactors.z, 0.0f);
  }
  particle.assignOwnSize(w, h, d);
}

void PSScaleAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto* scale = dynamic_cast<PSScaleAffector*>(&target);
  if (scale == nullptr || scale == this)
  {
    return;
  }
  // The target gets clones because both destructors destroy their attributes; a shared pointer
  // would be destroyed twice.
  psReplaceAttribute(scale->scaleX, psCloneAttribute(scaleX));
  psReplaceAttribute(scale->scaleY, psCloneAttribute(scaleY));
  psReplaceAttribute(scale->scaleZ, psCloneAttribute(scaleZ));
  psReplaceAttribute(scale->scaleXYZ, psCloneAttribute(scaleXYZ));
  scale->scaleXGiven = scaleXGiven;
  scale->scaleYGiven = scaleYGiven;
  scale->scaleZGiven = scaleZGiven;
  scale->scaleXYZGiven = scaleXYZGiven;
  scale->useSystemTime = useSystemTime;
}

// Texture animator.

PSTextureAnimator* PSTextureAnimator::make()
{
  return makeKind<PSTextureAnimator>();
}

// Draws from both ends of the range inclusive. For frames 2 to 5 the value is 3.999 * draw + 2: a
// draw of 0 gives 2, and a draw of 1 gives 5.999, which truncates to 5. Without the 0.999 the last
// frame would come up only at a draw of exactly 1.
std::uint16_t PSTextureAnimator::randomFrame() const
{
  const float start = frameStart;
  const float picked = (static_cast<float>(frameEnd) + 0.999f - start) * unitDraw() + start;
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(picked));
}

void PSTextureAnimator::setUpEmittedParticle(PSParticle3D& particle)
{
  // Set before the early return, since particles on the shared clock need a starting frame too.
  particle.frameIndex = randomStart ? randomFrame() : frameStart;
  if (sharedTimeStep)
  {
    return;
  }
  // Each frame shows for an equal share of the particle's life. A range that runs backwards would
  // divide by zero or less: such a particle keeps its interval.
  const int span = static_cast<int>(frameEnd) - static_cast<int>(frameStart);
  switch (animationKind)
  {
  case Random:
    // The interval is the whole remaining life, so the frame picked at the start normally stays
    // until the particle dies.
    particle.frameInterval = particle.lifeLeft;
    break;
  case UpDown:
    // Up and back down without showing the top frame twice: frames 0 to 3 run 0 1 2 3 2 1 0, seven
    // shares, which is 2 * 3 + 1.
    if (span >= 0)
      particle.frameInterval = particle.lifeLeft / static_cast<float>(2 * span + 1);
    break;
  case Loop:
    // Frames 0 to 3 are four shares, so a particle with 2 seconds left shows each for 0.5.
    if (span >= 0)
      particle.frameInterval = particle.lifeLeft / static_cast<float>(span + 1);
    break;
  default:
    break;
  }
}

// Advances the shared clock once for the whole update and leaves the verdict in frameDue, which
// affectParticle then reads for every particle. It must therefore run before them.
void PSTextureAnimator::beforeParticleUpdate(float dt)
{
  if (!sharedTimeStep)
  {
    return;
  }
  frameDue = false;
  timeSinceFrame += dt;
  // At most one frame step per update, with the remainder carried over so that the pace does not
  // drift. With a step of 0.1 and dt 0.04 the clock reads 0.04, 0.08, then 0.12: a frame is due
  // and 0.02 stays.
  if (frameTimeStep < timeSinceFrame)
  {
    timeSinceFrame -= frameTimeStep;
    frameDue = true;
  }
}

void PSTextureAnimator::affectParticle(PSParticle3D& particle, float dt)
{
  if (sharedTimeStep)
  {
    if (frameDue)
    {
      advanceFrame(particle);
    }
    return;
  }
  // Same scheme as the shared clock, but timer and interval belong to the particle, so particles
  // born at different moments step at different moments.
  particle.frameTimer += dt;
  if (particle.frameTimer > particle.frameInterval)
  {
    particle.frameTimer -= particle.frameInterval;
    advanceFrame(particle);
  }
}

void PSTextureAnimator::advanceFrame(PSParticle3D& particle) const
{
  switch (animationKind)
  {
  case Loop:
    particle.frameIndex = particle.frameIndex < frameEnd ? particle.frameIndex + 1 : frameStart;
    break;
  // frameForward holds the direction. At either end the index moves one frame inwards in the same
  // step that flips it, so an end frame is not repeated.
  case UpDown:
    if (particle.frameForward)
    {
      if (particle.frameIndex >= frameEnd)
      {
        --particle.frameIndex;
        particle.frameForward = false;
      }
      else
      {
        ++particle.frameIndex;
      }
    }
    else if (particle.frameIndex <= frameStart)
    {
      ++particle.frameIndex;
      particle.frameForward = true;
    }
    else
    {
      --particle.frameIndex;
    }
    break;
  case Random:
    particle.frameIndex = randomFrame();
    break;
  default:
    break;
  }
}

// The clock and frameDue are running state, not settings, and stay as they are in the target.
void PSTextureAnimator::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto* animator = dynamic_cast<PSTextureAnimator*>(&target);
  if (animator == nullptr || animator == this)
  {
    return;
  }
  animator->frameTimeStep = frameTimeStep;
  animator->sharedTimeStep = sharedTimeStep;
  animator->animationKind = animationKind;
  animator->frameStart = frameStart;
  animator->frameEnd = frameEnd;
  animator->randomStart = randomStart;
}

// Texture rotator.

PSTextureRotator* PSTextureRotator::make()
{
  return makeKind<PSTextureRotator>();
}

PSTextureRotator::PSTextureRotator()
    : initialSpinSource(psMakeFixedAttribute(0.0f)), spinSpeedSource(psMakeFixedAttribute(10.0f))
{
}

PSTextureRotator::~PSTextureRotator()
{
  psDestroyAttribute(initialSpinSource);
  psDestroyAttribute(spinSpeedSource);
}

void PSTextureRotator::assignInitialSpin(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(initialSpinSource, attribute);
}

void PSTextureRotator::assignSpinSpeed(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(spinSpeedSource, attribute);
}

// The speed is stored even while useOwnSpinSpeed is off, so switching it on later finds a value in
// particles already alive.
void PSTextureRotator::setUpEmittedParticle(PSParticle3D& particle)
{
  particle.textureSpin = sampleAt(initialSpinSource, systemTime());
  particle.textureSpinSpeed = sampleAt(spinSpeedSource, particle.lifeFraction);
}

// A particle's own speed was sampled once at emission; the other branch samples the curve anew at
// the current age, so the spin can change over life.
void PSTextureRotator::affectParticle(PSParticle3D& particle, float dt)
{
  const float speed =
      useOwnSpinSpeed ? particle.textureSpinSpeed : sampleAt(spinSpeedSource, particle.lifeFraction);
  scaledSpinSpeed = speed * dt;
  float angle = particle.textureSpin + speed * dt;
  // Keeps a growing angle small: 6.2 at speed 10 with dt 0.016 reaches 6.36 and wraps to about
  // 0.077.
  if (angle > fullTurn)
  {
    angle -= fullTurn;
  }
  particle.textureSpin = angle;
}

void PSTextureRotator::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto* rotator = dynamic_cast<PSTextureRotator*>(&target);
  if (rotator == nullptr || rotator == this)
  {
    return;
  }
  psReplaceAttribute(rotator->initialSpinSource, psCloneAttribute(initialSpinSource));
  psReplaceAttribute(rotator->spinSpeedSource, psCloneAttribute(spinSpeedSource));
  rotator->useOwnSpinSpeed = useOwnSpinSpeed;
}

// Geometry rotator.

PSGeometryRotator* PSGeometryRotator::make()
{
  return makeKind<PSGeometryRotator>();
}

PSGeometryRotator::PSGeometryRotator() : spinSpeedSource(psMakeFixedAttribute(10.0f))
{
}

PSGeometryRotator::~PSGeometryRotator()
{
  psDestroyAttribute(spinSpeedSource);
}

void PSGeometryRotator::assignSpinSpeed(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(spinSpeedSource, attribute);
}

// Only without a common axis does a particle get a random orientation and an axis of its own; with
// one, its orientation is left as it was.
void PSGeometryRotator::setUpEmittedParticle(PSParticle3D& particle)
{
  if (!commonSpinAxisGiven)
  {
    // Maps a draw from 0..1 to -1..1, so 0.25 becomes -0.5. The draws go into named locals because
    // C++ leaves the evaluation order of function arguments open, and a random sequence should
    // land in the same components each time.
    const auto signedDraw = [this] { return 2.0f * unitDraw() - 1.0f; };
    const float x = signedDraw();
    const float y = signedDraw();
    const float z = signedDraw();
    const float w = signedDraw();
    particle.orientation.assign(x, y, z, w);
    particle.orientation.makeUnit();
    const float ax = unitDraw();
    const float ay = unitDraw();
    const float az = unitDraw();
    particle.spinAxis = Vector3F(ax, ay, az);
    particle.spinAxis.makeUnit();
  }
  if (useOwnSpinSpeed)
  {
    particle.spinSpeed = sampleAt(spinSpeedSource, particle.lifeFraction);
  }
}

void PSGeometryRotator::affectParticle(PSParticle3D& particle, float dt)
{
  const float speed = useOwnSpinSpeed ? particle.spinSpeed : sampleAt(spinSpeedSource, particle.lifeFraction);
  scaledSpinSpeed = speed * dt;
  Rotation4F::rotationAboutAxis(commonSpinAxisGiven ? commonSpinAxis : particle.spinAxis, scaledSpinSpeed,
                                spin);
  // Rotations do not commute: this step's spin comes first in the product and the old orientation
  // second, and swapping them would turn the particle about a different axis.
  Rotation4F turned = spin;
  turned.postMultiply(particle.orientation);
  particle.orientation = turned;
}

void PSGeometryRotator::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto* rotator = dynamic_cast<PSGeometryRotator*>(&target);
  if (rotator == nullptr || rotator == this)
  {
    return;
  }
  psReplaceAttribute(rotator->spinSpeedSource, psCloneAttribute(spinSpeedSource));
  rotator->useOwnSpinSpeed = useOwnSpinSpeed;
  rotator->commonSpinAxis = commonSpinAxis;
  rotator->commonSpinAxisGiven = commonSpinAxisGiven;
}

// Align.

PSAlignAffector* PSAlignAffector::make()
{
  return makeKind<PSAlignAffector>();
}

// Replaces the pointer left from the last update, whose particle may have expired since.
void PSAlignAffector::meetFirstParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  previousParticle = &particle;
}

// Compares each particle with the one handled just before it, so the result depends on the order
// in which particles are passed in.
void PSAlignAffector::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  const PSParticle3D* previous = previousParticle != nullptr ? previousParticle : &particle;
  Vector3F d;
  Vector3F::difference(previous->position, particle.position, d);
  // The gap's length becomes the height: a gap of (3, 4, 0) gives 5. It must be read before
  // makeUnit, which discards the length.
  if (resize)
  {
    particle.assignOwnSize(particle.width, std::sqrt(d.dotWith(d)), particle.depth);
  }
  d.makeUnit();
  particle.orientation.x = d.x;
  particle.orientation.y = d.y;
  particle.orientation.z = d.z;
  previousParticle = &particle;
}

void PSAlignAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto* align = dynamic_cast<PSAlignAffector*>(&target);
  if (align != nullptr && align != this)
  {
    align->resize = resize;
  }
}

// The stored makers capture the type pointer and the maker by value, not the registry reference,
// so they do not depend on this call's locals. The names must be string literals or live as long,
// since only the pointer is kept.
void registerAppearanceAffectorKinds(PSAffectorRegistry& registry)
{
  const auto enter = [&registry](const char* type, PSAffectorRegistry::Maker maker)
  {
    registry.registerKind(type,
                          [type, maker]()
                          {
                            PSAffector* affector = maker();
                            if (affector != nullptr)
                            {
                              // Records the name the affector was made under; a failed allocation
                              // skips this and passes null on.
                              affector->factoryKey = type;
                            }
                            return affector;
                          });
  };
  enter("Align", [] { return PSAlignAffector::make(); });
  enter("Colour", [] { return PSColorAffector::make(); });
  enter("GeometryRotator", [] { return PSGeometryRotator::make(); });
  enter("Scale", [] { return PSScaleAffector::make(); });
  enter("TextureAnimator", [] { return PSTextureAnimator::make(); });
  enter("TextureRotator", [] { return PSTextureRotator::make(); });
}

} // namespace engine
