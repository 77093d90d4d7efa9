/*
 * Runs a script-driven technique: emitters take particles from prefilled stores, affectors and
 * behaviours change them, observers and listeners react, and a renderer draws them. Each frame
 * stepFrame leads to advance, which prepares on first use, emits, and walks the stores; a particle
 * whose life is over returns to the spare list for reuse. A particle may carry a whole technique
 * copy or an emitter, so preparing, advancing, counting, drawing and finishing all recurse into
 * carried systems. File-wide counters bound that recursion. Finishing a run retires particles but
 * keeps the stores; only destroyStores frees them.
 */
#include "engine/particles/PSParticleSystem3D.h"

#include "engine/foundation/DataRefusalLog.h"

#include "engine/particles/PSAffector.h"
#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSListener.h"
#include "engine/particles/PSObserver.h"
#include "engine/particles/PSRender.h"
#include "engine/particles/PSSurfaceAndSlaveEmitters.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace engine
{

namespace
{

// The first part of that name wins when several share it; null when none has it.
template <typename T> T* psFindNamed(const std::vector<T*>& parts, const std::string& partName)
{
  for (T* part : parts)
  {
    if (part->name == partName)
    {
      return part;
    }
  }
  return nullptr;
}

// Adds a reference only for a part that is new to the list. The attach methods set the owner on
// true alone, so null and duplicates change nothing.
template <typename T> bool psAttachPart(std::vector<T*>& parts, T* part)
{
  if (part == nullptr || std::find(parts.begin(), parts.end(), part) != parts.end())
  {
    return false;
  }
  part->addReference();
  parts.push_back(part);
  return true;
}

template <typename T> void psDropParts(std::vector<T*>& parts)
{
  for (T* part : parts)
  {
    // Cleared before the reference goes, since a part held elsewhere outlives the system and would
    // keep a dangling owner.
    part->owner = nullptr;
    part->dropReference();
  }
  parts.clear();
}

// An unchecked cast, valid only for particles of the system stores, whose carried object
// fillStores made a technique.
PSParticleSystem3D* psCarriedSystem(const Particle3D* particle)
{
  return static_cast<PSParticleSystem3D*>(static_cast<const PSParticle3D*>(particle)->carriedObject);
}

PSEmitter* psCarriedEmitter(const Particle3D* particle)
{
  return static_cast<PSEmitter*>(static_cast<const PSParticle3D*>(particle)->carriedObject);
}

// How deep technique copies are being prepared inside one another, how deep emission runs inside
// emission, and the particles one outermost preparation may still make (main thread only).
int ps3dCarriedDepth = 0;
int ps3dEmissionDepth = 0;
std::uint32_t ps3dParticlesLeft = 0;
std::uint32_t ps3dCopiesLeft = 0;
// One line per outermost preparation or emission, however many copies meet the bound.
bool ps3dBudgetLogged = false;
bool ps3dNestingLogged = false;
bool ps3dEmissionLogged = false;

// Raises a depth counter for the length of a scope, so that it comes down again on every way out,
// early returns included.
struct Ps3dDepthHold
{
  explicit Ps3dDepthHold(int& held) : depth(held) { ++depth; }
  ~Ps3dDepthHold() { --depth; }
  Ps3dDepthHold(const Ps3dDepthHold&) = delete;
  Ps3dDepthHold& operator=(const Ps3dDepthHold&) = delete;
  int& depth;
};

// The first cycle of a graph given as edge lists, as the node numbers along it with the first
// repeated at the end; empty when there is none. Iterative, as the graph comes from a file.
std::vector<std::size_t> ps3dFindCycle(const std::vector<std::vector<std::size_t>>& edges)
{
  // Unseen nodes have not been reached, OnPath nodes lie on the chain being followed, and Done
  // nodes are known to lead to no cycle. An edge to an OnPath node therefore closes a cycle, while
  // one to a Done node can be skipped.
  enum Mark : std::uint8_t
  {
    Unseen,
    OnPath,
    Done
  };
  std::vector<Mark> marks(edges.size(), Unseen);
  std::vector<std::pair<std::size_t, std::size_t>> path; // node, next edge to follow
  for (std::size_t root = 0; root < edges.size(); ++root)
  {
    if (marks[root] != Unseen)
      continue;
    marks[root] = OnPath;
    path.emplace_back(root, 0);
    while (!path.empty())
    {
      // These names refer into the vector, so they are dead once emplace_back below has run; the
      // next round binds them afresh.
      auto& [node, next] = path.back();
      if (next == edges[node].size())
      {
        marks[node] = Done;
        path.pop_back();
        continue;
      }
      const std::size_t to = edges[node][next++];
      if (marks[to] == OnPath)
      {
        std::vector<std::size_t> cycle;
        // Walks back along the path to where the repeated node stands and copies from there. With
        // the path 0, 2, 5 and an edge from 5 to 2, the result is 2, 5, 2; the lead-in node 0 is
        // left out.
        std::size_t i = path.size();
        while (path[i - 1].first != to)
          --i;
        for (; i <= path.size(); ++i)
          cycle.push_back(path[i - 1].first);
        cycle.push_back(to);
        return cycle;
      }
      if (marks[to] == Unseen)
      {
        marks[to] = OnPath;
        path.emplace_back(to, 0);
      }
    }
  }
  return {};
}

} // namespace

PSParticleSystem3D::PSParticleSystem3D()
{
  particleQuota = 500;
}

// The order matters: unprepareSystem still needs the emitters and the carried objects, so it runs
// before the stores and parts are let go.
PSParticleSystem3D::~PSParticleSystem3D()
{
  runState = State::Stopped;
  for (Node* child : children)
  {
    if (auto* technique = dynamic_cast<PSParticleSystem3D*>(child))
    {
      technique->stopSystem();
      // A child held elsewhere must not keep pointing at this system.
      if (technique->parentSystem == this)
      {
        technique->parentSystem = nullptr;
      }
    }
  }
  unprepareSystem();
  destroyStores();
  psDropParts(emitters);
  psDropParts(observers);
  for (PSBehaviour* behaviour : behaviourTemplates)
  {
    behaviour->dropReference();
  }
  behaviourTemplates.clear();
  for (Particle3DAffector* affector : affectors)
  {
    // Affectors and the renderer lose only their owner pointer here; their references are not
    // dropped in this body.
    affector->owner = nullptr;
  }
  if (renderer != nullptr)
  {
    renderer->owner = nullptr;
  }
}

PSParticleSystem3D* PSParticleSystem3D::make()
{
  auto* system = new (std::nothrow) PSParticleSystem3D();
  if (system != nullptr)
  {
    system->deferRelease();
  }
  return system;
}

// Relies on the renderer of a script technique being a PSRender, since the cast isn't checked;
// null stays null.
PSRender* PSParticleSystem3D::readScriptRenderer() const
{
  return static_cast<PSRender*>(renderer);
}

void PSParticleSystem3D::tellPartsStopped()
{
  if (PSRender* render = readScriptRenderer())
  {
    render->onSystemStopped();
  }
  for (PSObserver* observer : observers)
  {
    observer->onSystemStopped();
  }
  for (PSEmitter* emitter : emitters)
  {
    emitter->onSystemStopped();
  }
  for (Particle3DAffector* affector : affectors)
  {
    static_cast<PSAffector*>(affector)->onSystemStopped();
  }
}

void PSParticleSystem3D::tellPartsStarted()
{
  if (PSRender* render = readScriptRenderer())
  {
    render->onSystemStarted();
  }
  for (PSObserver* observer : observers)
  {
    observer->onSystemStarted();
  }
  for (PSEmitter* emitter : emitters)
  {
    emitter->onSystemStarted();
  }
  for (Particle3DAffector* affector : affectors)
  {
    static_cast<PSAffector*>(affector)->onSystemStarted();
  }
}

// Restarts from nothing even when the system is already running. Parts are told of the stop, live
// particles are retired, and only then are parts told of the start. Preparation is left to the
// first advance, which also sets the elapsed time back to 0.
void PSParticleSystem3D::startSystem()
{
  stopSystem();
  tellPartsStopped();
  stopPerFrameUpdate();
  unprepareSystem();
  tellPartsStarted();
  startPerFrameUpdate();
  runState = State::Running;
  // The children may change while they start; walk a held copy.
  const RefVector<Node> held = children;
  for (Node* child : held)
  {
    if (auto* technique = dynamic_cast<PSParticleSystem3D*>(child))
    {
      // The link is set before the child starts; prepareSystem and moveParticle read the parent's
      // speed factor, movement and rotation through it.
      technique->parentSystem = this;
      technique->startSystem();
    }
  }
}

// Changes the state and nothing else. Emission ends at once, because emitParticles refuses a
// stopped system, while live particles play out their lives; stepFrame tells the parts once the
// last one has gone.
void PSParticleSystem3D::stopSystem()
{
  runState = State::Stopped;
  for (Node* child : children)
  {
    if (auto* technique = dynamic_cast<PSParticleSystem3D*>(child))
    {
      technique->stopSystem();
    }
  }
}

// Parts are told only on the change from running to paused, so a second pause doesn't reach them
// twice. Children are visited in either case, as they may be in another state than this system.
void PSParticleSystem3D::pauseSystem()
{
  if (runState == State::Running)
  {
    for (PSEmitter* emitter : emitters)
    {
      emitter->onSystemPaused();
    }
    for (Particle3DAffector* affector : affectors)
    {
      static_cast<PSAffector*>(affector)->onSystemPaused();
    }
    runState = State::Paused;
  }
  for (Node* child : children)
  {
    if (auto* technique = dynamic_cast<PSParticleSystem3D*>(child))
    {
      technique->pauseSystem();
    }
  }
}

// Wakes only a paused system; a stopped one stays stopped and needs startSystem.
void PSParticleSystem3D::resumeSystem()
{
  if (runState == State::Paused)
  {
    for (PSEmitter* emitter : emitters)
    {
      emitter->onSystemResumed();
    }
    for (Particle3DAffector* affector : affectors)
    {
      static_cast<PSAffector*>(affector)->onSystemResumed();
    }
    runState = State::Running;
  }
  for (Node* child : children)
  {
    if (auto* technique = dynamic_cast<PSParticleSystem3D*>(child))
    {
      technique->resumeSystem();
    }
  }
}

void PSParticleSystem3D::stepFrame(float dt)
{
  // An emitted template is not stepped on its own: the particle that carries it drives it through
  // advance, and stepping it here as well would age its particles twice.
  if (!enabled || emittedTemplate || runState == State::Paused)
  {
    return;
  }
  // A stopped system goes on advancing while particles are alive, so they fade out instead of
  // vanishing.
  if (runState != State::Stopped || countLiveParticles() > 0)
  {
    advance(dt);
    return;
  }
  // Reached when the system is stopped and empty. This ends the per-frame calls and finishes the
  // run.
  tellPartsStopped();
  stopPerFrameUpdate();
  unprepareSystem();
}

// One step of the simulation. The order is fixed: placement is refreshed while the last
// orientation is still the old one, preparation comes before anything is emitted, and the movement
// since the last frame is known before particles are moved by it.
void PSParticleSystem3D::advance(float dt)
{
  if (!emitters.empty())
  {
    refreshPlacement();
  }
  prepareSystem();
  const Vector3F now = readWorldPosition();
  // In the first frame after preparation this is zero, because prepareSystem has just recorded the
  // present position as the last one.
  Vector3F::difference(now, lastWorldPosition, positionDelta);
  lastWorldPosition = now;
  lastWorldOrientation = readWorldOrientation();
  if (!emitters.empty())
  {
    // Emission may not add emitters, but hold the list steady all the same.
    for (std::size_t i = 0; i < emitters.size(); ++i)
    {
      PSEmitter* emitter = emitters[i];
      // An emitter copy emits only while a particle carries it, which processStore sees to.
      if (!emitter->isEmittedCopy)
      {
        emitParticles(emitter, emitter->countParticlesToEmit(dt), dt);
      }
    }
    runBeforeFrame(dt);
    processAllParticles(dt);
    runAfterFrame(dt);
  }
  // Added last, so that observers in the first update of a run still read 0.
  elapsedTime += dt;
}

void PSParticleSystem3D::refreshPlacement()
{
  const PSParticleSystem3D* placed = (emittedTemplate && parentSystem != nullptr) ? parentSystem : this;
  worldPosition = placed->readWorldPosition();
  // The inverse of a quaternion is its conjugate over its squared length, which is what norm
  // holds. A zero quaternion is left alone to avoid dividing by zero.
  Rotation4F inverse = lastWorldOrientation;
  const float norm =
      inverse.x * inverse.x + inverse.y * inverse.y + inverse.z * inverse.z + inverse.w * inverse.w;
  if (norm > 0.0f)
  {
    inverse = Rotation4F(-inverse.x / norm, -inverse.y / norm, -inverse.z / norm, inverse.w / norm);
  }
  // The turn since the last frame: the present orientation after undoing the old one. Going from
  // 30 to 45 degrees about one axis leaves 15.
  rotationDelta = readWorldOrientation();
  rotationDelta.postMultiply(inverse);
}

Vector3F PSParticleSystem3D::readWorldPosition() const
{
  // The carrier writes the particle's position straight into the copy's own position, so that
  // value is read as it is, without the node matrix. Orientation and scale follow the same rule.
  if (emittedTemplate)
  {
    return readPosition3D();
  }
  Vector3F translation;
  readLocalToWorldMatrix().splitTransform(nullptr, nullptr, &translation);
  return translation;
}

Rotation4F PSParticleSystem3D::readWorldOrientation() const
{
  if (emittedTemplate)
  {
    return readRotationQuaternion();
  }
  Rotation4F rotation;
  readLocalToWorldMatrix().splitTransform(nullptr, &rotation, nullptr);
  return rotation;
}

Vector3F PSParticleSystem3D::readWorldScale() const
{
  if (emittedTemplate)
  {
    return Vector3F(scaleX, scaleY, scaleZ);
  }
  Vector3F scale(1.0f, 1.0f, 1.0f);
  readLocalToWorldMatrix().splitTransform(&scale, nullptr, nullptr);
  return scale;
}

// Turns the point about the system's position, not about the origin. With the system at (10, 0,
// 0), a quarter turn taking x to y moves (12, 0, 0) to (10, 2, 0).
void PSParticleSystem3D::applyRotationDelta(Vector3F& point) const
{
  Matrix4F rotation;
  Matrix4F::buildFromRotation(rotationDelta, rotation);
  Vector3F offset;
  Vector3F::difference(point, worldPosition, offset);
  Vector3F turned;
  rotation.transformDirection(offset, turned);
  point = Vector3F(worldPosition.x + turned.x, worldPosition.y + turned.y, worldPosition.z + turned.z);
}

// Returns null when the shared budget is used up or allocation fails. The carried object's
// reference stays with the caller in that case, and fillStores drops it; on success it belongs to
// the particle until destroyStores.
PSParticle3D* PSParticleSystem3D::makeParticle(PSParticle3D::Kind kind, Ref* carried)
{
  if (!preparationBudgetLeft(ps3dParticlesLeft))
  {
    return nullptr;
  }
  --ps3dParticlesLeft;
  auto* particle = new (std::nothrow) PSParticle3D();
  if (particle == nullptr)
  {
    return nullptr;
  }
  particle->kind = kind;
  particle->carriedObject = carried;
  // Each particle gets its own clones, so behaviours can keep state for one particle.
  particle->cloneBehavioursFrom(behaviourTemplates);
  return particle;
}

// Cuts a quota to the bound and logs the cut: 5000 asked with a bound of 1000 gives 1000.
std::uint32_t PSParticleSystem3D::storedCountFor(std::uint32_t quota, std::uint32_t most,
                                                 const char* what) const
{
  if (quota <= most)
    return quota;
  engineutil::logDataRefusal("PSParticleSystem3D: technique '%s' asks for %u %s; it keeps %u",
                             readName().c_str(), quota, what, most);
  return most;
}

bool PSParticleSystem3D::preparationBudgetLeft(std::uint32_t left) const
{
  if (left != 0)
    return true;
  if (!ps3dBudgetLogged)
  {
    engineutil::logDataRefusal(
        "PSParticleSystem3D: technique '%s': one preparation makes at most %u particles "
        "and %u technique copies in all its nested copies; it makes no more",
        readName().c_str(), preparationParticleBudget, maxStoredCopies);
    ps3dBudgetLogged = true;
  }
  return false;
}

// Looks for techniques that would emit each other without end, and returns the names along the
// loop, such as 'A' -> 'B' -> 'A', or an empty string. Only direct children are examined, and
// names that match no child are ignored.
std::string PSParticleSystem3D::describeEmissionCycle() const
{
  std::vector<const PSParticleSystem3D*> techniques;
  for (Node* child : children)
  {
    if (auto* technique = dynamic_cast<const PSParticleSystem3D*>(child))
      techniques.push_back(technique);
  }
  // Targets are found as the emitters find them: the first technique of that name.
  const auto indexOf = [&techniques](const std::string& wanted)
  {
    for (std::size_t i = 0; i < techniques.size(); ++i)
    {
      if (techniques[i]->readName() == wanted)
        return i;
    }
    return techniques.size();
  };
  // Two separate graphs: carries leads from a technique to the one its particles hold, and
  // triggers from a master to the technique of its slave. Each is searched by itself, so a loop
  // that mixes both kinds of edge is not reported.
  std::vector<std::vector<std::size_t>> carries(techniques.size());
  std::vector<std::vector<std::size_t>> triggers(techniques.size());
  for (std::size_t i = 0; i < techniques.size(); ++i)
  {
    for (const PSEmitter* emitter : techniques[i]->emitters)
    {
      if (emitter->emittedKind == PSParticle3D::CarriesSystem)
      {
        const std::size_t j = indexOf(emitter->emittedName);
        if (j < techniques.size())
          carries[i].push_back(j);
      }
      if (const auto* slave = dynamic_cast<const PSSlaveEmitter*>(emitter))
      {
        // Each particle the master emits makes the slave's technique emit.
        const std::size_t j = indexOf(slave->masterTechniqueName);
        if (j < techniques.size())
          triggers[j].push_back(i);
      }
    }
  }
  for (const auto* graph : {&carries, &triggers})
  {
    const std::vector<std::size_t> cycle = ps3dFindCycle(*graph);
    if (cycle.empty())
      continue;
    std::string names;
    for (const std::size_t i : cycle)
      names += (names.empty() ? "'" : " -> '") + techniques[i]->readName() + "'";
    return names;
  }
  return {};
}

// Makes the particles that later runs recycle, so emission allocates none. Carriers are made
// first, emitter by emitter, and drawn particles take what is left of the budget.
void PSParticleSystem3D::fillStores()
{
  // The outermost preparation sets the budget its nested copies share.
  if (ps3dCarriedDepth == 0)
  {
    ps3dParticlesLeft = preparationParticleBudget;
    ps3dCopiesLeft = maxStoredCopies;
    ps3dBudgetLogged = false;
    ps3dNestingLogged = false;
  }
  for (PSEmitter* emitter : emitters)
  {
    Ref* target = emitter->readEmissionTarget();
    if (target == nullptr)
    {
      continue;
    }
    if (emitter->emittedKind == PSParticle3D::CarriesSystem)
    {
      auto* technique = static_cast<PSParticleSystem3D*>(target);
      // A technique that carries itself, directly or through others, would otherwise go on copying
      // itself; past the bound the copies simply have no store content for this emitter.
      if (ps3dCarriedDepth >= maxCarriedNesting)
      {
        if (!std::exchange(ps3dNestingLogged, true))
          engineutil::logDataRefusal(
              "PSParticleSystem3D: technique '%s' carries copies of '%s' nested %d deep; "
              "these copies carry none",
              readName().c_str(), technique->readName().c_str(), ps3dCarriedDepth);
        continue;
      }
      // Stored under the target's name, while emitParticles looks up the emitter's emittedName;
      // the two must agree or the emitter finds an empty store.
      ParticleStore& store = systemStores[technique->readName()];
      const std::uint32_t copies = storedCountFor(systemQuota, maxStoredCopies, "technique copies");
      for (std::uint32_t i = 0; i < copies && preparationBudgetLeft(ps3dCopiesLeft); ++i)
      {
        --ps3dCopiesLeft;
        PSParticleSystem3D* copy = technique->duplicate();
        if (copy == nullptr)
        {
          continue;
        }
        // The copy comes with its release already deferred, so the particle that carries it needs
        // a reference of its own.
        copy->addReference();
        PSParticle3D* particle = makeParticle(PSParticle3D::CarriesSystem, copy);
        if (particle == nullptr)
        {
          copy->dropReference();
          continue;
        }
        store.addSpare(particle);
        // Raised before the nested preparation, so the copy's fillStores sees a depth above 0 and
        // draws on the same budget instead of setting a new one.
        const Ps3dDepthHold nested(ps3dCarriedDepth);
        copy->prepareSystem();
      }
    }
    else if (emitter->emittedKind == PSParticle3D::CarriesEmitter)
    {
      auto* source = static_cast<PSEmitter*>(target);
      ParticleStore& store = emitterStores[source->name];
      const std::uint32_t copies = storedCountFor(emitterQuota, maxStoredCopies, "emitter copies");
      for (std::uint32_t i = 0; i < copies && preparationBudgetLeft(ps3dParticlesLeft); ++i)
      {
        PSEmitter* copy = source->clone();
        if (copy == nullptr)
        {
          continue;
        }
        copy->addReference();
        PSParticle3D* particle = makeParticle(PSParticle3D::CarriesEmitter, copy);
        if (particle == nullptr)
        {
          copy->dropReference();
          continue;
        }
        store.addSpare(particle);
      }
    }
  }
  const std::uint32_t drawn = storedCountFor(particleQuota, maxStoredParticles, "particles");
  // Once the budget is gone makeParticle returns null and the rest of the loop adds nothing.
  for (std::uint32_t i = 0; i < drawn; ++i)
  {
    if (PSParticle3D* particle = makeParticle(PSParticle3D::Drawn, nullptr))
    {
      particleStore.addSpare(particle);
    }
  }
  // Outlives unprepareSystem, so a restart reuses these particles. A quota changed later has no
  // effect on stores already filled.
  storesFilled = true;
}

// The first part runs once per run; the scale broadcast at the end runs on every call, so a change
// of the node's scale reaches the parts in the next frame. Behaviour templates are prepared before
// the stores are filled, because the particles clone them.
void PSParticleSystem3D::prepareSystem()
{
  if (!isPrepared)
  {
    if (PSRender* render = readScriptRenderer())
    {
      render->prepareForRun();
    }
    for (PSBehaviour* behaviour : behaviourTemplates)
    {
      behaviour->prepareForRun();
    }
    for (PSEmitter* emitter : emitters)
    {
      emitter->prepareForRun();
    }
    for (Particle3DAffector* affector : affectors)
    {
      static_cast<PSAffector*>(affector)->prepareForRun();
    }
    if (!storesFilled)
    {
      fillStores();
    }
    isPrepared = true;
    elapsedTime = 0.0f;
    lastWorldPosition = readWorldPosition();
    if (parentSystem != nullptr)
    {
      // Taken over when the run is prepared; a later change of the parent's factor is not picked
      // up until the next preparation.
      speedFactor = parentSystem->speedFactor;
    }
  }
  if (!emitters.empty())
  {
    broadcastScale(readWorldScale());
  }
}

void PSParticleSystem3D::broadcastScale(const Vector3F& scale)
{
  if (PSRender* render = readScriptRenderer())
  {
    render->applySystemScale(scale);
  }
  for (PSEmitter* emitter : emitters)
  {
    emitter->applySystemScale(scale);
  }
  for (Particle3DAffector* affector : affectors)
  {
    static_cast<PSAffector*>(affector)->applySystemScale(scale);
  }
  for (PSObserver* observer : observers)
  {
    observer->applySystemScale(scale);
  }
  // Carried emitters and systems are not in this system's part lists, so they are reached through
  // their live particles.
  for (auto& [carriedName, store] : emitterStores)
  {
    for (Particle3D* particle : store.readLive())
    {
      psCarriedEmitter(particle)->applySystemScale(scale);
    }
  }
  for (auto& [carriedName, store] : systemStores)
  {
    for (Particle3D* particle : store.readLive())
    {
      psCarriedSystem(particle)->broadcastScale(scale);
    }
  }
}

// Ends a run and makes the next advance prepare again. The check makes a second call harmless,
// which the loops over carried systems below depend on.
void PSParticleSystem3D::unprepareSystem()
{
  if (!isPrepared)
  {
    return;
  }
  if (PSRender* render = readScriptRenderer())
  {
    render->finishRun();
  }
  for (PSBehaviour* behaviour : behaviourTemplates)
  {
    behaviour->finishRun();
  }
  for (PSEmitter* emitter : emitters)
  {
    // A slave is disabled between its master's particles; it still leaves the master it follows
    // (and the reference it holds on it), or a copy that carries the master would keep it alive.
    if (emitter->readEnabled() || dynamic_cast<PSSlaveEmitter*>(emitter) != nullptr)
    {
      emitter->finishRun();
    }
  }
  for (Particle3DAffector* affector : affectors)
  {
    if (affector->enabled)
    {
      static_cast<PSAffector*>(affector)->finishRun();
    }
  }
  particleStore.retireAll();
  for (auto& [carriedName, store] : emitterStores)
  {
    // Has to come before retireAll, which empties the live list being walked here.
    for (Particle3D* particle : store.readLive())
    {
      psCarriedEmitter(particle)->finishRun();
    }
    store.retireAll();
  }
  for (auto& [carriedName, store] : systemStores)
  {
    for (Particle3D* particle : store.readLive())
    {
      psCarriedSystem(particle)->unprepareSystem();
    }
    store.retireAll();
    // Copies are prepared when the stores are filled, emitted or not: a prepared copy's slave
    // emitters hold the technique they follow, which may be the one that carries the copy.
    for (Particle3D* particle : store.readSpare())
    {
      psCarriedSystem(particle)->unprepareSystem();
    }
  }
  isPrepared = false;
}

// Activates up to count spare particles and sets them up in a fixed order: behaviours, emitter,
// rotation into world directions, affectors, listeners. Affectors and listeners therefore see
// velocities that are already rotated.
void PSParticleSystem3D::emitParticles(PSEmitter* emitter, std::uint32_t count, float dt)
{
  if (runState == State::Stopped || emitter == nullptr || count == 0)
  {
    return;
  }
  if (ps3dEmissionDepth == 0)
  {
    ps3dEmissionLogged = false;
  }
  // Setting up a particle or telling a listener may lead to another emission, which comes back
  // here; the bound ends chains that feed themselves.
  if (ps3dEmissionDepth >= maxEmissionNesting)
  {
    if (!std::exchange(ps3dEmissionLogged, true))
      engineutil::logDataRefusal("PSParticleSystem3D: technique '%s': emission nested %d deep inside other "
                                 "emissions; it emits nothing more",
                                 readName().c_str(), ps3dEmissionDepth);
    return;
  }
  const Ps3dDepthHold nested(ps3dEmissionDepth);
  ParticleStore* store = nullptr;
  switch (emitter->emittedKind)
  {
  case PSParticle3D::Drawn:
    store = &particleStore;
    break;
  case PSParticle3D::CarriesSystem:
    // Looking up an unknown name adds an empty store, which then has no spare and ends the
    // emission at once.
    store = &systemStores[emitter->emittedName];
    break;
  case PSParticle3D::CarriesEmitter:
    store = &emitterStores[emitter->emittedName];
    break;
  default:
    return;
  }
  const Vector3F scale = readWorldScale();
  Matrix4F rotation;
  Matrix4F::buildFromRotation(readWorldOrientation(), rotation);
  float t = 0.0f;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    auto* particle = static_cast<PSParticle3D*>(store->activateFirstSpare());
    if (particle == nullptr)
    {
      // The store has run out. The particles still owed are dropped, not saved for the next frame.
      return;
    }
    // Particles are recycled, so what the last life left behind is cleared. Assigning the bits,
    // not adding to them, also removes an old Expired.
    particle->lifeFraction = 0.0f;
    particle->eventBits = PSParticle3D::JustEmitted;
    particle->frozen = false;
    for (PSBehaviour* behaviour : particle->behaviours)
    {
      behaviour->setUpEmittedParticle(particle);
    }
    emitter->setUpEmittedParticle(particle);
    rotation.transformDirection(particle->velocity, particle->velocity);
    rotation.transformDirection(particle->emissionDirection, particle->emissionDirection);
    for (Particle3DAffector* affector : affectors)
    {
      if (affector->enabled)
      {
        static_cast<PSAffector*>(affector)->setUpEmittedParticle(*particle);
      }
    }
    // Walks the list itself, so a listener must not attach or detach listeners from within this
    // call.
    for (PSListener* listener : listeners)
    {
      listener->onParticleEmitted(this, particle);
    }
    // Spreads the particles over the frame so they don't leave in a clump. With dt 0.1 and a count
    // of 4, t is 0, 0.025, 0.05 and 0.075, and each particle is moved ahead by its velocity over
    // that time.
    const float step = speedFactor * t;
    particle->position.x += particle->velocity.x * scale.x * step;
    particle->position.y += particle->velocity.y * scale.y * step;
    particle->position.z += particle->velocity.z * scale.z * step;
    t += dt / static_cast<float>(count);
  }
}

