#include "EntityReadingSupport.h"

#include "game/components/BlueprintManager.h"
#include "game/state/EntityFactory.h"

#include <map>

namespace statetest
{
namespace
{

using namespace components;

// The value of a blueprint's component, or -1 when it has none of the type.
int valueOf(const Blueprint* blueprint, ComponentType type)
{
  const Component* component = blueprint == nullptr ? nullptr : blueprint->component(type);
  return component == nullptr ? -1 : static_cast<const TestComponent&>(*component).value();
}

int chainLength(const Blueprint* blueprint)
{
  int length = 0;
  for (; blueprint != nullptr; blueprint = blueprint->parent())
  {
    ++length;
  }
  return length;
}

// The test factories registered with an entity factory, as the composition root does with the real
// ones.
class BlueprintTest : public ::testing::Test
{
protected:
  BlueprintTest()
  {
    entityFactory.addFactory(position);
    entityFactory.addFactory(facing);
    entityFactory.addFactory(modelDraw);
  }

  LogLines log;
  ReadingFactory position{Position};
  ReadingFactory facing{Facing};
  ReadingFactory modelDraw{ModelDraw};
  state::EntityFactory entityFactory;
};

// Blueprints of the small mod tree under the fixtures.
class FixtureBlueprints : public BlueprintTest
{
protected:
  BundleScope bundle{std::string(TARVEL_FIXTURES_DIR) + "/blueprints"};
  BlueprintManager blueprints{entityFactory};
};

TEST_F(FixtureBlueprints, BaseSuppliesTheTypesTheBlueprintLacks)
{
  const Blueprint* derived = blueprints.getBlueprint("derived", true);
  ASSERT_NE(derived, nullptr);
  const Blueprint* base = blueprints.getBlueprint("base", true);
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(log.warnings().empty());

  EXPECT_EQ(derived->parent(), base);
  EXPECT_EQ(derived->name(), "derived");
  EXPECT_EQ(derived->named(), 1);
  EXPECT_EQ(derived->namedAncestor(), derived);
  // Its own facing wins over the base's; the position is a copy of the base's.
  EXPECT_EQ(valueOf(derived, Facing), 20);
  EXPECT_EQ(valueOf(derived, ModelDraw), 3);
  EXPECT_EQ(valueOf(derived, Position), 1);
  EXPECT_NE(derived->component(Position), base->component(Position));
  EXPECT_EQ(derived->components().size(), 3u);
  EXPECT_TRUE(derived->inheritedTypes().empty());

  EXPECT_EQ(valueOf(base, Facing), 2);
  EXPECT_EQ(base->parent(), nullptr);
  // The first name of a repeated child index stays; children are not inherited.
  EXPECT_EQ(base->children(), (Blueprint::ChildMap{{0, "crew"}, {1, "gun"}}));
  EXPECT_TRUE(derived->children().empty());
}

TEST_F(FixtureBlueprints, EachFileIsReadOnce)
{
  const Blueprint* first = blueprints.getBlueprint("base", true);
  EXPECT_EQ(position.built, 1);
  EXPECT_EQ(blueprints.getBlueprint("base", true), first);
  EXPECT_EQ(blueprints.getBlueprint("base", false), first);
  EXPECT_EQ(position.built, 1);
  EXPECT_EQ(log.count(), 0u);
}

TEST_F(FixtureBlueprints, BaseChainThatNamesItselfStopsAtDepthTen)
{
  for (const char* name : {"selfcycle", "ping"})
  {
    log.clear();
    const Blueprint* blueprint = blueprints.getBlueprint(name, true);
    ASSERT_NE(blueprint, nullptr) << name;
    EXPECT_EQ(log.errors(), std::vector<std::string>{"BlueprintManager: Reached recursion limit: 10"})
        << name;
    // Depth 9 found no base; each level above took the one below as its base.
    EXPECT_EQ(chainLength(blueprint), 10) << name;
    EXPECT_EQ(blueprint->name(), name);

    // The name is cached now: no more reading and no more messages.
    log.clear();
    EXPECT_NE(blueprints.getBlueprint(name, true), nullptr);
    EXPECT_EQ(log.count(), 0u) << name;
  }
  // Within the two-name cycle each level took the other name as its base.
  EXPECT_EQ(valueOf(blueprints.getBlueprint("ping", true), Position), 6);
  EXPECT_EQ(valueOf(blueprints.getBlueprint("selfcycle", true), ModelDraw), 5);
}

TEST_F(FixtureBlueprints, MissingBaseLeavesTheBlueprintWithoutOne)
{
  const Blueprint* orphan = blueprints.getBlueprint("orphan", true);
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->parent(), nullptr);
  EXPECT_EQ(valueOf(orphan, Position), 7);
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"BlueprintManager: cannot find data/blueprints/nosuch.json",
                                      "BlueprintManager: Needed a blueprint called 'nosuch'"}));
}

