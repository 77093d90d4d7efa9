/*
 * Feeds JSON entity objects to an entity factory whose component factories are simple test ones,
 * and checks what ends up in the draft, the blueprint name and the log. A draft has to be
 * installed before components can be read; each component goes to the slot of its type, and the
 * caller removes the draft when done. Further tests cover validation through the registered
 * factories and a round trip in which the store writes an entity and the factory reads it back.
 * The last two tests use component slots and blueprints directly, without any JSON.
 */
#include "EntityReadingSupport.h"

#include "game/components/Blueprint.h"
#include "game/components/ComponentSlots.h"

#include <rapidjson/stringbuffer.h>

namespace statetest
{
namespace
{

using namespace components;

// Holds the entity factory while an outer handler reads a list of entity objects, the way a state
// reader hands each entity to it.
class EntityList : public z2d::utils::JsonHandler
{
public:
  // Keeps a reference, so the entity factory must outlive this handler.
  explicit EntityList(state::EntityFactory& entities) : entities_(entities) {}

  bool StartArray() override { return true; }
  // The opening brace has already been delivered here, so after the push it is passed on by hand.
  // Without that call the entity factory would see the first key with no object begun.
  bool StartObject() override
  {
    pushSubHandler(&entities_);
    return entities_.StartObject();
  }
  // The list is finished, so this handler takes itself off the reader's stack.
  bool EndArray(uint32_t) override
  {
    popHandler();
    return true;
  }
  // Called once for each entity object that ends, which makes the counter the number of entities
  // read to their end.
  bool subHandlerFinished(z2d::utils::JsonHandler*) override
  {
    ++finished;
    return true;
  }
  std::string name() override { return "EntityList"; }

  int finished = 0;

private:
  state::EntityFactory& entities_;
};

class EntityReading : public ::testing::Test
{
protected:
  // The casts give the braced list a single element type: the members are of two classes, and the
  // loop could not deduce a type from mixed pointers.
  EntityReading()
  {
    for (TestFactory* factory :
         {static_cast<TestFactory*>(&position), static_cast<TestFactory*>(&facing),
          static_cast<TestFactory*>(&modelDraw), static_cast<TestFactory*>(&parentLink)})
    {
      entityFactory.addFactory(*factory);
    }
  }

  // Reads one entity object into the draft, with the entity factory as the root handler.
  bool read(const std::string& text)
  {
    z2d::utils::NestedJsonReader reader;
    // Each call has a reader of its own, so nothing of a failed read's handler stack carries over.
    // What does carry over is the state of the entity factory, which several tests below rely on.
    return reader.read(z2d::utils::DataSource(text.c_str(), "entity"), &entityFactory);
  }

