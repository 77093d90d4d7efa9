/*
 * Draws live particles by pairing them, in list order, with a pool of 3D sprites. The pool grows
 * inside drawParticles when more particles live than before, and the first sprite made also
 * supplies the model size that turns particle dimensions into scale factors. Sprites hold no link
 * to a particular particle, so placement, colour and opacity are written anew for each one drawn.
 * Dropping the pool is enough to force both the sprites and the measured size to be made again.
 */
#include "engine/particles/PSParticle3DModelRender.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

namespace
{

// A model without extent along an axis is drawn at its own size along it, instead of dividing by 0.
float modelRenderScale(float size, float extent)
{
  return extent != 0.0f ? size / extent : 1.0f;
}

// Clamps after the conversion to int, so 1.2 becomes 306 and then 255, while 0.5 is cut to 127.
std::uint8_t modelRenderByte(float component)
{
  const int value = static_cast<int>(component * 255.0f);
  return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

PSParticle3DModelRender::PSParticle3DModelRender(std::string model, std::string texture)
    : modelFile(std::move(model)), textureFile(std::move(texture))
{
  // Tells moveParticle in the technique not to turn particle positions by the parent's rotation
  // change.
  ignoresSystemRotation = true;
}

PSParticle3DModelRender* PSParticle3DModelRender::make(const std::string& modelFile,
                                                       const std::string& textureFile)
{
  auto* render = new (std::nothrow) PSParticle3DModelRender(modelFile, textureFile);
  if (render != nullptr)
    render->deferRelease();
  return render;
}

PSParticle3DModelRender::~PSParticle3DModelRender()
{
  dropSprites();
}

void PSParticle3DModelRender::dropSprites()
{
  for (Sprite3D* sprite : sprites)
    sprite->dropReference();
  sprites.clear();
}

void PSParticle3DModelRender::reloadResources()
{
  dropSprites();
}

// The copy gets the file names and the base settings but no sprites; it fills its own pool at its
// first draw.
PSRender* PSParticle3DModelRender::clone()
{
  PSParticle3DModelRender* copy = make(modelFile, textureFile);
  if (copy != nullptr)
    copyInto(copy);
  return copy;
}

bool PSParticle3DModelRender::makeSprites(ParticleSystem3D& system, std::size_t wanted)
{
  // Taken before the loop, as it decides whether the model size has to be measured.
  const bool first = sprites.empty();
  while (sprites.size() < wanted)
  {
    Sprite3D* sprite = Sprite3D::makeFromFile(modelFile);
    // A model that cannot be made once will not be made for the next particle either.
    if (sprite == nullptr)
      break;
    sprite->assignTextureFile(textureFile);
    sprite->assignBlend(system.readBlend());
    sprite->enableFaceCulling(false);
    // The pool's own reference, given back in dropSprites.
    sprite->addReference();
    sprites.push_back(sprite);
  }
  if (sprites.empty())
    return false;
  if (first)
  {
    // Two opposite corners of the box give its extent on each axis. This is measured before the
    // sprite is first placed by a particle, so no particle's scale enters into it.
    Vector3F corners[8];
    sprites.front()->readWorldBox().readCorners(corners);
    modelSize =
        Vector3F(corners[3].x - corners[6].x, corners[3].y - corners[6].y, corners[3].z - corners[6].z);
  }
  return true;
}

void PSParticle3DModelRender::drawParticles(Renderer* renderer, const Matrix4F& transform,
                                            ParticleSystem3D* system)
{
  if (!isRendering || system == nullptr)
    return;
  // Sprites for the particles drawn now, up to what the store can hold and the frame's bound.
  const std::size_t most = std::min<std::size_t>(PSParticleSystem3D::readStoredQuota(system), maxSprites);
  const std::size_t live = system->readParticleStore().liveCount();
  // Logged once, and only when the frame bound is what cuts the number, not when the technique's
  // own quota does.
  if (live > most && most == maxSprites && !overBudgetLogged)
  {
    engineutil::logDataRefusal("PSParticle3DModelRender: %zu live particles exceed %zu models a frame; the "
                               "first %zu are drawn",
                               live, maxSprites, most);
    overBudgetLogged = true;
  }
  // At least one sprite is asked for while the pool is empty, even with no particle alive, so a
  // model that can't be loaded shows up at the first draw.
  const std::size_t wanted = std::max<std::size_t>(std::min(live, most), sprites.empty() ? 1 : 0);
  if (sprites.size() < wanted && !makeSprites(*system, wanted))
  {
    // Switches the renderer off, so a model that fails to load isn't tried again each frame.
    isRendering = false;
    return;
  }
  Rotation4F systemRotation;
  transform.splitTransform(nullptr, &systemRotation, nullptr);
  std::size_t j = 0;
  for (const Particle3D* particle : system->readParticleStore().readLive())
  {
    // More live particles than sprites (the quota grew, or some sprites could not be made): the
    // extra particles are not drawn.
    if (j >= sprites.size())
      break;
    Sprite3D* sprite = sprites[j++];
    // The system's turn comes first and the particle's own is multiplied onto it. Only the
    // rotation of the transform is used; its scale and translation are ignored.
    Rotation4F turn = systemRotation;
    turn.postMultiply(particle->orientation);
    Matrix4F placement;
    Matrix4F::buildFromRotation(turn, placement);
    placement.applyScale(modelRenderScale(particle->width, modelSize.x),
                         modelRenderScale(particle->height, modelSize.y),
                         modelRenderScale(particle->depth, modelSize.z));
    // Written after the scale and straight into the translation cells, so the particle position is
    // taken as it stands and is neither scaled nor rotated.
    placement.m[12] = particle->position.x;
    placement.m[13] = particle->position.y;
    placement.m[14] = particle->position.z;
    if (sprite->readCameraMask() != system->readCameraMask())
      sprite->assignCameraMask(system->readCameraMask(), true);
    const Vector4F& colour = particle->colour;
    sprite->assignColour(
        ByteRGB{modelRenderByte(colour.x), modelRenderByte(colour.y), modelRenderByte(colour.z)});
    sprite->assignOpacity(modelRenderByte(colour.w));
    // Both change flags are passed because a sprite may stand for a different particle than it did
    // last frame. Sprites past the last live particle are not traversed and so not drawn.
    sprite->traverse(renderer, placement, Node::kTransformChanged | Node::kContentChanged);
  }
}

} // namespace engine