TEST_F(FixtureBlueprints, EmptyComponentsMakeAnEmptyBlueprint)
{
  const Blueprint* empty = blueprints.getBlueprint("empty", true);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->components().empty());
  ComponentSlots draft;
  draft.fillFromBlueprint(*empty);
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    EXPECT_EQ(draft[static_cast<ComponentType>(t)], nullptr);
  }
}

TEST_F(FixtureBlueprints, FileWithoutComponentsHasNoBaseFromTheFileReadBefore)
{
  // With its base cached, derived is the last entity object read, and it named a base.
  ASSERT_NE(blueprints.getBlueprint("base", true), nullptr);
  ASSERT_NE(blueprints.getBlueprint("derived", true), nullptr);
  const Blueprint* childrenOnly = blueprints.getBlueprint("childrenonly", true);
  ASSERT_NE(childrenOnly, nullptr);
  EXPECT_EQ(childrenOnly->parent(), nullptr);
  EXPECT_TRUE(childrenOnly->components().empty());
  EXPECT_EQ(childrenOnly->children(), (Blueprint::ChildMap{{0, "base"}}));
}

TEST_F(FixtureBlueprints, ChildrenTable)
{
  const Blueprint* blueprint = blueprints.getBlueprint("children", true);
  ASSERT_NE(blueprint, nullptr);
  // "x" reads as 0, which already has its name; "-1" is an index like any other; a number in place
  // of a name is skipped without shifting the entries after it.
  EXPECT_EQ(blueprint->children(), (Blueprint::ChildMap{{0, "a"}, {-1, "d"}, {2, "e"}, {5, "f"}}));
}

TEST_F(FixtureBlueprints, MalformedFilesFailAndStayFailed)
{
  const struct
  {
    const char* name;
    const char* path;
    const char* readerMessage;
  } cases[] = {
      {"badkey", "data/blueprints/badkey.json", "BlueprintFactory: Unrecognised key 'extra'"},
      // An object as a child's name would end the reader's turn inside the file's object.
      {"nestedchild", "data/blueprints/nestedchild.json",
       "BlueprintFactory: Did not expect StartObject here."},
      {"broken_x", "data/blueprints/variants/broken_x.json", "JSON error"},
  };
  for (const auto& c : cases)
  {
    log.clear();
    EXPECT_EQ(blueprints.getBlueprint(c.name, true), nullptr) << c.name;
    const std::vector<std::string> warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 2u) << c.name;
    const std::string expected = std::string("Can't parse '") + c.path + "': " + c.readerMessage;
    EXPECT_EQ(warnings[0].substr(0, expected.size()), expected);
    EXPECT_EQ(warnings[1], std::string("BlueprintManager: Can't parse '") + c.path + "'");

    log.clear();
    EXPECT_EQ(blueprints.getBlueprint(c.name, true), nullptr) << c.name;
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"BlueprintManager: Missing blueprint '" + std::string(c.name) + "'"});
  }
  // The draft of a failed file is not left installed in the entity factory.
  ComponentSlots draft;
  log.clear();
  entityFactory.setDraftEntity(&draft);
  EXPECT_TRUE(log.warnings().empty());
  entityFactory.setDraftEntity(nullptr);
}

TEST_F(FixtureBlueprints, MissingFileIsSilentOnlyWhenProbing)
{
  EXPECT_EQ(blueprints.getBlueprint("ghost", false), nullptr);
  EXPECT_EQ(log.count(), 0u);
  EXPECT_EQ(blueprints.getBlueprint("ghost", true), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"BlueprintManager: Missing blueprint 'ghost'"});

  log.clear();
  EXPECT_EQ(blueprints.getBlueprint("phantom", true), nullptr);
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"BlueprintManager: cannot find data/blueprints/phantom.json"});
}

TEST_F(FixtureBlueprints, NamesDoNotLeaveTheBlueprintFolders)
{
  // data/escape.json exists in the bundle, one level above the blueprints.
  for (const char* name : {"../escape", "../../data/escape", "variants/../../escape"})
  {
    log.clear();
    EXPECT_EQ(blueprints.getBlueprint(name, true), nullptr) << name;
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"BlueprintManager: cannot find data/blueprints/" +
                                                       std::string(name) + ".json"});
  }
  // A folder below is no escape.
  EXPECT_NE(blueprints.getBlueprint("variants/base_a", true), nullptr);

  // Control bytes of a refused name are escaped in the log, a NUL among them.
  log.clear();
  EXPECT_EQ(blueprints.getBlueprint(std::string("../\x1b[2J\0x", 9), true), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{
                                R"(BlueprintManager: cannot find data/blueprints/../\x1b[2J\x00x.json)"});
}

