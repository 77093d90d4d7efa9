// The translate manager's dispatch table, and the system and technique translators filling a real
// script particle system from a compiled script.
#include "engine/particles/script/PSTranslateManager.h"

#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/particles/script/PSParticleSystem3DTranslator.h"
#include "engine/particles/script/PSTechniqueTranslator.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/engine/particles/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using engine::PSAbstractNode;
using engine::PSParticleSystem3D;
using engine::PSTranslateManager;
using engine::PSTranslatorRole;

// The object at a path of child indexes from a top-level node.
PSAbstractNode* nodeAt(engine::PSAbstractNodeList& nodes, std::initializer_list<std::size_t> path)
{
  // The first index picks a top-level node and each later one a child of the node reached so far,
  // so {0, 0, 4, 0} goes system, technique, observer, handler. The path needs at least one index,
  // and every node before the last must be an object node. An index past the end throws from at()
  // and fails the test instead of reading beyond the list.
  auto it = path.begin();
  PSAbstractNode* node = nodes.at(*it).get();
  for (++it; it != path.end(); ++it)
    node = engine::asObjectNode(node)->children.at(*it).get();
  return node;
}

TEST(PSTranslateManager, DispatchesObjectsByKeywordAndParentKeyword)
{
  engine::PSScriptCompiler compiler;
  // Indexes in the table below follow the order of this text, and properties count as children
  // too: "rate 1" is child 7 of the technique. Inserting a statement shifts the index of every
  // later sibling.
  engine::PSAbstractNodeList* nodes = pscripttest::compileText(compiler, "system s\n{\n"
                                                                         " technique t\n {\n"
                                                                         "  renderer Billboard\n  {\n  }\n"
                                                                         "  emitter Box\n  {\n  }\n"
                                                                         "  affector Gravity\n  {\n  }\n"
                                                                         "  behaviour Slave\n  {\n  }\n"
                                                                         "  observer OnTime\n  {\n"
                                                                         "   handler DoStop\n   {\n   }\n"
                                                                         "  }\n"
                                                                         "  handler Loose\n  {\n  }\n"
                                                                         "  technique inner\n  {\n  }\n"
                                                                         "  rate 1\n"
                                                                         " }\n"
                                                                         " alias a\n {\n"
                                                                         "  technique ta\n  {\n  }\n"
                                                                         "  handler ha\n  {\n  }\n"
                                                                         "  emitter ea\n  {\n  }\n"
                                                                         " }\n"
                                                                         " renderer R\n {\n }\n"
                                                                         "}\n"
                                                                         "material m\n{\n}\n"
                                                                         "technique top\n{\n}\n");
  // ASSERT ends the test here, because everything below dereferences the list.
  ASSERT_NE(nodes, nullptr);
  using Role = std::optional<PSTranslatorRole>;
  const struct
  {
    // The index arrays behind these lists live as long as the table, since it is initialised
    // directly with braces. A case copied out of the table would not prolong their life.
    std::initializer_list<std::size_t> path;
    const char* what;
    // An empty optional means that no translator handles the node: either its keyword has no role
    // at all, as with alias, or it stands under a parent where it has none.
    Role role;
  } cases[] = {
      {{0}, "system", PSTranslatorRole::System},
      {{0, 0}, "technique in system", PSTranslatorRole::Technique},
      {{0, 0, 0}, "renderer", PSTranslatorRole::Renderer},
      {{0, 0, 1}, "emitter", PSTranslatorRole::Emitter},
      {{0, 0, 2}, "affector", PSTranslatorRole::Affector},
      {{0, 0, 3}, "behaviour", PSTranslatorRole::Behaviour},
      {{0, 0, 4}, "observer", PSTranslatorRole::Observer},
      {{0, 0, 4, 0}, "handler in observer", PSTranslatorRole::EventHandler},
      {{0, 0, 5}, "handler in technique", std::nullopt},
      {{0, 0, 6}, "technique in technique", std::nullopt},
      {{0, 0, 7}, "property", std::nullopt},
      {{0, 1}, "alias", std::nullopt},
      {{0, 1, 0}, "technique in alias", PSTranslatorRole::Technique},
      {{0, 1, 1}, "handler in alias", PSTranslatorRole::EventHandler},
      {{0, 1, 2}, "emitter in alias", PSTranslatorRole::Emitter},
      {{0, 2}, "renderer in system", std::nullopt},
      {{1}, "material at top", PSTranslatorRole::Material},
      {{2}, "technique at top", std::nullopt},
  };
  // The same keyword can give different results by parent: a handler has a role in an observer or
  // an alias but none directly in a technique, and a technique has one in a system or an alias but
  // none at top level or in another technique.
  for (const auto& c : cases)
  {
    PSAbstractNode* node = nodeAt(*nodes, c.path);
    EXPECT_EQ(PSTranslateManager::findTranslatorRole(node), c.role) << c.what;
  }

  // The manager holds the translators of the system, technique and material kinds.
  PSTranslateManager manager;
  // Checked for non-null first, as the equality on the next line would also hold if both lookups
  // gave null.
  EXPECT_NE(manager.findTranslator(nodeAt(*nodes, {0})), nullptr);
  EXPECT_EQ(manager.findTranslator(nodeAt(*nodes, {0})), manager.readTranslator(PSTranslatorRole::System));
  EXPECT_EQ(manager.findTranslator(nodeAt(*nodes, {0, 0})),
            manager.readTranslator(PSTranslatorRole::Technique));
  EXPECT_EQ(manager.findTranslator(nodeAt(*nodes, {1})), manager.readTranslator(PSTranslatorRole::Material));
  // A node without a role yields null, and so does a null node, so a caller can test the result
  // alone.
  EXPECT_EQ(manager.findTranslator(nodeAt(*nodes, {0, 0, 6})), nullptr);
  EXPECT_EQ(manager.findTranslator(nullptr), nullptr);
}

