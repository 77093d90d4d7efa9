/*
 * Checks the turn counter, side, allegiance and action points components, both as JSON and, for
 * the turn counter, as part of a loaded store. Tables run through checkCases cover the text read,
 * the text written back and the error messages. The LoadedWorld fixture fills an entity store by
 * hand and asks the entity factory to validate it, comparing the logged warnings. The SideReading
 * fixture supplies the side list and the mod, and its tests lend the factory a world where the
 * visible hexes need a map size.
 */
#include "tests/game/components/ComponentRoundTrip.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/systems/SystemManager.h"

namespace componentroundtrip
{
namespace
{

using namespace components;

TEST(TurnCounterComponent, ReadsAndWritesItsFields)
{
  testsupport::LogLines log;
  TurnCounterComponentFactory factory;
  ComponentIO io(factory);
  // An empty object shows the defaults: sr 5, dnc 1 and zero for the other fields that are written
  // regardless. sr is capped from above only, so 40 and 17 both become 16 while -3 stays. Values a
  // field does not take are skipped without an error: a negative ps, st or wi leaves 0, and gt 2.5
  // leaves 0. A number past 32 bits, such as 5000000000 for si, is refused, and so are unknown
  // keys.
  checkCases(
      io,
      {
          {"{}", R"({"gt":0,"ps":0,"st":0,"wi":0,"sr":5,"dnc":1,"si":0})"},
          {R"({"gt":3,"ps":2,"st":1,"wi":1,"sr":40,"dls":1,"c":1,"dnc":3,"rp":12.5,"si":7})",
           R"({"gt":3,"ps":2,"st":1,"wi":1,"sr":16,"dls":true,"c":1,"dnc":3,"rp":12.5,"si":7})"},
          // Negative numbers only where the field takes them; "c" is set by 1 alone.
          {R"({"gt":-2,"sr":-3,"dnc":-1,"si":-4,"ps":-1,"st":-1,"wi":-1,"dls":true,"c":2,"rp":4})",
           R"({"gt":-2,"ps":0,"st":0,"wi":0,"sr":-3,"dls":true,"dnc":-1,"rp":4.0,"si":-4})"},
          // A fraction is kept for "rp" only; a negative one is written back like any other.
          {R"({"gt":2.5,"rp":-0.5})", R"({"gt":0,"ps":0,"st":0,"wi":0,"sr":5,"dnc":1,"rp":-0.5,"si":0})"},
          {R"({"x":1})", nullptr, "TurnCounter: unrecognised key 'x'"},
          {R"({"c":true})", nullptr, "TurnCounter: Did not expect Bool here."},
          {R"({"gt":"3"})", nullptr, "TurnCounter: Did not expect String here."},
          {R"({"gt":{}})", nullptr, "TurnCounter: Did not expect StartObject here."},
          {"[1]", nullptr, "TurnCounter: Did not expect StartArray here."},
          {R"({"si":5000000000})", nullptr, "TurnCounter: Did not expect Uint64 here."},
          {R"({"sr":17})", R"({"gt":0,"ps":0,"st":0,"wi":0,"sr":16,"dnc":1,"si":0})"},
          // The first side is kept apart from the phasing side, whichever key comes first; while the
          // first side phases it is not written.
          {R"({"ps":2,"fs":1})", R"({"gt":0,"ps":2,"fs":1,"st":0,"wi":0,"sr":5,"dnc":1,"si":0})"},
          {R"({"fs":1,"ps":2})", R"({"gt":0,"ps":2,"fs":1,"st":0,"wi":0,"sr":5,"dnc":1,"si":0})"},
          {R"({"ps":2,"fs":2})", R"({"gt":0,"ps":2,"st":0,"wi":0,"sr":5,"dnc":1,"si":0})"},
          {R"({"fs":"1"})", nullptr, "TurnCounter: Did not expect String here."},
      },
      false);
}

// Text that breaks off inside a component's value stops the read while the component factory is
// current; the entity factory must make it forget the half-read value, or the next load fails.
TEST(TurnCounterComponent, BrokenTextInsideTheValueLeavesTheNextReadClean)
{
  testsupport::LogLines log;
  TurnCounterComponentFactory factory;
  ComponentIO io(factory);
  // The three texts stop at different points: after the colon, after a key with no colon yet, and
  // after the comma that promises another key.
  for (const char* broken : {R"({"gt": )", R"({"gt":3, "ps")", R"({"gt":3,)"})
  {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(io.read(broken).ok);
    // The same ComponentIO and factory are used again on purpose, since a fresh pair could hold
    // nothing from the broken read. The expected text has the default in every field but gt, so a
    // leftover 3 or a pending ps key would show.
    ReadResult next = io.read(R"({"gt":4})");
    ASSERT_TRUE(next.ok) << next.error;
    EXPECT_EQ(io.write(*next.component), R"({"gt":4,"ps":0,"st":0,"wi":0,"sr":5,"dnc":1,"si":0})");
  }
}

TEST(TurnCounterComponent, PhasingSideIsAlsoTheFirstSideAndNeverEqual)
{
  TurnCounterComponentFactory factory;
  ComponentIO io(factory);
  const auto counter = readAs<TurnCounterComponent>(io, R"({"ps": 2})");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->phasingSide, 2u);
  // With no fs in the text the first side takes the phasing side's value, here 2, and not a fixed
  // default.
  EXPECT_EQ(counter->firstSide, 2u);
  EXPECT_TRUE(factory.isUnique());
  // Even an exact copy compares unequal, which goes with the false passed to checkCases in the
  // first table.
  EXPECT_FALSE(counter->equals(*counter->clone()));

