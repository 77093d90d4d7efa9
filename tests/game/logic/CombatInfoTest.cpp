/*
 * Builds small units on a hex map, changes their weapons, links, buffs and inventories directly,
 * and compares the answers that combatInfo derives from them. The queries read the live
 * components, so many tests alter one component and ask again; later expectations then rest on the
 * steps before them, and the order of statements matters. The first fixture works with weapon
 * specs built in memory. Another is parameterised by era, and the last registers component
 * factories and writes blueprint files, so that a chain of morph forms can be followed through its
 * links. The map, the entity store and combatInfo come from the shared base class CombatWorld.
 */
#include "game/logic/CombatInfo.h"

#include "game/components/AncientDefenceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/utils/InternedString.h"
#include "tests/game/gamerules/CombatTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using components::AffectedByFlankAttacks;
using components::BuffType;
using components::TroopQuality;

// Gives the tests three weapon specs and short helpers for links, destroyed weapons and generals.
// The helpers add components to entities that a test has already placed.
class CombatInfoTest : public combattest::CombatWorld
{
protected:
  void SetUp() override
  {
    // The hex numbers used in the tests, including those worked out with at(), refer to this map,
    // so a smaller one would shift or remove positions that the distance checks depend on.
    makeMap(8, 8);
    // The ammunition tests depend on these values: the musket with maxammolevel 0 counts as
    // unlimited, while the cannon with 4 needs shot in an inventory.
    musket = weapon("musket", R"([{"byrange": [1, 0.5]}])", R"("maxammolevel": 0)");
    cannon = weapon("cannon", R"([{"byrange": [1, 1, 1]}])", R"("maxammolevel": 4)");
    bomb = weapon("bomb", R"([{"byrange": [1]}])", R"("airbomb": true)");
  }

  // Links children in the given order, which the tests rely on when they compare collected
  // weapons. The permanent list may be shorter than the children; a child without a value there is
  // linked as permanent. With two children and the list {false}, the first is not permanent and
  // the second is.
  void link(uint32_t parent, std::vector<uint32_t> children, std::vector<bool> permanent = {})
  {
    auto& links = add<components::ChildLinksComponent>(parent);
    for (std::size_t i = 0; i < children.size(); ++i)
    {
      components::ChildLink entry;
      entry.entity = children[i];
      entry.permanent = i < permanent.size() ? permanent[i] : true;
      links.links.push_back(entry);
    }
  }

  // The buff goes on the given entity alone. To disable a child's weapons as well, call this for
  // the child too.
  void destroyWeapons(uint32_t id)
  {
    add<components::BuffComponent>(id).addBuff(BuffType::WeaponDestroyed, 0);
  }

  // Both fields matter: quality sets how far the general reaches, and leader marks the entity as a
  // general at all.
  components::QualityComponent& general(uint32_t id, TroopQuality quality)
  {
    auto& component = add<components::QualityComponent>(id);
    component.quality = quality;
    component.leader = true;
    return component;
  }

  // Reduces the collected weapons to their entity ids in the same order, so one ElementsAre check
  // covers both which weapons were found and their sequence.
  static std::vector<uint32_t> owners(const std::vector<logic::EntityRangedWeapon>& weapons)
  {
    std::vector<uint32_t> ids;
    for (const logic::EntityRangedWeapon& weapon : weapons)
    {
      ids.push_back(weapon.entity);
    }
    return ids;
  }

  // Null until SetUp has run. The fixture only points at the specs and does not delete them.
  const staticmodel::RangedWeaponSpec* musket = nullptr;
  const staticmodel::RangedWeaponSpec* cannon = nullptr;
  const staticmodel::RangedWeaponSpec* bomb = nullptr;
};

