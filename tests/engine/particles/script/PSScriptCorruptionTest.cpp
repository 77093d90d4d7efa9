// Particle scripts and material files cut short and mutated: each is refused with a located
// message or compiled into a consistent tree that compiles the same again and translates into a
// particle system and a material cache; nothing crashes, hangs or recurses without bound.
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/particles/script/PSTranslateManager.h"
#include "tests/engine/particles/script/ScriptTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{

std::string readScriptFixture(const std::string& name)
{
  return testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/particles/scripts/" + name);
}

// Every node's parent is the node that holds it.
bool treeIsConsistent(const engine::PSAbstractNodeList& nodes, const engine::PSAbstractNode* parent)
{
  for (const auto& node : nodes)
  {
    if (node == nullptr || node->parent != parent)
      return false;
    if (const auto* object = engine::asObjectNode(node.get()))
    {
      if (!treeIsConsistent(object->values, object) || !treeIsConsistent(object->children, object))
        return false;
    }
    else if (const auto* property = engine::asPropertyNode(node.get()))
    {
      if (!treeIsConsistent(property->values, property))
        return false;
    }
    else if (engine::asAtomNode(node.get()) == nullptr)
    {
      return false;
    }
  }
  return true;
}

std::string mutate(const std::string& source, std::mt19937& random)
{
  static const char special[] = {'{',  '}', '"', '\\', '/',  '*',    '\n',
                                 '\r', ':', '$', ' ',  '\0', '\x7f', '\xff'};
  std::string text = source;
  const auto at = [&](std::size_t size) { return size == 0 ? 0 : random() % size; };
  switch (random() % 5)
  {
  case 0: // bit flips
    for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n && !text.empty(); ++i)
      text[at(text.size())] ^= static_cast<char>(1u << (random() % 8));
    break;
  case 1: // the script's own punctuation in odd places
    for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n && !text.empty(); ++i)
      text[at(text.size())] = special[random() % sizeof(special)];
    break;
  case 2: // a slice removed
  {
    const std::size_t from = at(text.size());
    text.erase(from, at(text.size() - from + 1));
    break;
  }
  case 3: // a slice repeated
  {
    const std::size_t from = at(text.size());
    const std::string slice = text.substr(from, at(text.size() - from + 1));
    text.insert(at(text.size() + 1), slice + slice);
    break;
  }
  default: // nesting deepened, sometimes past the limit
  {
    std::string deeper;
    for (std::size_t i = 0, n = 60 + random() % 120; i < n; ++i)
      deeper += (random() % 2 == 0) ? "o x\n{\n" : "technique t {\n";
    text.insert(at(text.size() + 1), deeper);
    break;
  }
  }
  return text;
}

class PSScriptCorruption : public ::testing::Test
{
protected:
  // Compiles and translates one input; counts refusals.
  void tryInput(const std::string& text, const std::string& what)
  {
    engine::PSScriptCompiler compiler;
    engine::ScannedTokenList tokens;
    engine::ScriptScanner::scanText(text, "mutant.pu", tokens);
    engine::ParsedNodeList parsed;
    if (!engine::ScriptParser::parse(parsed, tokens))
    {
      ++refused;
      return;
    }
    if (!compiler.compileParsedNodes(parsed, "a.pu"))
      return;
    bool firstTime = false;
    engine::PSAbstractNodeList* nodes = compiler.compileFile("a.pu", firstTime);
    ASSERT_NE(nodes, nullptr) << what;
    ASSERT_TRUE(treeIsConsistent(*nodes, nullptr)) << what;
    ASSERT_TRUE(compiler.compileParsedNodes(parsed, "b.pu"));
    engine::PSAbstractNodeList* again = compiler.compileFile("b.pu", firstTime);
    ASSERT_EQ(pscripttest::dumpCompiled(*again), pscripttest::dumpCompiled(*nodes)) << what;

    engine::PSMaterialStore store;
    engine::PSTranslateManager::shared()->translateMaterials(&store, *nodes);
    engine::PSParticleSystem3D* system = engine::PSParticleSystem3D::make();
    engine::PSTranslateManager::shared()->translateParticleSystem(system, *nodes);
    runBriefly(system);
    pool.drain();
  }

  // Runs the translated emitters and affectors for a few frames, so that whatever values reached
  // them are used. Quotas are checked first: the technique fills its stores up to them at once.
  static void runBriefly(engine::PSParticleSystem3D* system)
  {
    for (engine::Node* child : system->readChildren())
    {
      const auto* technique = dynamic_cast<engine::PSParticleSystem3D*>(child);
      if (technique == nullptr || technique->readParticleQuota() > 1000 ||
          technique->readEmitterQuota() > 1000 || technique->readSystemQuota() > 1000)
        return;
    }
    system->startSystem();
    for (int frame = 0; frame < 2; ++frame)
    {
      system->stepFrame(0.1f);
      for (engine::Node* child : system->readChildren())
        child->stepFrame(0.1f);
    }
    system->stopSystem();
  }

  void run(const std::string& fixture)
  {
    const std::string source = readScriptFixture(fixture);
    ASSERT_FALSE(source.empty()) << fixture;
    refused = 0;
    ::testing::internal::CaptureStdout();
    for (std::size_t length = 0; length <= source.size(); ++length)
      tryInput(source.substr(0, length), fixture + " cut at " + std::to_string(length));
    std::mt19937 random(20261215);
    for (int i = 0; i < 1000; ++i)
      tryInput(mutate(source, random), fixture + " mutation " + std::to_string(i));
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_GT(refused, 0) << "some mutations nest past the limit";
    std::size_t messages = 0;
    for (std::size_t at = out.find("nests deeper than"); at != std::string::npos;
         at = out.find("nests deeper than", at + 1))
      ++messages;
    EXPECT_EQ(messages, refused) << "each refusal says where";
  }

  engine::DeferredReleasePool pool{"script corruption test"};
  std::size_t refused = 0;
};

TEST_F(PSScriptCorruption, ParticleScripts)
{
  run("fire.pu");
}

TEST_F(PSScriptCorruption, EffectsWithEveryEmitterShapeAndAppearanceAffector)
{
  run("effects.pu");
}

TEST_F(PSScriptCorruption, EffectsWithForcesCollidersObserversAndSlaves)
{
  run("motion.pu");
}

TEST_F(PSScriptCorruption, MaterialFiles)
{
  run("fire.material");
}

} // namespace
