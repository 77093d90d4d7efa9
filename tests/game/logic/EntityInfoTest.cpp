/*
 * Checks the answers that logic::EntityInfo gives about units: morph chains, name variants, troop
 * categories, merging, labels, losses, part ownership and animation timing. The base fixture
 * writes blueprint files into the test bundle, and the tests then put components straight onto
 * entities in the store and query one shared info object. Because that object and the tests use
 * the same blueprint manager, results can be compared by pointer. Derived fixtures swap in other
 * mod settings or add model art. Expected values are worked out by hand from the small numbers
 * each test sets up.
 */
#include "game/logic/EntityInfo.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using components::NapoleonicFormation;
using components::NapoleonicTroopType;
using logic::TroopCategory;
using ::testing::ElementsAre;

// Member order matters here: info is built from the other members, so it is declared last. It is
// also built before the constructor body runs, so rules.mod has to be valid as soon as rules is
// constructed, while the factories and the world are added afterwards.
class EntityInfoTest : public ::testing::Test
{
protected:
  // The settings text goes into the mod rules before the world exists. A derived fixture that
  // passes its own text replaces the default, so the two merge limits are then not set by this
  // text. The default argument also lets the test framework construct the fixture without
  // arguments.
  explicit EntityInfoTest(const std::string& extraSet = R"("maxMergeHPInfantry": 10, "maxMergeHPCavalry": 8)")
      : rules(rulestest::rulesModChange(extraSet))
  {
    // These are the factories for the two component kinds that blueprint() writes, registered
    // before a test looks up a blueprint.
    rules.entityFactory.addFactory(morphableFactory);
    rules.entityFactory.addFactory(napoleonicFactory);
    rules.makeWorld(6, 6);
  }

  // A blueprint file with a Morphable target (empty: none) and a NapoleonicDefence formation.
  void blueprint(const std::string& name, const std::string& target, const std::string& formation = "Line",
                 const std::string& morphType = "Formation", bool representative = false,
                 const std::string& folder = "data/blueprints/")
  {
    // For blueprint("a", "b") the result is data/blueprints/a.json with an ndef entry for Infantry
    // in Line and an ma entry whose target is b and whose morph type is Formation. With an empty
    // target the ma entry is left out altogether, so such a blueprint ends a chain.
    std::string components = R"("ndef": {"tt": "Infantry", "f": ")" + formation + R"("})";
    if (!target.empty())
    {
      components += R"(, "ma": {"b": ")" + target + R"(", "mt": ")" + morphType + R"(")" +
                    (representative ? R"(, "dv": true)" : "") + "}";
    }
    rules.bundle.write(folder + name + ".json", R"({"components": {)" + components + "}}");
  }

  // Tests compare this pointer with the ones info returns, so the lookup must go through the
  // manager that info was given.
  const components::Blueprint* find(const std::string& name) { return blueprints.getBlueprint(name, false); }

  // A unit whose Morphable targets the blueprint; recorded as made from own when given.
  uint32_t morphingUnit(const std::string& target, const std::string& own = "")
  {
    const uint32_t id = rules.entityInHex(7);
    auto& morphable = rules.add<components::MorphableComponent>(id);
    // Only the target is filled in. The morph type keeps the component's default, which matters to
    // the base morph type test.
    morphable.targetBlueprint = z2d::utils::InternedString::intern(target.c_str());
    if (!own.empty())
    {
      // Without this step the entity has no blueprint on record and only its Morphable target says
      // where a chain starts.
      rules.store.setBlueprint(id, find(own));
    }
    return id;
  }

  std::vector<std::string> names(const std::vector<const components::Blueprint*>& chain)
  {
    std::vector<std::string> out;
    for (const components::Blueprint* b : chain)
    {
      out.push_back(b->name());
    }
    return out;
  }

