// Kind translators of the mesh-surface emitter (mesh name, distribution, scale) and of the slave
// emitter (master technique and emitter names).
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

class PSMeshSurfaceEmitterTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSSlaveEmitterTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