void PSParticleSystem3D::emitNow(PSEmitter* emitter, std::uint32_t count)
{
  if (enabled)
  {
    // A dt of 0 gives no such spread: the particles all begin where the emitter put them.
    emitParticles(emitter, count, 0.0f);
  }
}

void PSParticleSystem3D::runBeforeFrame(float dt)
{
  for (PSEmitter* emitter : emitters)
  {
    // Asks whether the emitter is exhausted, not whether it is enabled as runAfterFrame does, so a
    // disabled emitter is still called.
    if (!emitter->readExhausted())
    {
      emitter->beforeParticleUpdate(dt);
    }
  }
  for (Particle3DAffector* affector : affectors)
  {
    if (affector->enabled)
    {
      static_cast<PSAffector*>(affector)->beforeParticleUpdate(dt);
    }
  }
  for (PSObserver* observer : observers)
  {
    if (observer->readEnabled())
    {
      observer->beforeParticleUpdate(dt);
    }
  }
  for (auto& [carriedName, store] : emitterStores)
  {
    for (Particle3D* particle : store.readLive())
    {
      psCarriedEmitter(particle)->beforeParticleUpdate(dt);
    }
  }
  for (auto& [carriedName, store] : systemStores)
  {
    for (Particle3D* particle : store.readLive())
    {
      psCarriedSystem(particle)->runBeforeFrame(dt);
    }
  }
}