  // A Napoleonic unit with the six components a merge needs.
  uint32_t mergeUnit(NapoleonicTroopType type, uint32_t strength, uint32_t side = 1)
  {
    // These units share one hex, so a refused merge in the tests below comes from the units'
    // components and not from distance.
    const uint32_t id = rules.entityInHex(8);
    rules.add<components::AllegianceComponent>(id).side = side;
    rules.add<components::MobilityComponent>(id);
    auto& hits = rules.add<components::HitPointsComponent>(id);
    // Current and full strength are equal, so the tests cannot tell which of the two a merge limit
    // is measured against.
    hits.current = strength;
    hits.full = strength;
    rules.add<components::ChildLinksComponent>(id);
    rules.add<components::NapoleonicDefenceComponent>(id).troopType = type;
    return id;
  }

  // Declared before the entity factory that holds them, so that they outlive it.
  components::MorphableComponentFactory morphableFactory;
  components::NapoleonicDefenceComponentFactory napoleonicFactory;
  rulestest::RulesWorld rules;
  components::BlueprintManager blueprints{rules.entityFactory};
  systems::ReplaySystem replay;
  scripting::EventManager events;
  // Holds on to the services above it, so components and blueprints added later in a test are seen
  // by its queries.
  logic::EntityInfo info{rules.store, replay, rules.positions, *rules.mod, blueprints, events};
};

// A chain begins at the unit's target, not at its own blueprint, and ends when the next blueprint
// is the first one again or cannot be found. For the first unit the walk goes b, a, then b again,
// which closes it with two entries.
TEST_F(EntityInfoTest, MorphChainsFollowTargetsUntilTheyClose)
{
  blueprint("a", "b");
  blueprint("b", "a", "Column");
  blueprint("lone", "");
  blueprint("dangling", "missing");
  const uint32_t unit = morphingUnit("b", "a");
  EXPECT_THAT(names(info.morphChain(unit)), ElementsAre("b", "a"));
  EXPECT_THAT(names(info.morphChain(morphingUnit("lone"))), ElementsAre("lone"));
  // The target of "dangling" has no file, so the chain keeps what it had reached. When the very
  // first target is missing, as in the next check, nothing is reached and the chain is empty.
  EXPECT_THAT(names(info.morphChain(morphingUnit("dangling"))), ElementsAre("dangling"));
  EXPECT_TRUE(info.morphChain(morphingUnit("missing")).empty());
  EXPECT_TRUE(info.morphChain(rules.entityInHex(3)).empty());

  // Blueprint a is written in Line and b in Column, so these lookups search the chain b, a by
  // formation. Square occurs in neither, which gives null here and false from canMorphToFormation.
  EXPECT_EQ(info.morphTargetInFormation(unit, NapoleonicFormation::Line), find("a"));
  EXPECT_EQ(info.morphTargetInFormation(unit, NapoleonicFormation::Column), find("b"));
  EXPECT_EQ(info.morphTargetInFormation(unit, NapoleonicFormation::Square), nullptr);
  EXPECT_TRUE(info.canMorphToFormation(unit, NapoleonicFormation::Column));
  EXPECT_FALSE(info.canMorphToFormation(unit, NapoleonicFormation::Square));
}