  LogLines log;
  ReadingFactory position{Position};
  ReadingFactory facing{Facing};
  ReadingFactory modelDraw{ModelDraw};
  ScalarFactory parentLink{ParentLink};
  state::EntityFactory entityFactory;
  // Declared last and so destroyed first: its components count their deletion in the factories
  // above, which must still exist then.
  ComponentSlots draft;
};

TEST_F(EntityReading, ComponentsGoIntoTheSlotsOfTheirTypes)
{
  entityFactory.setDraftEntity(&draft);
  // The keys are out of type order and the blueprint stands between components, so neither order
  // nor position may matter. Facing is not given and its slot stays empty, read as -1.
  ASSERT_TRUE(read(R"({"md": {"v": 3}, "blueprint": "tank", "parl": 7, "pos": {"v": 1}})"));
  EXPECT_EQ(entityFactory.blueprintName(), "tank");
  EXPECT_EQ(slotValue(draft, Position), 1);
  EXPECT_EQ(slotValue(draft, ModelDraw), 3);
  EXPECT_EQ(slotValue(draft, ParentLink), 7);
  EXPECT_EQ(slotValue(draft, Facing), -1);
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(EntityReading, ObjectsWithoutComponents)
{
  // The third case repeats the key: the later name "b" replaces "a" and the read still succeeds.
  const struct
  {
    const char* text;
    const char* blueprint;
  } cases[] = {
      {"{}", ""},
      {R"({"blueprint": "infantry"})", "infantry"},
      {R"({"blueprint": "a", "blueprint": "b"})", "b"},
  };
  for (const auto& c : cases)
  {
    ComponentSlots fresh;
    entityFactory.setDraftEntity(&fresh);
    ASSERT_TRUE(read(c.text)) << c.text;
    EXPECT_EQ(entityFactory.blueprintName(), c.blueprint) << c.text;
    for (uint32_t t = 0; t < COUNT; ++t)
    {
      EXPECT_EQ(fresh[static_cast<ComponentType>(t)], nullptr) << c.text << " slot " << t;
    }
    // The draft is local to this pass of the loop, so the factory has to let go of it before it is
    // destroyed.
    entityFactory.setDraftEntity(nullptr);
  }
}

TEST_F(EntityReading, UnknownFactoryCodeFailsTheRead)
{
  // A type's name is not its code, codes are case-sensitive, and a registered factory is needed.
  for (const char* key : {"Position", "POS", "", "rw"})
  {
    entityFactory.setDraftEntity(&draft);
    log.clear();
    // A good component comes first, so the failure happens in the middle of an object that has
    // already filled a slot.
    const std::string text = std::string(R"({"pos": {"v": 1}, ")") + key + R"(": {"v": 2}})";
    EXPECT_FALSE(read(text)) << key;
    EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Can't parse 'entity': EntityFactory: "
                                                                   "Unrecognised factory code '") +
                                                       key + "'   line 1, col 1"});
    entityFactory.setDraftEntity(nullptr);
    // Drops the position read before the bad key, so that the next pass starts with empty slots.
    draft.clear();
  }
}

TEST_F(EntityReading, RepeatedCodeKeepsTheLastValueAndDeletesTheFirst)
{
  entityFactory.setDraftEntity(&draft);
  // The second "pos" comes after another component, so a repeat is noticed even when it does not
  // follow directly.
  ASSERT_TRUE(read(R"({"pos": {"v": 1}, "face": {"v": 5}, "pos": {"v": 2}})"));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"EntityFactory: More than one pos component"});
  EXPECT_EQ(slotValue(draft, Position), 2);
  EXPECT_EQ(slotValue(draft, Facing), 5);
  // The displaced first value is gone, the kept one is still alive in the draft.
  EXPECT_EQ(position.deletions, 1);
  draft.clear();
  // The clear deletes the kept component as well: one deletion for the displaced value 1, one for
  // the kept value 2.
  EXPECT_EQ(position.deletions, 2);
}

TEST_F(EntityReading, NonStringBlueprintFailsWithoutLeavingTheObjectEarly)
{
  // In the second case, the closing brace of the inner object could be taken for the end of the
  // entity and leave "pos" to be read outside it; refusing the opening brace prevents that. The
  // last case has no object at all, just a string.
  const struct
  {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"blueprint": 5})", "EntityFactory: Did not expect Uint here."},
      {R"({"blueprint": {}, "pos": {"v": 1}})", "EntityFactory: Did not expect StartObject here."},
      {R"({"blueprint": ["a"]})", "EntityFactory: Did not expect StartArray here."},
      {R"("pos")", "EntityFactory: Did not expect String here."},
  };
  for (const auto& c : cases)
  {
    entityFactory.setDraftEntity(&draft);
    log.clear();
    EXPECT_FALSE(read(c.text)) << c.text;
    EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Can't parse 'entity': ") + c.message +
                                                       "   line 1, col 1"});
    entityFactory.setDraftEntity(nullptr);
    draft.clear();
  }
}

TEST_F(EntityReading, ComponentWithoutDraftFailsTheRead)
{
  // An object that names only a blueprint needs no draft; it is the first component that does.
  ASSERT_TRUE(read(R"({"blueprint": "scout"})"));
  EXPECT_EQ(entityFactory.blueprintName(), "scout");
  EXPECT_FALSE(read(R"({"pos": {"v": 1}})"));
  EXPECT_EQ(log.warnings().back(),
            "Can't parse 'entity': EntityFactory: No draft entity to read 'pos' into   line 1, col 1");
}

