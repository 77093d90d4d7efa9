// Compiles an inline particle script into a fresh system and finds the parts the translators
// made, for the translator tests.
#pragma once

#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSTranslateManager.h"
#include "engine/runtime/memory/Ref.h"

#include "tests/engine/particles/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace pscripttest
{

class ScriptEffectRig : public ::testing::Test
{
protected:
  void TearDown() override
  {
    if (system != nullptr)
      system->dropReference();
    system = nullptr;
  }

  // Compiles "system s { technique t { <body> } }" and translates it into a fresh system; returns
  // the technique (null when none was made).
  engine::PSParticleSystem3D* translateTechnique(const std::string& body)
  {
    if (system != nullptr)
      system->dropReference();
    const std::string text = "system s\n{\n technique t\n {\n" + body + "\n }\n}\n";
    engine::PSAbstractNodeList* nodes = compileText(compiler, text, "fx" + std::to_string(count++) + ".pu");
    EXPECT_NE(nodes, nullptr) << text;
    system = engine::PSParticleSystem3D::make();
    system->addReference();
    if (nodes != nullptr)
      engine::PSTranslateManager::shared()->translateParticleSystem(system, *nodes);
    if (system->readChildren().empty())
      return nullptr;
    return dynamic_cast<engine::PSParticleSystem3D*>(*system->readChildren().begin());
  }

  engine::DeferredReleasePool pool{"script effect rig"};
  engine::PSScriptCompiler compiler;
  engine::PSParticleSystem3D* system = nullptr;
  int count = 0;
};

} // namespace pscripttest
