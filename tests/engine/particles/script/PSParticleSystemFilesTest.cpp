// Script particle systems made from files: the script's systems and techniques, the materials
// folder beside the script's folder walked once per process, an explicit material file instead of
// the walk, and a missing script giving no system.
#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/support/ScopedFileService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class PSParticleSystemFiles : public ::testing::Test
{
protected:
  testsupport::ScopedFileService fileService;

  static std::string materialText(const std::string& name)
  {
    return "material " + name + "\n{\n technique\n {\n  pass\n  {\n  }\n }\n}\n";
  }

  static engine::PSMaterial* material(const std::string& name)
  {
    return engine::PSMaterialStore::shared()->findMaterial(name);
  }

  engine::DeferredReleasePool pool{"script files test"};
  testsupport::TempFolder folder{"psfiles"};
};

const char* const twoTechniques = "system embers\n{\n technique glow\n {\n  visual_particle_quota 30\n }\n"
                                  " technique ash\n {\n }\n}\n";

TEST_F(PSParticleSystemFiles, AScriptGivesAStoppedSystemWithItsTechniquesAsChildren)
{
  const std::string script = folder.writeFile("x/scripts/embers.pu", twoTechniques);
  engine::PSParticleSystem3D* system = engine::PSParticleSystem3D::make(script);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->readName(), "embers");
  ASSERT_EQ(system->readChildren().size(), 2u);
  EXPECT_EQ(system->readChildren()[0]->readName(), "glow");
  EXPECT_EQ(system->readChildren()[1]->readName(), "ash");
  EXPECT_EQ(system->readRunState(), engine::ParticleSystem3D::State::Stopped);
  EXPECT_EQ(system->countLiveParticles(), 0);
}

TEST_F(PSParticleSystemFiles, TheMaterialsFolderBesideTheScriptsFolderIsWalkedOnce)
{
  folder.writeFile("x/materials/deep/first.material", materialText("psfiles_first"));
  const std::string a = folder.writeFile("x/scripts/a.pu", twoTechniques);
  const std::string b = folder.writeFile("x/scripts/b.pu", twoTechniques);

  ASSERT_NE(engine::PSParticleSystem3D::make(a), nullptr);
  EXPECT_NE(material("psfiles_first"), nullptr);

  // A material added afterwards is not seen: the folder is remembered as loaded.
  folder.writeFile("x/materials/late.material", materialText("psfiles_late"));
  ASSERT_NE(engine::PSParticleSystem3D::make(b), nullptr);
  EXPECT_EQ(material("psfiles_late"), nullptr);
}

TEST_F(PSParticleSystemFiles, AMissingScriptGivesNoSystemAndAValidOneLaterStillLoadsItsMaterials)
{
  // A name the file service cannot find resolves to nothing, so the walk falls back to the relative
  // "materials" and the folder beside the scripts is not marked as loaded.
  engine::FileUtils::shared()->assignSearchDirectories({folder.path()});
  EXPECT_EQ(engine::PSParticleSystem3D::make("y/scripts/missing.pu"), nullptr);
  EXPECT_EQ(engine::PSParticleSystem3D::make(folder.writeFile("w/scripts/empty.pu", "// nothing\n")), nullptr);

  folder.writeFile("y/materials/y.material", materialText("psfiles_y"));
  folder.writeFile("y/scripts/ok.pu", twoTechniques);
  ASSERT_NE(engine::PSParticleSystem3D::make("y/scripts/ok.pu"), nullptr);
  EXPECT_NE(material("psfiles_y"), nullptr);
}

TEST_F(PSParticleSystemFiles, AnExplicitMaterialFileReplacesTheFolderWalk)
{
  folder.writeFile("z/materials/walked.material", materialText("psfiles_walked"));
  const std::string explicitFile = folder.writeFile("elsewhere/given.material", materialText("psfiles_given"));
  const std::string script = folder.writeFile("z/scripts/c.pu", twoTechniques);

  ASSERT_NE(engine::PSParticleSystem3D::make(script, explicitFile), nullptr);
  EXPECT_NE(material("psfiles_given"), nullptr);
  EXPECT_EQ(material("psfiles_walked"), nullptr);
  EXPECT_EQ(engine::PSParticleSystem3D::make(folder.path("z/scripts/none.pu"), explicitFile), nullptr);
}

} // namespace