void PSParticleSystem3D::runAfterFrame(float dt)
{
  for (PSEmitter* emitter : emitters)
  {
    if (emitter->readEnabled())
    {
      emitter->afterParticleUpdate(dt);
    }
  }
  for (Particle3DAffector* affector : affectors)
  {
    if (affector->enabled)
    {
      static_cast<PSAffector*>(affector)->afterParticleUpdate(dt);
    }
  }
  for (PSObserver* observer : observers)
  {
    if (observer->readEnabled())
    {
      observer->afterParticleUpdate(dt);
    }
  }
  for (auto& [carriedName, store] : emitterStores)
  {
    for (Particle3D* particle : store.readLive())
    {
      psCarriedEmitter(particle)->afterParticleUpdate(dt);
    }
  }
  for (auto& [carriedName, store] : systemStores)
  {
    for (Particle3D* particle : store.readLive())
    {
      psCarriedSystem(particle)->runAfterFrame(dt);
    }
  }
}

void PSParticleSystem3D::processAllParticles(float dt)
{
  // One set of flags for all the stores, so a pass has a single first particle however many stores
  // it walks.
  PassFlags flags;
  processStore(particleStore, dt, flags);
  for (auto& [carriedName, store] : emitterStores)
  {
    processStore(store, dt, flags);
  }
  for (auto& [carriedName, store] : systemStores)
  {
    processStore(store, dt, flags);
  }
}

