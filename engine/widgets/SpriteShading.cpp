/*
 * Chooses among four fragment sources by two questions, grey or colour and alpha companion or
 * none, and pairs the result with one shared vertex source.
 */
#include "engine/widgets/SpriteShading.h"

#include "engine/render/Texture2D.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/scene/Sprite.h"

namespace engine::ui
{

const char* shadingFragment(const Texture2D* texture, bool grey)
{
  namespace shaders = backend::shaders;
  // A null texture counts as having no companion, so a plain program is still returned.
  const bool companion = texture != nullptr && texture->hasAlphaCompanion();
  if (grey)
    return companion ? shaders::alphaCompanionGrayFragment : shaders::grayFragment;
  return companion ? shaders::alphaCompanionFragment : shaders::textureColourFragment;
}

void shadeSprite(Sprite* sprite, bool grey)
{
  if (sprite == nullptr)
    return;
  sprite->assignShaderSources(backend::shaders::textureColourVertex,
                              shadingFragment(sprite->readTexture(), grey));
}

} // namespace engine::ui