  // A state saved in the second side's turn keeps the side the game turns start with; the next read
  // (of an older file without it) falls back to its phasing side again.
  const auto second = readAs<TurnCounterComponent>(io, R"({"fs": 0, "ps": 1})");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->phasingSide, 1u);
  // Side 0 is a real side, so an explicit fs 0 has to count as given. Treating zero as missing
  // would turn it into 1, the phasing side.
  EXPECT_EQ(second->firstSide, 0u);
  const auto older = readAs<TurnCounterComponent>(io, R"({"ps": 1})");
  ASSERT_NE(older, nullptr);
  // The read before this one set the first side to 0. Getting 1 here shows that the factory does
  // not carry that value into the next component.
  EXPECT_EQ(older->firstSide, 1u);
}

// The store after a load: the turn counter on an automatic id, sides on their own numbers.
class LoadedWorld : public ::testing::Test
{
protected:
  LoadedWorld()
  {
    // Sets up console logging on stderr before the store is used.
    logger_initConsoleLogger(stderr);
    // The store is built from the system manager, so the manager can only be told about the store
    // afterwards, here in the constructor body. The position info likewise takes the store first
    // and is then handed back to it.
    systemManager.setEntityManager(store);
    store.setPositionInfo(positionInfo);
    entityFactory.addFactory(turnCounters);
  }

  // Sets the phasing side only and leaves firstSide at its default, so a test about the first side
  // builds its counter by hand. The counter gets an id chosen by the store.
  void addTurnCounter(uint32_t phasingSide)
  {
    auto counter = std::make_unique<TurnCounterComponent>();
    counter->phasingSide = phasingSide;
    store.addComponent(std::move(counter), store.createEntity());
  }
  void addSide(uint32_t side)
  {
    // The id is fixed by the caller because a side's entity number is its side number, which is
    // what the phasing side refers to. A failing ASSERT leaves only this helper, not the test that
    // called it.
    ASSERT_TRUE(store.createEntityWithId(side, state::ScenarioEntity));
    store.addComponent(std::make_unique<SideComponent>(), side);
  }

  testsupport::LogLines log;
  TurnCounterComponentFactory turnCounters;
  // The declaration order matters: the store takes references to the system manager and the entity
  // factory, and the position info takes the store. Destruction runs the other way, so the store
  // goes before the two objects it was built from.
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positionInfo{store};
};

TEST_F(LoadedWorld, PhasingSideMustBeASideEntity)
{
  // Side 0 exists and the counter names side 1, so the one expected warning is about the phasing
  // side.
  addSide(0);
  addTurnCounter(1);
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Phasing side 1 does not exist"});

  // Entity 1 without a Side component is no side either.
  ASSERT_TRUE(store.createEntityWithId(1, state::ScenarioEntity));
  store.addComponent(std::make_unique<AllegianceComponent>(), 1);
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));

  store.addComponent(std::make_unique<SideComponent>(), 1);
  // The two failed validations above have left warnings in the log. Without this the check for an
  // empty log would see them.
  log.clear();
  EXPECT_TRUE(entityFactory.validateType(store, TurnCounter));
  EXPECT_TRUE(log.warnings().empty());

  // A side id from 2^31 up is printed unsigned.
  store.clear();
  // The store was just emptied, so the side and the counter are set up anew. A second counter
  // beside the old one would fail validation for another reason.
  addSide(0);
  // 0x80000005 is 2147483648 + 5, so it must print as 2147483653. Formatted as a signed 32-bit
  // number it would come out negative.
  addTurnCounter(0x80000005);
  log.clear();
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Phasing side 2147483653 does not exist"});
}