// Walks the live particles with the store's cursor, because particles are retired and emitted
// during the walk. Survivors are updated and moved, the others are expired, and observers then see
// both.
void PSParticleSystem3D::processStore(ParticleStore& store, float dt, PassFlags& flags)
{
  const Vector3F scale = readWorldScale();
  PSRender* render = readScriptRenderer();
  for (store.startWalk(); Particle3D* current = store.cursorParticle(); store.advanceCursor())
  {
    auto* particle = static_cast<PSParticle3D*>(current);
    // A particle lives on only if its remaining life covers the whole step: with dt 0.1, one with
    // 0.05 left expires now, and one with exactly 0.1 gets a last update.
    if (particle->lifeLeft >= dt)
    {
      // A zero life span would make the fraction 0/0.
      particle->lifeFraction =
          particle->lifeSpan != 0.0f ? (particle->lifeSpan - particle->lifeLeft) / particle->lifeSpan : 1.0f;
      for (PSBehaviour* behaviour : particle->behaviours)
      {
        behaviour->updateParticle(particle, dt);
      }
      // Lets each enabled emitter look at the particle whoever emitted it; emitter copies are left
      // out, as they act through their carriers.
      for (PSEmitter* emitter : emitters)
      {
        if (emitter->readEnabled() && !emitter->isEmittedCopy)
        {
          emitter->visitParticle(particle, dt);
        }
      }
      for (Particle3DAffector* affector : affectors)
      {
        if (affector->enabled)
        {
          static_cast<PSAffector*>(affector)->processParticle(*particle, flags.isFirstActive, dt);
        }
      }
      if (render != nullptr)
      {
        render->visitParticle(particle, dt, flags.isFirstActive);
      }
      if (enabled)
      {
        if (particle->kind == PSParticle3D::CarriesSystem)
        {
          PSParticleSystem3D* carried = psCarriedSystem(particle);
          // The copy is placed before it advances, so what it emits in this step starts from the
          // particle's present place.
          carried->assignPosition3D(particle->position);
          carried->assignRotationQuaternion(particle->orientation);
          carried->advance(dt);
        }
        else if (particle->kind == PSParticle3D::CarriesEmitter)
        {
          PSEmitter* carried = psCarriedEmitter(particle);
          carried->localPosition = particle->position;
          emitParticles(carried, carried->countParticlesToEmit(dt), dt);
        }
      }
      // Cleared by the first particle that survives, whereas isFirstParticle is cleared by the
      // first one visited. If the first particle expires, the second can still be the first active
      // one.
      flags.isFirstActive = false;
      particle->previousPosition = particle->position;
      moveParticle(*particle, scale, dt);
    }
    else
    {
      // Set before the callbacks so they can tell a death from an ordinary visit. What the
      // particle carries is finished next, while the particle is still live.
      particle->eventBits |= PSParticle3D::Expired;
      if (particle->kind == PSParticle3D::CarriesSystem)
      {
        psCarriedSystem(particle)->unprepareSystem();
      }
      else if (particle->kind == PSParticle3D::CarriesEmitter)
      {
        psCarriedEmitter(particle)->finishRun();
      }
      for (PSBehaviour* behaviour : particle->behaviours)
      {
        behaviour->onParticleExpired(particle);
      }
      for (PSListener* listener : listeners)
      {
        listener->onParticleExpired(this, particle);
      }
      // Moves the particle to the spare list without destroying it, so the observers and the lines
      // below may go on using it.
      store.retire();
    }
    for (PSObserver* observer : observers)
    {
      if (observer->readEnabled())
      {
        observer->processParticle(particle, flags.isFirstParticle, dt);
      }
    }
    // Clears JustEmitted and Collided now that the observers have seen them; Expired stays until
    // the particle is emitted again.
    particle->eventBits &= PSParticle3D::Expired;
    particle->lifeLeft -= dt;
    flags.isFirstParticle = false;
  }
}

