#include "engine/particles/PSRibbonTrailRender.h"

#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRandom.h"
#include "engine/particles/PSRibbonTrail.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace engine
{

const Vector4F PSRibbonTrailRender::defaultInitialColour(1.0f, 1.0f, 1.0f, 1.0f);
const Vector4F PSRibbonTrailRender::defaultColourChange(0.5f, 0.5f, 0.5f, 0.5f);

namespace pstrailrenderdetail
{

PSParticleSystem3D* trailTechniqueOf(ParticleSystem3D* owner)
{
  return static_cast<PSParticleSystem3D*>(owner);
}

// Particles still pointing at a record that is about to go let go of it.
void forgetTrailRecords(const ParticleStore& store, const std::vector<PSRibbonTrailVisualData*>& records)
{
  // A set, as a store and the records both run to the store's cap.
  const std::unordered_set<const void*> known(records.begin(), records.end());
  for (const ParticleStore::ParticleList* list : {&store.readLive(), &store.readSpare()})
    for (Particle3D* base : *list)
    {
      auto* particle = static_cast<PSParticle3D*>(base);
      if (known.count(particle->renderData) != 0)
        particle->renderData = nullptr;
    }
}

} // namespace pstrailrenderdetail

using namespace pstrailrenderdetail;

PSRibbonTrailVisualData::~PSRibbonTrailVisualData()
{
  if (node != nullptr)
    node->dropReference();
}

void PSRibbonTrailVisualData::assignVisible(bool visible)
{
  if (trail == nullptr)
    return;
  if (visible && !added)
  {
    trail->addNode(node);
    added = true;
  }
  else if (!visible && added)
  {
    trail->removeNode(node);
    added = false;
  }
}

PSRibbonTrailRender* PSRibbonTrailRender::make(const std::string& textureFile)
{
  auto* render = new (std::nothrow) PSRibbonTrailRender();
  if (render == nullptr)
    return nullptr;
  render->ignoresSystemRotation = false;
  render->textureFile = textureFile;
  render->deferRelease();
  return render;
}

PSRibbonTrailRender::~PSRibbonTrailRender()
{
  if (owner != nullptr)
    tearDown();
  else
    releaseRunState();
}

PSRender* PSRibbonTrailRender::clone()
{
  PSRibbonTrailRender* copy = make(textureFile);
  if (copy == nullptr)
    return nullptr;
  copyInto(copy);
  copy->useVertexColours = useVertexColours;
  copy->maxElements = maxElements;
  copy->trailLength = trailLength;
  copy->trailWidth = trailWidth;
  copy->randomInitialColour = randomInitialColour;
  copy->initialColour = initialColour;
  copy->colourChange = colourChange;
  // The copy uses the copied length and width, even where this renderer used the defaults.
  copy->trailLengthSet = true;
  copy->trailWidthSet = true;
  return copy;
}

void PSRibbonTrailRender::reloadResources()
{
  if (trail != nullptr)
    trail->prepareTexture(textureFile);
}

float PSRibbonTrailRender::unscaledLength() const
{
  return trailLengthSet || owner == nullptr ? trailLength : trailTechniqueOf(owner)->readDefaultHeight();
}

float PSRibbonTrailRender::unscaledWidth() const
{
  return trailWidthSet || owner == nullptr ? trailWidth : trailTechniqueOf(owner)->readDefaultWidth();
}

void PSRibbonTrailRender::applySystemScale(const Vector3F& scale)
{
  systemScale = scale;
  if (trail == nullptr)
    return;
  // The same length and width as the preparation chose, so that the system's defaults are not
  // replaced by the renderer's own values at the first scale the technique hands out.
  trail->assignTrailLength(scale.y * unscaledLength());
  for (std::size_t i = 0; i < trail->readChainCount(); ++i)
    trail->assignInitialWidth(i, scale.x * unscaledWidth());
}

void PSRibbonTrailRender::prepareForRun()
{
  if (owner == nullptr || trail != nullptr)
    return;
  PSParticleSystem3D* technique = trailTechniqueOf(owner);
  technique->attachListener(this);
  // One chain per particle the store can hold, never per particle the script's quota names.
  chainCapacity = PSParticleSystem3D::readStoredQuota(technique);
  if (holderNode == nullptr && technique->readParent() != nullptr)
  {
    // Held by this renderer as well as by the parent: the parent may free its children in any order,
    // and this renderer still empties and detaches the holder when its technique goes.
    holderNode = Node::make();
    if (holderNode != nullptr)
    {
      holderNode->addReference();
      technique->readParent()->attachChild(holderNode);
    }
  }
  if (holderNode == nullptr)
    return;
  trail = new (std::nothrow) PSRibbonTrail(textureFile, 20, 1, true, true);
  if (trail == nullptr)
    return;
  trail->assignChainCount(chainCapacity);
  trail->assignElementsPerChain(
      PSBillboardChain::elementsPerChainWithin(chainCapacity, maxElements, "PSRibbonTrailRender"));
  trail->assignTrailLength(systemScale.y * unscaledLength());
  trail->assignUseVertexColours(useVertexColours);
  const float width = systemScale.x * unscaledWidth();
  const PSRandomSource& source = technique->readRandomSource();
  // Every chain's colour and width now; its node and record when a particle first needs them.
  for (std::size_t i = 0; i < chainCapacity; ++i)
  {
    Vector4F colour = initialColour;
    if (randomInitialColour)
    {
      const float r = psUnitDraw(source);
      const float g = psUnitDraw(source);
      const float b = psUnitDraw(source);
      colour = Vector4F(r, g, b, 1.0f);
    }
    trail->assignInitialColour(i, colour);
    trail->assignColourChange(i, colourChange);
    trail->assignInitialWidth(i, width);
  }
  trail->referenceNode = holderNode;
  trail->assignDepthTest(depthTest);
  trail->assignDepthWrite(depthWrite);
}

PSRibbonTrailVisualData* PSRibbonTrailRender::takeRecord()
{
  if (!spareTrailData.empty())
  {
    PSRibbonTrailVisualData* record = spareTrailData.back();
    spareTrailData.pop_back();
    return record;
  }
  if (allTrailData.size() >= chainCapacity || trail == nullptr || holderNode == nullptr)
    return nullptr;
  Node* child = Node::make();
  auto* record = new (std::nothrow) PSRibbonTrailVisualData();
  if (child == nullptr || record == nullptr)
  {
    delete record;
    return nullptr;
  }
  holderNode->attachChild(child);
  child->addReference();
  record->node = child;
  record->trail = trail;
  record->chainIndex = allTrailData.size();
  allTrailData.push_back(record);
  return record;
}

void PSRibbonTrailRender::finishRun()
{
  // A holder without a trail (its allocation failed) is let go of as well.
  if (owner == nullptr || (trail == nullptr && holderNode == nullptr))
    return;
  tearDown();
}

void PSRibbonTrailRender::tearDown()
{
  PSParticleSystem3D* technique = trailTechniqueOf(owner);
  technique->detachListener(this);
  forgetTrailRecords(technique->readParticleStore(), allTrailData);
  for (const auto& [name, store] : technique->readEmitterStores())
    forgetTrailRecords(store, allTrailData);
  for (const auto& [name, store] : technique->readSystemStores())
    forgetTrailRecords(store, allTrailData);
  releaseRunState();
}

void PSRibbonTrailRender::releaseRunState()
{
  if (trail != nullptr)
  {
    trail->referenceNode = nullptr;
    delete trail;
    trail = nullptr;
  }
  for (PSRibbonTrailVisualData* record : allTrailData)
    record->dropReference();
  allTrailData.clear();
  spareTrailData.clear();
  if (holderNode != nullptr)
  {
    Node* holder = holderNode;
    holderNode = nullptr;
    holder->detachAllChildrenAndCleanup();
    if (Node* parent = holder->readParent())
      parent->detachChild(holder, true);
    holder->dropReference();
  }
}

void PSRibbonTrailRender::visitParticle(PSParticle3D* particle, float dt, bool isFirstActive)
{
  (void)particle;
  // The trail moves every chain at once: advanced once an update (at its first live particle), not
  // once for each particle, which would cost the square of a full store's size each frame and run
  // the trails and their fading as many times too fast.
  if (trail != nullptr && isFirstActive)
    trail->advance(dt);
}

void PSRibbonTrailRender::onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle)
{
  (void)technique;
  (void)particle;
}