TEST_F(EntityReading, InstallingSecondDraftWarnsAndReplacesTheFirst)
{
  ComponentSlots second;
  entityFactory.setDraftEntity(&draft);
  entityFactory.setDraftEntity(&second);
  // Replacing an installed draft is reported but still takes effect, as the next read shows: the
  // value 4 goes to the second draft and the first stays empty.
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"EntityFactory: Already had a DraftEntity."});
  ASSERT_TRUE(read(R"({"pos": {"v": 4}})"));
  EXPECT_EQ(slotValue(second, Position), 4);
  EXPECT_EQ(slotValue(draft, Position), -1);

  // Removing and installing again is no replacement.
  log.clear();
  entityFactory.setDraftEntity(nullptr);
  entityFactory.setDraftEntity(&draft);
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(EntityReading, NewDraftForgetsTheBlueprintNameOfTheEntityBefore)
{
  entityFactory.setDraftEntity(&draft);
  ASSERT_TRUE(read(R"({"blueprint": "tank"})"));
  entityFactory.setDraftEntity(nullptr);
  // The name outlives the removal of the draft, so a caller can still ask for it after letting go.
  // Installing the next draft is what clears it.
  EXPECT_EQ(entityFactory.blueprintName(), "tank");

  ComponentSlots next;
  entityFactory.setDraftEntity(&next);
  EXPECT_EQ(entityFactory.blueprintName(), "");
}

TEST_F(EntityReading, EntitiesInsideAnOuterHandler)
{
  EntityList list(entityFactory);
  entityFactory.setDraftEntity(&draft);
  z2d::utils::NestedJsonReader reader;
  // Both objects are read into the one draft, as nothing replaces it between them. The position of
  // the first and the parent link of the second are therefore found together, while the blueprint
  // name is that of the last object.
  ASSERT_TRUE(reader.read(
      z2d::utils::DataSource(R"([{"pos": {"v": 1}}, {"blueprint": "x", "parl": 2}])", "list"), &list));
  EXPECT_EQ(list.finished, 2);
  EXPECT_EQ(entityFactory.blueprintName(), "x");
  EXPECT_EQ(slotValue(draft, Position), 1);
  EXPECT_EQ(slotValue(draft, ParentLink), 2);
}

TEST_F(EntityReading, FailureInsideAComponentAbandonsTheDraft)
{
  EntityList list(entityFactory);
  entityFactory.setDraftEntity(&draft);
  z2d::utils::NestedJsonReader reader;
  // The error arises two levels below the list, in the position's own reader, so the entity
  // factory is neither the handler that fails nor the root.
  EXPECT_FALSE(reader.read(z2d::utils::DataSource(R"([{"pos": {"w": 1}}])", "list"), &list));
  EXPECT_EQ(log.warnings().front(), "Can't parse 'list': Position: Unknown key 'w'   line 1, col 1");

  // The entity factory waited on the stack, so it let go of the draft; nothing is read into it later.
  log.clear();
  // No draft is installed any more, so a component is refused, although the object itself is well
  // formed.
  EXPECT_FALSE(read(R"({"face": {"v": 1}})"));
  EXPECT_EQ(slotValue(draft, Facing), -1);

  // A new draft starts cleanly although the failed read ended inside an entity object.
  entityFactory.setDraftEntity(&draft);
  EXPECT_TRUE(read(R"({"face": {"v": 1}})"));
  EXPECT_EQ(slotValue(draft, Facing), 1);
}

// A factory that counts the checks it is asked for and answers as told.
class CheckingFactory : public ReadingFactory
{
public:
  // Reads components like its base class; the unique flag decides whether the entity factory has
  // the store count the components before asking this factory.
  CheckingFactory(ComponentType type, bool unique) : ReadingFactory(type), unique_(unique) {}

  bool isUnique() const override { return unique_; }
  bool postLoadValidate(state::EntityManager&) override
  {
    ++worldChecks;
    return worldAnswer;
  }
  // Accepts values above 0 and keeps the context, so a test can see that the call arrived and with
  // which text.
  bool validateComponent(const Component& component, const std::string& context) override
  {
    lastContext = context;
    return static_cast<const TestComponent&>(component).value() > 0;
  }
  void setWorld(const staticmodel::World* world) override { lastWorld = world; }

