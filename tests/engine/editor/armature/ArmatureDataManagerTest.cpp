// The armature data store: records kept by name with a record per file, files read once until
// unloaded, and unloading by name.
#include "engine/editor/armature/ArmatureDataManager.h"

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{

using namespace editor;

// The platform file service, counting whole-file reads per path.
class CountingFiles : public engine::FileUtilsApple
{
public:
  // The map is a function-local static shared by all instances, so the counts outlive the service
  // object when it is destroyed and made again. SetUp has to clear it, or reads from one test
  // would count in the next.
  static std::map<std::string, int>& reads()
  {
    static std::map<std::string, int> counts;
    return counts;
  }
  static std::unique_ptr<engine::FileUtils> makeCounting() { return std::make_unique<CountingFiles>(); }

  std::string getStringFromFile(const std::string& name) const override
  {
    // Indexing creates a missing entry at zero, so the first read of a path gives 1. The count
    // goes up before the real read, so a read that fails is counted too. The key is the path
    // exactly as passed.
    ++reads()[name];
    return FileUtilsApple::getStringFromFile(name);
  }
};

class ArmatureDataManagerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    manager = ArmatureDataManager::singleton();
    ASSERT_NE(manager, nullptr);
    // The current shared service is dropped and the maker replaced before a test loads anything,
    // so the store's reads go through CountingFiles.
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(&CountingFiles::makeCounting);
    CountingFiles::reads().clear();
  }
  void TearDown() override
  {
    // The store is a singleton that outlives the fixture. Emptying its maps does not make it
    // forget which files were read, so paths used by a test are unloaded by name first. A test may
    // already have unloaded some of them, so a second unload has to be harmless.
    for (const std::string& path : usedPaths)
      manager->unloadFile(path);
    manager->prepare();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  std::string dataFile(const std::string& name)
  {
    // An empty JSON object describes no armature, so whatever a test finds in the store was put
    // there by the test itself.
    const std::string path = folder.writeFile(name, "{}");
    usedPaths.push_back(path);
    return path;
  }

  // The caller owns the one reference a new record starts with, and drops it after handing the
  // record to the store.
  ArmatureData* armatureNamed(const std::string& name)
  {
    auto* data = new ArmatureData();
    data->name = name;
    return data;
  }

  ArmatureDataManager* manager = nullptr;
  testsupport::TempFolder folder{"armature-store"};
  std::vector<std::string> usedPaths;
};

TEST_F(ArmatureDataManagerTest, AFileIsReadOnceUntilItIsUnloaded)
{
  const std::string path = dataFile("knight.json");
  manager->loadFile(path);
  manager->loadFile(path);
  EXPECT_EQ(CountingFiles::reads()[path], 1);
  EXPECT_TRUE(manager->autoLoadsSpriteSheets());

  // Unloading also forgets that the path was read, so the next load goes back to the disk and the
  // count moves from 1 to 2.
  manager->unloadFile(path);
  manager->loadFile(path);
  EXPECT_EQ(CountingFiles::reads()[path], 2);

  // Emptying the maps keeps the list of files read: the file is not read again.
  manager->prepare();
  manager->loadFile(path);
  EXPECT_EQ(CountingFiles::reads()[path], 2);
}

TEST_F(ArmatureDataManagerTest, UnloadingRemovesWhatTheFileAddedByName)
{
  const std::string path = dataFile("horse.json");
  manager->loadFile(path);
  ArmatureData* armature = armatureNamed("horse");
  // The count goes 1 at creation, 2 here, 3 once the store adds its own, 2 after the creator's
  // drop, and 1 after the unload.
  armature->addReference(); // watched after the store lets it go
  manager->addArmature("horse", armature, path);
  armature->dropReference();
  auto* animation = new AnimationData();
  manager->addAnimation("horse", animation, path);
  animation->dropReference();
  auto* texture = new TextureData();
  manager->addTexture("horse_leg", texture, path);
  texture->dropReference();

  EXPECT_EQ(manager->findArmature("horse"), armature);
  EXPECT_EQ(manager->findAnimation("horse"), animation);
  EXPECT_EQ(manager->findTexture("horse_leg"), texture);
  EXPECT_EQ(manager->fileRecord(path).armatureNames, std::vector<std::string>{"horse"});
  EXPECT_EQ(manager->fileRecord(path).textureNames, std::vector<std::string>{"horse_leg"});

  manager->unloadFile(path);
  EXPECT_EQ(manager->findArmature("horse"), nullptr);
  EXPECT_EQ(manager->findAnimation("horse"), nullptr);
  EXPECT_EQ(manager->findTexture("horse_leg"), nullptr);
  // Asking for the record of an unloaded path still works and gives empty lists.
  EXPECT_TRUE(manager->fileRecord(path).armatureNames.empty());
  // The armature survives its removal while someone else holds it.
  EXPECT_EQ(armature->readReferenceCount(), 1u);
  armature->dropReference();
}

TEST_F(ArmatureDataManagerTest, UnloadingAFileNeverLoadedChangesNothing)
{
  ArmatureData* armature = armatureNamed("archer");
  // The path is just a key for the record here; no such file is written.
  manager->addArmature("archer", armature, "archer.json");
  armature->dropReference();
  usedPaths.push_back("archer.json");

  manager->unloadFile("never-loaded.json");
  EXPECT_EQ(manager->findArmature("archer"), armature);
}

TEST_F(ArmatureDataManagerTest, TwoFilesOfOneNameShareItAndEitherUnloadRemovesIt)
{
  ArmatureData* first = armatureNamed("flag");
  manager->addArmature("flag", first, "a.json");
  first->dropReference();
  ArmatureData* second = armatureNamed("flag");
  manager->addArmature("flag", second, "b.json");
  second->dropReference();
  usedPaths = {"a.json", "b.json"};
  // The later record replaces the earlier one under the shared name, while the name stays listed
  // for both files.
  EXPECT_EQ(manager->findArmature("flag"), second);

  // Removal goes by name, not by which file supplied the current record: unloading a.json takes
  // out the armature that b.json added.
  manager->unloadFile("a.json");
  EXPECT_EQ(manager->findArmature("flag"), nullptr);
  EXPECT_EQ(manager->findArmature("nothing"), nullptr);
}

TEST_F(ArmatureDataManagerTest, AnEmptyPathHasARecordLikeAnyOther)
{
  ArmatureData* armature = armatureNamed("built_in");
  manager->addArmature("built_in", armature, "");
  armature->dropReference();
  usedPaths.push_back("");
  EXPECT_EQ(manager->fileRecord("").armatureNames, std::vector<std::string>{"built_in"});
  manager->unloadFile("");
  EXPECT_EQ(manager->findArmature("built_in"), nullptr);
}

} // namespace