// Covers the bound that keeps a walk from running forever when the loop does not include the first
// blueprint.
TEST_F(EntityInfoTest, AChainThatNeverClosesStopsAtOneHundredAndOneWithOneWarning)
{
  // s0 -> s1 -> s2 -> ... -> s119 -> s1: the walk never comes back to its first blueprint.
  for (int i = 0; i < 120; ++i)
  {
    // The last blueprint, s119, points back to s1, so s0 is entered only once. The single Square
    // is s110, the 111th step of the walk, which lies past the bound of 101 and must therefore
    // stay undiscovered.
    blueprint("s" + std::to_string(i), "s" + std::to_string(i + 1 < 120 ? i + 1 : 1),
              i == 110 ? "Square" : "Line");
  }
  const uint32_t unit = morphingUnit("s0");
  std::vector<std::string> warnings;
  {
    // The capture is limited to this block so that the formation queries further down cannot add
    // their own log lines to the list being compared. The warnings are copied out before the
    // capture ends.
    testsupport::LogLines log;
    const auto chain = info.morphChain(unit);
    // Entries s0 to s100 make 101. The warning names s101, the blueprint that would have come
    // next. This is an ASSERT because front() and back() must not be called on an empty chain.
    ASSERT_EQ(chain.size(), 101u);
    EXPECT_EQ(chain.front()->name(), "s0");
    EXPECT_EQ(chain.back()->name(), "s100");
    warnings = log.at(LOG_LEVEL_WARNING);
  }
  EXPECT_THAT(
      warnings,
      ElementsAre("Possible morph blueprint mismatch. Start blueprint 's0'. Current blueprint 's101'."));

  // The formation walks end at the same bound: a form beyond it is not found, and the walk returns.
  EXPECT_FALSE(info.canMorphToFormation(unit, NapoleonicFormation::Square));
  EXPECT_EQ(info.morphTargetInFormation(unit, NapoleonicFormation::Square), nullptr);
  // Line is found at s0, the first step, so the bound plays no part.
  EXPECT_TRUE(info.canMorphToFormation(unit, NapoleonicFormation::Line));
}

// The base type is the first morph type along the chain that is not Formation, or Formation when
// there is none. From the unit's own Morphable the walk passes foot, which is Formation, and
// reaches mounted, which gives Dismount. The line and column pair closes without another type, and
// an entity without a Morphable also reports Formation.
TEST_F(EntityInfoTest, BaseMorphTypeFollowsFormationMorphsAndIsCachedUntilTheUnitMorphs)
{
  blueprint("foot", "mounted", "Line", "Formation");
  blueprint("mounted", "foot", "Cavalry", "Dismount");
  blueprint("line", "column", "Line", "Formation");
  blueprint("column", "line", "Column", "Formation");
  const uint32_t dismounting = morphingUnit("foot");
  EXPECT_EQ(info.baseMorphType(dismounting), components::MorphType::Dismount);
  EXPECT_EQ(info.baseMorphType(morphingUnit("line")), components::MorphType::Formation);
  EXPECT_EQ(info.baseMorphType(rules.entityInHex(2)), components::MorphType::Formation);

  auto* morphable = rules.get<components::MorphableComponent>(dismounting, components::Morphable);
  // Writing to the component directly does not touch the cached answer, so the old Dismount is
  // still returned. Code that changes a morph type has to raise the Morph event for that entity to
  // have it worked out again, after which the unit's own Mount is found first.
  morphable->morphType = components::MorphType::Mount;
  EXPECT_EQ(info.baseMorphType(dismounting), components::MorphType::Dismount) << "cached";
  events.raise(scripting::EventDataU(scripting::events::Morph, dismounting));
  EXPECT_EQ(info.baseMorphType(dismounting), components::MorphType::Mount);
}