TEST_F(CombatInfoTest, WeaponsOfAUnitAndItsLinkedChildren)
{
  const uint32_t limber = place(10);
  const uint32_t gun = place(10);
  const uint32_t passenger = place(10);
  const uint32_t crew = place(10);
  arm(gun, cannon, 2);
  arm(passenger, musket);
  arm(crew, nullptr, 0);
  arm(crew, musket, 0);
  // The empty slot and the passenger place are no part of the unit's weapons.
  link(limber, {state::NO_ENTITY, gun, passenger, crew}, {true, true, false, true});

  // The limber has no weapon of its own and its first link is empty, so the answer is the gun's
  // component.
  EXPECT_EQ(combatInfo.rangedWeaponOf(limber), store.getComponent(gun, components::RangedWeapon));
  std::vector<logic::EntityRangedWeapon> all;
  combatInfo.collectRangedWeapons(limber, all);
  // The passenger is armed but linked as not permanent, so its musket is left out here and in the
  // counts below.
  EXPECT_THAT(owners(all), ElementsAre(gun, crew));
  EXPECT_EQ(combatInfo.firstRangedWeaponSpec(limber), cannon);
  // The crew's first slot has no spec; the search passes over it and returns the musket in the
  // second.
  EXPECT_EQ(combatInfo.firstRangedWeaponSpec(crew), musket);
  // The count is the highest group number plus one, not the number of occupied groups. The gun is
  // in group 2 and the crew in group 0, which gives 3 although group 1 is empty.
  EXPECT_EQ(combatInfo.weaponGroupCount(limber), 3);
  // One entry from the gun and two from the crew make 3; the slot without a spec counts as an
  // entry.
  EXPECT_EQ(combatInfo.rangedWeaponEntryCount(limber), 3);
  EXPECT_EQ(combatInfo.weaponGroupOfSpec(limber, cannon), 2);
  // A spec that is not found yields 0, which is also a valid group number, so the result alone
  // does not prove that the weapon is there.
  EXPECT_EQ(combatInfo.weaponGroupOfSpec(limber, bomb), 0);

  // Own entries come before the children's; an own weapon answers rangedWeaponOf first.
  arm(limber, cannon, 0);
  std::vector<logic::RangedWeaponRef> group;
  combatInfo.collectWeaponGroup(limber, group, 0);
  // Group 0 now holds the limber's cannon and both slots of the crew. The gun stays out because it
  // is in group 2.
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(group[0].owner, limber);
  EXPECT_EQ(group[1].owner, crew);
  EXPECT_EQ(group[1].index, 0);
  // The slot without a spec is kept, so that index still matches the position in the owner's list
  // of links. Code that walks a group must therefore expect a null spec.
  EXPECT_EQ(group[1].spec(), nullptr);
  EXPECT_EQ(group[2].index, 1);
  EXPECT_EQ(group[2].spec(), musket);
  EXPECT_EQ(combatInfo.rangedWeaponOf(limber), store.getComponent(limber, components::RangedWeapon));

  std::vector<logic::RangedWeaponRef> own;
  // The last argument chooses the side: false gives only the unit's own entries, true only those
  // of its children. Here that is 1 for the limber and 3 for gun and crew together.
  combatInfo.collectWeaponEntries(limber, own, false);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].spec(), cannon);
  std::vector<logic::RangedWeaponRef> children;
  combatInfo.collectWeaponEntries(limber, children, true);
  EXPECT_EQ(children.size(), 3u);

  // A unit without that weapon finds its group through its parent.
  add<components::ParentLinkComponent>(passenger).parent = gun;
  // The passenger carries only a musket, so the lookup moves on to its parent, the gun, whose
  // cannon is in group 2.
  EXPECT_EQ(combatInfo.weaponGroupOfSpec(passenger, cannon), 2);
}

TEST_F(CombatInfoTest, WeaponDestroyedTakesOnlyTheCarriersWeaponsOutOfUse)
{
  const uint32_t unit = place(10);
  const uint32_t turret = place(10);
  const uint32_t gun = place(10);
  arm(unit, musket);
  arm(turret, cannon);
  arm(gun, cannon);
  link(unit, {turret, gun});
  destroyWeapons(unit);
  destroyWeapons(gun);

  std::vector<logic::EntityRangedWeapon> usable;
  combatInfo.collectUsableRangedWeapons(unit, usable);
  // The buff on the unit does not spread to its children: the turret stays usable, and the gun
  // drops out only because it carries a buff itself.
  EXPECT_THAT(owners(usable), ElementsAre(turret));

  std::vector<logic::RangedWeaponRef> group;
  combatInfo.collectWeaponGroup(unit, group, 0);
  // Unlike the usable list, a weapon group keeps destroyed weapons and marks them, so callers of
  // collectWeaponGroup have to look at weaponDestroyed themselves.
  ASSERT_EQ(group.size(), 3u);
  EXPECT_TRUE(group[0].weaponDestroyed);
  EXPECT_FALSE(group[1].weaponDestroyed);
  EXPECT_TRUE(group[2].weaponDestroyed);
}