// A saved first side that names no side would start every game turn's order nowhere.
TEST_F(LoadedWorld, FirstSideMustBeASideEntity)
{
  addSide(0);
  addSide(1);
  auto counter = std::make_unique<TurnCounterComponent>();
  // Phasing side 1 exists, which leaves the missing first side 5 as the only cause for a warning.
  counter->phasingSide = 1;
  counter->firstSide = 5;
  store.addComponent(std::move(counter), store.createEntity());
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"First side 5 does not exist"});
}

TEST_F(LoadedWorld, ExactlyOneTurnCounterIsRequired)
{
  addSide(0);
  // With a side in place and no counter, validation fails; one counter passes and a second makes
  // it fail again. Both counters name the existing side 0, so only their number can decide the
  // result.
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
  addTurnCounter(0);
  EXPECT_TRUE(entityFactory.validateType(store, TurnCounter));
  addTurnCounter(0);
  EXPECT_FALSE(entityFactory.validateType(store, TurnCounter));
}

class SideReading : public ::testing::Test
{
protected:
  testsupport::LogLines log;
  SidesAndMod data;
  // The factory is given the side list held by data, so data has to be declared, and therefore
  // built, before it.
  SideComponentFactory factory{*data.sides};
  ComponentIO io{factory};
};

TEST_F(SideReading, ReadsAndWritesWithAWorldOfTenHexes)
{
  const auto world = staticmodel::testing::makeWorld(*data.mod, 5, 2);
  // The factory gets a plain pointer and the test keeps the world. The local world is destroyed
  // before the fixture's factory, so reads that need it have to happen inside this test.
  factory.setWorld(world.get());
  // The world has 5 by 2 hexes, and the flags are fitted to those ten. The side code is required
  // and must be in the side list. dn is accepted but not written back. euvp, ahvp and s appear
  // only when they differ from the default, while the six counters from iuc to suvp are written
  // even at zero. A missing aid gives Standard, but an unknown one such as Easy gives Casual.
  checkCases(io,
             {
                 {R"({"code":"fr"})", R"({"iuc":0,"iuvp":0,"lc":0,"lvp":0,"suc":0,"suvp":0,"code":"fr",)"
                                      R"("aid":"Standard","lll":0.0,"vis":"AAAA"})"},
                 {R"({"iuc":4,"iuvp":40,"lc":1,"lvp":10,"suc":2,"suvp":20,"euvp":5,"ahvp":-3,"code":"br",)"
                  R"("aid":"Hard","dn":"Britain","lll":0.25,"s":true,"vis":"CQIA"})",
                  R"({"iuc":4,"iuvp":40,"lc":1,"lvp":10,"suc":2,"suvp":20,"euvp":5,"ahvp":-3,"code":"br",)"
                  R"("aid":"Hard","lll":0.25,"s":true,"vis":"CQIA"})"},
                 // Negative tallies are kept; an integer limit line is a float; an unknown
                 // difficulty is Casual; a false "s" is the default.
                 {R"({"code":"fr","euvp":-2,"iuc":-1,"lll":3,"aid":"Easy","s":false})",
                  R"({"iuc":-1,"iuvp":0,"lc":0,"lvp":0,"suc":0,"suvp":0,"euvp":-2,"code":"fr",)"
                  R"("aid":"Casual","lll":3.0,"vis":"AAAA"})"},
                 // Flags beyond the map are dropped.
                 {R"({"code":"fr","vis":"////"})", R"({"iuc":0,"iuvp":0,"lc":0,"lvp":0,"suc":0,"suvp":0,)"
                                                   R"("code":"fr","aid":"Standard","lll":0.0,"vis":"/wMA"})"},
                 // Too few flags for the map: none is kept.
                 {R"({"code":"fr","vis":"/w=="})", R"({"iuc":0,"iuvp":0,"lc":0,"lvp":0,"suc":0,"suvp":0,)"
                                                   R"("code":"fr","aid":"Standard","lll":0.0,"vis":"AAAA"})"},
                 {R"({"iuc":1,"vis":"AAAA"})", nullptr, "Side: No side code"},
                 {R"({"code":"zz"})", nullptr, "Side: Can't load side 'zz'"},
                 {R"({"code":"fr","x":1})", nullptr, "Side: Unrecognised key 'x'"},
                 {R"({"code":"fr","iuc":true})", nullptr, "Side: Unrecognised itemKey on receiving Bool"},
                 {R"({"code":"fr","iuc":1.5})", nullptr, "Side: Did not expect Double here."},
                 {R"({"code":"fr","aid":2})", nullptr, "Side: Did not expect Uint here."},
                 {R"({"code":"fr","iuc":"2"})", nullptr, "Side: Did not expect String here."},
             },
             false);
}

