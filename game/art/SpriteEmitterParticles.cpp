/*
 * Drops small sprites on the map and fades them out. emitterSpec loads and keeps the settings of a
 * name; emit takes a sprite from the name's spare list or makes one, places it and adds it to the
 * live list; update changes the stored opacities and moves finished sprites to the spare list. The
 * settings, live and spare maps share the emitter name as their key. A spare sprite remains a
 * child of the map layer and is hidden only by its opacity of 0.
 */
#include "game/art/SpriteEmitterParticles.h"

#include "engine/foundation/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/art/SpriteParticleSpec.h"
#include "game/art/SquashedRotation.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RelativePath.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"

#include <rapidjson/document.h>

#include <cmath>
#include <numbers>
#include <random>

namespace art
{
namespace
{

// Below this the particles lie exactly on the emitter's path.
constexpr float kNoScatter = 1.1920929e-7f;

// An opacity of 0 to 1 as the byte a node takes, rounded to the nearest (halves to even); data files
// may give any number, so values outside the byte's range are held at its ends.
uint8_t opacityByte(float opacity)
{
  const float scaled = opacity * 255.0f;
  // Written as a negation so that a NaN also ends here, since converting one to a byte is
  // undefined. An opacity of 0.5 passes on as 127.5 and becomes 128.
  if (!(scaled > 0.0f))
  {
    return 0;
  }
  if (scaled >= 255.0f)
  {
    return 255;
  }
  return static_cast<uint8_t>(std::nearbyint(scaled));
}

const std::vector<std::pair<float, engine::Sprite*>> kNoParticles;
const std::vector<engine::Sprite*> kNoSprites;

} // namespace

SpriteEmitterParticles::SpriteEmitterParticles(const staticmodel::Mod& mod, engine::Node& mapLayer,
                                               Frames& frames, FrameAnimationManager& animations,
                                               RandomDraw random)
    : mod_(mod), mapLayer_(mapLayer), frames_(frames), animations_(animations), random_(std::move(random))
{
  if (!random_)
  {
    // The fixed seed repeats the same scatter in every run; mutable lets the generator advance
    // inside the lambda.
    random_ = [engine = std::minstd_rand(1)]() mutable { return static_cast<uint32_t>(engine()); };
  }
}

SpriteEmitterParticles::~SpriteEmitterParticles()
{
  for (engine::Sprite* sprite : made_)
  {
    sprite->dropReference();
  }
}

const SpriteParticleSpec* SpriteEmitterParticles::emitterSpec(const z2d::utils::InternedString* name)
{
  if (name == nullptr)
  {
    return nullptr;
  }
  const auto held = specs_.find(name->str());
  if (held != specs_.end())
  {
    return held->second.get();
  }
  // Emitter names come from blueprints and saved games: one must not reach outside the folder.
  if (!staticmodel::acceptSafeRelativePath(name->str(), "emitter name"))
  {
    return nullptr;
  }
  const std::string dataPath = "data/emitters/" + name->str();
  engine::FileUtils* files = engine::FileUtils::shared();
  const std::string fullPath = files != nullptr ? files->resolveFullPath(dataPath) : std::string();
  if (fullPath.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "SpriteEmitterParticles: cannot find %s", dataPath.c_str());
    return nullptr;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonFile(document, fullPath, "SpriteEmitterParticles"))
  {
    return nullptr;
  }
  if (!document.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "SpriteEmitterParticles: %s is not an object", dataPath.c_str());
    return nullptr;
  }
  auto spec = std::make_unique<SpriteParticleSpec>();
  spec->read(document, name);
  // Only a successful read gets this far, and the spec lives on the heap, so the pointer stays
  // good when the map grows.
  const SpriteParticleSpec* kept = spec.get();
  specs_.emplace(name->str(), std::move(spec));
  return kept;
}

engine::Sprite* SpriteEmitterParticles::takeSprite(const SpriteParticleSpec& spec, const std::string& name)
{
  std::vector<engine::Sprite*>& spare = spare_[name];
  if (!spare.empty())
  {
    engine::Sprite* sprite = spare.back();
    spare.pop_back();
    return sprite;
  }
  engine::Sprite* sprite = nullptr;
  if (!spec.tileName().empty())
  {
    sprite = frames_.createSprite(spec.tileName());
  }
  else
  {
    const FrameAnimation* animation = animations_.frameSet(spec.animName());
    sprite = animation != nullptr ? frames_.spriteFromFrame(animation->frameAt(0)) : nullptr;
  }
  if (sprite == nullptr)
  {
    return nullptr;
  }
  // This reference is given back in the destructor. A reused sprite returns above, so it is
  // neither counted nor attached twice.
  sprite->addReference();
  made_.push_back(sprite);
  mapLayer_.attachChild(sprite);
  return sprite;
}

