// Kind translators of the affectors that change particle velocities: the shared force rows, the
// linear and sine forces that fall back on them, the noise force field, gravity, jets, vortices
// and velocity scaling.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

// The rows the linear and sine forces share; registered under "Dummy01", which makes no affector.
class PSBaseForceAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSLinearForceAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSSineForceAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSForceFieldAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSGravityAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSJetAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
  bool acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSVortexAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
  bool acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSScaleVelocityAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
  bool acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
