// Builds the affectors of a technique from the "affector" objects of a particle script: the
// affector of the type word, the properties every affector shares, and each kind's properties and
// attribute objects through that kind's translator.
#pragma once

#include "engine/particles/script/PSPartTranslator.h"

namespace engine
{

class PSAffector;

class PSAffectorTranslator : public PSPartTranslator
{
public:
  PSAffectorTranslator();

  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

private:
  bool translateCommonProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property) override;

  PSAffector* affector = nullptr;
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