// Variants differ only in their name endings, and when both are present the leader ending comes
// before the artillery one. Adding a leader to A-artillery must thus give A-leader-artillery, with
// the new ending placed in the middle of the name.
TEST_F(EntityInfoTest, VariantsAreFoundByNameSuffix)
{
  for (const char* name : {"A", "A-leader", "A-artillery", "A-leader-artillery", "B"})
  {
    blueprint(name, "");
  }
  struct Case
  {
    const char* own;
    const char* leader;
    const char* withoutLeader;
    const char* artillery;
    const char* withoutArtillery;
  };
  // Null means that no such variant is expected: a blueprint that already has an ending offers no
  // variant adding it again, and one without the ending has nothing to remove. B has no relatives
  // on file, so its lookups come back empty.
  const Case cases[] = {
      {"A", "A-leader", nullptr, "A-artillery", nullptr},
      {"A-leader", nullptr, "A", "A-leader-artillery", nullptr},
      {"A-artillery", "A-leader-artillery", nullptr, nullptr, "A"},
      {"A-leader-artillery", nullptr, "A-artillery", nullptr, "A-leader"},
      {"B", nullptr, nullptr, nullptr, nullptr},
  };
  // Null is passed through here because find() takes a std::string, which must not be built from a
  // null pointer.
  const auto named = [this](const char* name) { return name != nullptr ? find(name) : nullptr; };
  for (const Case& c : cases)
  {
    const uint32_t unit = rules.entityInHex(1);
    rules.store.setBlueprint(unit, find(c.own));
    EXPECT_EQ(info.leaderVariantBlueprint(unit), named(c.leader)) << c.own;
    EXPECT_EQ(info.withoutLeaderBlueprint(unit), named(c.withoutLeader)) << c.own;
    EXPECT_EQ(info.artilleryVariantBlueprint(unit), named(c.artillery)) << c.own;
    EXPECT_EQ(info.withoutArtilleryBlueprint(unit), named(c.withoutArtillery)) << c.own;
  }
  // The two flags ask for leader and artillery in that order, starting from a blueprint instead of
  // a unit.
  EXPECT_EQ(info.variantBlueprint(find("A"), true, true), find("A-leader-artillery"));
  EXPECT_EQ(info.variantBlueprint(find("A"), false, true), find("A-artillery"));
  EXPECT_EQ(info.variantBlueprint(find("B"), true, false), nullptr);
  EXPECT_EQ(info.leaderVariantBlueprint(rules.entityInHex(1)), nullptr) << "no blueprint recorded";
}

// Category depends on formation as well as troop type. Light cavalry in Artillery formation counts
// as Artillery, while artillery troops in Limbered formation fall to Other.
TEST_F(EntityInfoTest, TroopCategories)
{
  struct Case
  {
    NapoleonicTroopType type;
    NapoleonicFormation formation;
    TroopCategory expected;
  };
  const Case cases[] = {
      {NapoleonicTroopType::Infantry, NapoleonicFormation::Line, TroopCategory::Infantry},
      {NapoleonicTroopType::Lancers, NapoleonicFormation::Cavalry, TroopCategory::Cavalry},
      {NapoleonicTroopType::LightCavalry, NapoleonicFormation::Artillery, TroopCategory::Artillery},
      {NapoleonicTroopType::Artillery, NapoleonicFormation::Limbered, TroopCategory::Other},
      {NapoleonicTroopType::Wagons, NapoleonicFormation::Line, TroopCategory::Other},
  };
  for (const Case& c : cases)
  {
    const uint32_t unit = rules.entityInHex(1);
    auto& defence = rules.add<components::NapoleonicDefenceComponent>(unit);
    defence.troopType = c.type;
    defence.formation = c.formation;
    EXPECT_EQ(info.troopCategory(unit), c.expected) << static_cast<int>(c.type);
  }
  // With an AncientDefence component the troop type is enough here; no formation is set. An entity
  // with neither defence component, like a null blueprint, is Other.
  const uint32_t guns = rules.entityInHex(1);
  rules.add<components::AncientDefenceComponent>(guns).troopType = staticmodel::AncientTroopType::Artillery;
  EXPECT_EQ(info.troopCategory(guns), TroopCategory::Artillery);
  EXPECT_EQ(info.troopCategory(rules.entityInHex(1)), TroopCategory::Other);
  EXPECT_EQ(info.troopCategoryOfBlueprint(nullptr), TroopCategory::Other);
}

