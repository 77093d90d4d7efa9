// Techniques that emit each other without end: a script whose techniques carry copies of
// themselves or of each other, or whose slave emitters lead back to their own technique, is refused
// with a line naming the techniques; a system put together without that check still runs bounded
// frames, and a chain of carried copies stays within one preparation's budget.
#include "engine/foundation/DataRefusalLog.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSTranslateManager.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"
#include "tests/engine/particles/script/ScriptTestSupport.h"
#include "tests/support/ScopedFileService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct CycleCase
{
  const char* what;
  const char* techniques;
  const char* cycle;
};

// Each technique's first emitter emits by rate; the others close a cycle.
const CycleCase cycleCases[] = {
    {"a technique that carries copies of itself",
     " technique a\n {\n  emitted_technique_quota 3\n  emitter Point\n  {\n   emission_rate 50\n"
     "   emits technique_particle a\n  }\n }\n",
     "'a' -> 'a'"},
    {"two techniques that carry copies of each other",
     " technique a\n {\n  emitted_technique_quota 3\n  emitter Point\n  {\n   emission_rate 50\n"
     "   emits technique_particle b\n  }\n }\n technique b\n {\n  emitted_technique_quota 3\n"
     "  emitter Point\n  {\n   emission_rate 50\n   emits technique_particle a\n  }\n }\n",
     "'a' -> 'b' -> 'a'"},
    {"a slave whose master is its own technique",
     " technique a\n {\n  visual_particle_quota 65536\n  emitter Point\n  {\n   emission_rate 50\n  }\n"
     "  emitter Slave s\n  {\n   master_technique_name a\n  }\n }\n",
     "'a' -> 'a'"},
    {"two slaves that master each other's technique",
     " technique a\n {\n  visual_particle_quota 65536\n  emitter Point\n  {\n   emission_rate 50\n  }\n"
     "  emitter Slave s\n  {\n   master_technique_name b\n  }\n }\n technique b\n {\n"
     "  visual_particle_quota 65536\n  emitter Slave s\n  {\n   master_technique_name a\n  }\n }\n",
     "'a' -> 'b' -> 'a'"},
};

std::string scriptOf(const std::string& techniques)
{
  return "system s\n{\n" + techniques + "}\n";
}

class PSEmissionCycles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    engine::engineutil::assignDataRefusalSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override
  {
    for (engine::PSParticleSystem3D* system : held)
      system->dropReference();
    engine::engineutil::assignDataRefusalSink({});
  }

  bool logged(const std::string& part) const
  {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  // The script translated straight into a system, without the check that refuses cycles: what a
  // system put together in code may hold.
  engine::PSParticleSystem3D* translated(const std::string& text)
  {
    engine::PSAbstractNodeList* nodes =
        pscripttest::compileText(compiler, text, "cycle" + std::to_string(held.size()) + ".pu");
    EXPECT_NE(nodes, nullptr) << text;
    engine::PSParticleSystem3D* system = engine::PSParticleSystem3D::make();
    system->addReference();
    held.push_back(system);
    if (nodes != nullptr)
      engine::PSTranslateManager::shared()->translateParticleSystem(system, *nodes);
    return system;
  }

  testsupport::ScopedFileService fileService;
  engine::DeferredReleasePool pool{"emission cycle test"};
  testsupport::TempFolder folder{"pscycles"};
  engine::PSScriptCompiler compiler;
  std::vector<engine::PSParticleSystem3D*> held;
  std::vector<std::string> lines;
};

TEST_F(PSEmissionCycles, ScriptsWithEmissionCyclesAreRefusedNamingTheTechniques)
{
  int n = 0;
  for (const CycleCase& c : cycleCases)
  {
    SCOPED_TRACE(c.what);
    lines.clear();
    const std::string file =
        folder.writeFile("scripts/cycle" + std::to_string(n++) + ".pu", scriptOf(c.techniques));
    EXPECT_EQ(engine::PSParticleSystem3D::make(file), nullptr);
    EXPECT_TRUE(logged(std::string("techniques emit each other without end: ") + c.cycle));
  }

  // Carrying another technique, or following another as a slave, is no cycle.
  lines.clear();
  const std::string fine = folder.writeFile(
      "scripts/fine.pu",
      scriptOf(" technique a\n {\n  emitter Point\n  {\n   emits technique_particle b\n  }\n }\n"
               " technique b\n {\n  emitter Point\n  {\n  }\n }\n"
               " technique c\n {\n  emitter Slave\n  {\n   master_technique_name b\n  }\n }\n"));
  engine::PSParticleSystem3D* system = engine::PSParticleSystem3D::make(fine);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->readChildren().size(), 3u);
  EXPECT_FALSE(logged("without end"));
}

TEST_F(PSEmissionCycles, CyclesPutTogetherWithoutTheCheckRunBoundedFrames)
{
  for (const CycleCase& c : cycleCases)
  {
    SCOPED_TRACE(c.what);
    lines.clear();
    engine::PSParticleSystem3D* system = translated(scriptOf(c.techniques));
    ASSERT_FALSE(system->describeEmissionCycle().empty());
    system->startSystem();
    for (int frame = 0; frame < 3; ++frame)
      scriptparticletest::stepFrameTree(system, 0.1f);
    EXPECT_TRUE(logged("nested")) << "the nesting bound stopped the cycle";
    system->stopSystem();
  }
}

TEST_F(PSEmissionCycles, AChainOfCarriedCopiesStaysWithinOnePreparationsBudget)
{
  // a carries 1000 copies of b, each of which would carry 1000 copies of c: a million techniques.
  engine::PSParticleSystem3D* system = translated(
      scriptOf(" technique a\n {\n  emitted_technique_quota 1000\n  emitter Point\n  {\n   emits "
               "technique_particle b\n"
               "  }\n }\n technique b\n {\n  visual_particle_quota 0\n  emitted_technique_quota 1000\n  "
               "emitter Point\n"
               "  {\n   emits technique_particle c\n  }\n }\n technique c\n {\n  visual_particle_quota 0\n"
               "  emitter Point\n  {\n  }\n }\n"));
  EXPECT_TRUE(system->describeEmissionCycle().empty());
  system->startSystem();
  scriptparticletest::stepFrameTree(system, 0.1f);
  EXPECT_TRUE(logged("technique copies in all its nested copies"));
  auto* a = dynamic_cast<engine::PSParticleSystem3D*>(system->readChildren()[0]);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->readSystemStores().count("b"), 1u);
  std::size_t copies =
      a->readSystemStores().at("b").liveCount() + a->readSystemStores().at("b").readSpare().size();
  EXPECT_GT(copies, 0u);
  EXPECT_LE(copies, engine::PSParticleSystem3D::maxStoredCopies);
  system->stopSystem();
}

} // namespace
