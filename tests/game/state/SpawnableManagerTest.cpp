// Spawnable templates: registering them from a state's "spawnable" section, finding them, and
// writing them back so that a saved and reloaded game has the same templates.

#include "EntityReadingSupport.h"

#include "game/components/BlueprintManager.h"
#include "game/components/CameraComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/VisionComponent.h"
#include "game/state/EntityFactory.h"
#include "game/state/SpawnableManager.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

namespace statetest
{
namespace
{

using namespace components;

// Reads the value of a state's "spawnable" key the way the state reader does: each member's name
// is the template's name and its entity object goes through the entity factory into a draft, which
// is then registered.
class SpawnableSection : public z2d::utils::JsonHandler
{
public:
  // Keeps references to all three, so the factory and both managers must outlive the section. The
  // handler owns just the draft and the name of the template being read.
  SpawnableSection(state::EntityFactory& entities, state::SpawnableManager& spawnables,
                   BlueprintManager& blueprints)
      : entities_(entities), spawnables_(spawnables), blueprints_(blueprints)
  {
  }

  // Runs for the section's own brace and again for the opening brace of each template. The second
  // kind has already been consumed here by the time the factory is pushed, so it has to be passed
  // on by hand.
  bool StartObject() override
  {
    if (!open_)
    {
      open_ = true;
      return true;
    }
    // The factory needs its draft before it sees any member, or the components it reads would have
    // no slots of ours to go to.
    entities_.setDraftEntity(&draft_);
    pushSubHandler(&entities_);
    return entities_.StartObject();
  }
  bool String(const char* text, uint32_t length, bool) override
  {
    name_.assign(text, length);
    return true;
  }
  // Called once the factory has read a whole template. The parent's name is copied into a local
  // string first, so nothing done to the factory afterwards can change it.
  bool subHandlerFinished(z2d::utils::JsonHandler*) override
  {
    const std::string parent = entities_.blueprintName();
    entities_.setDraftEntity(nullptr);
    // The result is ignored on purpose of the reading: a template refused for its name does not
    // stop the section. The same draft_ serves the next template, so registering has to leave its
    // slots empty, or components would carry over from one template to the next.
    spawnables_.registerFromDraft(name_, draft_, parent, blueprints_);
    return true;
  }
  // A template's closing brace goes to the factory, so the one that arrives here ends the section.
  bool EndObject(uint32_t) override
  {
    popHandler();
    return true;
  }
  std::string name() override { return "Spawnables"; }

private:
  state::EntityFactory& entities_;
  state::SpawnableManager& spawnables_;
  BlueprintManager& blueprints_;
  ComponentSlots draft_;
  std::string name_;
  // Tells the section's brace from a template's. It is never set back, so one object reads one
  // section.
  bool open_ = false;
};

// A factory whose check refuses every component of its type.
class RefusingFactory : public TestFactory
{
public:
  RefusingFactory() : TestFactory(Camera) {}
  // Records the context as well as refusing, so that a test can check how the manager names the
  // template to the factory.
  bool validateComponent(const Component&, const std::string& context) override
  {
    contexts.push_back(context);
    return false;
  }
  std::vector<std::string> contexts;
};

// Sets up one blueprint file, three component factories and an empty manager. The members are
// declared in order of dependence: the bundle needs the folder's path, and both managers need the
// entity factory.
class Spawnables : public ::testing::Test
{
protected:
  Spawnables()
  {
    // The parent for most of the tests. It offers a name, a vision of 2 and a child at index 0,
    // but no camera, so a template can override, inherit or add a component.
    folder.writeFile(
        "data/blueprints/infantry.json",
        R"({"components": {"sel": {"name": "Line infantry"}, "vis": 2}, "children": {"0": "flag"}})");
    entityFactory.addFactory(selectable);
    entityFactory.addFactory(vision);
    entityFactory.addFactory(camera);
  }

  // Registers every template of the section in the given manager.
  bool readSection(state::SpawnableManager& into, const std::string& text)
  {
    // A fresh section for each text, since its open_ flag works once. The target manager is a
    // parameter while the blueprints are shared, so a reloaded template can be compared with its
    // parent by pointer.
    SpawnableSection section(entityFactory, into, blueprints);
    z2d::utils::NestedJsonReader reader;
    return reader.read(z2d::utils::DataSource(text.c_str(), "spawnable"), &section);
  }

  std::string writeSection(const state::SpawnableManager& from)
  {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    // The manager writes just the members, so the braces come from here; an empty manager
    // therefore gives "{}".
    writer.StartObject();
    from.write(writer);
    writer.EndObject();
    return buffer.GetString();
  }