// Each refusal below changes one condition while the rest would allow the merge, so a failing line
// points to its rule. The limit applies to the combined strength and is inclusive: 6 + 4 = 10 is
// allowed for infantry.
TEST_F(EntityInfoTest, MergeLimitsAndConditions)
{
  // Infantry merges up to 10 strength, cavalry up to 8, artillery not at all (limit 0).
  EXPECT_TRUE(info.canMerge(mergeUnit(NapoleonicTroopType::Infantry, 6),
                            mergeUnit(NapoleonicTroopType::Infantry, 4)));
  // 6 + 5 = 11 goes over the infantry limit by one.
  EXPECT_FALSE(info.canMerge(mergeUnit(NapoleonicTroopType::Infantry, 6),
                             mergeUnit(NapoleonicTroopType::Infantry, 5)));
  EXPECT_FALSE(
      info.canMerge(mergeUnit(NapoleonicTroopType::Infantry, 2), mergeUnit(NapoleonicTroopType::Lancers, 2)));
  // Different cavalry types may merge because the category is compared, not the troop type, and 4
  // + 4 = 8 just meets the cavalry limit.
  EXPECT_TRUE(info.canMerge(mergeUnit(NapoleonicTroopType::HeavyCavalry, 4),
                            mergeUnit(NapoleonicTroopType::Lancers, 4)));
  EXPECT_FALSE(info.canMerge(mergeUnit(NapoleonicTroopType::Artillery, 1),
                             mergeUnit(NapoleonicTroopType::Artillery, 1)));
  EXPECT_FALSE(info.canMerge(mergeUnit(NapoleonicTroopType::Infantry, 2),
                             mergeUnit(NapoleonicTroopType::Infantry, 2, 2)))
      << "other side";

  // 2 + 2 = 4 is well inside the limit, so the leader flag alone causes the refusal.
  const uint32_t leader = mergeUnit(NapoleonicTroopType::Infantry, 2);
  rules.add<components::QualityComponent>(leader).leader = true;
  EXPECT_FALSE(info.canMerge(leader, mergeUnit(NapoleonicTroopType::Infantry, 2)));

  const uint32_t shaken = mergeUnit(NapoleonicTroopType::Infantry, 2);
  auto& morale = rules.add<components::MoralePointsComponent>(shaken);
  // No morale left out of a full value of 1 makes the unit disrupted, which blocks merging even
  // when it is the second of the pair.
  morale.current = 0;
  morale.full = 1;
  EXPECT_TRUE(info.isDisrupted(shaken));
  EXPECT_FALSE(info.canMerge(mergeUnit(NapoleonicTroopType::Infantry, 2), shaken));

  const uint32_t incomplete = rules.entityInHex(2);
  EXPECT_FALSE(info.canMerge(mergeUnit(NapoleonicTroopType::Infantry, 2), incomplete));

  // This check is strict, unlike the combined one: a unit already at 10 has no room for more, so 9
  // passes and 10 does not. Wagons belong to Other and do not pass even at strength 1.
  EXPECT_TRUE(info.isBelowMergeLimit(mergeUnit(NapoleonicTroopType::Infantry, 9)));
  EXPECT_FALSE(info.isBelowMergeLimit(mergeUnit(NapoleonicTroopType::Infantry, 10)));
  EXPECT_FALSE(info.isBelowMergeLimit(mergeUnit(NapoleonicTroopType::Wagons, 1)));

  // The mover is described by plain values, with no entity behind it, and the same limit applies:
  // 4 + 6 = 10 fits and 4 + 7 = 11 does not.
  logic::MergeMover mover;
  mover.category = TroopCategory::Infantry;
  mover.strength = 4;
  mover.side = 1;
  EXPECT_TRUE(info.canMergeInto(mover, mergeUnit(NapoleonicTroopType::Infantry, 6)));
  EXPECT_FALSE(info.canMergeInto(mover, mergeUnit(NapoleonicTroopType::Infantry, 7)));
  // 4 + 1 = 5 is under both limits, so only the differing category refuses this.
  mover.category = TroopCategory::Cavalry;
  EXPECT_FALSE(info.canMergeInto(mover, mergeUnit(NapoleonicTroopType::Infantry, 1)));
}

