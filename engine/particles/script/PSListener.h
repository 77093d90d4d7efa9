// The interface of objects told that a technique emitted a particle or that one of its particles
// expired. A technique calls its listeners in the order they were attached; it does not own them.
#pragma once

namespace engine
{

class PSParticleSystem3D;
struct PSParticle3D;

class PSListener
{
public:
  PSListener() = default;
  PSListener(const PSListener&) = default;
  PSListener& operator=(const PSListener&) = default;
  // Does not detach the listener from any technique.
  virtual ~PSListener() = default;

  // The particle belongs to the technique and is valid only during the call.
  virtual void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) = 0;
  virtual void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) = 0;
};

} // namespace engine