// Records the object nodes handed to it and the technique their parent carries.
class RecordingTranslator : public engine::PSScriptTranslator
{
public:
  void translateNode(engine::PSScriptCompiler*, PSAbstractNode* node) override
  {
    seen.push_back(engine::asObjectNode(node)->name);
    // A node without a parent is recorded as null, which keeps the two vectors the same length:
    // entry i of both belongs to the i-th node handed over.
    parentContexts.push_back(node->parent != nullptr ? node->parent->context : nullptr);
  }
  std::vector<std::string> seen;
  // Untyped addresses, only compared and never dereferenced here.
  std::vector<void*> parentContexts;
};

// Holds one counted reference to the latest translated system, so tests may use the raw pointer
// until TearDown or until they drop it themselves.
class PSScriptSystemTranslation : public ::testing::Test
{
protected:
  // Balances the addReference in translate. It also runs after a failed ASSERT, and before the
  // fixture's members, the pool among them, are destroyed.
  void TearDown() override
  {
    if (system != nullptr)
      system->dropReference();
  }

  // Compiles the script and translates it into a fresh system.
  PSParticleSystem3D* translate(const std::string& text)
  {
    // The counter gives each script its own source name within a test: fx0.pu, fx1.pu and so on.
    engine::PSAbstractNodeList* nodes =
        pscripttest::compileText(compiler, text, "fx" + std::to_string(count++) + ".pu");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failed compile the caller still gets an empty system to
    // read.
    EXPECT_NE(nodes, nullptr);
    // This overwrites the pointer without dropping the earlier system, so a test that translates
    // more than once must drop its reference first.
    system = PSParticleSystem3D::make();
    system->addReference();
    if (nodes != nullptr)
      PSTranslateManager::shared()->translateParticleSystem(system, *nodes);
    return system;
  }

  std::vector<PSParticleSystem3D*> techniques() const
  {
    std::vector<PSParticleSystem3D*> found;
    // A child of another type becomes a null entry instead of being skipped. The size therefore
    // counts all children, and tests check an entry before using it.
    for (engine::Node* child : system->readChildren())
      found.push_back(dynamic_cast<PSParticleSystem3D*>(child));
    return found;
  }