TEST_F(CombatInfoTest, WeaponFlagsAndKinds)
{
  const uint32_t unit = place(10);
  const uint32_t child = place(10);
  EXPECT_EQ(combatInfo.weaponGroupCount(unit), 0);
  EXPECT_FALSE(combatInfo.hasRangedAttackedThisPlayerTurn(unit));
  EXPECT_FALSE(combatInfo.hasCloseAttackedThisPlayerTurn(unit));

  // A weapon whose effect is nil at every range is no effective weapon.
  arm(unit, weapon("blank", R"([{"byrange": [0, 0]}])")).group = -1;
  // The only entry is in group -1, and the highest group plus one is then 0, the same answer as
  // for a unit without weapons.
  EXPECT_EQ(combatInfo.weaponGroupCount(unit), 0);
  EXPECT_FALSE(combatInfo.hasEffectiveRangedWeapon(unit));
  EXPECT_FALSE(combatInfo.hasAirBombWeapon(unit));
  link(unit, {child});
  // The reference points at the child's stored link, so setting fired through it further down is
  // visible to the next query on the parent.
  components::WeaponLink& dropper = arm(child, bomb);
  EXPECT_EQ(combatInfo.weaponGroupCount(unit), 1);
  EXPECT_TRUE(combatInfo.hasAirBombWeapon(unit));
  EXPECT_TRUE(combatInfo.hasEffectiveRangedWeapon(unit));

  dropper.fired = true;
  // It is the child's weapon that fired, yet the parent counts as having attacked.
  EXPECT_TRUE(combatInfo.hasRangedAttackedThisPlayerTurn(unit));
  add<components::CloseWeaponComponent>(unit).attackedThisTurn = true;
  EXPECT_TRUE(combatInfo.hasCloseAttackedThisPlayerTurn(unit));
}

TEST_F(CombatInfoTest, Minefields)
{
  rapidjson::Document mines;
  mines.Parse(R"({"minefield": 1})");
  // The specs are local objects and the components below store their addresses, so they must stay
  // alive for as long as the queries run.
  const staticmodel::CloseWeaponSpec minefieldSpec(mines, "mines", "", "");
  rapidjson::Document sabres;
  sabres.Parse(R"({"closecombat": true})");
  const staticmodel::CloseWeaponSpec sabreSpec(sabres, "sabre", "", "");

  const uint32_t field = place(3);
  add<components::CloseWeaponComponent>(field).spec = &minefieldSpec;
  EXPECT_TRUE(combatInfo.isMinefield(field));

  const uint32_t guarded = place(4);
  add<components::CloseWeaponComponent>(guarded).spec = &minefieldSpec;
  const uint32_t guard = place(4);
  arm(guard, musket);
  link(guarded, {guard});
  // The close weapon is the same as that of the first field; the musket of the linked guard alone
  // is enough to stop the unit from counting as a minefield.
  EXPECT_FALSE(combatInfo.isMinefield(guarded));

  const uint32_t horse = place(5);
  add<components::CloseWeaponComponent>(horse).spec = &sabreSpec;
  EXPECT_FALSE(combatInfo.isMinefield(horse));
  // A unit without any close weapon component gives false as well.
  EXPECT_FALSE(combatInfo.isMinefield(place(6)));
}

TEST_F(CombatInfoTest, AmmunitionOfOneWeapon)
{
  const uint32_t battery = place(10);
  // Starts as true so that the first check proves the call writes false, rather than leaving the
  // variable untouched.
  bool out = true;
  // An unlimited weapon needs no inventory.
  EXPECT_FALSE(combatInfo.usesAmmunition(battery, *musket, out));
  EXPECT_FALSE(out);
  EXPECT_TRUE(combatInfo.usesAmmunition(battery, *cannon, out));
  // With no inventory at all, a limited weapon counts as out of ammunition, the same result as a
  // stored count of 0.
  EXPECT_TRUE(out);

  auto& inventory = add<components::InventoryComponent>(battery);
  // Shot is counted under the name of the weapon, so this key has to match the name given to the
  // spec in SetUp.
  inventory.counts["cannon"] = 0;
  EXPECT_TRUE(combatInfo.usesAmmunition(battery, *cannon, out));
  EXPECT_TRUE(out);
  inventory.counts["cannon"] = 3;
  EXPECT_TRUE(combatInfo.usesAmmunition(battery, *cannon, out));
  EXPECT_FALSE(out);
}

