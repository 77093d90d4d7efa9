/*
 * Makes effect emitters by name and moves them between use, fading and reuse. made_ owns an
 * emitter for the pool's whole life, while fading_ and free_ only point at it: acquire takes one
 * from free_ or makes it, release puts it into fading_, and update or reset moves it to free_.
 * Both lists are keyed by the emitter's name, which must equal the effect text that acquire looks
 * up.
 */
#include "game/art/ParticleSystemManager.h"

#include "engine/foundation/FileUtils.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/scene/Node.h"
#include "game/art/MapEmitters.h"
#include "game/art/SpriteEmitterParticles.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/RelativePath.h"
#include "game/utils/InternedString.h"
#include "game/utils/Strings.h"

namespace art
{
namespace
{

bool endsWithText(const std::string& text, const std::string& suffix)
{
  // The length test comes first because the unsigned subtraction would wrap for a text shorter
  // than the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::size_t countIn(const std::unordered_map<std::string, std::vector<AbstractEmitter*>>& lists,
                    const std::string& name)
{
  const auto found = lists.find(name);
  return found != lists.end() ? found->second.size() : 0;
}

} // namespace

ParticleSystemManager::ParticleSystemManager(engine::Node& layer, state::EntityManager& store,
                                             SpriteEmitterParticles& particles)
    : layer_(layer), store_(store), particles_(particles)
{
}

ParticleSystemManager::~ParticleSystemManager()
{
  for (const auto& emitter : made_)
  {
    detachNode(*emitter);
  }
}

AbstractEmitter* ParticleSystemManager::makeEmitter(const z2d::utils::InternedString* effect, uint32_t entity)
{
  if (effect == nullptr || effect->str().empty())
  {
    return nullptr;
  }
  const std::string& name = effect->str();
  std::unique_ptr<AbstractEmitter> made;
  // The tests run in order, and a comma rules out the 2D reader: "smoke.plist" goes here,
  // "trail.json" to the sprite trail and "smoke.plist,b" to the 3D branch.
  if (name.find(',') == std::string::npos && name.find(".plist") != std::string::npos)
  {
    // Effect names come from blueprints, weapons and saved games: none may reach outside the folders
    // the file service searches.
    if (!staticmodel::acceptSafeRelativePath(name, "particle file"))
    {
      return nullptr;
    }
    // The 2D reader makes an empty system of a file it cannot find; an effect without its file is not
    // made at all.
    engine::FileUtils* files = engine::FileUtils::shared();
    if (files == nullptr || files->resolveFullPath(name).empty())
    {
      logger_log(LOG_LEVEL_WARNING, "ParticleSystemManager: cannot find %s", name.c_str());
      return nullptr;
    }
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::makeFromFile(name);
    if (system != nullptr)
    {
      made = std::make_unique<Emitter2D>(name, *system);
    }
  }
  else if (endsWithText(name, ".json"))
  {
    made = std::make_unique<SpriteEmitter>(particles_, &store_, effect, entity);
  }
  else
  {
    std::vector<std::string> pieces;
    z2d::utils::splitString(pieces, name, ',');
    const bool withMaterial = pieces.size() >= 2 && !pieces[1].empty();
    if (!staticmodel::acceptSafeRelativePath(pieces[0], "particle script") ||
        (withMaterial && !staticmodel::acceptSafeRelativePath(pieces[1], "material file")))
    {
      return nullptr;
    }
    engine::PSParticleSystem3D* system = withMaterial ? engine::PSParticleSystem3D::make(pieces[0], pieces[1])
                                                      : engine::PSParticleSystem3D::make(pieces[0]);
    if (system != nullptr)
    {
      made = std::make_unique<Emitter3D>(name, *system);
    }
  }
  if (made == nullptr)
  {
    return nullptr;
  }
  made_.push_back(std::move(made));
  // The vector may move its unique pointers as it grows, but the emitters stay put, so this
  // pointer holds until the pool is destroyed.
  return made_.back().get();
}

AbstractEmitter* ParticleSystemManager::acquire(const z2d::utils::InternedString* effect, uint32_t entity)
{
  if (effect == nullptr)
  {
    return nullptr;
  }
  AbstractEmitter* emitter = nullptr;
  std::vector<AbstractEmitter*>& spare = free_[effect->str()];
  if (!spare.empty())
  {
    emitter = spare.back();
    spare.pop_back();
    // Only a reused emitter is restarted; a new one is used as its constructor left it.
    emitter->start(entity);
  }
  else
  {
    emitter = makeEmitter(effect, entity);
  }
  if (emitter == nullptr)
  {
    return nullptr;
  }
  if (engine::Node* node = emitter->node(); node != nullptr && node->readParent() == nullptr)
  {
    layer_.attachChild(node);
  }
  return emitter;
}

// An emitter must be released once per acquire: a second call would list it twice, and acquire
// could later give it to two users.
void ParticleSystemManager::release(AbstractEmitter* emitter)
{
  if (emitter == nullptr)
  {
    return;
  }
  emitter->stop();
  fading_[emitter->name()].push_back(emitter);
}

void ParticleSystemManager::releaseNow(AbstractEmitter* emitter)
{
  if (emitter == nullptr)
  {
    return;
  }
  // The node goes first, so the effect vanishes at once; when update or reset frees the emitter
  // later, detachNode finds the node off the layer and does nothing.
  detachNode(*emitter);
  release(emitter);
}

void ParticleSystemManager::detachNode(AbstractEmitter& emitter)
{
  engine::Node* node = emitter.node();
  if (node != nullptr && node->readParent() == &layer_)
  {
    layer_.detachChild(node, true);
  }
}

void ParticleSystemManager::update(float dt)
{
  for (auto& [name, fading] : fading_)
  {
    // Walking down from the end lets erase shift only entries already visited; for three emitters
    // i runs 2, 1, 0, and testing before the decrement ends the loop without acting on a wrapped
    // index.
    for (std::size_t i = fading.size(); i-- > 0;)
    {
      AbstractEmitter* emitter = fading[i];
      if (!emitter->isFinished(dt))
      {
        continue;
      }
      free_[name].push_back(emitter);
      detachNode(*emitter);
      fading.erase(fading.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  particles_.update(dt);
}

void ParticleSystemManager::reset()
{
  // Emitters still held by callers are not in fading_, so a reset leaves them running and
  // attached.
  for (auto& [name, fading] : fading_)
  {
    for (std::size_t i = fading.size(); i-- > 0;)
    {
      free_[name].push_back(fading[i]);
      detachNode(*fading[i]);
    }
    fading.clear();
  }
  particles_.clear();
}

std::size_t ParticleSystemManager::fadingCount(const std::string& name) const
{
  return countIn(fading_, name);
}

std::size_t ParticleSystemManager::freeCount(const std::string& name) const
{
  return countIn(free_, name);
}

} // namespace art