  // The written value of one component of a template, or "" when it has none of the type.
  std::string valueOf(const Blueprint* spawnable, ComponentType type)
  {
    // The lookup includes inherited components, so this shows what a spawned unit would get and
    // not what the template itself holds.
    const Component* component = spawnable == nullptr ? nullptr : spawnable->component(type);
    if (component == nullptr)
    {
      return "";
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    entityFactory.writeComponent(*component, writer);
    return buffer.GetString();
  }

  LogLines log;
  testsupport::TempFolder folder{"state"};
  BundleScope bundle{folder.root().string()};
  SelectableComponentFactory selectable;
  VisionComponentFactory vision;
  CameraComponentFactory camera;
  state::EntityFactory entityFactory;
  BlueprintManager blueprints{entityFactory};
  state::SpawnableManager spawnables{entityFactory};
};

TEST_F(Spawnables, ATemplateTakesWhatItLacksFromItsBlueprintAndWritesOnlyItsOwn)
{
  ASSERT_TRUE(readSection(spawnables, R"({"reserve": {"blueprint": "infantry", "vis": 5, "cam": 1.5}})"));
  const Blueprint* reserve = spawnables.find("reserve");
  ASSERT_NE(reserve, nullptr);
  EXPECT_EQ(reserve->parent(), blueprints.getBlueprint("infantry", false));
  EXPECT_EQ(reserve->name(), "reserve");
  EXPECT_EQ(reserve->named(), 0);
  // The template reports 0 for named(), so the search for a named ancestor passes it by and ends
  // at infantry.
  EXPECT_EQ(reserve->namedAncestor(), reserve->parent());
  EXPECT_EQ(valueOf(reserve, Vision), R"({"r":5})");
  EXPECT_EQ(valueOf(reserve, Selectable), R"({"name":"Line infantry"})");
  // Vision is missing from the set because the template's own 5 replaces the blueprint's 2; the
  // name is all that is still taken over.
  EXPECT_EQ(reserve->inheritedTypes(), Blueprint::TypeSet{Selectable});
  EXPECT_EQ(reserve->children(), (Blueprint::ChildMap{{0, "flag"}}));

  // Neither the inherited name nor the child appears, as both come back through the blueprint key.
  // The short form 5 is written as {"r":5}.
  EXPECT_EQ(writeSection(spawnables), R"({"reserve":{"blueprint":"infantry","cam":1.5,"vis":{"r":5}}})");
}

TEST_F(Spawnables, ComponentsGivenExplicitlyAreWrittenEvenWhenTheyEqualTheParents)
{
  ASSERT_TRUE(readSection(
      spawnables, R"({"copy": {"blueprint": "infantry", "sel": {"name": "Line infantry"}, "vis": 2}})"));
  // What counts is that the section gave the component, not whether its value differs: vision 2
  // equals the blueprint's and is still the template's own.
  EXPECT_TRUE(spawnables.find("copy")->inheritedTypes().empty());
  EXPECT_EQ(writeSection(spawnables),
            R"({"copy":{"blueprint":"infantry","sel":{"name":"Line infantry"},"vis":{"r":2}}})");
}

TEST_F(Spawnables, ATemplateWithoutParentWritesNoBlueprintKey)
{
  ASSERT_TRUE(readSection(spawnables, R"({"scout": {"vis": 4}})"));
  const Blueprint* scout = spawnables.find("scout");
  ASSERT_NE(scout, nullptr);
  EXPECT_EQ(scout->parent(), nullptr);
  EXPECT_TRUE(scout->children().empty());
  EXPECT_EQ(writeSection(spawnables), R"({"scout":{"vis":{"r":4}}})");
}

// Templates deriving from templates keep their parents and inherited components over a save and a
// reload, whatever the order of the names: a parent is always written before the templates that
// derive from it.
TEST_F(Spawnables, TemplatesDerivedFromTemplatesSurviveASaveAndReload)
{
  // The names sort against the line of descent: a-picket needs m-veterans, which needs z-guard.
  // Writing them plainly by name would put a-picket before its parents, and the reload would not
  // find them.
  ASSERT_TRUE(readSection(spawnables, R"({
      "z-guard": {"blueprint": "infantry", "vis": 3},
      "m-veterans": {"blueprint": "z-guard", "cam": 2.5},
      "a-picket": {"blueprint": "m-veterans", "sel": {"name": "Pickets"}},
      "b-loose": {"vis": 9}})"));
  const std::string saved = writeSection(spawnables);
  EXPECT_EQ(
      saved,
      R"({"z-guard":{"blueprint":"infantry","vis":{"r":3}},"m-veterans":{"blueprint":"z-guard","cam":2.5},)"
      R"("a-picket":{"blueprint":"m-veterans","sel":{"name":"Pickets"}},"b-loose":{"vis":{"r":9}}})");

  state::SpawnableManager reloaded(entityFactory);
  ASSERT_TRUE(readSection(reloaded, saved));
  // A parent is looked up when its template is registered, so a wrong order in the saved text
  // would show as a warning here.
  EXPECT_TRUE(log.warnings().empty());
  const Blueprint* picket = reloaded.find("a-picket");
  const Blueprint* veterans = reloaded.find("m-veterans");
  const Blueprint* guard = reloaded.find("z-guard");
  ASSERT_NE(picket, nullptr);
  ASSERT_NE(veterans, nullptr);
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(picket->parent(), veterans);
  EXPECT_EQ(veterans->parent(), guard);
  EXPECT_EQ(guard->parent(), blueprints.getBlueprint("infantry", false));
  // Three steps up: veterans and guard are templates and are passed by, which leaves infantry.
  EXPECT_EQ(picket->namedAncestor(), guard->parent());
  EXPECT_EQ(picket->children(), (Blueprint::ChildMap{{0, "flag"}}));

  // Comparing inheritedTypes as well as values catches a reload that keeps the right numbers but
  // has turned inherited components into the template's own.
  for (const char* name : {"a-picket", "m-veterans", "z-guard", "b-loose"})
  {
    SCOPED_TRACE(name);
    const Blueprint* before = spawnables.find(name);
    const Blueprint* after = reloaded.find(name);
    EXPECT_EQ(after->inheritedTypes(), before->inheritedTypes());
    for (ComponentType type : {Selectable, Vision, Camera})
    {
      EXPECT_EQ(valueOf(after, type), valueOf(before, type));
    }
  }
  // The nearest ancestor wins: 3 comes from z-guard and hides infantry's 2, while the camera's 2.5
  // comes from m-veterans.
  EXPECT_EQ(valueOf(picket, Vision), R"({"r":3})");
  EXPECT_EQ(valueOf(picket, Camera), "2.5");
  EXPECT_EQ(valueOf(picket, Selectable), R"({"name":"Pickets"})");
  EXPECT_EQ(writeSection(reloaded), saved);
}

TEST_F(Spawnables, AMissingParentIsReportedAndTheTemplateKeepsItsOwnComponents)
{
  // A missing parent costs a warning but not the reading, which still succeeds; the template is
  // kept as one without a parent.
  ASSERT_TRUE(readSection(spawnables, R"({"lost": {"blueprint": "nosuch", "vis": 1}})"));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"StateBuilder: Needed a blueprint called 'nosuch'"});
  const Blueprint* lost = spawnables.find("lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->parent(), nullptr);
  EXPECT_EQ(writeSection(spawnables), R"({"lost":{"vis":{"r":1}}})");
}

TEST_F(Spawnables, ASecondTemplateOfTheSameNameIsDropped)
{
  ASSERT_TRUE(readSection(spawnables, R"({"reserve": {"vis": 1}, "reserve": {"vis": 2}})"));
  EXPECT_EQ(valueOf(spawnables.find("reserve"), Vision), R"({"r":1})");

  // The key passed to add decides, not the blueprint's own name: "other" is refused because
  // "reserve" is taken.
  auto other =
      std::make_unique<Blueprint>(Blueprint::ComponentMap{}, nullptr, Blueprint::ChildMap{}, "other", 0);
  EXPECT_FALSE(spawnables.add("reserve", std::move(other)));
  EXPECT_EQ(valueOf(spawnables.find("reserve"), Vision), R"({"r":1})");
  EXPECT_EQ(spawnables.find("nosuch"), nullptr);

  spawnables.clear();
  EXPECT_EQ(spawnables.find("reserve"), nullptr);
  EXPECT_EQ(writeSection(spawnables), "{}");
}

TEST_F(Spawnables, AComponentThatFailsItsCheckAbandonsTheTemplate)
{
  RefusingFactory refusing;
  state::EntityFactory checking;
  checking.addFactory(refusing);
  state::SpawnableManager guarded(checking);
  ComponentSlots draft;
  draft[Camera] = std::make_unique<TestComponent>(Camera, 1);
  EXPECT_FALSE(guarded.registerFromDraft("guns", draft, "", blueprints));
  EXPECT_EQ(guarded.find("guns"), nullptr);
  EXPECT_EQ(refusing.contexts, std::vector<std::string>{"in spawnable entity 'guns'"});
  // The slot is emptied even though the template was refused, so a reader that reuses its draft
  // does not hand the refused component to the next template.
  EXPECT_EQ(draft[Camera], nullptr);
}

} // namespace
} // namespace statetest
