/*
 * Checks three weapon components: their JSON form, their equality and cloning and, for ranged
 * weapons, the validation of finished components. A shared fixture writes a few weapon files into
 * a bundle and builds a mod from it, and the factories turn weapon names in the text into pointers
 * to specs. A ranged weapon component holds a list of links, each with its own weapon and
 * settings. Its validation runs on one component or on a whole entity store, and the tests compare
 * its messages through a captured log.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/Blueprint.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/SystemManager.h"
#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/ModTestSupport.h"

#include <algorithm>

namespace componentroundtrip
{
namespace
{

using namespace components;
using z2d::utils::testing::LogCapture;

// A link to the weapon, with the single muzzle that a read link has.
WeaponLink linkTo(const staticmodel::RangedWeaponSpec* spec)
{
  WeaponLink link;
  link.spec = spec;
  link.muzzles = {0};
  return link;
}

// A bundle with three weapons (a musket, a cannon firing 3 shots, a bayonet for close combat) and a
// mod of the chosen era.
class WeaponComponents : public ::testing::Test
{
protected:
  explicit WeaponComponents(const char* era = "Napoleonic")
  {
    bundle.write("data/weapons/musket.json",
                 R"({"projectile": "ball", "attacks": [{"byrange": [0.4, 0.2]}]})");
    // The rate of fire of 3 is what the modern era tests build on: multiplied by 0.5 or 0.25 it
    // does not come out whole.
    bundle.write("data/weapons/cannon.json",
                 R"({"projectile": "shot", "rateoffire": 3, "attacks": [{"byrange": [0.5]}]})");
    bundle.write("data/weapons/bayonet.json", R"({"closecombat": true})");
    // The era is pasted between JSON quotes as it stands, so it must be a name that needs no
    // escaping.
    mod = bundle.buildMinimalWith(std::string(R"({"set": {"era": ")") + era + "\"}}");
  }

  // Tests compare these pointers with the specs inside components that were read, so one name must
  // lead to the same object at every call.
  const staticmodel::RangedWeaponSpec* musket() { return weapons.rangedWeaponSpec("musket"); }
  const staticmodel::RangedWeaponSpec* cannon() { return weapons.rangedWeaponSpec("cannon"); }

  LogCapture log;
  staticmodel::testing::ModBundle bundle;
  staticmodel::WeaponSpecManager weapons;
  std::unique_ptr<staticmodel::Mod> mod;
};

class RangedWeaponTest : public WeaponComponents
{
protected:
  void SetUp() override { ASSERT_TRUE(mod != nullptr && mod->isBuilt()); }

  // The base constructor has already filled mod when this member is initialised. The factory must
  // also stay above io, which is built from it.
  RangedWeaponComponentFactory factory{weapons, *mod};
  ComponentIO io{factory};
};

// A component with one link puts the link's keys at the top level, and one with two links puts
// them in the list under l. The keys f, masm and g are written even at their defaults of false,
// 1.0 and 0. A muzzle list that holds just 0 is left out, so m [0] vanishes while [1,2] stays.
TEST_F(RangedWeaponTest, ReadsAndWritesTheOneLinkAndTheListForms)
{
  // Fractions are treated in two ways: g is cut towards zero (2.9 to 2, -2.9 to -2), while m, rf,
  // s and bs are rounded with halves going to the even number (2.5 to 2, 3.5 to 4). The values of
  // at come back sorted and without duplicates, and -1 wraps to 4294967295. An as or has of a full
  // turn equals the default once stored as a float and is dropped. Of the numbers out of range,
  // 1e10 does not fit 32 bits and 1e39 lies above the largest float, about 3.4e38.
  checkCases(
      io,
      {
          {R"({"w": "musket", "f": false, "masm": 1})", R"({"w":"musket","f":false,"masm":1.0,"g":0})"},
          {R"({"l": [{"w": "musket", "m": [1, 2]}, {"w": "cannon", "f": true, "g": 2}]})",
           R"({"l":[{"w":"musket","f":false,"masm":1.0,"m":[1,2],"g":0},{"w":"cannon","f":true,"masm":1.0,"g":2}]})"},
          {R"({"w": "musket", "g": 2.9, "m": [0]})", R"({"w":"musket","f":false,"masm":1.0,"g":2})"},
          {R"({"w": "musket", "g": -2.9})", R"({"w":"musket","f":false,"masm":1.0,"g":-2})"},
          {R"({"w": "musket", "m": [2.5, 3.5, -0.5]})",
           R"({"w":"musket","f":false,"masm":1.0,"m":[2,4,0],"g":0})"},
          {R"({"w": "musket", "s": true, "o": 0.6, "rf": 2.5, "swf": true})",
           R"({"w":"musket","f":false,"masm":1.0,"swf":true,"g":0,"rf":2,"s":1,"o":true})"},
          {R"({"w": "musket", "o": 1.6, "s": 1.5})", R"({"w":"musket","f":false,"masm":1.0,"g":0,"s":2})"},
          {R"({"w": "musket", "at": [3, 1, 3], "bs": 3.5, "tg": true, "ogpt": true, "fawog": true, "ta": 2})",
           R"({"w":"musket","f":false,"masm":1.0,"g":0,"bs":4,"tg":true,"ogpt":true,"at":[1,3],"fawog":true,"ta":2})"},
          {R"({"w": "musket", "at": [-1]})",
           R"({"w":"musket","f":false,"masm":1.0,"g":0,"at":[4294967295]})"},
          {R"({"w": "musket", "rd": 0.5, "sfo": -2, "masm": 0})",
           R"({"w":"musket","f":false,"masm":0.0,"rd":0.5,"sfo":-2.0,"g":0})"},
          {R"({"w": "musket", "as": 4.7, "has": 1})",
           R"({"w":"musket","f":false,"masm":1.0,"as":4.699999809265137,"g":0,"has":1.0})"},
          {R"({"w": "musket", "as": 6.283185307179586, "has": 6.2831855})",
           R"({"w":"musket","f":false,"masm":1.0,"g":0})"},
          {R"({"w": "none"})", nullptr, "RangedWeapon: Could not load ranged weapon spec: none"},
          {R"({"w": "musket", "x": 1})", nullptr, "RangedWeapon: Unrecognised key x"},
          {R"({"w": "musket", "f": 1})", nullptr, ""},
          {R"({"w": "musket", "bs": true})", nullptr, ""},
          {R"({"w": "musket", "g": [1]})", nullptr, ""},
          {R"({"w": "musket", "l": 3})", nullptr, ""},
          {R"({"w": "musket", "g": 1e10})", nullptr, "RangedWeapon: Number out of range: 1e+10"},
          {R"({"w": "musket", "masm": 1e39})", nullptr, "RangedWeapon: Number out of range: 1e+39"},
      });
}

// Three quarters of a turn is about 4.712 radians, so 4.8 and 5 lie beyond it, while the 4.7 of
// the test above lies just below. The tiny rd of 1e-8 must not be taken for zero. It comes back as
// the nearest float, which prints as 9.99999993922529e-9.
TEST_F(RangedWeaponTest, ValuesBeyondTheReadersDefaultsSurviveASave)
{
  // Arcs of three quarters of a turn or more, a negative weapon group, and negative rangefinder,
  // stabiliser and assault values all differ from what the reader assumes when the key is absent.
  checkCases(io, {
                     {R"({"w": "musket", "as": 4.8, "has": 5})",
                      R"({"w":"musket","f":false,"masm":1.0,"as":4.800000190734863,"g":0,"has":5.0})"},
                     {R"({"w": "musket", "g": -1})", R"({"w":"musket","f":false,"masm":1.0,"g":-1})"},
                     {R"({"w": "musket", "rf": -1, "s": -2, "ta": -3})",
                      R"({"w":"musket","f":false,"masm":1.0,"g":0,"rf":-1,"s":-2,"ta":-3})"},
                     {R"({"w": "musket", "rd": 1e-8})",
                      R"({"w":"musket","f":false,"masm":1.0,"rd":9.99999993922529e-9,"g":0})"},
                 });
}

// One link without a weapon is enough to refuse the whole list, even when the link before it is
// complete. The cannon case runs last on the same reader, so it also shows that the refusals
// before it leave nothing behind.
TEST_F(RangedWeaponTest, ALinkWithoutAWeaponIsRefused)
{
  checkCases(io, {
                     {"{}", nullptr, "RangedWeapon: ranged weapon component with missing weapon"},
                     {R"({"l": [{"w": "musket"}, {"g": 1}]})", nullptr,
                      "RangedWeapon: ranged weapon component with missing weapon"},
                     {R"({"w": "cannon"})", R"({"w":"cannon","f":false,"masm":1.0,"g":0})"},
                 });
}

TEST_F(RangedWeaponTest, AStringForAnotherKindIsRecordedAndReadingGoesOn)
{
  ReadResult result = io.read(R"({"w": "musket", "m": ["front", 1]})");
  // The read counts as a success although an error text is recorded beside it, so ok and error
  // have to be looked at separately.
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.error, "RangedWeapon: Did not expect string at this point front");
  // The string is skipped and 1 is kept. The list from the text replaces the default muzzle 0 and
  // is not added to it.
  EXPECT_EQ(static_cast<RangedWeaponComponent&>(*result.component).links[0].muzzles, std::vector<int32_t>{1});
}

TEST_F(RangedWeaponTest, AReadStoppedInsideTheLinkListLeavesNothingForTheNext)
{
  // Both reads break off deep inside the text, the first at an object within the muzzle array, the
  // second at a number given for f. The same factory serves the next read, so any half-read link
  // must be gone by then. Otherwise the cannon would turn up beside the musket, or with muzzle 1
  // in place of 0.
  EXPECT_FALSE(io.read(R"({"l": [{"w": "musket", "m": [1, {}]}]})").ok);
  EXPECT_FALSE(io.read(R"({"l": [{"w": "musket", "f": 3}]})").ok);
  auto next = readAs<RangedWeaponComponent>(io, R"({"w": "cannon"})");
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(next->links.size(), 1u);
  EXPECT_EQ(next->links[0].spec, cannon());
  EXPECT_EQ(next->links[0].muzzles, std::vector<int32_t>{0});
}

TEST_F(RangedWeaponTest, EqualityComparesEveryFieldAndEveryLinkField)
{
  // Each edit must move its field off the default to be of use. The assault value is set to 0
  // here, so its default has to be some other number.
  expectEveryFieldCompared<RangedWeaponComponent>({
      [this](RangedWeaponComponent& c) { c.links.push_back(linkTo(musket())); },
      [](RangedWeaponComponent& c) { c.ballisticSkill = 1; },
      [](RangedWeaponComponent& c) { c.hullArc = 1.0f; },
      [](RangedWeaponComponent& c) { c.otherGroupsMayFire = true; },
      [](RangedWeaponComponent& c) { c.oneGroupPerTurn = true; },
      [](RangedWeaponComponent& c) { c.sameGroupMayFire = true; },
      [](RangedWeaponComponent& c) { c.at.insert(1); },
      [](RangedWeaponComponent& c) { c.assaultValue = 0; },
  });

  // Link fields need a round of their own, because a new component has no link to edit. The base
  // therefore gets one musket link first.
  RangedWeaponComponent base;
  base.links.push_back(linkTo(musket()));
  const std::vector<std::function<void(WeaponLink&)>> linkEdits = {
      [this](WeaponLink& l) { l.spec = cannon(); },
      [](WeaponLink& l) { l.fired = true; },
      [](WeaponLink& l) { l.moveAndShootMultiplier = 0.5f; },
      [](WeaponLink& l) { l.sfo = 1.0f; },
      [](WeaponLink& l) { l.arc = 1.0f; },
      [](WeaponLink& l) { l.rd = 1.0f; },
      [](WeaponLink& l) { l.shootsWithoutFacing = true; },
      [](WeaponLink& l) { l.group = 1; },
      [](WeaponLink& l) { l.rangefinder = 1; },
      [](WeaponLink& l) { l.stabiliser = 1; },
      [](WeaponLink& l) { l.overworked = true; },
      [](WeaponLink& l) { l.muzzles.push_back(1); },
  };
  for (const auto& edit : linkEdits)
  {
    // Every edit works on a fresh copy of the base. If the edits piled up, one early change would
    // keep the objects unequal and hide a later field that equals leaves out.
    RangedWeaponComponent changed = base;
    edit(changed.links[0]);
    EXPECT_FALSE(changed.equals(base));
  }

  // The copy is deep: changing the clone's muzzles leaves the original alone.
  auto copy = base.clone();
  static_cast<RangedWeaponComponent&>(*copy).links[0].muzzles.push_back(3);
  EXPECT_EQ(base.links[0].muzzles, std::vector<int32_t>{0});
}

TEST_F(RangedWeaponTest, AComponentMadeWithoutAWeaponIsWrittenWithoutOne)
{
  RangedWeaponComponent made;
  // The new link has no spec, so the writer leaves w out. With the muzzles at the single 0, m is
  // left out as well. The reader would refuse the resulting text for its missing weapon.
  made.links.emplace_back();
  made.links[0].muzzles = {0};
  EXPECT_EQ(io.write(made), R"({"f":false,"masm":1.0,"g":0})");
  EXPECT_EQ(io.write(RangedWeaponComponent()), "{}");
}

TEST_F(RangedWeaponTest, ValidateComponentNeedsLinksEachWithAWeapon)
{
  // The log has been capturing since the fixture was built, so it is emptied to leave just the
  // messages of the three calls below.
  log.clear();
  RangedWeaponComponent none;
  EXPECT_FALSE(factory.validateComponent(none, "in blueprint 'x'"));

  RangedWeaponComponent twoMissing;
  // Links 0 and 2 have no weapon and link 1 has one. Two equal warnings are expected, so the check
  // must go on after the first fault it finds.
  twoMissing.links.resize(3);
  twoMissing.links[1].spec = musket();
  EXPECT_FALSE(factory.validateComponent(twoMissing, "in blueprint 'y'"));

  RangedWeaponComponent good;
  good.links.push_back(linkTo(musket()));
  EXPECT_TRUE(factory.validateComponent(good, "in blueprint 'z'"));

  // The messages are compared unsorted, since the calls run one after the other. The second
  // argument of each call forms the end of the message and tells the reader of the log where the
  // fault is.
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"ranged weapon component with no links in blueprint 'x'",
                                      "ranged weapon component with missing weapon in blueprint 'y'",
                                      "ranged weapon component with missing weapon in blueprint 'y'"}));
}

// A store holding ranged weapon components, for the check after a load.
class RangedWeaponStore
{
public:
  // The body runs once all members exist, so it can hand the finished store back to the system
  // manager that the store was built from.
  RangedWeaponStore() { systems.setEntityManager(store); }

  void add(uint32_t id, std::vector<WeaponLink> links)
  {
    // An empty list of links is allowed here, as the check for components without links depends on
    // it. The store takes over the component.
    auto weapon = std::make_unique<RangedWeaponComponent>();
    weapon->links = std::move(links);
    store.addComponent(std::move(weapon), id);
  }

  // The store is built from the two members above it, so this order has them ready in time and
  // destroys them after the store.
  systems::SystemManager systems;
  state::EntityFactory entityFactory;
  state::EntityManager store{systems, entityFactory};
};

// Lets a test compare messages without relying on the order in which the store is walked. The
// order is by text and not by entity: the message on a missing weapon for entity 5 comes before
// the one on no links for entity 4.
std::vector<std::string> sorted(std::vector<std::string> lines)
{
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(RangedWeaponTest, PostLoadValidationReportsEveryFaultyComponent)
{
  // Entity 4 has no links, entity 5 has a good link followed by one without a weapon, and entity 6
  // is sound. Two messages are expected, so the walk must neither stop at the first faulty entity
  // nor complain about the good one.
  RangedWeaponStore world;
  world.add(4, {});
  world.add(5, {linkTo(musket()), WeaponLink{}});
  world.add(6, {linkTo(cannon())});
  log.clear();
  EXPECT_FALSE(factory.postLoadValidate(world.store));
  EXPECT_EQ(sorted(log.warnings()),
            (std::vector<std::string>{"ranged weapon component with missing weapon for entity 5",
                                      "ranged weapon component with no links for entity 4"}));

  RangedWeaponStore sound;
  sound.add(7, {linkTo(cannon())});
  EXPECT_TRUE(factory.postLoadValidate(sound.store));
}

// The same checks in the modern era, where a post-move rate of fire must come out whole.
class ModernRangedWeaponTest : public WeaponComponents
{
protected:
  ModernRangedWeaponTest() : WeaponComponents("Modern") {}
  void SetUp() override { ASSERT_TRUE(mod != nullptr && mod->isBuilt()); }

  RangedWeaponComponentFactory factory{weapons, *mod};
};

TEST_F(ModernRangedWeaponTest, APostMoveRateOfFireThatIsNotWholeIsLoggedWithoutFailing)
{
  // The rate after a move is the cannon's 3 shots times this multiplier. That gives 1.5 for 0.5
  // and 0.75 for 0.25, which are logged, while 1.0 and 0.0 give 3 and 0, so entity 9 stays silent.
  const auto link = [this](float multiplier)
  {
    WeaponLink made = linkTo(cannon());
    made.moveAndShootMultiplier = multiplier;
    return made;
  };
  RangedWeaponStore world;
  world.add(8, {link(0.5f)});
  world.add(9, {link(1.0f), link(0.0f)});
  // The message names an entity by its blueprint when it has one, so entity 10 appears as
  // mortar-team and entity 8 by its number. The store is handed the plain pointer, and this local
  // variable keeps the blueprint alive through the validation below.
  const auto blueprint = std::make_shared<Blueprint>(Blueprint::ComponentMap{}, nullptr,
                                                     Blueprint::ChildMap{}, "mortar-team", 1);
  world.add(10, {link(0.25f)});
  world.store.setBlueprint(10, blueprint.get());

  log.clear();
  // An uneven rate is only a notice: the result stays true, unlike for a missing weapon or an
  // empty link list.
  EXPECT_TRUE(factory.postLoadValidate(world.store));
  EXPECT_EQ(
      sorted(log.warnings()),
      (std::vector<std::string>{
          "Post-move rate of fire (3 * 0.250000 = 0.750000) is not a round number for entity 'mortar-team', "
          "weapon 'cannon'. (Will be rounded up.)",
          "Post-move rate of fire (3 * 0.500000 = 1.500000) is not a round number for entity '8', weapon "
          "'cannon'. (Will be rounded up.)"}));
}

TEST_F(RangedWeaponTest, OutsideTheModernEraTheRateOfFireIsNotChecked)
{
  // This is the 3 * 0.5 that the modern era logs. Under the fixture's default era the same link
  // must pass without a word.
  WeaponLink halfRate = linkTo(cannon());
  halfRate.moveAndShootMultiplier = 0.5f;
  RangedWeaponStore world;
  world.add(8, {halfRate});
  log.clear();
  EXPECT_TRUE(factory.postLoadValidate(world.store));
  EXPECT_TRUE(log.warnings().empty());
}

class CloseWeaponTest : public WeaponComponents
{
protected:
  CloseWeaponComponentFactory factory{weapons};
  ComponentIO io{factory};
};

TEST_F(CloseWeaponTest, ReadsAndWritesItsObject)
{
  // The defaults are 0 for ws, 1 for st and at, and false for a, and a key at its default is left
  // out. The musket does exist in the bundle, but it is no close combat weapon, so it is refused
  // just like an unknown name. The last number, 2147483648, is one more than a signed 32-bit
  // integer can hold.
  checkCases(
      io,
      {
          {R"({"w": "bayonet"})", R"({"w":"bayonet"})"},
          {R"({"w": "bayonet", "a": true, "ws": 4, "st": 3, "at": 2})",
           R"({"w":"bayonet","a":true,"ws":4,"st":3,"at":2})"},
          {R"({"w": "bayonet", "st": 1, "at": 1, "ws": 0, "a": false})", R"({"w":"bayonet"})"},
          {R"({"w": "none"})", nullptr, "CloseWeapon: CloseWeaponComponent missing weapon none"},
          {R"({"w": "musket"})", nullptr, "CloseWeapon: CloseWeaponComponent missing weapon musket"},
          {R"({"ws": 2})", nullptr, "CloseWeapon: CloseWeaponComponent missing weapon"},
          {R"({"w": "bayonet", "x": 1})", nullptr, "CloseWeapon: CloseWeaponComponent unrecognised key x"},
          {R"({"w": "bayonet", "a": 1})", nullptr, "CloseWeapon: Did not expect Uint here"},
          {R"({"w": "bayonet", "ws": true})", nullptr, "CloseWeapon: Did not expect bool here"},
          {R"({"w": "bayonet", "ws": -1})", nullptr, "CloseWeapon: Did not expect Int here."},
          // A string where a number belongs is passed over; the key still takes the number.
          {R"({"w": "bayonet", "ws": "high", "ws": 3})", R"({"w":"bayonet","ws":3})"},
          {R"({"w": "bayonet", "st": 2147483648})", nullptr, "CloseWeapon: Number out of range: 2147483648"},
      });
}

TEST_F(CloseWeaponTest, EveryFieldTakesPartInEquality)
{
  const staticmodel::CloseWeaponSpec* bayonet = weapons.closeWeaponSpec("bayonet");
  // If the spec were null, the first edit below would change nothing, so the test stops here
  // instead of blaming equals.
  ASSERT_NE(bayonet, nullptr);
  expectEveryFieldCompared<CloseWeaponComponent>({
      [bayonet](CloseWeaponComponent& c) { c.spec = bayonet; },
      [](CloseWeaponComponent& c) { c.attackedThisTurn = true; },
      [](CloseWeaponComponent& c) { c.weaponSkill = 2; },
      [](CloseWeaponComponent& c) { c.strength = 2; },
      [](CloseWeaponComponent& c) { c.attacks = 2; },
  });
  // A component made in code may lack a weapon and is then written as an empty object, although
  // the reader insists on w.
  EXPECT_EQ(io.write(CloseWeaponComponent()), "{}");
}

class ProjectileTest : public WeaponComponents
{
protected:
  ProjectileComponentFactory factory{weapons};
  ComponentIO io{factory};
};

TEST_F(ProjectileTest, ReadsAndWritesItsObject)
{
  // The keys a, ia and t are written even at 0, the others only when set. The weapon may be left
  // out here, unlike in the other two components, but a name that is given must be known. As a
  // number, anim is set by 1 and not by 2, and an empty f is dropped.
  checkCases(io,
             {
                 {R"({"a": 5, "t": 9})", R"({"a":5,"ia":0,"t":9})"},
                 {R"({"a": 5, "ia": 6, "t": 9, "w": "musket", "f": "ball", "anim": 1, "s": true})",
                  R"({"a":5,"ia":6,"t":9,"w":"musket","f":"ball","anim":true,"s":true})"},
                 {R"({"anim": 2, "s": false, "f": ""})", R"({"a":0,"ia":0,"t":0})"},
                 // The projectile system resolves the hit with the weapon: an unknown one is refused.
                 {R"({"w": "arquebus"})", nullptr, "Projectile: ProjectileComponent missing weapon arquebus"},
                 {R"({"x": 1})", nullptr, "Projectile: ProjectileComponent unrecognised key x"},
                 {R"({"a": true})", nullptr, ""},
                 {R"({"a": "me"})", nullptr, ""},
                 {R"({"t": -1})", nullptr, "Projectile: Did not expect Int here."},
             },
             false);
}

TEST_F(ProjectileTest, NeverEqualButCloneCopiesEveryField)
{
  auto read =
      readAs<ProjectileComponent>(io, R"({"a": 5, "t": 9, "w": "musket", "f": "ball", "anim": true})");
  ASSERT_NE(read, nullptr);
  // The text says nothing about a hex or a link, so these two still hold their starting values.
  EXPECT_EQ(read->targetHex, -1);
  EXPECT_EQ(read->linkIndex, 0);
  EXPECT_FALSE(read->equals(*read));

  // Both fields are moved off their starting values first, as a clone that forgot them would
  // otherwise look right.
  read->targetHex = 12;
  read->linkIndex = 2;
  auto copy = read->clone();
  EXPECT_FALSE(copy->equals(*read));
  const auto& copied = static_cast<const ProjectileComponent&>(*copy);
  EXPECT_EQ(copied.attacker, 5u);
  EXPECT_EQ(copied.target, 9u);
  EXPECT_EQ(copied.targetHex, 12);
  EXPECT_EQ(copied.linkIndex, 2);
  // The clone shares the spec with the original and with the manager, so the pointers themselves
  // must match.
  EXPECT_EQ(copied.spec, musket());
  EXPECT_EQ(copied.art, z2d::utils::InternedString::intern("ball"));
  EXPECT_TRUE(copied.animated);
}

} // namespace
} // namespace componentroundtrip
