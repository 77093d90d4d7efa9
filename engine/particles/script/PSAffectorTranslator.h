// Builds the affectors of a technique from the "affector" objects of a particle script: the
// affector of the type word, the properties every affector shares, and each kind's properties and
// attribute objects through that kind's translator.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class PSAffector;

class PSAffectorTranslator : public PSScriptTranslator
{
public:
  PSAffectorTranslator();
  ~PSAffectorTranslator() override;

  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  // The kind translator of a type word (exact text), or null.
  PSScriptTranslator* findKindTranslator(const std::string& type) const;

private:
  // True when the property is one every affector shares (read or not).
  bool translateCommonProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property);

  PSAffector* affector = nullptr;
  std::vector<std::pair<std::string, std::unique_ptr<PSScriptTranslator>>> kinds;
};

class PSAlignAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSColorAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSGeometryRotatorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
  bool acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSScaleAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
  bool acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSTextureAnimatorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSTextureRotatorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
  bool acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