// Carries the particle along with its system where asked, then applies its velocity. A frozen
// particle gets neither.
void PSParticleSystem3D::moveParticle(PSParticle3D& particle, const Vector3F& scale, float dt)
{
  if (particle.frozen)
  {
    return;
  }
  const bool justEmitted = (particle.eventBits & PSParticle3D::JustEmitted) != 0;
  if (parentSystem != nullptr)
  {
    const bool movedByEmitter =
        particle.sourceEmitter != nullptr && particle.sourceEmitter->moveWithEmitter(&particle);
    if (!justEmitted && !movedByEmitter)
    {
      const Vector3F* delta = nullptr;
      // The system's own movement goes before the parent's, and only one of them is added. A
      // particle that its emitter has moved gets neither, or it would travel twice.
      if (keepLocal)
      {
        delta = &positionDelta;
      }
      else if (parentSystem->keepLocal)
      {
        delta = &parentSystem->positionDelta;
      }
      if (delta != nullptr)
      {
        particle.position.x += delta->x;
        particle.position.y += delta->y;
        particle.position.z += delta->z;
      }
    }
    PSRender* render = readScriptRenderer();
    // The parent's turn is applied only when the parent keeps particles local, this system does
    // not, and the renderer doesn't ignore system rotation.
    if (parentSystem->keepLocal && !keepLocal && render != nullptr && !render->ignoresSystemRotation)
    {
      parentSystem->applyRotationDelta(particle.position);
    }
  }
  // emitParticles has already moved a new particle by its share of the frame, so a full step here
  // would carry it too far.
  if (justEmitted)
  {
    return;
  }
  if (hasSpeedLimit && particle.currentSpeed() > speedLimit)
  {
    const float length = std::sqrt(particle.velocity.dotWith(particle.velocity));
    if (length > 0.0f)
    {
      // Shortens the velocity to the limit and keeps its direction: (0, 30, 40) has length 50, so
      // a limit of 10 gives (0, 6, 8).
      const float factor = speedLimit / length;
      particle.velocity =
          Vector3F(particle.velocity.x * factor, particle.velocity.y * factor, particle.velocity.z * factor);
    }
  }
  const float step = speedFactor * dt;
  particle.position.x += particle.velocity.x * scale.x * step;
  particle.position.y += particle.velocity.y * scale.y * step;
  particle.position.z += particle.velocity.z * scale.z * step;
}