TEST_F(EntityInfoTest, DescriptionsAndNames)
{
  const uint32_t named = rules.entityInHex(1);
  rules.add<components::SelectableComponent>(named).name = "Guard";
  const uint32_t plain = rules.entityInHex(1);
  // The highest 32-bit id stands for no entity and gets its own text, distinct from an ordinary id
  // that is not in the store.
  EXPECT_EQ(info.describeEntity(0xFFFFFFFF), "(no entity)");
  EXPECT_EQ(info.describeEntity(named), std::to_string(named) + " 'Guard'");
  EXPECT_EQ(info.describeEntity(plain), "entity " + std::to_string(plain));
  // Depends on id 12 not being in use yet, so creating more entities earlier in this test could
  // break it.
  EXPECT_EQ(info.describeEntity(12), "12 (nonexistent entity)");
  EXPECT_EQ(info.displayName(named), "Guard");
  EXPECT_EQ(info.displayName(plain), std::to_string(plain));
  EXPECT_EQ(info.fullDisplayName(named), "Guard") << "no side spec";
}

// Losses are the side's recorded totals plus half of what its disrupted but living units are
// worth. A unit counts as one plus its merged count.
TEST_F(EntityInfoTest, LossesCountDisruptedLivingUnitsHalf)
{
  const uint32_t side = 1;
  // The side is an entity too, and its id is the value that the units' Allegiance components
  // carry.
  rules.store.createEntityWithId(side, 0);
  auto& record = rules.add<components::SideComponent>(side);
  record.lossesCount = 3;
  record.lossesVictoryPoints = 10;

  const auto unit = [this](uint32_t owner, uint32_t hits, uint32_t moraleNow, uint32_t moraleFull,
                           float value, uint32_t merged)
  {
    const uint32_t id = rules.entityInHex(4);
    rules.add<components::AllegianceComponent>(id).side = owner;
    rules.add<components::HitPointsComponent>(id).current = hits;
    auto& morale = rules.add<components::MoralePointsComponent>(id);
    morale.current = moraleNow;
    morale.full = moraleFull;
    auto& points = rules.add<components::VictoryPointsComponent>(id);
    points.value = value;
    points.mergedCount = merged;
  };
  unit(side, 3, 0, 1, 4.0f, 1); // disrupted: counts (1 + 1) / 2 and 4 / 2
  unit(side, 3, 1, 1, 8.0f, 0); // steady
  // Morale is 0 here as well, but with no hit points left the unit adds nothing on top of the
  // recorded totals.
  unit(side, 0, 0, 1, 8.0f, 0); // destroyed
  unit(2, 3, 0, 1, 8.0f, 0);    // another side

  // Units: 3 recorded + (1 + 1) / 2 = 4. Points: 10 recorded + 4 / 2 = 12.
  EXPECT_FLOAT_EQ(info.lossesUnitCount(side), 4.0f);
  EXPECT_FLOAT_EQ(info.lossesVictoryPoints(side), 12.0f);
  EXPECT_FLOAT_EQ(info.lossesUnitCount(5), 0.0f) << "no Side component";
}

// Runs the same world under a mod with action points switched on.
class EntityInfoActionPointsTest : public EntityInfoTest
{
protected:
  EntityInfoActionPointsTest() : EntityInfoTest(R"("actionPoints": true)") {}
};

// Losses look at morale themselves and do not rely on isDisrupted, which answers false in this
// mod. With nothing recorded and nothing merged, the one unit gives 1 / 2 = 0.5 units and 6 / 2 =
// 3 points.
TEST_F(EntityInfoActionPointsTest, ActionPointModsNeverDisruptButLossesStillCountHalf)
{
  const uint32_t side = 1;
  rules.store.createEntityWithId(side, 0);
  rules.add<components::SideComponent>(side);
  const uint32_t id = rules.entityInHex(4);
  rules.add<components::AllegianceComponent>(id).side = side;
  rules.add<components::HitPointsComponent>(id).current = 2;
  auto& morale = rules.add<components::MoralePointsComponent>(id);
  morale.current = 0;
  morale.full = 1;
  rules.add<components::VictoryPointsComponent>(id).value = 6.0f;
  EXPECT_FALSE(info.isDisrupted(id));
  EXPECT_FLOAT_EQ(info.lossesUnitCount(side), 0.5f);
  EXPECT_FLOAT_EQ(info.lossesVictoryPoints(side), 3.0f);
}

