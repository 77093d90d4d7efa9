// Particle scripts and material files cut short and mutated: each is refused with a located
// message or compiled into a consistent tree that compiles the same again and translates into a
// particle system and a material cache, which runs and draws; nothing crashes, hangs or recurses
// without bound. Hand-made hostile forms of each script set its counts and quotas to 0, -1 and their
// maximum, draw it with every renderer at the largest quota, and make its techniques emit each
// other (cycles included) and follow each other as slaves.
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/particles/script/PSTranslateManager.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/script/ScriptTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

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

// The names that follow the keyword ("technique", "emitter") in the script, in order.
std::vector<std::string> namesAfter(const std::string& text, const std::string& keyword)
{
  std::vector<std::string> names;
  const std::regex pattern("\\b" + keyword + "\\s+([A-Za-z_][A-Za-z0-9_]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].str());
  return names;
}

// The text with line inserted after the opening brace of the first object that starts with the
// keyword and name; unchanged when there is none.
std::string insertInto(const std::string& text, const std::string& keyword, const std::string& line)
{
  const std::size_t at = text.find(keyword);
  const std::size_t brace = at == std::string::npos ? std::string::npos : text.find('{', at);
  if (brace == std::string::npos)
    return text;
  std::string out = text;
  out.insert(brace + 1, "\n" + line + "\n");
  return out;
}

// Every occurrence of the property's value replaced by value; the property added to the first
// technique when the script has none.
std::string withCount(const std::string& text, const std::string& property, const std::string& value)
{
  const std::regex pattern("\\b" + property + "[ \\t]+[^\\n}]*");
  if (std::regex_search(text, pattern))
    return std::regex_replace(text, pattern, property + " " + value);
  return insertInto(text, "technique", property + " " + value);
}

// The script's hand-made hostile forms, each with what it is.
std::vector<std::pair<std::string, std::string>> hostileForms(const std::string& source)
{
  std::vector<std::pair<std::string, std::string>> forms;
  for (const char* property : {"visual_particle_quota", "emitted_emitter_quota", "emitted_technique_quota",
                               "max_elements", "ribbontrail_length"})
    for (const char* value : {"0", "-1", "4294967295"})
      forms.emplace_back(withCount(source, property, value), std::string(property) + " " + value);
  for (const char* kind : {"Box", "Sphere", "Beam", "RibbonTrail", "Billboard"})
  {
    std::string drawn =
        std::regex_replace(source, std::regex("renderer[ \\t]+[A-Za-z]+"), "renderer " + std::string(kind));
    if (drawn.find("renderer") == std::string::npos)
      drawn = insertInto(drawn, "technique", "renderer " + std::string(kind) + "\n{\n}");
    forms.emplace_back(withCount(drawn, "visual_particle_quota", "4294967295"),
                       std::string("renderer ") + kind + " at the largest quota");
  }
  const std::vector<std::string> techniques = namesAfter(source, "technique");
  for (const std::string& from : techniques)
    for (const std::string& to : techniques)
    {
      const std::string emitting =
          "emitter Point\n{\n emission_rate 30\n emits technique_particle " + to + "\n}";
      forms.emplace_back(insertInto(source, "technique " + from, emitting), from + " emits " + to);
      const std::string slave = "emitter Slave\n{\n master_technique_name " + to + "\n}";
      forms.emplace_back(insertInto(source, "technique " + from, slave), from + " follows " + to);
    }
  return forms;
}

class PSScriptCorruption : public particletest::ParticleDirectorFixture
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
    // A script whose techniques emit each other without end is refused when a system is made
    // from its file; its runtime bounds have tests of their own.
    if (!system->describeEmissionCycle().empty())
      ++cycles;
    else
      runBriefly(system);
    pool->drain();
  }

  // Runs the translated emitters and affectors for a few frames, so that whatever values reached
  // them are used, and draws the result. Stores hold at most their cap whatever the quota.
  void runBriefly(engine::PSParticleSystem3D* system)
  {
    // The ribbon trail renderer needs its technique's system under a parent.
    engine::Node* scene = engine::Node::make();
    scene->attachChild(system);
    system->startSystem();
    for (int frame = 0; frame < 2; ++frame)
    {
      system->stepFrame(0.1f);
      for (engine::Node* child : system->readChildren())
        child->stepFrame(0.1f);
    }
    if (system->countLiveParticles() > 0)
      ++drawn;
    engine::Renderer* renderer = engine::Director::singleton()->readRenderer();
    scene->traverse(renderer, engine::Matrix4F(), engine::Node::kTransformChanged);
    renderer->drawQueuedCommands();
    system->stopSystem();
    // The renderers' prepared parts go before the nodes they hang from.
    for (engine::Node* child : system->readChildren())
      if (auto* technique = dynamic_cast<engine::PSParticleSystem3D*>(child))
        technique->unprepareSystem();
    scene->detachAllChildrenAndCleanup();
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
    for (const auto& [text, what] : hostileForms(source))
      tryInput(text, fixture + ": " + what);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_GT(refused, 0) << "some mutations nest past the limit";
    std::size_t messages = 0;
    for (std::size_t at = out.find("nests deeper than"); at != std::string::npos;
         at = out.find("nests deeper than", at + 1))
      ++messages;
    EXPECT_EQ(messages, refused) << "each refusal says where";
    if (fixture.ends_with(".pu"))
    {
      EXPECT_GT(cycles, 0u) << "some forms make techniques emit each other";
      EXPECT_GT(drawn, 0u) << "forms that run are drawn";
    }
  }

  std::size_t refused = 0;
  std::size_t cycles = 0;
  std::size_t drawn = 0;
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
