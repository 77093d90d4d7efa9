// Owns one translator per kind of object that may stand at the top of a particle script or
// directly inside a system, technique or observer, and picks the translator of an object node by
// its keyword and its parent's keyword.
#pragma once

#include "engine/particles/script/PSAbstractNode.h"
#include "engine/particles/script/PSScriptTranslator.h"

#include <array>
#include <memory>
#include <optional>

namespace engine
{

class PSMaterialStore;
class PSMaterialTranslator;
class PSParticleSystem3D;
class PSParticleSystem3DTranslator;

// The translators the manager holds, in the order it builds them.
enum class PSTranslatorRole
{
  System,
  Technique,
  Renderer,
  Emitter,
  Affector,
  Material,
  EventHandler,
  Observer,
  Behaviour,
};

class PSTranslateManager
{
public:
  static constexpr std::size_t roleCount = 9;

  PSTranslateManager();
  PSTranslateManager(const PSTranslateManager&) = delete;
  PSTranslateManager& operator=(const PSTranslateManager&) = delete;
  virtual ~PSTranslateManager();

  // The process-wide manager, built on first use and destroyed at program exit.
  static PSTranslateManager* shared();

  // The translator of an object node, or null for any other node, an unlisted keyword, a required
  // parent keyword that does not match, or a kind whose translator the manager does not hold.
  virtual PSScriptTranslator* findTranslator(const PSAbstractNode* node) const;
  // Which translator the dispatch table gives the node, whether or not the manager holds one.
  static std::optional<PSTranslatorRole> findTranslatorRole(const PSAbstractNode* node);

  // Installs the translator of one kind and hands back the one it replaces. The manager builds the
  // translators of the kinds this library defines; the others are installed by the code that
  // defines them.
  std::unique_ptr<PSScriptTranslator> assignTranslator(PSTranslatorRole role,
                                                       std::unique_ptr<PSScriptTranslator> translator);
  PSScriptTranslator* readTranslator(PSTranslatorRole role) const;

  // Offers every top-level node of a particle script, in order, to the system translator bound to
  // the system, whatever the node's keyword.
  void translateParticleSystem(PSParticleSystem3D* system, PSAbstractNodeList& nodes);
  // Offers every top-level node of a material file, in order, to the material translator bound to
  // the cache.
  void translateMaterials(PSMaterialStore* store, PSAbstractNodeList& nodes);

private:
  std::array<std::unique_ptr<PSScriptTranslator>, roleCount> translators;
  PSParticleSystem3DTranslator* systemTranslator = nullptr;
  PSMaterialTranslator* materialTranslator = nullptr;
};

} // namespace engine