// A parent link alone does not make an entity a part. The owner's matching child link must also
// carry the final flag, which is set for the turret and not for the passenger, so the passenger is
// its own owner.
TEST_F(EntityInfoTest, PartsAndTheirOwners)
{
  const uint32_t owner = rules.entityInHex(3);
  const uint32_t turret = rules.entityInHex(3);
  const uint32_t passenger = rules.entityInHex(3);
  auto& links = rules.add<components::ChildLinksComponent>(owner);
  links.links.push_back({passenger, -1, {0.0f, 1.0f}, false});
  links.links.push_back({turret, -1, {0.0f, 1.0f}, true});
  rules.add<components::ParentLinkComponent>(turret).parent = owner;
  rules.add<components::ParentLinkComponent>(passenger).parent = owner;
  EXPECT_EQ(info.partOwner(turret), owner);
  EXPECT_EQ(info.partOwner(passenger), passenger);
  EXPECT_EQ(info.partOwner(owner), owner);

  const uint32_t orphan = rules.entityInHex(3);
  // The passenger has no ChildLinks component, so the link cannot be confirmed from the parent's
  // side. The query then falls back to the entity itself and logs a warning naming the parent.
  rules.add<components::ParentLinkComponent>(orphan).parent = passenger;
  testsupport::LogLines log;
  EXPECT_EQ(info.partOwner(orphan), orphan);
  EXPECT_THAT(log.at(LOG_LEVEL_WARNING),
              ElementsAre("Entity " + std::to_string(passenger) + " is missing a child links component"));
}

// The art of three models: "twelve" with 12 standing frames, a Shoot action of 18 frames whose shot
// falls on frame 6, and a Walk of 9; "six" with 6 standing frames and a Shoot of 30 frames shooting on
// frame 3; "plain" with no standing frames and no actions.
class ModelTimingTest : public EntityInfoTest
{
protected:
  // The files are written before the art objects are created, which is why those are held by
  // pointer and filled in here instead of being direct members.
  ModelTimingTest()
  {
    rules.bundle.write("data/artinfo.json", R"({"animations": {
      "twelve_standing/": 12, "twelve_fire-0/": 18, "twelve_walk-0/": 9,
      "six_standing/": 6, "six_fire-0/": 30}, "substitutions": {}})");
    rules.bundle.write("data/models/twelve.json", R"({"basetexturename": "twelve", "shoot-attack-time": 6,
      "actions": {"Shoot": "fire", "Walk": "walk"}})");
    rules.bundle.write("data/models/six.json", R"({"basetexturename": "six", "shoot-attack-time": 3,
      "actions": {"Shoot": "fire"}})");
    rules.bundle.write("data/models/plain.json", R"({"basetexturename": "plain"})");
    // Each object is built on ones created before it, so this order has to stay.
    artInfo = std::make_unique<art::ArtInfo>();
    specs = std::make_unique<staticmodel::ModelSpecManager>(*artInfo);
    frameSets = std::make_unique<art::FrameAnimationManager>(*artInfo);
    resources = std::make_unique<art::ModelResourceManager>(*frameSets, *artInfo);
  }

  // An entity drawn with the model (none: a ModelDraw without a model).
  uint32_t drawn(const std::string& model)
  {
    const uint32_t id = rules.entityInHex(9);
    rules.add<components::ModelDrawComponent>(id).modelResource =
        model.empty() ? nullptr : resources->getResource(specs->modelSpec(model));
    return id;
  }

  // An undrawn parent linked to the children in order.
  uint32_t parentOf(const std::vector<uint32_t>& children)
  {
    // The parent gets no ModelDraw of its own, which makes the timing queries turn to its
    // children.
    const uint32_t id = rules.entityInHex(10);
    auto& links = rules.add<components::ChildLinksComponent>(id);
    for (uint32_t child : children)
    {
      components::ChildLink link;
      link.entity = child;
      links.links.push_back(link);
    }
    return id;
  }

  // Destruction runs in reverse, so resources goes first and artInfo, which the others were built
  // with, goes last.
  std::unique_ptr<art::ArtInfo> artInfo;
  std::unique_ptr<staticmodel::ModelSpecManager> specs;
  std::unique_ptr<art::FrameAnimationManager> frameSets;
  std::unique_ptr<art::ModelResourceManager> resources;
};