  // Declared first, so it is built before the compiler and destroyed after it.
  engine::DeferredReleasePool pool{"script translation test"};
  engine::PSScriptCompiler compiler;
  PSParticleSystem3D* system = nullptr;
  int count = 0;
};

TEST_F(PSScriptSystemTranslation, FillsTheSystemAndItsTechniques)
{
  auto* fire = new engine::PSMaterial();
  fire->name = "translation_test_fire";
  // One and One differ from the factors read from t2 further down, so finding them on t1 shows
  // that they came from this material.
  fire->blend = {engine::backend::BlendFactor::One, engine::backend::BlendFactor::One};
  engine::PSMaterialStore::shared()->addMaterial(fire);
  // Gives up the test's own reference once the store has the material. The store is shared and the
  // test leaves the entry in it, so the name has to stay distinct from those in other tests.
  fire->dropReference();

  translate("system fx\n{\n"
            " scale 2 3 4\n"
            " scale_velocity 0.5\n"
            " keep_local true\n"
            " technique t1\n {\n"
            "  enabled false\n"
            "  position 1 2 3\n"
            "  keep_local true\n"
            "  visual_particle_quota -1\n"
            "  emitted_emitter_quota 7\n"
            "  emitted_technique_quota 8\n"
            "  emitted_affector_quota 9\n"
            "  default_particle_width 11\n"
            "  default_particle_height 12\n"
            "  default_particle_depth 13\n"
            "  max_velocity 99\n"
            "  material translation_test_fire\n"
            "  technique inner\n  {\n  }\n"
            "  handler h\n  {\n  }\n"
            " }\n"
            " technique t2\n {\n"
            "  visual_particle_quota 5\n"
            "  visual_particle_quota 6\n"
            "  material not_in_the_cache\n"
            "  position 1 2\n"
            " }\n"
            "}\n");
  EXPECT_EQ(system->readName(), "fx");
  EXPECT_EQ(system->readScaleX(), 2.0f);
  EXPECT_EQ(system->readScaleY(), 3.0f);
  EXPECT_EQ(system->readScaleZ(), 4.0f);
  EXPECT_EQ(system->readSpeedFactor(), 0.5f);
  EXPECT_TRUE(system->readKeepLocal());

  const std::vector<PSParticleSystem3D*> found = techniques();
  // Must hold before found[0] and found[1] are read. The two entries are t1 and t2, in script
  // order.
  ASSERT_EQ(found.size(), 2u) << "the technique inside a technique is not translated";
  PSParticleSystem3D* t1 = found[0];
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1->readName(), "t1");
  EXPECT_FALSE(t1->readEnabled());
  EXPECT_EQ(t1->readPosition3D().x, 1.0f);
  EXPECT_EQ(t1->readPosition3D().y, 2.0f);
  EXPECT_EQ(t1->readPosition3D().z, 3.0f);
  EXPECT_TRUE(t1->readKeepLocal());
  // 500 is the quota that stands when the script's value is refused. The refusal stops only that
  // property: the quotas after it are still applied, as the 7 and 8 show.
  EXPECT_EQ(t1->readParticleQuota(), 500u) << "a negative quota is refused (it would wrap to 4294967295)";
  EXPECT_EQ(t1->readEmitterQuota(), 7u);
  EXPECT_EQ(t1->readSystemQuota(), 8u);
  EXPECT_EQ(t1->readDefaultWidth(), 11.0f);
  EXPECT_EQ(t1->readDefaultHeight(), 12.0f);
  EXPECT_EQ(t1->readDefaultDepth(), 13.0f);
  EXPECT_EQ(t1->readSpeedLimit(), 99.0f);
  EXPECT_EQ(t1->readMaterialName(), "translation_test_fire");
  EXPECT_EQ(t1->readBlend(),
            (engine::BlendFactors{engine::backend::BlendFactor::One, engine::backend::BlendFactor::One}));

  PSParticleSystem3D* t2 = found[1];
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->readName(), "t2");
  EXPECT_EQ(t2->readParticleQuota(), 6u) << "a later property overrides an earlier one";
  // The name is kept even though the store has no such material; the blend then reads as source
  // alpha over one minus source alpha.
  EXPECT_EQ(t2->readMaterialName(), "not_in_the_cache");
  EXPECT_EQ(t2->readBlend(), (engine::BlendFactors{engine::backend::BlendFactor::SourceAlpha,
                                                   engine::backend::BlendFactor::OneMinusSourceAlpha}));
  // The property is refused as a whole: x stays 0 and does not take the 1 that was given.
  EXPECT_EQ(t2->readPosition3D().x, 0.0f) << "a two-value position fails its check";
  // The script never sets this one, so 50 is the value a technique starts with.
  EXPECT_EQ(t2->readEmitterQuota(), 50u);
}