// A carrier counts as one particle and everything alive inside its system is added: two carriers
// with five particles each make 12. The walk goes through all nested systems on each call.
std::int32_t PSParticleSystem3D::countLiveParticles() const
{
  std::size_t count = particleStore.liveCount();
  for (const auto& [carriedName, store] : emitterStores)
  {
    count += store.liveCount();
  }
  for (const auto& [carriedName, store] : systemStores)
  {
    count += store.liveCount();
    for (const Particle3D* particle : store.readLive())
    {
      count += static_cast<std::size_t>(psCarriedSystem(particle)->countLiveParticles());
    }
  }
  return static_cast<std::int32_t>(count);
}

// Carried systems are not visited as children, so they are drawn from here, with the same
// transform, as their particles already have final positions.
void PSParticleSystem3D::emitDrawCommands(Renderer* drawRenderer, const Matrix4F& transform,
                                          std::uint32_t flags)
{
  if (!enabled || countLiveParticles() <= 0)
  {
    return;
  }
  if (renderer != nullptr)
  {
    renderer->drawParticles(drawRenderer, transform, this);
  }
  for (const auto& [carriedName, store] : systemStores)
  {
    for (const Particle3D* particle : store.readLive())
    {
      psCarriedSystem(particle)->emitDrawCommands(drawRenderer, transform, flags);
    }
  }
}

