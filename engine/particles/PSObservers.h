// The observer kinds: each differs from the base only in its condition and in when it evaluates
// it (per particle, once per update, or after the update).
#pragma once

#include "engine/particles/PSObserver.h"

#include <cstdint>

namespace engine
{

// The comparison a threshold observer applies.
enum PSComparison : std::int32_t
{
  PSLessThan = 0,
  PSEquals = 1,
  PSGreaterThan = 2,
};

// Fires once each time a technique that had particles becomes empty.
class PSOnClearObserver : public PSObserver
{
public:
  void onSystemStarted() override;
  void processParticle(PSParticle3D* particle, bool firstInUpdate, float dt) override;
  void afterParticleUpdate(float dt) override;
  bool meetsCondition(PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSObserver* target) const override;

  bool sawParticles = false;
};

class PSOnCollisionObserver : public PSObserver
{
public:
  bool meetsCondition(PSParticle3D* particle, float dt) override;
};

// Counts emitted particles and compares the count with the threshold.
class PSOnCountObserver : public PSObserver
{
public:
  void onSystemStarted() override;
  bool meetsCondition(PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSObserver* target) const override;

  std::uint32_t particleCount = 1;
  std::uint32_t countThreshold = 0;
  std::int32_t comparison = PSLessThan;
};

class PSOnEmissionObserver : public PSObserver
{
public:
  bool meetsCondition(PSParticle3D* particle, float dt) override;
};

class PSOnEventFlagObserver : public PSObserver
{
public:
  bool meetsCondition(PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSObserver* target) const override;

  std::uint32_t eventFlags = 0;
};

class PSOnExpireObserver : public PSObserver
{
public:
  bool meetsCondition(PSParticle3D* particle, float dt) override;
};

class PSOnPositionObserver : public PSObserver
{
public:
  bool meetsCondition(PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSObserver* target) const override;

  Vector3F positionThreshold;
  bool compareX = false;
  bool compareY = false;
  bool compareZ = false;
  std::int32_t comparisonX = PSLessThan;
  std::int32_t comparisonY = PSLessThan;
  std::int32_t comparisonZ = PSLessThan;
};

// Whether the technique's live particles reached its quota, taken after each update.
class PSOnQuotaObserver : public PSObserver
{
public:
  void afterParticleUpdate(float dt) override;
  bool meetsCondition(PSParticle3D* particle, float dt) override;

  bool quotaReached = false;
};

// Draws once per observed update, with no particle.
class PSOnRandomObserver : public PSObserver
{
public:
  void beforeParticleUpdate(float dt) override;
  void processParticle(PSParticle3D* particle, bool firstInUpdate, float dt) override;
  bool meetsCondition(PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSObserver* target) const override;

  float threshold = 0.5f;
};

// Compares a particle's age, or the technique's elapsed time, with the threshold.
class PSOnTimeObserver : public PSObserver
{
public:
  void beforeParticleUpdate(float dt) override;
  bool meetsCondition(PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSObserver* target) const override;

  float timeThreshold = 0.0f;
  std::int32_t comparison = PSGreaterThan;
  bool sinceSystemStart = false;
};

class PSOnVelocityObserver : public PSObserver
{
public:
  bool meetsCondition(PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSObserver* target) const override;

  float speedThreshold = 0.0f;
  std::int32_t comparison = PSLessThan;
};

void registerObserverKinds(PSObserverRegistry& registry);

} // namespace engine
