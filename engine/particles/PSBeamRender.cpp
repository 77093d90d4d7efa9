/*
 * Draws one beam per live particle by giving it a record that names a chain inside one shared
 * billboard chain object. prepareForRun creates that object and starts listening; emission then
 * attaches a record to the particle and expiry returns it to the spares. In between, visitParticle
 * moves the record's intermediate points and drawParticles lays the chain along a spline through
 * them. The particle holds only a raw pointer to its record, so finishRun clears those pointers
 * before it releases the records.
 */
#include "engine/particles/PSBeamRender.h"

#include "engine/particles/PSBillboardChain.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSPointSpline.h"
#include "engine/particles/PSRandom.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace engine
{

namespace psbeamdetail
{

// An unchecked cast: the owner must really be a PSParticleSystem3D. Null stays null.
PSParticleSystem3D* techniqueOf(ParticleSystem3D* owner)
{
  return static_cast<PSParticleSystem3D*>(owner);
}

Vector3F offsetFrom(const Vector3F& point, const Vector3F& base)
{
  return Vector3F(point.x - base.x, point.y - base.y, point.z - base.z);
}

// Particles still pointing at a record that is about to go let go of it.
void forgetRecords(const ParticleStore& store, const std::vector<PSParticle3DBeamVisualData*>& records)
{
  // A set, as a store and the records both run to the store's cap.
  const std::unordered_set<const void*> known(records.begin(), records.end());
  // Spare particles are searched too: one that kept a stale pointer would be turned away by
  // onParticleEmitted when it is emitted again, as that skips particles with renderData set.
  for (const ParticleStore::ParticleList* list : {&store.readLive(), &store.readSpare()})
    for (Particle3D* base : *list)
    {
      auto* particle = static_cast<PSParticle3D*>(base);
      if (known.count(particle->renderData) != 0)
        particle->renderData = nullptr;
    }
}

} // namespace psbeamdetail

using namespace psbeamdetail;

PSBeamRender* PSBeamRender::make(const std::string& textureFile)
{
  auto* render = new (std::nothrow) PSBeamRender();
  if (render == nullptr)
    return nullptr;
  render->ignoresSystemRotation = true;
  render->textureFile = textureFile;
  render->deferRelease();
  return render;
}

// If owner is set it must still be alive here, because finishRun detaches from it and walks its
// particle store. After an earlier finishRun the chain is null and this does nothing.
PSBeamRender::~PSBeamRender()
{
  finishRun();
}

// Copies settings only. The copy has no chain and no records until its own prepareForRun.
PSRender* PSBeamRender::clone()
{
  PSBeamRender* copy = make(textureFile);
  if (copy == nullptr)
    return nullptr;
  copyInto(copy);
  copy->useVertexColours = useVertexColours;
  copy->maxElements = maxElements;
  copy->updateInterval = updateInterval;
  copy->deviation = deviation;
  copy->segmentCount = segmentCount;
  copy->jumpSegments = jumpSegments;
  copy->texCoordDirection = texCoordDirection;
  return copy;
}

void PSBeamRender::reloadResources()
{
  if (chain != nullptr)
    chain->prepareTexture(textureFile);
}

// Vertex colours and texture coordinates exclude each other, so both switches are changed
// together, as in prepareForRun.
void PSBeamRender::assignUseVertexColours(bool on)
{
  useVertexColours = on;
  if (chain != nullptr)
  {
    chain->assignUseVertexColours(on);
    chain->assignUseTextureCoords(!on);
  }
}

// A request for 250 is stored as 100. A change during a run cannot outgrow the records, since
// segmentsOf also limits the count to the points they hold.
void PSBeamRender::assignSegmentCount(std::size_t n)
{
  // The record holds no more points than this.
  segmentCount = std::min(n, PSParticle3DBeamVisualData::maxSegments);
}

float PSBeamRender::elementWidth() const
{
  return owner != nullptr ? systemScale.x * techniqueOf(owner)->readDefaultWidth() : 0.0f;
}

// Each element is read, changed and written back so that its position and colour survive. The
// chain must already be filled, as the loop covers the full element count.
void PSBeamRender::setChainWidths(PSParticle3DBeamVisualData* record, float width)
{
  PSBillboardChain* beam = record->chain;
  if (beam == nullptr)
    return;
  const std::size_t chainIndex = record->chainIndex;
  for (std::size_t j = 0; j < beam->readElementsPerChain(); ++j)
  {
    PSBillboardChain::Element element = beam->readChainElement(chainIndex, j);
    element.width = width;
    beam->updateChainElement(chainIndex, j, element);
  }
}

void PSBeamRender::prepareForRun()
{
  // A chain that exists means the run is already prepared, so a second call changes nothing and
  // does not attach the listener twice.
  if (owner == nullptr || chain != nullptr)
    return;
  PSParticleSystem3D* technique = techniqueOf(owner);
  technique->attachListener(this);
  // One chain per particle the store can hold, never per particle the script's quota names.
  chainCapacity = PSParticleSystem3D::readStoredQuota(technique);
  const std::size_t perChain =
      PSBillboardChain::elementsPerChainWithin(chainCapacity, maxElements, "PSBeamRender");
  chain = new (std::nothrow) PSBillboardChain(textureFile, 20, 1, true, true, true);
  if (chain == nullptr)
    return;
  chain->assignDynamic(true);
  chain->assignChainCount(chainCapacity);
  chain->assignElementsPerChain(perChain);
  chain->assignTexCoordDirection(texCoordDirection);
  chain->assignUseVertexColours(useVertexColours);
  chain->assignUseTextureCoords(!useVertexColours);
  chain->assignOtherTexCoordRange(0.0f, 1.0f);
  chain->assignDepthTest(depthTest);
  chain->assignDepthWrite(depthWrite);
  // The intermediate points of all records share the same bound as the chains' elements.
  segmentPoints =
      PSBillboardChain::elementsPerChainWithin(chainCapacity, segmentCount, "PSBeamRender segments");
  // Records are made as particles take them, and their chains stay empty until then: only live
  // beams take memory and are drawn.
}

PSParticle3DBeamVisualData* PSBeamRender::takeRecord()
{
  // Spares come first, so the number of records follows the peak of simultaneous beams, not the
  // number of particles emitted.
  if (!spareBeamData.empty())
  {
    PSParticle3DBeamVisualData* record = spareBeamData.back();
    spareBeamData.pop_back();
    return record;
  }
  // Each record uses up one chain for the whole run. With a capacity of 3 the records get indices
  // 0, 1 and 2, and a fourth request gets null.
  if (chain == nullptr || allBeamData.size() >= chainCapacity)
    return nullptr;
  auto* record = new (std::nothrow) PSParticle3DBeamVisualData();
  if (record == nullptr)
    return nullptr;
  // Taken before the push below, so the size is the next free index. It stays unique because
  // allBeamData only grows during a run.
  record->chainIndex = allBeamData.size();
  record->chain = chain;
  record->segmentPositions.assign(segmentPoints, Vector3F(0.0f, 0.0f, 0.0f));
  record->segmentTargets.assign(segmentPoints, Vector3F(0.0f, 0.0f, 0.0f));
  allBeamData.push_back(record);
  return record;
}

void PSBeamRender::fillChain(PSParticle3DBeamVisualData* record, float width)
{
  PSBillboardChain* beam = record->chain;
  if (beam == nullptr)
    return;
  // Cleared first so that the chain ends up with exactly the full element count. The positions and
  // colours added here are placeholders that drawParticles overwrites.
  beam->clearChain(record->chainIndex);
  for (std::size_t j = 0; j < beam->readElementsPerChain(); ++j)
    beam->addChainElement(record->chainIndex,
                          PSBillboardChain::Element(Vector3F(0.0f, 0.0f, 0.0f), width, 0.0f,
                                                    Vector4F(1.0f, 1.0f, 1.0f, 1.0f), Rotation4F()));
}

void PSBeamRender::finishRun()
{
  if (owner == nullptr || chain == nullptr)
    return;
  PSParticleSystem3D* technique = techniqueOf(owner);
  // Detached first, so that no further emission hands out a record during the teardown.
  technique->detachListener(this);
  // Must come before the references are dropped, or particles would be left pointing at freed
  // records.
  forgetRecords(technique->readParticleStore(), allBeamData);
  delete chain;
  // The null marks the run as finished: a repeated finishRun returns early, and prepareForRun can
  // build a new chain.
  chain = nullptr;
  for (PSParticle3DBeamVisualData* record : allBeamData)
    record->dropReference();
  // Spare records are in allBeamData as well, so they were released by the loop above; dropping
  // them through the second list would release them twice.
  allBeamData.clear();
  spareBeamData.clear();
}

void PSBeamRender::onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle)
{
  (void)technique;
  // A particle that already has a record keeps it; taking another would lose the first one for the
  // rest of the run.
  if (particle == nullptr || particle->renderData != nullptr || particle->kind != PSParticle3D::Drawn)
    return;
  // With all chains in use the particle simply lives on without a beam, and the later callbacks
  // skip it because its renderData is null.
  PSParticle3DBeamVisualData* record = takeRecord();
  if (record == nullptr)
    return;
  particle->renderData = record;
  // New records and those returned by onParticleExpired have an empty chain and are filled; a
  // chain that still has elements only needs the current width.
  if (record->chain != nullptr && record->chain->countChainElements(record->chainIndex) == 0)
    fillChain(record, elementWidth());
  else
    setChainWidths(record, elementWidth());
}

