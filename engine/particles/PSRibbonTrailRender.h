// The ribbon trail renderer of script techniques: a ribbon behind every particle. It owns one
// ribbon trail with a chain per particle of the quota and an invisible node per chain, made when a
// particle first needs it; each frame a particle's node moves to the particle and the trail follows
// the node. It listens to the
// technique so that a trail stops following when its particle expires.
#pragma once

#include "engine/particles/PSListener.h"
#include "engine/particles/PSRender.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine
{

class Node;
class PSRibbonTrail;

class PSRibbonTrailVisualData : public Ref
{
public:
  // Lets go of the node.
  ~PSRibbonTrailVisualData() override;
  // Starts or stops the trail's tracking of the node.
  virtual void assignVisible(bool visible);

  // The chain's node, held by the record: the trail follows it for as long as the record is used.
  Node* node = nullptr;
  bool added = false;
  PSRibbonTrail* trail = nullptr;
  std::size_t chainIndex = 0;
};

class PSRibbonTrailRender : public PSRender, public PSListener
{
public:
  static const Vector4F defaultInitialColour;
  static const Vector4F defaultColourChange;

  // A new deferred-release, unprepared ribbon trail renderer.
  static PSRibbonTrailRender* make(const std::string& textureFile);
  ~PSRibbonTrailRender() override;

  void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) override;
  void applySystemScale(const Vector3F& scale) override;
  void reloadResources() override;
  void prepareForRun() override;
  void finishRun() override;
  void visitParticle(PSParticle3D* particle, float dt, bool isFirstActive) override;
  PSRender* clone() override;
  void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) override;
  void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) override;

  // Each acts at the next preparation.
  void assignUseVertexColours(bool on) { useVertexColours = on; }
  void assignMaxElements(std::size_t n) { maxElements = n; }
  void assignTrailLength(float length)
  {
    trailLength = length;
    trailLengthSet = true;
  }
  void assignTrailWidth(float width)
  {
    trailWidth = width;
    trailWidthSet = true;
  }
  void assignRandomInitialColour(bool on) { randomInitialColour = on; }
  void assignInitialColour(const Vector4F& colour) { initialColour = colour; }
  void assignColourChange(const Vector4F& change) { colourChange = change; }

  PSRibbonTrail* readTrail() const { return trail; }
  Node* readHolderNode() const { return holderNode; }
  const std::vector<PSRibbonTrailVisualData*>& readAllTrailData() const { return allTrailData; }
  const std::vector<PSRibbonTrailVisualData*>& readSpareTrailData() const { return spareTrailData; }

  std::size_t chainCapacity = 0;
  bool useVertexColours = true;
  std::size_t maxElements = 10;
  float trailLength = 400.0f;
  float trailWidth = 5.0f;
  bool randomInitialColour = true;
  bool trailLengthSet = false;
  bool trailWidthSet = false;
  Vector4F initialColour = defaultInitialColour;
  Vector4F colourChange = defaultColourChange;
  std::string textureFile;

private:
  PSRibbonTrailRender() = default;
  void tearDown();
  // Destroys the trail and the records and lets go of the holder node (emptied and detached).
  void releaseRunState();
  // A spare record, else a new one (with its node) while chains are left; null when none is.
  PSRibbonTrailVisualData* takeRecord();
  // The set length and width, else the system's default height and width.
  float unscaledLength() const;
  float unscaledWidth() const;

  std::vector<PSRibbonTrailVisualData*> allTrailData;
  std::vector<PSRibbonTrailVisualData*> spareTrailData;
  PSRibbonTrail* trail = nullptr;
  // Held (one reference) from preparation to the end of the run, whatever its parent does meanwhile.
  Node* holderNode = nullptr;
};

} // namespace engine
