// Builds the observers of a technique from the "observer" objects of a particle script: the
// observer of the type word, the properties every observer shares (enabled state, observed particle
// type, interval, stop after the first event) and each kind's thresholds; the handlers in the body
// go to the event-handler translator through the translate manager.
#pragma once

#include "engine/particles/script/PSPartTranslator.h"

#include <cstdint>

namespace engine
{

class PSObserver;

class PSObserverTranslator : public PSPartTranslator
{
public:
  PSObserverTranslator();

  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

private:
  bool translateCommonProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property) override;

  PSObserver* observer = nullptr;
};

// The kinds without properties of their own.
class PSOnClearObserverTranslator : public PSScriptTranslator
{
};
class PSOnCollisionObserverTranslator : public PSScriptTranslator
{
};
class PSOnEmissionObserverTranslator : public PSScriptTranslator
{
};
class PSOnExpireObserverTranslator : public PSScriptTranslator
{
};
class PSOnQuotaObserverTranslator : public PSScriptTranslator
{
};

class PSOnCountObserverTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSOnEventFlagObserverTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSOnPositionObserverTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSOnRandomObserverTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSOnTimeObserverTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSOnVelocityObserverTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
