// Builds the renderer of a technique from the "renderer" object of a particle script: the renderer
// of the type word, the texture of the technique's material (from the "textures" folder beside the
// script's folder), the type's properties, and the material's depth and blend settings.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

#include <string>

namespace engine
{

class PSRender;
class PSParticle3DQuadRender;

class PSRendererTranslator : public PSScriptTranslator
{
public:
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  // "textures/" in the folder that holds the script's folder; just "textures/" without folders.
  static std::string textureFolderOf(const std::string& scriptPath);

private:
  void translateBillboardProperty(PSScriptCompiler* compiler, PSParticle3DQuadRender& billboard,
                                  PSPropertyAbstractNode& property);

  PSRender* render = nullptr;
};

} // namespace engine
