// Builds the emitters of a technique from the "emitter" objects of a particle script: the emitter
// of the object's type word, the properties every emitter shares, and the properties of each shape
// kind through that kind's translator.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class PSEmitter;

class PSEmitterTranslator : public PSScriptTranslator
{
public:
  PSEmitterTranslator();
  ~PSEmitterTranslator() override;

  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  // The kind translator of a type word (exact text), or null.
  PSScriptTranslator* findKindTranslator(const std::string& type) const;
  PSEmitter* readLastEmitter() const { return emitter; }

private:
  // True when the property is one every emitter shares (read or not).
  bool translateCommonProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property);

  PSEmitter* emitter = nullptr;
  std::vector<std::pair<std::string, std::unique_ptr<PSScriptTranslator>>> kinds;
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