TEST_F(PSScriptSystemTranslation, OnlyNamedTopLevelObjectsConfigureTheSystem)
{
  const struct
  {
    const char* what;
    const char* script;
    const char* name;
    // 1.0 is the scale of a system to which no scale was applied, so it marks both the unnamed and
    // the refused case.
    float scaleX;
    std::size_t techniques;
  } cases[] = {
      {"an unnamed system configures nothing", "system\n{\n scale 2 2 2\n technique t\n {\n }\n}\n", "", 1.0f,
       0},
      {"a two-value scale is refused", "system s\n{\n scale 2 2\n}\n", "s", 1.0f, 0},
      {"two systems: the second name, the techniques of both",
       "system a\n{\n technique t\n {\n }\n}\nsystem b\n{\n technique u\n {\n }\n}\n", "b", 1.0f, 2},
      {"another keyword at top level counts as a system",
       "technique top\n{\n scale 5 5 5\n technique x\n {\n }\n}\n", "top", 5.0f, 0},
  };
  // In the two-system case both objects fill the same system: the name ends as b, while the
  // children add up to 1 + 1 = 2. In the last case the top-level technique passes its name and
  // scale on, but x has a technique as parent and so no role, which leaves 0 children.
  for (const auto& c : cases)
  {
    // Releases the system of the previous round, since translate replaces the pointer. The last
    // one is left to TearDown.
    if (system != nullptr)
      system->dropReference();
    translate(c.script);
    EXPECT_EQ(system->readName(), c.name) << c.what;
    EXPECT_EQ(system->readScaleX(), c.scaleX) << c.what;
    EXPECT_EQ(system->readChildren().size(), c.techniques) << c.what;
  }
}

TEST_F(PSScriptSystemTranslation, ChildObjectsReachTheTranslatorOfTheirKind)
{
  auto recording = std::make_unique<RecordingTranslator>();
  // Taken before the move, as the manager owns the recorder afterwards and the test still has to
  // read it.
  RecordingTranslator* seen = recording.get();
  // The manager is shared by the whole process, so the displaced translator is kept and must be
  // put back, or later tests would reach the recorder.
  std::unique_ptr<engine::PSScriptTranslator> previous =
      PSTranslateManager::shared()->assignTranslator(PSTranslatorRole::Emitter, std::move(recording));

  translate("system s\n{\n technique t\n {\n  emitter Box\n  {\n  }\n  emitter Point\n  {\n  }\n }\n"
            " alias a\n {\n  emitter Hidden\n  {\n  }\n }\n}\n");

  // Copied before the old translator is put back: that destroys the recorder, and the raw pointer
  // must not be used afterwards.
  const std::vector<std::string> names = seen->seen;
  const std::vector<void*> contexts = seen->parentContexts;
  PSTranslateManager::shared()->assignTranslator(PSTranslatorRole::Emitter, std::move(previous));

  // Hidden would have the Emitter role by the dispatch table, so its absence shows that the
  // alias's children are not visited at all.
  EXPECT_EQ(names, (std::vector<std::string>{"Box", "Point"})) << "nothing inside an alias is translated";
  ASSERT_EQ(techniques().size(), 1u);
  // The addresses match only if the context was stored from a pointer to the technique's own type,
  // so a translator has to cast it back to that same type.
  EXPECT_EQ(contexts, (std::vector<void*>{techniques()[0], techniques()[0]}))
      << "the emitters find their technique in the parent's context";
}

} // namespace