  bool worldAnswer = true;
  int worldChecks = 0;
  std::string lastContext;
  const staticmodel::World* lastWorld = nullptr;

private:
  bool unique_;
};

// The two types differ only in being unique, so a different outcome for them comes from that flag.
class EntityValidation : public StoreTest
{
protected:
  EntityValidation()
  {
    entityFactory.addFactory(turnCounter);
    entityFactory.addFactory(move);
  }

  CheckingFactory turnCounter{TurnCounter, true};
  CheckingFactory move{Move, false};
};

TEST_F(EntityValidation, UniqueTypeNeedsExactlyOneComponentOnAnAutomaticId)
{
  LogLines log;
  // None at all: the store's check fails and the factory's own check is not asked.
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
  EXPECT_EQ(turnCounter.worldChecks, 0);

  const uint32_t first = store.createEntity();
  add<TestComponent>(first, TurnCounter, 1);
  // With exactly one component the count passes and the factory is asked, for the first time in
  // this test.
  EXPECT_TRUE(entityFactory.validateType(store, TurnCounter));
  EXPECT_EQ(turnCounter.worldChecks, 1);

  // A correct count is not enough: the factory's own answer can still fail the type.
  turnCounter.worldAnswer = false;
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
  turnCounter.worldAnswer = true;

  // The factory would agree again by now, so the failure comes from the count of two alone.
  add<TestComponent>(store.createEntity(), TurnCounter, 2);
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
  EXPECT_EQ(log.warnings().back(), "Need exactly one \"tc\", but have 2");
}

TEST_F(EntityValidation, OtherTypesAskOnlyTheirFactory)
{
  // The store holds no Move component at all. Since the type is not unique this is no failure, and
  // the factory is asked straight away.
  EXPECT_TRUE(entityFactory.validateType(store, Move));
  EXPECT_EQ(move.worldChecks, 1);
  move.worldAnswer = false;
  EXPECT_FALSE(entityFactory.validateType(store, Move));
  // A type without a registered factory has nothing to check.
  EXPECT_TRUE(entityFactory.validateType(store, Facing));
}

TEST_F(EntityValidation, ComponentChecksAndWorldReachTheTypesFactory)
{
  EXPECT_TRUE(entityFactory.validateComponent(Move, TestComponent(Move, 1), "unit 7"));
  EXPECT_EQ(move.lastContext, "unit 7");
  EXPECT_FALSE(entityFactory.validateComponent(Move, TestComponent(Move, 0), "unit 8"));
  // The value 0 was refused for Move just above; Facing has no factory registered here, so nothing
  // objects to it.
  EXPECT_TRUE(entityFactory.validateComponent(Facing, TestComponent(Facing, 0), "unit 9"));

  // Only the pointer travels; the factories never look inside.
  int marker = 0;
  // The address of an int serves as a distinct pointer value. It is compared and must not be
  // dereferenced as a world.
  const auto* world = reinterpret_cast<const staticmodel::World*>(&marker);
  entityFactory.setWorld(world);
  EXPECT_EQ(move.lastWorld, world);
  EXPECT_EQ(turnCounter.lastWorld, world);
}

// What the store writes, the entity factory reads back.
class EntityRoundTrip : public StoreTest
{
protected:
  EntityRoundTrip()
  {
    entityFactory.addFactory(position);
    entityFactory.addFactory(facing);
    entityFactory.addFactory(parentLink);
  }

  ReadingFactory position{Position};
  ReadingFactory facing{Facing};
  ScalarFactory parentLink{ParentLink};
};

