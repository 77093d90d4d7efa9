// Kind translators of the affectors that move particles by rules: the line jitter, the particle
// and path followers, the randomiser, flock centering, collision avoidance and velocity matching.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

class PSLineAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSParticleFollowerTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSPathFollowerTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSRandomiserTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

// Flock centering has no properties of its own.
class PSFlockCenteringAffectorTranslator : public PSScriptTranslator
{
};

class PSCollisionAvoidanceAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSVelocityMatchingAffectorTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
