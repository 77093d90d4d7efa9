// Kind translators of the collider affectors: the rows every collider shares, and the box, sphere
// and plane colliders that fall back on them, and the inter-particle collider, which does not.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

// Registered under "Dummy02", which makes no affector.
class PSBaseColliderTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSBoxColliderTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSSphereColliderTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSPlaneColliderTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSInterParticleColliderTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