void PSBeamRender::onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle)
{
  (void)technique;
  if (particle == nullptr || particle->renderData == nullptr)
    return;
  auto* record = static_cast<PSParticle3DBeamVisualData*>(particle->renderData);
  // The beam disappears until another particle takes the record: its chain is emptied, so that
  // it is neither written nor drawn meanwhile.
  if (record->chain != nullptr)
    record->chain->clearChain(record->chainIndex);
  spareBeamData.push_back(record);
  // Also guards against a second expiry call, which would put the record among the spares twice
  // and let two particles share one chain.
  particle->renderData = nullptr;
}

void PSBeamRender::visitParticle(PSParticle3D* particle, float dt, bool isFirstActive)
{
  (void)isFirstActive;
  if (particle == nullptr || particle->renderData == nullptr || owner == nullptr)
    return;
  auto* record = static_cast<PSParticle3DBeamVisualData*>(particle->renderData);
  PSParticleSystem3D* technique = techniqueOf(owner);
  // A new record starts at 0, so its first visit with a positive dt picks targets. With an
  // interval of 0.1 and dt 0.016 the timer then stands at 0.084 and falls below 0 on the seventh
  // visit.
  record->timeSinceUpdate -= dt;
  if (record->timeSinceUpdate < 0.0f)
  {
    // The beam's end relative to the system. The beam starts at zero, so this is also its
    // direction.
    const Vector3F end = offsetFrom(particle->position, technique->readWorldPosition());
    const PSRandomSource& source = technique->readRandomSource();
    const std::size_t segments = segmentsOf(record);
    for (std::size_t k = 0; k < segments; ++k)
    {
      const float rx = 2.0f * psUnitDraw(source) - 1.0f;
      const float ry = 2.0f * psUnitDraw(source) - 1.0f;
      const float rz = 2.0f * psUnitDraw(source) - 1.0f;
      Vector3F p;
      // The cross product with a random vector is at right angles to the beam; made unit length,
      // it gives a random sideways direction that deviation then scales.
      Vector3F::crossProduct(end, Vector3F(rx, ry, rz), p);
      p.makeUnit();
      // Spaces the points evenly and leaves out both ends: two segments lie at 1/3 and 2/3, so for
      // an end of (9, 0, 0) they start from x = 3 and x = 6 before the sideways offset.
      const float f = static_cast<float>(k + 1) / static_cast<float>(segments + 1);
      record->segmentTargets[k] =
          Vector3F(end.x * f + systemScale.x * deviation * p.x, end.y * f + systemScale.y * deviation * p.y,
                   end.z * f + systemScale.z * deviation * p.z);
    }
    // Added instead of assigned, so the overshoot counts towards the next interval.
    record->timeSinceUpdate += updateInterval;
  }
  for (std::size_t k = 0; k < segmentsOf(record); ++k)
  {
    Vector3F& point = record->segmentPositions[k];
    const Vector3F& target = record->segmentTargets[k];
    // Jumping puts the point on its target at once. Otherwise it covers the fraction dt of the
    // remaining gap: with dt 0.1 and a gap of 10 it moves by 1, then by 0.9.
    if (jumpSegments)
      point = target;
    else
      point = Vector3F(point.x + (target.x - point.x) * dt, point.y + (target.y - point.y) * dt,
                       point.z + (target.z - point.z) * dt);
  }
}