double SpriteEmitterParticles::unitDraw()
{
  // Masking to 31 bits and dividing by 2^31 keeps the result below 1 whatever the source returns:
  // at most 2147483647 / 2147483648.
  return static_cast<double>(random_() & 0x7FFFFFFFu) / 2147483648.0;
}

void SpriteEmitterParticles::emit(const engine::Vector3F& position, const engine::Vector2F& direction,
                                  const SpriteParticleSpec* spec)
{
  if (spec == nullptr || spec->name() == nullptr)
  {
    return;
  }
  const std::string& name = spec->name()->str();
  engine::Sprite* sprite = takeSprite(*spec, name);
  if (sprite == nullptr)
  {
    return;
  }
  // A reused sprite comes back at opacity 0 and has to be shown again.
  sprite->assignOpacity(opacityByte(spec->startOpacity()));
  active_[name].emplace_back(spec->startOpacity(), sprite);

  float x = position.x;
  float y = position.y;
  const float scatter = spec->initialPositionRandomness();
  if (scatter > kNoScatter)
  {
    // Separate statements fix the order of the two draws, so a given random sequence places the
    // particles the same way.
    const double u1 = unitDraw();
    const double u2 = unitDraw();
    x += static_cast<float>((2.0 * u1 - 1.0) * scatter);
    y += static_cast<float>((u2 - 1.0) * scatter);
  }
  const engine::Extent2F& cell = mod_.hexSize();
  // The height is turned into a y offset by the sine of the hex-side angle before the sum is
  // scaled by the cell height; both coordinates are then rounded to whole numbers.
  sprite->assignPosition(
      engine::Vector2F(std::nearbyint(cell.width * x),
                       std::nearbyint(cell.height * (mod_.hexSideAngleSine() * position.z + y))));
  // An unturned sprite stands for the direction (0, -1): atan2 gives -pi/2, and the added quarter
  // turn brings the angle to 0.
  assignSquashedRotation(*sprite, std::cos(mod_.hexSideAngle()),
                         std::atan2(direction.y, direction.x) + std::numbers::pi_v<float> / 2.0f);
}

void SpriteEmitterParticles::update(float t)
{
  for (auto& [name, live] : active_)
  {
    // The settings check keeps the at call below from throwing for a name that emitterSpec has not
    // loaded.
    if (live.empty() || specs_.find(name) == specs_.end())
    {
      continue;
    }
    const float delta = specs_.at(name)->deltaOpacity();
    std::vector<engine::Sprite*>& spare = spare_[name];
    for (auto& [opacity, sprite] : live)
    {
      // With a delta of -0.5, a step of 2 lowers the opacity by 0.1. The float is kept beside the
      // sprite so that steps smaller than one byte level still add up.
      opacity += (t / 10.0f) * delta;
      if (opacity <= 0.0f)
      {
        opacity = 0.0f;
        spare.push_back(sprite);
      }
      sprite->assignOpacity(opacityByte(opacity));
    }
    // This test must match the one in the loop: a sprite made spare but left live would go on
    // fading while emit could hand it out again.
    std::erase_if(live,
                  [](const std::pair<float, engine::Sprite*>& particle) { return particle.first <= 0.0f; });
  }
}

void SpriteEmitterParticles::clear()
{
  for (auto& [name, live] : active_)
  {
    std::vector<engine::Sprite*>& spare = spare_[name];
    for (auto& particle : live)
    {
      particle.second->assignOpacity(0);
      spare.push_back(particle.second);
    }
    live.clear();
  }
}

const std::vector<std::pair<float, engine::Sprite*>>&
SpriteEmitterParticles::liveParticles(const std::string& name) const
{
  const auto found = active_.find(name);
  return found != active_.end() ? found->second : kNoParticles;
}

const std::vector<engine::Sprite*>& SpriteEmitterParticles::spareSprites(const std::string& name) const
{
  const auto found = spare_.find(name);
  return found != spare_.end() ? found->second : kNoSprites;
}

} // namespace art