TEST_F(FixtureBlueprints, VariantsAreTheUnderscoredFilesDerivedFromTheBlueprint)
{
  const Blueprint* base = blueprints.getBlueprint("base", true);
  const Blueprint* derived = blueprints.getBlueprint("derived", true);
  const Blueprint* empty = blueprints.getBlueprint("empty", true);
  ASSERT_TRUE(base != nullptr && derived != nullptr && empty != nullptr);

  std::vector<std::string> variants{"kept"};
  blueprints.variantsOf(*base, variants);
  // derived_b comes through derived; nounderscore derives from base but has no "_"; the directory and
  // the .txt file are not listed; broken_x fails to load and is passed over.
  EXPECT_EQ(variants, (std::vector<std::string>{"kept", "base_a", "derived_b"}));

  variants.clear();
  blueprints.variantsOf(*derived, variants);
  EXPECT_EQ(variants, std::vector<std::string>{"derived_b"});
  variants.clear();
  blueprints.variantsOf(*empty, variants);
  EXPECT_EQ(variants, std::vector<std::string>{"empty_x"});

  const Blueprint* variant = blueprints.getBlueprint("base_a", true);
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(valueOf(variant, ModelDraw), 30);
  EXPECT_EQ(valueOf(variant, Facing), 2);
}

// Blueprints written by the test into a bundle of its own.
class ScratchBlueprints : public BlueprintTest
{
protected:
  testsupport::TempFolder folder{"state"};
  BundleScope bundle{folder.root().string()};
  BlueprintManager blueprints{entityFactory};
};

TEST_F(ScratchBlueprints, FailedNameStaysFailedAfterTheFileIsMended)
{
  folder.writeFile("data/blueprints/unit.json", R"({"components": {"pos": )");
  EXPECT_EQ(blueprints.getBlueprint("unit", false), nullptr);
  folder.writeFile("data/blueprints/unit.json", R"({"components": {"pos": {"v": 1}}})");
  EXPECT_EQ(blueprints.getBlueprint("unit", false), nullptr);

  // A fresh manager reads the mended file.
  BlueprintManager fresh(entityFactory);
  EXPECT_EQ(valueOf(fresh.getBlueprint("unit", true), Position), 1);
}

TEST_F(ScratchBlueprints, PlainFileIsPreferredToTheVariant)
{
  folder.writeFile("data/blueprints/twin_a.json", R"({"components": {"pos": {"v": 1}}})");
  folder.writeFile("data/blueprints/variants/twin_a.json", R"({"components": {"pos": {"v": 2}}})");
  folder.writeFile("data/blueprints/variants/solo_a.json", R"({"components": {"pos": {"v": 3}}})");
  EXPECT_EQ(valueOf(blueprints.getBlueprint("twin_a", true), Position), 1);
  EXPECT_EQ(valueOf(blueprints.getBlueprint("solo_a", true), Position), 3);
}

TEST_F(ScratchBlueprints, VariantAncestorsAreSearchedEightDeep)
{
  // chain0 <- chain1 <- ... <- chain9; the variants derive from the top of the chain.
  folder.writeFile("data/blueprints/chain0.json", R"({"components": {}})");
  for (int i = 1; i <= 9; ++i)
  {
    folder.writeFile("data/blueprints/chain" + std::to_string(i) + ".json",
                     R"({"components": {"blueprint": "chain)" + std::to_string(i - 1) + R"("}})");
  }
  folder.writeFile("data/blueprints/variants/near_v.json", R"({"components": {"blueprint": "chain7"}})");
  folder.writeFile("data/blueprints/variants/far_v.json", R"({"components": {"blueprint": "chain8"}})");

  const Blueprint* root = blueprints.getBlueprint("chain0", true);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> variants;
  blueprints.variantsOf(*root, variants);
  // near_v's eighth ancestor is chain0; far_v would need a ninth.
  EXPECT_EQ(variants, std::vector<std::string>{"near_v"});

  // The listing is taken once: a variant added later is not offered.
  folder.writeFile("data/blueprints/variants/late_v.json", R"({"components": {"blueprint": "chain0"}})");
  variants.clear();
  blueprints.variantsOf(*root, variants);
  EXPECT_EQ(variants, std::vector<std::string>{"near_v"});
}

} // namespace
} // namespace statetest