TEST_F(CombatInfoTest, AmmunitionOfAUnitAndItsChildren)
{
  const uint32_t ship = place(10);
  const uint32_t gun = place(10);
  arm(ship, musket);
  link(ship, {gun});
  bool out = true;
  // The only weapon is the unlimited musket, so the unit uses no ammunition and cannot be out of
  // it.
  EXPECT_FALSE(combatInfo.ammunitionStatus(ship, out));
  EXPECT_FALSE(out);

  // The children's shot is kept in the parent's inventory.
  arm(gun, cannon);
  auto& inventory = add<components::InventoryComponent>(ship);
  inventory.counts["cannon"] = 2;
  EXPECT_TRUE(combatInfo.ammunitionStatus(ship, out));
  EXPECT_FALSE(out);
  inventory.counts["cannon"] = 0;
  EXPECT_TRUE(combatInfo.ammunitionStatus(ship, out));
  // The ship's own musket is still unlimited, but it does not offset the empty cannon: the status
  // follows the weapons that need shot.
  EXPECT_TRUE(out);

  // A gun whose weapons are destroyed counts for nothing.
  destroyWeapons(gun);
  // With the cannon out of use only the musket is left, so the result returns to false and out is
  // reset from true.
  EXPECT_FALSE(combatInfo.ammunitionStatus(ship, out));
  EXPECT_FALSE(out);
}

TEST_F(CombatInfoTest, NearestFriendlyGeneralByReach)
{
  // Generals below are placed by adding to or subtracting from this hex number, which moves along
  // the row. Each scenario further down uses another player number, so generals placed earlier
  // cannot interfere.
  const int32_t centre = at(3, 3);
  const uint32_t unit = place(centre, 1);
  int32_t distance = -1;
  int32_t quality = -1;
  EXPECT_FALSE(combatInfo.nearestFriendlyGeneral(unit, nullptr, distance, quality));

  // An Average general reaches the adjacent hexes only; a Levy general, an enemy general or one off
  // the map none.
  const uint32_t average = place(centre + 1, 1);
  general(average, TroopQuality::Average);
  general(place(centre, 1), TroopQuality::Levy);
  general(place(centre, 2), TroopQuality::Elite);
  general(place(-1, 1), TroopQuality::Elite);
  ASSERT_TRUE(combatInfo.nearestFriendlyGeneral(unit, nullptr, distance, quality));
  EXPECT_EQ(distance, 1);
  EXPECT_EQ(quality, 2);
  // The optional hex replaces the unit's own position as the point to measure from. From two hexes
  // to the left, the Average general is three hexes away and out of reach.
  EXPECT_FALSE(combatInfo.nearestFriendlyGeneral(unit, world->hexAt(centre - 2), distance, quality));

  // A Veteran two hexes away has the same reach as the Average one: the first examined stays.
  general(place(centre - 2, 1), TroopQuality::Veteran);
  ASSERT_TRUE(combatInfo.nearestFriendlyGeneral(unit, nullptr, distance, quality));
  // Quality 2 at distance 1 identifies the Average general; the Veteran would have given 3 and 2.
  EXPECT_EQ(quality, 2);
  EXPECT_EQ(distance, 1);
  // Measured from a hex next to the Veteran, it is the better one.
  ASSERT_TRUE(combatInfo.nearestFriendlyGeneral(unit, world->hexAt(centre - 1), distance, quality));
  // From this hex the Average general is two hexes away, beyond his reach of one, while the
  // Veteran is adjacent.
  EXPECT_EQ(quality, 3);
  EXPECT_EQ(distance, 1);

  // An Elite general three hexes away reaches the unit.
  const uint32_t alone = place(at(6, 6), 3);
  general(place(at(3, 6), 3), TroopQuality::Elite);
  ASSERT_TRUE(combatInfo.nearestFriendlyGeneral(alone, nullptr, distance, quality));
  EXPECT_EQ(distance, 3);
  EXPECT_EQ(quality, 4);

  // A leader leads himself.
  const uint32_t raw = place(at(0, 7), 4);
  general(raw, TroopQuality::Raw);
  // A Raw general gets distance 0 from himself, whereas the Levy general above gave nothing even
  // to a unit on his own hex.
  ASSERT_TRUE(combatInfo.nearestFriendlyGeneral(raw, nullptr, distance, quality));
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(quality, 1);

  // A unit off the map has no hex to measure from, and without a world there is no map to search;
  // both give false instead of failing. Clearing the world comes last because the checks before it
  // need one.
  EXPECT_FALSE(combatInfo.nearestFriendlyGeneral(place(-1, 1), nullptr, distance, quality));
  combatInfo.setWorld(nullptr);
  EXPECT_FALSE(combatInfo.nearestFriendlyGeneral(unit, nullptr, distance, quality));
}

