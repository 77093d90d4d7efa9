// The interface of objects told when a technique emits a particle or a particle expires.
#pragma once

namespace engine
{

class PSParticleSystem3D;
class PSParticle3D;

class PSListener
{
public:
  PSListener() = default;
  virtual ~PSListener() = default;
  // The particle belongs to the technique and is valid only during the call.
  virtual void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) = 0;
  virtual void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) = 0;
};

} // namespace engine
