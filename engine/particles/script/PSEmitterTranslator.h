// Builds the emitters of a technique from the "emitter" objects of a particle script: the emitter
// of the object's type word, the properties every emitter shares, and the properties of each shape
// kind through that kind's translator.
#pragma once

#include "engine/particles/script/PSPartTranslator.h"

namespace engine
{

class PSEmitter;

class PSEmitterTranslator : public PSPartTranslator
{
public:
  PSEmitterTranslator();

  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  PSEmitter* readLastEmitter() const { return emitter; }

private:
  bool translateCommonProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property) override;
  // The quantities every emitter takes as a number or an attribute object; "camera_dependency" is
  // taken and ignored.
  bool translateCommonObject(PSScriptCompiler* compiler, PSObjectAbstractNode* object) override;

  PSEmitter* emitter = nullptr;
};

class PSBoxEmitterTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSCircleEmitterTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSLineEmitterTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSPointEmitterTranslator : public PSScriptTranslator
{
};

class PSPositionEmitterTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSSphereSurfaceEmitterTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
