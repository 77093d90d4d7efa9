// Builds the event handlers of an observer from the "handler" objects in its body: the handler of
// the type word, attached to the observer in script order, and each kind's properties. Handlers
// share no properties; named parts they act on are only stored here and looked up when they run.
#pragma once

#include "engine/particles/script/PSPartTranslator.h"

namespace engine
{

class PSEventHandler;

class PSEventHandlerTranslator : public PSPartTranslator
{
public:
  PSEventHandlerTranslator();

  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

private:
  bool translateCommonProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property) override;

  PSEventHandler* handler = nullptr;
};

class PSDoAffectorEventHandlerTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSDoEnableComponentEventHandlerTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSDoExpireEventHandlerTranslator : public PSScriptTranslator
{
};

class PSDoFreezeEventHandlerTranslator : public PSScriptTranslator
{
};

class PSDoPlacementParticleEventHandlerTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSDoScaleEventHandlerTranslator : public PSScriptTranslator
{
public:
  bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

class PSDoStopSystemEventHandlerTranslator : public PSScriptTranslator
{
};

} // namespace engine