TEST_F(CombatInfoTest, FlankExposureByDefence)
{
  // One row of the table: defend installs a defence on a fresh entity, and the two flags are the
  // expected answers for ranged and close flank attacks.
  struct Case
  {
    const char* name;
    std::function<void(uint32_t)> defend;
    bool ranged;
    bool close;
  };
  // Returns a function that is run later, in the loop. The armour values are captured by copy
  // because the parameters are gone by then.
  const auto tank = [this](float front, float flank)
  {
    return [this, front, flank](uint32_t id)
    {
      auto& defence = add<components::TankDefenceComponent>(id);
      defence.frontArmour = front;
      defence.flankArmour = flank;
    };
  };
  const auto napoleonic = [this](AffectedByFlankAttacks affected)
  {
    return [this, affected](uint32_t id)
    { add<components::NapoleonicDefenceComponent>(id).affectedByFlankAttacks = affected; };
  };
  const std::vector<Case> cases = {
      {"tank with thinner flank", tank(5.0f, 3.0f), true, false},
      {"tank armoured all round", tank(4.0f, 4.0f), false, false},
      {"tank barely thinner", tank(1.0f, 1.0f - 1e-8f), false, false},
      {"napoleonic all", napoleonic(AffectedByFlankAttacks::All), true, true},
      {"napoleonic ranged", napoleonic(AffectedByFlankAttacks::Ranged), true, false},
      {"napoleonic close", napoleonic(AffectedByFlankAttacks::Close), false, true},
      {"napoleonic none", napoleonic(AffectedByFlankAttacks::None), false, false},
      {"space",
       [this](uint32_t id)
       {
         // Side armour of 2 against front armour of 3 exposes the unit to ranged flank attacks, by
         // the same comparison as for the tank's flank.
         auto& defence = add<components::SpaceDefenceComponent>(id);
         defence.frontArmour = 3.0f;
         defence.sideArmour = 2.0f;
       },
       true, false},
      {"ancient", [this](uint32_t id) { add<components::AncientDefenceComponent>(id); }, false, true},
      {"no defence", [](uint32_t) {}, false, false},
  };
  for (const Case& c : cases)
  {
    // Each case gets its own entity, so defences from earlier rows do not mix with the one under
    // test. The name is printed on failure, since the loop would not otherwise show which row
    // failed.
    const uint32_t id = place(1);
    c.defend(id);
    EXPECT_EQ(combatInfo.isAffectedByRangedFlankAttacks(id), c.ranged) << c.name;
    EXPECT_EQ(combatInfo.isAffectedByCloseFlankAttacks(id), c.close) << c.name;
  }
}

TEST_F(CombatInfoTest, ShotAndFoughtFlagsComeFromTheFirstDefence)
{
  const uint32_t both = place(1);
  add<components::NapoleonicDefenceComponent>(both).tookRangedFire = true;
  add<components::TankDefenceComponent>(both).tookRangedFire = false;
  // The tank defence answers although the Napoleonic one was added first and says true. What
  // decides is a fixed order among the defence types, not the order of adding and not a
  // combination of the flags.
  EXPECT_FALSE(combatInfo.wasShotAt(both));

  const uint32_t ancient = place(1);
  auto& defence = add<components::AncientDefenceComponent>(ancient);
  defence.tookRangedFire = true;
  defence.tookCloseCombat = true;
  EXPECT_TRUE(combatInfo.wasShotAt(ancient));
  EXPECT_TRUE(combatInfo.wasInCloseCombat(ancient));

  const uint32_t napoleonic = place(1);
  add<components::NapoleonicDefenceComponent>(napoleonic).tookCloseCombat = true;
  add<components::AncientDefenceComponent>(napoleonic);
  // Here the Napoleonic defence comes before the ancient one, whose flag is still unset.
  EXPECT_TRUE(combatInfo.wasInCloseCombat(napoleonic));
  EXPECT_FALSE(combatInfo.wasShotAt(place(1)));
  EXPECT_FALSE(combatInfo.wasInCloseCombat(place(1)));
}

