/*
 * Checks the JSON text the store produces for its entities, along with its single-component check
 * and the passing of a world reset to the factories. The fixture registers factories for four
 * component types, and a helper returns the store's output as a string. Tests compare that whole
 * string, so ids, key order and omitted components are pinned at once.
 */
#include "StateTestSupport.h"

#include <rapidjson/stringbuffer.h>

namespace statetest
{
namespace
{

using namespace components;

class StoreWriting : public StoreTest
{
protected:
  StoreWriting()
  {
    // Members are built before this body runs, so the factories can be registered here. Camera
    // gets none, which a later test relies on.
    for (TestFactory* factory : {&positionFactory, &moveFactory, &facingFactory, &turnCounterFactory})
    {
      entityFactory.addFactory(*factory);
    }
  }

  // The "entities" array as a saved state holds it.
  std::string written()
  {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    // The store emits only alternating ids and component objects, so the caller must open and
    // close the array.
    writer.StartArray();
    store.writeEntities(writer);
    writer.EndArray();
    return buffer.GetString();
  }

  TestFactory positionFactory{Position};
  TestFactory moveFactory{Move};
  TestFactory facingFactory{Facing};
  TestFactory turnCounterFactory{TurnCounter};
};

TEST_F(StoreWriting, EmptyStoreWritesNothing)
{
  EXPECT_EQ(written(), "[]");
}

TEST_F(StoreWriting, IdsAppearInAscendingOrderWhateverTheCreationOrder)
{
  const uint32_t automatic = store.createEntity();
  ASSERT_TRUE(store.createEntityWithId(5, state::ScenarioEntity));
  ASSERT_TRUE(store.createEntityWithId(3, state::ScenarioEntity));
  add<TestComponent>(automatic, Position, 1);
  add<TestComponent>(3, Move, 2);
  add<TestComponent>(3, Position, 3);

  // Entity 3 got Move first, yet its pos is written before move, so key order does not follow
  // insertion. Entity 5 has no components and still appears, as an empty object.
  EXPECT_EQ(written(), "[3,{\"pos\":{\"v\":3},\"move\":{\"v\":2}},5,{},2147483648,{\"pos\":{\"v\":1}}]");
}

TEST_F(StoreWriting, ComponentsEqualToTheBlueprintsAreLeftOut)
{
  Blueprint::ComponentMap parts;
  parts.emplace(Facing, std::make_unique<TestComponent>(Facing, 1));
  parts.emplace(Move, std::make_unique<TestComponent>(Move, 2));
  Blueprint infantry(std::move(parts), nullptr, {}, "infantry", 1);
  // A template derived at run time: entities record its named ancestor and are compared with it.
  Blueprint reserve({}, &infantry, {}, "reserve", 0);

  ASSERT_TRUE(store.createEntityWithId(1, state::ScenarioEntity));
  store.setBlueprint(1, &reserve);
  add<TestComponent>(1, Facing, 1);   // same as the blueprint's: left out
  add<TestComponent>(1, Move, 3);     // differs: written
  add<TestComponent>(1, Position, 4); // the blueprint has none: written

  // Without a blueprint every component is written.
  add<TestComponent>(2, Facing, 1);

  EXPECT_EQ(written(), "[1,{\"blueprint\":\"infantry\",\"pos\":{\"v\":4},\"move\":{\"v\":3}},"
                       "2,{\"face\":{\"v\":1}}]");
}

TEST_F(StoreWriting, UniqueComponentCheck)
{
  struct Case
  {
    std::vector<uint32_t> holders;
    bool ok;
    const char* message;
  };
  // Both zero and two holders fail on the count; a single holder must also have an automatic id,
  // which 9 is not.
  const Case cases[] = {
      {{}, false, "Need exactly one \"tc\", but have 0"},
      {{state::FIRST_AUTOMATIC_ID, state::FIRST_AUTOMATIC_ID + 1},
       false,
       "Need exactly one \"tc\", but have 2"},
      {{9}, false, "Entity with component \"tc\" should have an auto-assigned ID."},
      {{state::FIRST_AUTOMATIC_ID}, true, ""},
  };
  for (const Case& c : cases)
  {
    // Without this, holders from the previous case would add to the count.
    store.clear();
    for (uint32_t id : c.holders)
    {
      add<TestComponent>(id, TurnCounter, 0);
    }
    // Started after the setup, so the text holds only what the check itself logs.
    LogCapture log;
    EXPECT_EQ(store.checkSingleComponent(TurnCounter), c.ok) << c.message;
    const std::string text = log.text();
    if (c.ok)
    {
      EXPECT_EQ(text, "");
    }
    else
    {
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
  }
}

TEST_F(StoreWriting, ClearingTheWorldReachesEveryFactory)
{
  store.setWorld(nullptr);
  store.clearWorld();
  for (TestFactory* factory : {&positionFactory, &moveFactory, &facingFactory, &turnCounterFactory})
  {
    EXPECT_EQ(factory->worldsCleared, 1) << componentTypeName(factory->type());
  }
}

TEST_F(StoreWriting, ComponentWithoutAFactoryIsWrittenAsNull)
{
  add<TestComponent>(1, Camera, 0);
  LogCapture log;
  // The key is kept with a null value, so the output stays valid JSON and the gap is visible.
  EXPECT_EQ(written(), "[1,{\"cam\":null}]");
  EXPECT_NE(log.text().find("No factory to write a Camera component"), std::string::npos);
}

} // namespace
} // namespace statetest