TEST_F(EntityRoundTrip, BlueprintFirstThenComponentsInTypeOrder)
{
  Blueprint::ComponentMap parts;
  // The blueprint's facing is 9 and the entity's is 3, so a wrong source for the written value
  // would show up in the text.
  parts.emplace(Facing, std::make_unique<TestComponent>(Facing, 9));
  Blueprint blueprint(std::move(parts), nullptr, {}, "gun", 1);

  ASSERT_TRUE(store.createEntityWithId(4, state::ScenarioEntity));
  // Added against type order; the facing differs from the blueprint's and so is written.
  add<TestComponent>(4, ParentLink, 12);
  add<TestComponent>(4, Facing, 3);
  add<TestComponent>(4, Position, 2);
  store.setBlueprint(4, &blueprint);

  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  // The store writes an id followed by its object for each entity, without brackets around them,
  // so the array is opened and closed here.
  writer.StartArray();
  store.writeEntities(writer);
  writer.EndArray();
  const std::string text = buffer.GetString();
  // Asserted, since the cut below depends on this exact shape: it skips the three characters "[4,"
  // and leaves off the closing "]". An id of two digits would shift the cut.
  ASSERT_EQ(text, R"([4,{"blueprint":"gun","pos":{"v":2},"face":{"v":3},"parl":12}])");

  // Read the object back on its own.
  const std::string object = text.substr(3, text.size() - 4);
  ComponentSlots draft;
  entityFactory.setDraftEntity(&draft);
  z2d::utils::NestedJsonReader reader;
  ASSERT_TRUE(reader.read(z2d::utils::DataSource(object.c_str(), "saved"), &entityFactory));
  EXPECT_EQ(entityFactory.blueprintName(), "gun");
  EXPECT_EQ(slotValue(draft, Position), 2);
  EXPECT_EQ(slotValue(draft, Facing), 3);
  EXPECT_EQ(slotValue(draft, ParentLink), 12);
  // The factory belongs to the fixture and outlives this local draft, so it must not keep pointing
  // to it.
  entityFactory.setDraftEntity(nullptr);
}

TEST(ComponentSlots, FillFromBlueprintReplacesEverySlotWithCopies)
{
  Blueprint::ComponentMap parts;
  parts.emplace(Move, std::make_unique<TestComponent>(Move, 5));
  parts.emplace(AirSupport, std::make_unique<TestComponent>(AirSupport, 6));
  Blueprint blueprint(std::move(parts), nullptr, {}, "plane", 1);

  int deletions = 0;
  ComponentSlots draft;
  // Placed in a slot the blueprint has no component for. Filling must empty such a slot too, not
  // just overwrite the slots it has values for, and the counter shows that the old component was
  // really deleted.
  draft[Position] = std::make_unique<TestComponent>(Position, 1, &deletions);
  draft.fillFromBlueprint(blueprint);

  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(slotValue(draft, Position), -1);
  EXPECT_EQ(slotValue(draft, Move), 5);
  EXPECT_EQ(slotValue(draft, AirSupport), 6);
  // Copies, not the blueprint's own components.
  EXPECT_NE(draft[Move].get(), blueprint.component(Move));
}

TEST(Blueprint, DerivedTemplateKeepsItsInheritedTypesAndNamedAncestor)
{
  // Each blueprint holds a plain pointer to its parent, so the parents are declared first and live
  // longer.
  Blueprint file({}, nullptr, {}, "tank", 1);
  Blueprint spawnable({}, &file, Blueprint::TypeSet{Position, Facing}, {{0, "crew"}}, "spawn1", 0);
  // The search for a named ancestor starts at the blueprint itself and climbs until the flag is 1:
  // from planned (0) over spawnable (0) to file (1). Having a name is not what counts, since
  // "spawn1" is passed over, and a chain without a flagged blueprint gives null.
  Blueprint planned({}, &spawnable, {}, {}, "", 0);

  EXPECT_EQ(spawnable.inheritedTypes(), (Blueprint::TypeSet{Facing, Position}));
  EXPECT_TRUE(file.inheritedTypes().empty());
  EXPECT_EQ(spawnable.children().at(0), "crew");
  EXPECT_EQ(planned.namedAncestor(), &file);
  EXPECT_EQ(file.namedAncestor(), &file);
  Blueprint orphan({}, nullptr, {}, {}, "x", 0);
  EXPECT_EQ(orphan.namedAncestor(), nullptr);
}

} // namespace
} // namespace statetest
