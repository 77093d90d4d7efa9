#pragma once
// The running visual effects of the battle map: a 2D particle system, a 3D particle-script system, or
// a trail of sprites dropped behind a moving unit. The effect pool and the emitter system start,
// stop, place and collect them through one interface without knowing their kind.

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"

#include <cstdint>
#include <string>

namespace engine
{
class Node;
class ParticleSystemQuad;
class PSParticleSystem3D;
} // namespace engine

namespace state
{
class EntityManager;
}

namespace z2d::utils
{
class InternedString;
}

namespace art
{

class SpriteEmitterParticles;
class SpriteParticleSpec;

class AbstractEmitter
{
public:
  // Emitters are pooled for the life of the program; only the pool destroys them, when it goes.
  virtual ~AbstractEmitter() = default;

  // Stops emitting; particles already out live on.
  virtual void stop() = 0;
  // (Re)starts emitting for the entity that owns the effect.
  virtual void start(uint32_t entity) = 0;
  // The effect name under which the pool files the emitter.
  virtual const std::string& name() const = 0;
  // Polled by the pool after stop, with the step length: true once nothing of it is left on screen.
  virtual bool isFinished(float dt) = 0;
  // The node the pool attaches to the effects layer; null for a kind that draws through other means.
  virtual engine::Node* node() = 0;

protected:
  AbstractEmitter() = default;
  AbstractEmitter(const AbstractEmitter&) = delete;
  AbstractEmitter& operator=(const AbstractEmitter&) = delete;
};

// A 2D particle system made from a property list.
class Emitter2D final : public AbstractEmitter
{
public:
  // Holds one reference on the system for as long as it lives.
  Emitter2D(std::string name, engine::ParticleSystemQuad& system);
  ~Emitter2D() override;

  // The system stops emitting at once (its elapsed time set to its duration).
  void stop() override;
  // The system runs again from the start and its old particles vanish at once; the entity is ignored.
  void start(uint32_t entity) override;
  const std::string& name() const override { return name_; }
  // True when no particle is alive.
  bool isFinished(float dt) override;
  engine::Node* node() override;

private:
  engine::ParticleSystemQuad& system_;
  std::string name_;
};

// A 3D particle system made from a particle script.
class Emitter3D final : public AbstractEmitter
{
public:
  // Units of simulated time without a live particle after which a stopped system counts as finished.
  static constexpr float IDLE_LIMIT = 50.0f;

  // Holds one reference on the system and starts it.
  Emitter3D(std::string name, engine::PSParticleSystem3D& system);
  ~Emitter3D() override;

  void stop() override;
  void start(uint32_t entity) override;
  const std::string& name() const override { return name_; }
  // Counts the simulated time in which a stopped system had no live particle; any live particle
  // starts the count again.
  bool isFinished(float dt) override;
  engine::Node* node() override;

  float idleTime() const { return idleTime_; }

private:
  engine::PSParticleSystem3D& system_;
  std::string name_;
  // -1 while the system runs; from 0 after stop.
  float idleTime_ = -1.0f;
};

// A trail of sprites laid along a moving entity's path at the spacing its settings give.
class SpriteEmitter final : public AbstractEmitter
{
public:
  // Marks a last position not seen yet.
  static constexpr float NO_POSITION = 3.4028235e38f;

  // Looks the effect's settings up once; the entity store (which may be null) is kept, unused.
  SpriteEmitter(SpriteEmitterParticles& particles, state::EntityManager* store,
                const z2d::utils::InternedString* effect, uint32_t entity);

  void stop() override { running_ = false; }
  // Serves the entity from here, forgetting the last position and the distances; the cursor stays
  // until the next move.
  void start(uint32_t entity) override;
  const std::string& name() const override;
  bool isFinished(float dt) override;
  engine::Node* node() override { return nullptr; }

  // The entity's map position (x, y, height) and the direction the dropped sprites point along. The
  // first call only records the position; later ones drop sprites every spacing along the path from
  // the last drop, carrying the remainder over; a call that finds the entity standing still ends the
  // trail.
  void moveTo(const engine::Vector3F& position, const engine::Vector2F& direction);

  uint32_t entity() const { return entity_; }
  bool isRunning() const { return running_; }
  const SpriteParticleSpec* spec() const { return spec_; }

private:
  SpriteEmitterParticles& particles_;
  state::EntityManager* store_;
  uint32_t entity_;
  const z2d::utils::InternedString* effect_;
  const SpriteParticleSpec* spec_;
  engine::Vector3F lastPosition_{NO_POSITION, 0.0f, 0.0f};
  bool running_ = true;
  float travelled_ = 0.0f;
  float emitted_ = 0.0f;
  engine::Vector3F cursor_;
};

} // namespace art
