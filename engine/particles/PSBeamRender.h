// The beam renderer of script techniques: every live particle draws a flickering beam from the
// world origin towards its offset from the system, one billboard chain per particle laid along a
// smooth curve through a few intermediate points that now and then pick new random targets off
// the straight line. It listens to the technique to hand each new particle a beam record and take
// it back when the particle expires; records are made as particles need them (up to one per
// particle the store holds) and pooled, and a record's chain holds elements (and is drawn) only
// while a particle has it.
#pragma once

#include "engine/particles/PSListener.h"
#include "engine/particles/PSRender.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class PSBillboardChain;

class PSParticle3DBeamVisualData : public Ref
{
public:
  static constexpr std::size_t maxSegments = 100;

  std::size_t chainIndex = 0;
  // One point each of the renderer's segment count, as it stood when the run was prepared.
  std::vector<Vector3F> segmentPositions;
  std::vector<Vector3F> segmentTargets;
  // Counts down to the next new targets.
  float timeSinceUpdate = 0.0f;
  PSBillboardChain* chain = nullptr;
};

class PSBeamRender : public PSRender, public PSListener
{
public:
  // A new deferred-release, unprepared beam renderer (no chain until the technique prepares).
  static PSBeamRender* make(const std::string& textureFile);
  ~PSBeamRender() override;

  void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) override;
  void reloadResources() override;
  void prepareForRun() override;
  void finishRun() override;
  void visitParticle(PSParticle3D* particle, float dt, bool isFirstActive) override;
  PSRender* clone() override;
  void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) override;
  void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) override;

  // Hands the flag to the chain when it exists (vertex colours, and texture coordinates without).
  void assignUseVertexColours(bool on);
  // The others act at the next preparation.
  void assignMaxElements(std::size_t n) { maxElements = n; }
  void assignUpdateInterval(float seconds) { updateInterval = seconds; }
  void assignDeviation(float value) { deviation = value; }
  // At most the record's 100 points.
  void assignSegmentCount(std::size_t n);
  void assignJump(bool on) { jumpSegments = on; }
  void assignTexCoordDirection(std::int32_t direction) { texCoordDirection = direction; }

  PSBillboardChain* readChain() const { return chain; }
  const std::vector<PSParticle3DBeamVisualData*>& readAllBeamData() const { return allBeamData; }
  const std::vector<PSParticle3DBeamVisualData*>& readSpareBeamData() const { return spareBeamData; }

  std::string textureFile;
  std::size_t chainCapacity = 0;
  bool useVertexColours = false;
  std::size_t maxElements = 10;
  float updateInterval = 0.1f;
  float deviation = 300.0f;
  std::size_t segmentCount = 2;
  bool jumpSegments = false;
  std::int32_t texCoordDirection = 1;

private:
  PSBeamRender() = default;
  // The width every element of a fresh or re-used beam gets.
  float elementWidth() const;
  void setChainWidths(PSParticle3DBeamVisualData* record, float width);
  // The record's chain filled with the elements of a beam at the origin, of the given width.
  void fillChain(PSParticle3DBeamVisualData* record, float width);
  // A spare record, else a new one while chains are left; null when none is.
  PSParticle3DBeamVisualData* takeRecord();
  // The intermediate points the record holds, within the segment count.
  std::size_t segmentsOf(const PSParticle3DBeamVisualData* record) const
  {
    return std::min(segmentCount, record->segmentPositions.size());
  }

  PSBillboardChain* chain = nullptr;
  std::vector<PSParticle3DBeamVisualData*> allBeamData;
  std::vector<PSParticle3DBeamVisualData*> spareBeamData;
  // The intermediate points each record holds in this run.
  std::size_t segmentPoints = 0;
};

} // namespace engine