void PSParticleSystem3D::attachEmitter(PSEmitter* emitter)
{
  if (psAttachPart(emitters, emitter))
  {
    emitter->owner = this;
  }
}

void PSParticleSystem3D::attachObserver(PSObserver* observer)
{
  if (psAttachPart(observers, observer))
  {
    observer->owner = this;
  }
}

void PSParticleSystem3D::attachBehaviourTemplate(PSBehaviour* behaviour)
{
  if (psAttachPart(behaviourTemplates, behaviour))
  {
    behaviour->owner = this;
  }
}

PSEmitter* PSParticleSystem3D::findEmitter(const std::string& partName) const
{
  return psFindNamed(emitters, partName);
}

PSAffector* PSParticleSystem3D::findAffector(const std::string& partName) const
{
  // The base class keeps affectors under a type without a name, so each is cast before the
  // comparison.
  for (Particle3DAffector* affector : affectors)
  {
    auto* scripted = static_cast<PSAffector*>(affector);
    if (scripted->name == partName)
    {
      return scripted;
    }
  }
  return nullptr;
}

PSObserver* PSParticleSystem3D::findObserver(const std::string& partName) const
{
  return psFindNamed(observers, partName);
}

// No reference is taken: a listener must detach itself before it is destroyed. Null and repeated
// listeners are ignored.
void PSParticleSystem3D::attachListener(PSListener* listener)
{
  if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
  {
    listeners.push_back(listener);
  }
}