TEST_F(CombatInfoTest, VariantWeaponsReadTheBlueprintAndTheLiveBuffs)
{
  const uint32_t unit = place(1);
  arm(unit, musket);
  components::Blueprint::ComponentMap parts;
  auto variantWeapon = std::make_unique<components::RangedWeaponComponent>();
  components::WeaponLink entry;
  entry.spec = cannon;
  variantWeapon->links.push_back(entry);
  // The address is taken before the pointer is moved into the map, as variantWeapon is null
  // afterwards. The object itself stays where it is, so the address can be compared later.
  const components::Component* expected = variantWeapon.get();
  parts.emplace(components::RangedWeapon, std::move(variantWeapon));
  const components::Blueprint variant(std::move(parts), nullptr, components::Blueprint::ChildMap{}, "variant",
                                      1);
  const components::Blueprint bare(components::Blueprint::ComponentMap{}, nullptr,
                                   components::Blueprint::ChildMap{}, "bare", 1);

  // The answer is the blueprint's cannon, not the musket the unit carries now. A blueprint without
  // a ranged weapon gives null and does not fall back on the live weapon.
  EXPECT_EQ(combatInfo.variantRangedWeapon(unit, &variant), expected);
  EXPECT_EQ(combatInfo.variantRangedWeapon(unit, &bare), nullptr);
  std::vector<logic::EntityRangedWeapon> usable;
  combatInfo.collectUsableVariantWeapons(unit, &variant, usable);
  ASSERT_EQ(usable.size(), 1u);
  EXPECT_EQ(usable[0].component, expected);

  destroyWeapons(unit);
  // Emptied first, so that the entry from the previous call cannot hide the result. The blueprint
  // is unchanged; the buff on the live unit alone makes its weapons unusable.
  usable.clear();
  combatInfo.collectUsableVariantWeapons(unit, &variant, usable);
  EXPECT_THAT(usable, IsEmpty());
}

// The reaction to a close attack follows the era; an OpenOrder unit in the open evades a Line.
class ReactionByEra : public combattest::CombatWorld,
                      public ::testing::WithParamInterface<std::pair<const char*, int>>
{
protected:
  // The era is needed when the base class is built, so it is read here and not in SetUp.
  // GoogleTest sets the parameter before it constructs the fixture.
  ReactionByEra() : CombatWorld(GetParam().first) {}
};

TEST_P(ReactionByEra, EvadesOnlyUnderTheNapoleonicRule)
{
  makeMap(4, 4);
  const uint32_t skirmishers = place(5, 0);
  add<components::NapoleonicDefenceComponent>(skirmishers).formation =
      components::NapoleonicFormation::OpenOrder;
  const uint32_t line = place(6, 1);
  add<components::NapoleonicDefenceComponent>(line).formation = components::NapoleonicFormation::Line;
  // The two units belong to different players and the formations are the same in every run, so
  // only the era can change the result.
  EXPECT_EQ(combatInfo.closeCombatReaction(skirmishers, line, nullptr), GetParam().second);
  combatInfo.setWorld(nullptr);
  // Without a world the reaction is 0 even in the eras that expect 2 above.
  EXPECT_EQ(combatInfo.closeCombatReaction(skirmishers, line, nullptr), 0);
}

// The era becomes the suffix of the test name, so each must be unique and a valid name in
// GoogleTest, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Eras, ReactionByEra,
                         ::testing::Values(std::make_pair("Napoleonic", 2), std::make_pair("ACW", 2),
                                           std::make_pair("Medieval", 0), std::make_pair("WW2", 0),
                                           std::make_pair("Space", 0), std::make_pair("Modern", 0)),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace

