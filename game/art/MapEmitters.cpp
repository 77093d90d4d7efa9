#include "game/art/MapEmitters.h"

#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "game/art/SpriteEmitterParticles.h"
#include "game/art/SpriteParticleSpec.h"
#include "game/utils/InternedString.h"

namespace art
{
namespace
{

// A move no longer than this is standing still.
constexpr float kStill = 1.1920929e-7f;
// The most sprites one move drops. A spacing tiny against the distance moved (a unit placed across
// the map, settings with a near-zero spacing) would otherwise drop without end.
constexpr int kMostDropsPerMove = 256;

} // namespace

Emitter2D::Emitter2D(std::string name, engine::ParticleSystemQuad& system)
    : system_(system), name_(std::move(name))
{
  system_.addReference();
}

Emitter2D::~Emitter2D()
{
  system_.dropReference();
}

void Emitter2D::stop()
{
  system_.haltEmission();
}

void Emitter2D::start(uint32_t entity)
{
  (void)entity;
  system_.restartEmission();
}

bool Emitter2D::isFinished(float dt)
{
  (void)dt;
  return system_.readParticleCount() == 0;
}

engine::Node* Emitter2D::node()
{
  return &system_;
}

Emitter3D::Emitter3D(std::string name, engine::PSParticleSystem3D& system)
    : system_(system), name_(std::move(name))
{
  system_.addReference();
  system_.startSystem();
}

Emitter3D::~Emitter3D()
{
  system_.dropReference();
}

void Emitter3D::stop()
{
  system_.stopSystem();
  idleTime_ = 0.0f;
}

void Emitter3D::start(uint32_t entity)
{
  (void)entity;
  system_.startSystem();
  idleTime_ = -1.0f;
}

bool Emitter3D::isFinished(float dt)
{
  if (idleTime_ < -0.01f)
  {
    return false;
  }
  if (system_.countLiveParticles() >= 1)
  {
    idleTime_ = 0.0f;
    return false;
  }
  idleTime_ += dt;
  if (idleTime_ >= IDLE_LIMIT)
  {
    idleTime_ = -1.0f;
    return true;
  }
  return false;
}

engine::Node* Emitter3D::node()
{
  return &system_;
}

SpriteEmitter::SpriteEmitter(SpriteEmitterParticles& particles, state::EntityManager* store,
                             const z2d::utils::InternedString* effect, uint32_t entity)
    : particles_(particles), store_(store), entity_(entity), effect_(effect),
      spec_(particles.emitterSpec(effect))
{
  (void)store_;
}

void SpriteEmitter::start(uint32_t entity)
{
  entity_ = entity;
  lastPosition_ = engine::Vector3F(NO_POSITION, 0.0f, 0.0f);
  travelled_ = 0.0f;
  emitted_ = 0.0f;
  running_ = true;
}

const std::string& SpriteEmitter::name() const
{
  static const std::string unnamed;
  return effect_ != nullptr ? effect_->str() : unnamed;
}

bool SpriteEmitter::isFinished(float dt)
{
  (void)dt;
  return !running_;
}

void SpriteEmitter::moveTo(const engine::Vector3F& position, const engine::Vector2F& direction)
{
  if (lastPosition_.x == NO_POSITION)
  {
    lastPosition_ = position;
    cursor_ = position;
    return;
  }
  if (spec_ == nullptr)
  {
    return;
  }
  const float moved = lastPosition_.distanceBetween(position);
  const float spacing = spec_->emitDistance();
  lastPosition_ = position;
  if (moved <= kStill)
  {
    running_ = false;
    return;
  }
  travelled_ += moved;
  // A spacing that is not positive would never end the drops: such a trail drops nothing.
  if (!(spacing > 0.0f))
  {
    emitted_ = travelled_;
    return;
  }
  engine::Vector3F step;
  engine::Vector3F::difference(position, cursor_, step);
  step.makeUnit();
  int drops = 0;
  while (emitted_ <= travelled_ - spacing)
  {
    if (drops == kMostDropsPerMove || emitted_ + spacing == emitted_)
    {
      // Too far for one move: the trail goes on from where the entity is now.
      emitted_ = travelled_;
      cursor_ = position;
      break;
    }
    cursor_ = engine::Vector3F(cursor_.x + step.x * spacing, cursor_.y + step.y * spacing,
                               cursor_.z + step.z * spacing);
    particles_.emit(cursor_, direction, spec_);
    emitted_ += spacing;
    ++drops;
  }
}

} // namespace art