void PSParticleSystem3D::detachListener(PSListener* listener)
{
  const auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found != listeners.end())
  {
    listeners.erase(found);
  }
}

void PSParticleSystem3D::destroyStores()
{
  particleStore.destroyAll();
  for (StoreMap* stores : {&emitterStores, &systemStores})
  {
    for (auto& [carriedName, store] : *stores)
    {
      // Brings the live particles over to the spare list, so the one loop below reaches every
      // carrier.
      store.retireAll();
      for (Particle3D* particle : store.readSpare())
      {
        auto* scripted = static_cast<PSParticle3D*>(particle);
        if (scripted->carriedObject != nullptr)
        {
          // The particle's destructor leaves the carried object alone, so the reference taken in
          // fillStores is given back here, before destroyAll.
          scripted->carriedObject->dropReference();
          scripted->carriedObject = nullptr;
        }
      }
      store.destroyAll();
    }
    stores->clear();
  }
}

void PSParticleSystem3D::detachAllParts()
{
  psDropParts(emitters);
  psDropParts(observers);
  for (Particle3DAffector* affector : affectors)
  {
    // Done while the list still exists, since detachAllAffectors lets go of the affectors.
    affector->owner = nullptr;
  }
  detachAllAffectors();
  for (PSBehaviour* behaviour : behaviourTemplates)
  {
    behaviour->dropReference();
  }
  behaviourTemplates.clear();
}

// Copies the technique together with its child techniques; other child nodes are left out. The
// result's release is deferred, so a caller that keeps it must add a reference. Null when
// allocation fails.
PSParticleSystem3D* PSParticleSystem3D::duplicate() const
{
  PSParticleSystem3D* copy = make();
  if (copy == nullptr)
  {
    return nullptr;
  }
  copyInto(copy);
  for (Node* child : children)
  {
    if (auto* technique = dynamic_cast<PSParticleSystem3D*>(child))
    {
      if (PSParticleSystem3D* childCopy = technique->duplicate())
      {
        copy->attachChild(childCopy);
      }
    }
  }
  return copy;
}

void PSParticleSystem3D::copyInto(PSParticleSystem3D* target) const
{
  // Copying onto itself would first strip the very parts it is about to read.
  if (target == nullptr || target == this)
  {
    return;
  }
  target->detachAllParts();
  target->listeners.clear();
  // The particles go, and with them what they carried; the next preparation makes new ones.
  target->isPrepared = false;
  target->destroyStores();
  target->storesFilled = false;

  target->assignName(readName());
  // A copy of a running system is running too, which a carried copy needs, as emitParticles
  // refuses a stopped one.
  target->runState = runState;
  target->particleQuota = particleQuota;
  target->blend = blend;
  target->keepLocal = keepLocal;
  target->enabled = enabled;
  if (PSRender* render = readScriptRenderer())
  {
    // A source without a renderer leaves the target's own in place.
    target->assignRenderer(render->clone());
  }
  for (Particle3DAffector* affector : affectors)
  {
    const auto* source = static_cast<const PSAffector*>(affector);
    // Parts are made anew from their factory key and then given the settings, so source and copy
    // share none of them. A key the registry doesn't know leaves that part out without a message.
    if (PSAffector* made = PSAffectorRegistry::singleton().makeAffector(source->factoryKey))
    {
      source->copySettingsTo(*made);
      target->attachAffector(made);
    }
  }
  for (PSEmitter* emitter : emitters)
  {
    if (PSEmitter* made = PSEmitterRegistry::singleton().makeEmitter(emitter->factoryKey))
    {
      emitter->copySettingsTo(made);
      target->attachEmitter(made);
    }
  }
  for (PSObserver* observer : observers)
  {
    if (PSObserver* made = PSObserverRegistry::singleton().makeObserver(observer->factoryKey))
    {
      observer->copySettingsTo(made);
      target->attachObserver(made);
    }
  }
  for (PSBehaviour* behaviour : behaviourTemplates)
  {
    // A behaviour that can't be cloned gives null, which attachBehaviourTemplate ignores.
    target->attachBehaviourTemplate(behaviour->clone());
  }
  target->emitterQuota = emitterQuota;
  target->systemQuota = systemQuota;
  target->speedFactor = speedFactor;
  target->defaultWidth = defaultWidth;
  target->defaultHeight = defaultHeight;
  target->defaultDepth = defaultDepth;
  target->speedLimit = speedLimit;
  target->hasSpeedLimit = hasSpeedLimit;
  target->materialName = materialName;
  target->emittedTemplate = emittedTemplate;
  // The copy points at the same parent without holding a reference on it; startSystem on a parent
  // sets the link again for its children.
  target->parentSystem = parentSystem;
  target->randomSource = randomSource;
}

} // namespace engine