TEST_F(SideReading, VisibleHexesFollowTheBitsLeastSignificantFirst)
{
  const auto world = staticmodel::testing::makeWorld(*data.mod, 5, 2);
  factory.setWorld(world.get());
  const auto side = readAs<SideComponent>(io, R"({"code": "fr", "vis": "CQIA"})");
  ASSERT_NE(side, nullptr);
  // The vector has one entry for each hex of the world, so its length comes from the map and not
  // from the text.
  std::vector<bool> expected(10, false);
  expected[0] = expected[3] = expected[9] = true;
  EXPECT_EQ(side->visibleHexes, expected);
  // This compares pointers: the component refers to the spec in the side list and holds no copy,
  // so the list must outlive it.
  EXPECT_EQ(side->sideSpec, data.sides->getSideSpec("fr"));
  EXPECT_FALSE(side->equals(*side->clone()));
}

TEST_F(SideReading, WithoutAWorldTheFlagsAreLeftEmpty)
{
  const auto side = readAs<SideComponent>(io, R"({"code": "fr", "vis": "CQIA"})");
  ASSERT_NE(side, nullptr);
  // The map size is what tells the reader how many flags to keep. With no world the vis text is
  // accepted, but no flag is stored.
  EXPECT_TRUE(side->visibleHexes.empty());
  // No flags still make one zero byte, and the object is closed.
  const std::string written = io.write(*side);
  EXPECT_EQ(written, R"({"iuc":0,"iuvp":0,"lc":0,"lvp":0,"suc":0,"suvp":0,"code":"fr","aid":"Standard",)"
                     R"("lll":0.0,"vis":"AA=="})");
  EXPECT_TRUE(isWholeJson(written));

  // A world handed over and taken back again leaves the factory as it was.
  const auto world = staticmodel::testing::makeWorld(*data.mod, 5, 2);
  factory.setWorld(world.get());
  // The component read after this must again have no flags, although the same text gives ten while
  // the world is set.
  factory.clearWorld();
  EXPECT_TRUE(readAs<SideComponent>(io, R"({"code": "fr", "vis": "CQIA"})")->visibleHexes.empty());
}

TEST_F(SideReading, DifficultyOutsideTheNamesIsWrittenAsUnknown)
{
  // Built by hand because reading cannot lead here: the reader turns an unknown difficulty name
  // into Casual. The side spec has to be set since the written code comes from it.
  SideComponent side;
  side.sideSpec = data.sides->getSideSpec("br");
  // Hard is 2, so 3 is the first value past it.
  side.aiDifficulty = 3;
  EXPECT_EQ(io.write(side), R"({"iuc":0,"iuvp":0,"lc":0,"lvp":0,"suc":0,"suvp":0,"code":"br",)"
                            R"("aid":"[Unknown AIDifficulty]","lll":0.0,"vis":"AA=="})");
  EXPECT_STREQ(aiDifficultyName(2), "Hard");
}