// The step shrinks as standing frames increase: 6 * pi / 12 is a quarter turn and 6 * pi / 6 a
// half turn. A unit with its own ModelDraw but no standing frames falls back to pi / 6, yet a
// parent whose children have none gets 0. In the parent case with three children, plain is skipped
// and six wins over twelve because it is linked earlier.
TEST_F(ModelTimingTest, TurnStepComesFromTheStandingFramesOfTheUnitOrItsFirstDrawnChild)
{
  const uint32_t twelve = drawn("twelve");
  const uint32_t six = drawn("six");
  const uint32_t plain = drawn("plain");
  struct Case
  {
    const char* what;
    uint32_t entity;
    float step;
  } cases[] = {
      {"12 standing frames", twelve, 1.5707964f},
      {"6 standing frames", six, 3.1415927f},
      {"a model without standing frames", plain, 0.5235988f},
      {"a ModelDraw without a model", drawn(""), 0.5235988f},
      {"the first linked child with standing frames", parentOf({plain, six, twelve}), 3.1415927f},
      {"children without standing frames", parentOf({plain}), 0.0f},
      {"nothing drawn", rules.entityInHex(11), 0.0f},
  };
  for (const Case& c : cases)
  {
    // Compared exactly, so the expected literals must be the very float values that the
    // calculation yields.
    EXPECT_EQ(info.modelTurnStep(c.entity), c.step) << c.what;
  }
}

TEST_F(ModelTimingTest, ActionDurationsAndShotTimes)
{
  const uint32_t twelve = drawn("twelve");
  const uint32_t six = drawn("six");
  const uint32_t plain = drawn("plain");
  // One frame lasts a thirtieth, so 18 frames come to 0.6 and 30 frames to 1.
  const float frame = 0.033333335f;
  // In the children's Shoot case the two results come from different children. The duration is 1
  // from six, against 0.6 from twelve. The shot is the later of 0.6 * 6 / 19, about 0.189, and 1 *
  // 3 / 31, about 0.097, so it comes from twelve. For Walk, six has no such action and only the 9
  // frames of twelve count.
  struct Case
  {
    const char* what;
    uint32_t entity;
    int32_t action;
    float duration;
    float shot;
  } cases[] = {
      // 18 frames; the shot at 6 / (18 + 1) of the action.
      {"own Shoot", twelve, staticmodel::ModelSpec::Shoot, 18 * frame, 18 * frame * 6.0f / 19.0f},
      {"own Walk has no shot", twelve, staticmodel::ModelSpec::Walk, 9 * frame, 0.0f},
      {"an action the model lacks", twelve, staticmodel::ModelSpec::Melee, 0.0f, 0.0f},
      {"a model without actions", plain, staticmodel::ModelSpec::Shoot, 0.0f, 0.0f},
      // The longest of the children's durations, and the latest of their shots.
      {"children's Shoot", parentOf({twelve, plain, six}), staticmodel::ModelSpec::Shoot, 30 * frame,
       std::max(18 * frame * 6.0f / 19.0f, 30 * frame * 3.0f / 31.0f)},
      {"children's Walk", parentOf({six, twelve}), staticmodel::ModelSpec::Walk, 9 * frame, 0.0f},
      {"nothing drawn", rules.entityInHex(11), staticmodel::ModelSpec::Shoot, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    // Starting from -1 shows that the call writes the shot time even when there is no shot or no
    // action to time, since those cases expect 0.
    float shot = -1.0f;
    EXPECT_FLOAT_EQ(info.actionDuration(c.entity, c.action, shot), c.duration) << c.what;
    EXPECT_FLOAT_EQ(shot, c.shot) << c.what;
  }
}

} // namespace