void PSBeamRender::drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system)
{
  if (!isRendering || chain == nullptr || system == nullptr || system->readParticleStore().liveCount() == 0 ||
      owner == nullptr)
    return;
  const Vector3F base = techniqueOf(owner)->readWorldPosition();
  PSPointSpline spline;
  for (Particle3D* live : system->readParticleStore().readLive())
  {
    auto* particle = static_cast<PSParticle3D*>(live);
    auto* record = static_cast<PSParticle3DBeamVisualData*>(particle->renderData);
    // Particles that got no record at emission have nothing to draw.
    if (record == nullptr)
      continue;
    // One spline serves all particles, so the previous beam's points must go first. The order of
    // the appends is the beam's course: start, intermediate points, particle.
    spline.clearPoints();
    spline.appendPoint(Vector3F(0.0f, 0.0f, 0.0f));
    for (std::size_t k = 0; k < segmentsOf(record); ++k)
      spline.appendPoint(record->segmentPositions[k]);
    spline.appendPoint(offsetFrom(particle->position, base));
    const std::size_t perChain = chain->readElementsPerChain();
    for (std::size_t j = 0; j < perChain; ++j)
    {
      PSBillboardChain::Element element = chain->readChainElement(record->chainIndex, j);
      // Without a size of its own the particle keeps the width its elements were given at
      // emission.
      if (particle->hasOwnSize)
        element.width = systemScale.x * particle->width;
      element.position = spline.evaluate(static_cast<float>(j) / static_cast<float>(perChain));
      element.colour = particle->colour;
      chain->updateChainElement(record->chainIndex, j, element);
    }
  }
  // One call after the loop draws the beams together, since they are all chains of the same
  // object.
  chain->render(renderer, transform, system);
}

} // namespace engine