TEST_F(SideReading, AllegianceReadsItsThreeForms)
{
  // A second factory and ComponentIO are needed because the fixture's pair reads sides. Both
  // factories use the same side list.
  AllegianceComponentFactory allegiances(*data.sides);
  ComponentIO allegianceIO(allegiances);
  // A bare number, the text none and an object are all written as an object. none becomes
  // 4294967295, the largest 32-bit unsigned number. i is set by true or 1, so 2 leaves it out. A
  // number or bool after c is read and dropped, whereas a number after an unknown key is an error,
  // though a text there is not.
  checkCases(allegianceIO,
             {
                 {"3", R"({"s":3})"},
                 {R"("none")", R"({"s":4294967295})"},
                 {R"({"s":3})", R"({"s":3})"},
                 {R"({"s":"none","i":1})", R"({"s":4294967295,"i":true})"},
                 {R"({"s":2,"n":"fr","i":true,"c":5})", R"({"s":2,"n":"fr","i":true})"},
                 {R"({"c":true,"i":2,"s":1})", R"({"s":1})"},
                 // An unknown definition leaves none; an unknown key is passed over.
                 {R"({"n":"zz","extra":"hello","s":1})", R"({"s":1})"},
                 {R"("two")", nullptr, "Allegiance: Invalid value in AllegianceComponent: two"},
                 {R"({"s":"two"})", nullptr, "Allegiance: Invalid value in AllegianceComponent: two"},
                 {R"({"x":1})", nullptr, "Allegiance: Did not expect Uint here"},
                 {R"({"s":true})", nullptr, "Allegiance: Did not expect Bool here"},
                 {"true", nullptr, "Allegiance: Did not expect Bool here"},
                 {"-1", nullptr, "Allegiance: Did not expect Int here."},
                 {R"({"s":{}})", nullptr, "Allegiance: Did not expect StartObject here."},
             });
  const auto allegiance = readAs<AllegianceComponent>(allegianceIO, R"({"s": 1, "n": "br"})");
  ASSERT_NE(allegiance, nullptr);
  // The code br is resolved to the entry in the side list, and the pointer itself is compared.
  EXPECT_EQ(allegiance->sideSpec, data.sides->getSideSpec("br"));
}

TEST(AllegianceComponent, EveryFieldTakesPartInEquality)
{
  // Only the address of this spec is used, to give sideSpec something other than its default. It
  // is a local declared before the call so that it outlives the lambda that captures it by
  // reference.
  const staticmodel::SideSpec spec("fr", "France", "", "");
  expectEveryFieldCompared<AllegianceComponent>({
      [](AllegianceComponent& c) { c.side = AllegianceComponent::NO_SIDE; },
      [&](AllegianceComponent& c) { c.sideSpec = &spec; },
      [](AllegianceComponent& c) { c.uncounted = true; },
  });
}

TEST(ActionPointsComponent, ReadsAndWritesEverySixFields)
{
  testsupport::LogLines log;
  ActionPointsComponentFactory factory;
  ComponentIO io(factory);
  // The six numbers are written even at zero and in a fixed order, s, p, i, l, sp, spt, whatever
  // order they were read in. For p the largest 32-bit value, 4294967295, comes back as 0. Unknown
  // keys are errors, and negative numbers, fractions and a number outside an object are refused.
  checkCases(
      io, {
              {"{}", R"({"s":0,"p":0,"i":0,"l":0,"sp":0,"spt":0})"},
              {R"({"spt":2,"sp":9,"l":1,"i":4,"p":3,"s":1})", R"({"s":1,"p":3,"i":4,"l":1,"sp":9,"spt":2})"},
              {R"({"p":4294967295})", R"({"s":0,"p":0,"i":0,"l":0,"sp":0,"spt":0})"},
              {R"({"x":1})", nullptr, "ActionPoints: Unrecognised String 'x'"},
              {R"({"p":"3"})", nullptr, "ActionPoints: Did not expect String here"},
              {R"({"p":-1})", nullptr, "ActionPoints: Did not expect Int here."},
              {R"({"p":1.5})", nullptr, "ActionPoints: Did not expect Double here."},
              {"7", nullptr, "ActionPoints: Did not expect Uint here."},
          });
  // One lambda for each of the six fields sets it to 1, away from the 0 an empty object gives, so
  // a field missing from equals is noticed.
  expectEveryFieldCompared<ActionPointsComponent>({
      [](ActionPointsComponent& c) { c.side = 1; },
      [](ActionPointsComponent& c) { c.available = 1; },
      [](ActionPointsComponent& c) { c.perTurn = 1; },
      [](ActionPointsComponent& c) { c.deduction = 1; },
      [](ActionPointsComponent& c) { c.scenarioPoints = 1; },
      [](ActionPointsComponent& c) { c.spt = 1; },
  });
}

} // namespace
} // namespace componentroundtrip
