// One particle of a script-driven technique: the record every emitter, affector, observer, event
// handler, behaviour and renderer of the family reads and writes. Particles are made once when a
// technique fills its stores and recycled between the spare and live lists after that.
#pragma once

#include "engine/particles/ParticleSystem3D.h"

#include <cstdint>
#include <vector>

namespace engine
{

class PSBehaviour;
class PSEmitter;

class PSParticle3D : public Particle3D
{
public:
  enum Kind : std::int32_t
  {
    Drawn = 0,
    CarriesSystem = 1,
    CarriesEmitter = 2,
  };

  enum EventBit : std::uint32_t
  {
    Expired = 1,
    JustEmitted = 2,
    Collided = 4,
  };

  // Used by emitters when no attribute gives a life span or a mass.
  static constexpr float defaultLifeSpan = 10.0f;
  static constexpr float defaultMass = 1.0f;

  PSParticle3D() = default;
  // Drops the references on the particle's behaviours; the carried object is released by the
  // technique that filled the store.
  ~PSParticle3D() override;

  // Appends one clone of each template, holding one reference on each.
  void cloneBehavioursFrom(const std::vector<PSBehaviour*>& templates);
  // Marks the size as the particle's own; a zero argument leaves that dimension unchanged.
  void assignOwnSize(float newWidth, float newHeight, float newDepth);
  // Half the largest of width, height and depth.
  void computeBoundingRadius();
  float currentSpeed() const;

  Ref* carriedObject = nullptr;
  PSEmitter* sourceEmitter = nullptr;
  void* renderData = nullptr;
  Kind kind = Drawn;
  Vector3F emissionPosition;
  Vector3F previousPosition;
  Vector3F velocity;
  Vector3F emissionDirection;
  float emissionDirectionLength = 0.0f;
  float emissionSpeed = 0.0f;
  float emissionVelocityLength = 0.0f;
  Vector3F spinAxis{0.0f, 0.0f, 1.0f};
  Vector4F emissionColour{1.0f, 1.0f, 1.0f, 1.0f};
  float textureSpinSpeed = 0.0f;
  Rotation4F emissionOrientation;
  float spinSpeed = 0.0f;
  float boundingRadius = 0.87f;
  std::vector<PSBehaviour*> behaviours;
  bool hasOwnSize = false;
  std::uint32_t eventBits = 0;
  bool frozen = false;
  float lifeLeft = defaultLifeSpan;
  float lifeSpan = defaultLifeSpan;
  float lifeFraction = 0.0f;
  float particleMass = defaultMass;
  float frameInterval = 0.1f;
  float frameTimer = 0.0f;
  std::uint16_t frameIndex = 0;
  bool frameForward = true;
  float textureSpin = 0.0f;
};

} // namespace engine
