// The node that runs a particle script. A root holds the script's techniques as child nodes and
// starts, stops, pauses, places and scales them together; a technique owns emitters, affectors,
// observers, behaviour templates, a renderer and the particle stores, and emits, simulates and
// draws its particles. Particles, and the technique or emitter copies that emitted particles carry,
// are all made at the first preparation and only recycled after that.
#pragma once

#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSRandom.h"
#include "engine/particles/ParticleSystem3D.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine
{

class PSAffector;
class PSBehaviour;
class PSEmitter;
class PSListener;
class PSObserver;
class PSRender;

class PSParticleSystem3D : public ParticleSystem3D
{
public:
  // Stores of emitted copies by the name of what they carry, walked and counted in name order.
  using StoreMap = std::map<std::string, ParticleStore>;

  PSParticleSystem3D();
  ~PSParticleSystem3D() override;

  // An empty system owed to the release pool; null when the allocation fails.
  static PSParticleSystem3D* make();
  // The most particles, and technique or emitter copies, one store holds: quotas come from scripts,
  // and a store is filled whole when the technique prepares, so a larger quota keeps this many
  // (with a log line) instead of allocating without bound.
  static constexpr std::uint32_t maxStoredParticles = 65536;
  static constexpr std::uint32_t maxStoredCopies = 1024;
  // The most drawn particles the system can hold: its quota, clamped to the store's cap. Renderers
  // size their buffers by it rather than by the raw quota of the script.
  static std::uint32_t readStoredQuota(const ParticleSystem3D* system)
  {
    return system != nullptr ? std::min(system->readParticleQuota(), maxStoredParticles) : 0;
  }
  // A system built from a particle script (and a material file), owed to the release pool; null
  // when the script yields no system. These four are defined in the script library
  // (engine_particles_script), which their callers link.
  static PSParticleSystem3D* make(const std::string& scriptFile);
  static PSParticleSystem3D* make(const std::string& scriptFile, const std::string& materialFile);
  // Loads the materials beside the script (each materials folder once per process), compiles the
  // script and translates its systems into this one; false when the script yields nothing.
  bool prepareFromFile(const std::string& scriptFile);
  // The same with one material file instead of the folder walk.
  bool prepareFromFiles(const std::string& scriptFile, const std::string& materialFile);

  // Restarts from empty: the parts hear of the end of the previous run and of the new one, every
  // store is emptied, and the child techniques start with this system as their parent.
  void startSystem() override;
  // Ends emission; live particles run out their lives and the frame after the last one shuts the
  // technique down.
  void stopSystem() override;
  void pauseSystem() override;
  void resumeSystem() override;
  std::int32_t countLiveParticles() const override;
  // A copy with copies of the child techniques, owed to the release pool.
  virtual PSParticleSystem3D* duplicate() const;
  // Empties the target and gives it this system's settings and copies of its parts.
  virtual void copyInto(PSParticleSystem3D* target) const;

  void stepFrame(float dt) override;
  void emitDrawCommands(Renderer* drawRenderer, const Matrix4F& transform, std::uint32_t flags) override;

  // One frame of a technique: placement, preparation, emission and the particle pass. The frame
  // step calls it; carrying particles call it on the technique copies they carry.
  void advance(float dt);
  // Emits up to count particles of the emitter's kind; the particles of one call are spread along
  // their paths over dt. Nothing while stopped or when the store has no spare particle.
  void emitParticles(PSEmitter* emitter, std::uint32_t count, float dt);
  // Emits at once, all particles at the emitter's placement; nothing while disabled.
  void emitNow(PSEmitter* emitter, std::uint32_t count);
  void prepareSystem();
  void unprepareSystem();
  // The quota, or the most a store holds when the quota is larger (logged).
  std::uint32_t storedCountFor(std::uint32_t quota, std::uint32_t most, const char* what) const;
  // Emission that would never end among this system's techniques, as the technique names of the
  // cycle ("a -> b -> a"); empty when there is none. Two kinds of cycle count: techniques whose
  // copies carry each other (each copy would fill its stores with copies of the next, without
  // end), and slave emitters whose masters lead back to their own technique (each emitted particle
  // would emit the next from inside its own emission).
  std::string describeEmissionCycle() const;
  // Guards against such cycles in systems that are put together in code: technique copies nest at
  // most this deep, emission from inside emission as deep as the other, and one preparation makes
  // at most preparationParticleBudget particles and maxStoredCopies technique copies in all its
  // nested copies.
  static constexpr int maxCarriedNesting = 4;
  static constexpr int maxEmissionNesting = 8;
  static constexpr std::uint32_t preparationParticleBudget = 4 * maxStoredParticles;

  // Each: nothing for null or a part already attached; the part's owner becomes this system.
  void attachEmitter(PSEmitter* emitter);
  void attachObserver(PSObserver* observer);
  void attachBehaviourTemplate(PSBehaviour* behaviour);
  PSEmitter* findEmitter(const std::string& partName) const;
  PSAffector* findAffector(const std::string& partName) const;
  PSObserver* findObserver(const std::string& partName) const;
  // Listeners are not owned.
  void attachListener(PSListener* listener);
  void detachListener(PSListener* listener);

  const std::vector<PSEmitter*>& readEmitters() const { return emitters; }
  const std::vector<PSObserver*>& readObservers() const { return observers; }
  const std::vector<PSBehaviour*>& readBehaviourTemplates() const { return behaviourTemplates; }
  const StoreMap& readEmitterStores() const { return emitterStores; }
  const StoreMap& readSystemStores() const { return systemStores; }
  PSRender* readScriptRenderer() const;

  Vector3F readWorldPosition() const;
  Rotation4F readWorldOrientation() const;
  Vector3F readWorldScale() const;
  // point = world position + (rotation since the previous frame) × (point - world position).
  void applyRotationDelta(Vector3F& point) const;

  float readSpeedFactor() const { return speedFactor; }
  void assignSpeedFactor(float value) { speedFactor = value; }
  float readElapsedTime() const { return elapsedTime; }
  PSParticleSystem3D* readParentSystem() const { return parentSystem; }
  std::uint32_t readEmitterQuota() const { return emitterQuota; }
  void assignEmitterQuota(std::uint32_t value) { emitterQuota = value; }
  std::uint32_t readSystemQuota() const { return systemQuota; }
  void assignSystemQuota(std::uint32_t value) { systemQuota = value; }
  bool isEmittedTemplate() const { return emittedTemplate; }
  void assignEmittedTemplate(bool on) { emittedTemplate = on; }
  bool isPreparedForRun() const { return isPrepared; }
  bool areStoresFilled() const { return storesFilled; }
  float readDefaultWidth() const { return defaultWidth; }
  void assignDefaultWidth(float value) { defaultWidth = value; }
  float readDefaultHeight() const { return defaultHeight; }
  void assignDefaultHeight(float value) { defaultHeight = value; }
  float readDefaultDepth() const { return defaultDepth; }
  void assignDefaultDepth(float value) { defaultDepth = value; }
  // Stores the highest particle speed and switches the limit on.
  void assignSpeedLimit(float value)
  {
    speedLimit = value;
    hasSpeedLimit = true;
  }
  float readSpeedLimit() const { return speedLimit; }
  const std::string& readMaterialName() const { return materialName; }
  void assignMaterialName(const std::string& value) { materialName = value; }
  const Vector3F& readPositionDelta() const { return positionDelta; }
  // The random source of the technique's parts; the shared engine when none is given. Copies keep it.
  void assignRandomSource(PSRandomSource source) { randomSource = std::move(source); }
  const PSRandomSource& readRandomSource() const { return randomSource; }

private:
  // Walk state shared by all stores of one particle pass.
  struct PassFlags
  {
    bool isFirstActive = true;
    bool isFirstParticle = true;
  };

  void tellPartsStopped();
  void tellPartsStarted();
  void refreshPlacement();
  void fillStores();
  PSParticle3D* makeParticle(PSParticle3D::Kind kind, Ref* carried);
  // False (logged once per preparation) when the preparation's budget counter is spent.
  bool preparationBudgetLeft(std::uint32_t left) const;
  void broadcastScale(const Vector3F& scale);
  void runBeforeFrame(float dt);
  void runAfterFrame(float dt);
  void processAllParticles(float dt);
  void processStore(ParticleStore& store, float dt, PassFlags& flags);
  void moveParticle(PSParticle3D& particle, const Vector3F& scale, float dt);
  // Destroys every particle of every store, releasing what carrying particles hold.
  void destroyStores();
  void detachAllParts();

  std::vector<PSEmitter*> emitters;
  std::vector<PSObserver*> observers;
  StoreMap emitterStores;
  StoreMap systemStores;
  std::uint32_t emitterQuota = 50;
  std::uint32_t systemQuota = 10;
  std::vector<PSBehaviour*> behaviourTemplates;
  std::vector<PSListener*> listeners;
  bool isPrepared = false;
  bool storesFilled = false;
  float speedFactor = 1.0f;
  float elapsedTime = 0.0f;
  Rotation4F rotationDelta;
  Vector3F worldPosition;
  float defaultWidth = 50.0f;
  float defaultHeight = 50.0f;
  float defaultDepth = 50.0f;
  float speedLimit = 9999.0f;
  bool hasSpeedLimit = false;
  std::string materialName;
  bool emittedTemplate = false;
  Vector3F positionDelta;
  Vector3F lastWorldPosition;
  Rotation4F lastWorldOrientation;
  PSParticleSystem3D* parentSystem = nullptr;
  PSRandomSource randomSource;
};

} // namespace engine