void PSRibbonTrailRender::onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle)
{
  (void)technique;
  if (particle == nullptr || particle->renderData == nullptr)
    return;
  // The record stays with the particle object: emitted again, it starts a fresh trail.
  static_cast<PSRibbonTrailVisualData*>(particle->renderData)->assignVisible(false);
}

void PSRibbonTrailRender::drawParticles(Renderer* renderer, const Matrix4F& transform,
                                        ParticleSystem3D* system)
{
  if (!isRendering || trail == nullptr || system == nullptr)
    return;
  auto* technique = static_cast<PSParticleSystem3D*>(system);
  const auto follow = [this](const ParticleStore& store)
  {
    for (Particle3D* base : store.readLive())
    {
      auto* particle = static_cast<PSParticle3D*>(base);
      if (particle->renderData == nullptr)
        particle->renderData = takeRecord();
      auto* record = static_cast<PSRibbonTrailVisualData*>(particle->renderData);
      if (record == nullptr)
        continue;
      record->node->assignPosition3D(particle->position);
      if (particle->kind == PSParticle3D::Drawn && particle->hasOwnSize)
        trail->assignInitialWidth(record->chainIndex, particle->width);
      record->assignVisible(true);
    }
  };
  follow(technique->readParticleStore());
  for (const auto& [name, store] : technique->readEmitterStores())
    follow(store);
  for (const auto& [name, store] : technique->readSystemStores())
    follow(store);
  if (technique->readParticleStore().liveCount() == 0 && technique->readEmitterStores().empty() &&
      technique->readSystemStores().empty())
    return;
  trail->render(renderer, transform, system);
}

} // namespace engine