namespace
{

// The component readers of the blueprint files; a base of the fixture, so that they outlive the entity
// factory that holds them.
struct BlueprintReaders
{
  components::MorphableComponentFactory morphableFactory;
  components::NapoleonicDefenceComponentFactory napoleonicFactory;
  staticmodel::WeaponSpecManager weaponSpecs;
  // Held by pointer because it needs the mod from CombatWorld, which does not exist yet when this
  // base is constructed. It is declared after weaponSpecs so that it is destroyed before the
  // manager it was given.
  std::unique_ptr<components::RangedWeaponComponentFactory> rangedFactory;
};

// Morph forms read from blueprint files: a line with a skirmish screen and a column without muskets.
class MorphChainWeaponsTest : private BlueprintReaders, public combattest::CombatWorld
{
protected:
  // Registers the readers and writes the files before any test asks for a blueprint, since loading
  // one needs both.
  MorphChainWeaponsTest()
  {
    rangedFactory = std::make_unique<components::RangedWeaponComponentFactory>(weaponSpecs, *mod);
    rules.entityFactory.addFactory(morphableFactory);
    rules.entityFactory.addFactory(napoleonicFactory);
    rules.entityFactory.addFactory(*rangedFactory);
    rules.bundle.write("data/weapons/musket.json",
                       R"({"projectile": "ball", "attacks": [{"byrange": [1]}]})");
    rules.bundle.write("data/weapons/rifle.json",
                       R"({"projectile": "ball", "attacks": [{"byrange": [1, 1]}]})");
    // The two forms name each other as morph target, so the chain is a closed loop. The line has a
    // musket and a child with a rifle; the column below has no ranged weapon.
    rules.bundle.write("data/blueprints/line-form.json",
                       R"({"components": {"ndef": {"tt": "Infantry", "f": "Line"}, "rw": {"w": "musket"},
                           "ma": {"b": "column-form", "mt": "Formation"}},
                           "children": {"0": "screen"}})");
    rules.bundle.write("data/blueprints/column-form.json",
                       R"({"components": {"ndef": {"tt": "Infantry", "f": "Column"},
                           "ma": {"b": "line-form", "mt": "Formation"}}})");
    rules.bundle.write("data/blueprints/screen.json", R"({"components": {"rw": {"w": "rifle"}}})");
    makeMap(4, 4);
  }
};

TEST_F(MorphChainWeaponsTest, EveryFormOfTheChainWithItsChildren)
{
  const uint32_t unit = place(5);
  // The unit has no weapons and no blueprint weapon component of its own; this target is the entry
  // point to the chain.
  add<components::MorphableComponent>(unit).targetBlueprint =
      z2d::utils::InternedString::intern("column-form");
  std::vector<logic::MorphChainWeapon> weapons;
  combatInfo.collectMorphChainWeapons(unit, weapons);

  const components::Blueprint* line = blueprints.getBlueprint("line-form", false);
  ASSERT_NE(line, nullptr);
  // The column adds nothing, the line its musket and the screen its rifle. Exactly two entries
  // also show that the loop back to the column ends the walk instead of collecting the line again.
  ASSERT_EQ(weapons.size(), 2u);
  EXPECT_EQ(weapons[0].blueprint, line);
  EXPECT_EQ(weapons[0].formation, static_cast<int32_t>(components::NapoleonicFormation::Line));
  EXPECT_EQ(weapons[0].entity, unit);
  ASSERT_EQ(weapons[0].component->links.size(), 1u);
  EXPECT_EQ(weapons[0].component->links[0].spec->name(), "musket");
  // The rifle comes from the screen's blueprint but is reported under the line, because the field
  // names the form of the chain and not the child that carries the weapon.
  EXPECT_EQ(weapons[1].blueprint, line);
  EXPECT_EQ(weapons[1].component->links[0].spec->name(), "rifle");
}

TEST_F(MorphChainWeaponsTest, WithoutAChainThePresentWeapons)
{
  const uint32_t unit = place(5);
  add<components::NapoleonicDefenceComponent>(unit).formation = components::NapoleonicFormation::Square;
  const uint32_t gun = place(5);
  auto& links = add<components::ChildLinksComponent>(unit);
  // An empty link in front of the gun checks that the walk passes over it and still reaches the
  // next child.
  links.links.push_back(components::ChildLink{state::NO_ENTITY});
  links.links.push_back(components::ChildLink{gun});
  arm(gun, weapon("grapeshot", R"([{"byrange": [1]}])"));

  std::vector<logic::MorphChainWeapon> weapons;
  combatInfo.collectMorphChainWeapons(unit, weapons);
  ASSERT_EQ(weapons.size(), 1u);
  EXPECT_EQ(weapons[0].entity, gun);
  // The weapon belongs to the gun, but the formation is that of the parent unit. The blueprint is
  // null because the weapon was taken from a live component and not from a form.
  EXPECT_EQ(weapons[0].formation, static_cast<int32_t>(components::NapoleonicFormation::Square));
  EXPECT_EQ(weapons[0].blueprint, nullptr);
  EXPECT_EQ(weapons[0].component, store.getComponent(gun, components::RangedWeapon));
}

} // namespace
