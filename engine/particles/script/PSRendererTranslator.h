// Builds the renderer of a technique from the "renderer" object of a particle script: the renderer
// of the type word, the texture of the technique's material (from the "textures" folder beside the
// script's folder), the type's properties, and the material's depth and blend settings.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

#include <string>

namespace engine
{

class PSRender;
class PSBeamRender;
class PSParticle3DQuadRender;
class PSRibbonTrailRender;
struct PSPropertyReader;

class PSRendererTranslator : public PSScriptTranslator
{
public:
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  // "textures/" in the folder that holds the script's folder; just "textures/" without folders.
  static std::string textureFolderOf(const std::string& scriptPath);

private:
  // Each: a property whose check or read fails, or whose word is not listed, is skipped.
  static void readBillboardProperty(const PSPropertyReader& read, PSParticle3DQuadRender& billboard);
  static void readBeamProperty(const PSPropertyReader& read, PSBeamRender& beam);
  static void readRibbonTrailProperty(const PSPropertyReader& read, PSRibbonTrailRender& ribbon);

  PSRender* render = nullptr;
};

} // namespace engine
