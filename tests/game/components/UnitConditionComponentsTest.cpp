/*
 * Checks how four unit condition components read their JSON, what they write back and which fields
 * count in equality. Input is looser than output: keys may come in another order, flags may be
 * bools or numbers, and a quality may be a bare name, a bare number or an object, while the
 * written form has one fixed layout. The buff tests go on to the list operations, where the order
 * of the entries matters for removal as well as for comparison.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/BuffComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/QualityComponent.h"

namespace componentroundtrip
{
namespace
{

using namespace components;

TEST(HitPointsComponent, ReadsAndWritesStrengthAndZoneOfControl)
{
  HitPointsComponentFactory factory;
  ComponentIO io(factory);
  // Both c and f are written even at 0, while zoc appears only when set, and then as 1. Given as a
  // number, zoc is set by 1 but not by 2, so the case with zoc 2 and f 9 comes back without the
  // key.
  checkCases(io, {
                     {"{}", R"({"c":0,"f":0})"},
                     {R"({"c":3,"f":4,"zoc":true})", R"({"c":3,"f":4,"zoc":1})"},
                     {R"({"zoc":1})", R"({"c":0,"f":0,"zoc":1})"},
                     {R"({"zoc":2,"f":9})", R"({"c":0,"f":9})"},
                     {R"({"c":-1})", nullptr, "HitPoints: Did not expect Int here."},
                     {R"({"c":1.5})", nullptr, "HitPoints: Did not expect Double here."},
                     {R"({"c":true})", nullptr, "HitPoints: Did not expect Bool here."},
                     {R"({"x":1})", nullptr, "HitPoints: HitPointsComponent unrecognised key x"},
                 });
  expectEveryFieldCompared<HitPointsComponent>({
      [](HitPointsComponent& c) { c.current = 1; },
      [](HitPointsComponent& c) { c.full = 1; },
      [](HitPointsComponent& c) { c.zoc = true; },
  });
}

TEST(MoralePointsComponent, RallyUsedIsNeitherSavedNorCompared)
{
  MoralePointsComponentFactory factory;
  ComponentIO io(factory);
  checkCases(io, {
                     {R"({"f":1,"c":0})", R"({"c":0,"f":1})"},
                     {R"({"x":1})", nullptr, "MoralePoints: MoralePointsComponent unrecognised key x"},
                     {R"({"c":"1"})", nullptr, "MoralePoints: Did not expect String here."},
                 });
  // There is no edit for rallyUsed here, because the checks below need equality to ignore it.
  expectEveryFieldCompared<MoralePointsComponent>({
      [](MoralePointsComponent& c) { c.current = 1; },
      [](MoralePointsComponent& c) { c.full = 1; },
  });

  // The two objects differ in rallyUsed alone, so equal texts and a true comparison show that
  // neither the writer nor equals looks at it. The clone must still carry the flag, or copying a
  // unit's morale in memory would lose it.
  MoralePointsComponent rallied;
  rallied.current = 2;
  rallied.full = 3;
  rallied.rallyUsed = true;
  MoralePointsComponent fresh = rallied;
  fresh.rallyUsed = false;
  EXPECT_EQ(io.write(rallied), io.write(fresh));
  EXPECT_TRUE(rallied.equals(fresh));
  EXPECT_TRUE(static_cast<MoralePointsComponent&>(*rallied.clone()).rallyUsed);
}

TEST(QualityComponent, ReadsThreeFormsAndWritesTheObject)
{
  QualityComponentFactory factory;
  ComponentIO io(factory);
  // Without q the quality is 2, and q is written in every case, while l and cv are left out when
  // false or 0. The highest quality is 4, so 5 is the first number refused. The message for -1
  // shows 4294967295, which is 2 to the power 32 minus 1.
  checkCases(io, {
                     {R"("Veteran")", R"({"q":3})"},
                     {"3", R"({"q":3})"},
                     {R"({"q":"Veteran"})", R"({"q":3})"},
                     {"{}", R"({"q":2})"},
                     {R"({"q":1,"l":true,"cv":0})", R"({"q":1,"l":1})"},
                     // A negative cv survives a save.
                     {R"({"q":0,"l":1,"cv":-2})", R"({"q":0,"l":1,"cv":-2})"},
                     {R"({"cv":5,"l":2,"q":4})", R"({"q":4,"cv":5})"},
                     {R"("Hero")", nullptr, "Quality: Invalid value 'Hero'"},
                     {R"({"q":"Hero"})", nullptr, "Quality: Invalid value 'Hero'"},
                     // Numbers beyond the qualities are refused, a negative one taken as unsigned.
                     {"5", nullptr, "Quality: Invalid value '5'"},
                     {R"({"q":7})", nullptr, "Quality: Invalid value '7'"},
                     {"-1", nullptr, "Quality: Invalid value '4294967295'"},
                     {R"({"l":"yes"})", nullptr, "Quality: Did not expect a string here"},
                     {R"({"q":true})", nullptr, "Quality: Did not expect a bool here"},
                     {"true", nullptr, "Quality: Did not expect a bool here"},
                     {R"({"x":1})", nullptr, "Quality: Invalid value 'x'"},
                     {"2.5", nullptr, "Quality: Did not expect Double here."},
                 });
  expectEveryFieldCompared<QualityComponent>({
      [](QualityComponent& c) { c.quality = TroopQuality::Elite; },
      [](QualityComponent& c) { c.leader = true; },
      [](QualityComponent& c) { c.cv = 1; },
  });
}

TEST(BuffComponent, ReadsAndWritesAnArrayOfEntries)
{
  BuffComponentFactory factory;
  ComponentIO io(factory);
  // Types run from 0 to 6, so 7 is the first one refused. Both t and v start at 0, which makes an
  // empty object a full entry. A negative number is an error for t but valid for v, so the reader
  // has to know which key it is on when a signed number arrives.
  checkCases(io, {
                     {"[]", "[]"},
                     {R"([{"t":3,"v":0},{"t":4,"v":2}])", R"([{"t":3,"v":0},{"t":4,"v":2}])"},
                     // Values are signed and read back as written.
                     {R"([{"t":1,"v":-3}])", R"([{"t":1,"v":-3}])"},
                     {"[{}]", R"([{"t":0,"v":0}])"},
                     {R"([{"v":5,"t":6}])", R"([{"t":6,"v":5}])"},
                     // A text where a number belongs is reported but passed over.
                     {R"([{"t":"x","v":2}])", R"([{"t":0,"v":2}])"},
                     {R"([{"t":7}])", nullptr, "Buff: Invalid buff type 7"},
                     {R"([{"t":-1}])", nullptr, "Buff: Did not expect Int here."},
                     {R"([{"x":1}])", nullptr, "Buff: Unrecognised key 'x'"},
                     {"{}", nullptr, "Buff: Did not expect StartObject here"},
                     {"[[]]", nullptr, "Buff: Did not expect StartArray here"},
                     {R"([{"t":{}}])", nullptr, "Buff: Did not expect StartObject here"},
                 });
}

TEST(BuffComponent, ListChangesOnlyThroughItsOperations)
{
  BuffComponentFactory factory;
  ComponentIO io(factory);
  // The text holds two entries of type 4, which is Suppressed, with values 1 and 2 around one of
  // type 3. Reading accepts such a duplicate, although addBuff below does not.
  auto buffs = readAs<BuffComponent>(io, R"([{"t": 4, "v": 1}, {"t": 3, "v": 0}, {"t": 4, "v": 2}])");
  ASSERT_NE(buffs, nullptr);
  ASSERT_EQ(buffs->buffs().size(), 3u);

  // A type already in the list is refused and the value 9 is dropped, so the entries stay as read.
  EXPECT_FALSE(buffs->addBuff(BuffType::Suppressed, 9));
  EXPECT_EQ(buffs->buffs().size(), 3u);
  // The last entry of the type goes first.
  EXPECT_TRUE(buffs->removeBuff(BuffType::Suppressed));
  EXPECT_EQ(io.write(*buffs), R"([{"t":4,"v":1},{"t":3,"v":0}])");
  // One Suppressed entry is left at this point, the one with value 1. This call takes it away, and
  // the next removal finds nothing and returns false.
  EXPECT_TRUE(buffs->removeBuff(BuffType::Suppressed));
  EXPECT_FALSE(buffs->hasBuff(BuffType::Suppressed));
  EXPECT_FALSE(buffs->removeBuff(BuffType::Suppressed));
  EXPECT_TRUE(buffs->addBuff(BuffType::Alert, -1));
  EXPECT_TRUE(buffs->hasBuff(BuffType::Alert));
  // The new entry goes to the end of the list, so the type 3 entry that was there before stays
  // first.
  EXPECT_EQ(io.write(*buffs), R"([{"t":3,"v":0},{"t":5,"v":-1}])");
}

TEST(BuffComponent, EqualityComparesEntriesInOrder)
{
  // Each of the other three lists breaks one rule against this one: the order of entries, the
  // value of one entry, or the length.
  BuffComponent a;
  a.addBuff(BuffType::Alert, 1);
  a.addBuff(BuffType::Encamped, 2);
  BuffComponent reordered;
  reordered.addBuff(BuffType::Encamped, 2);
  reordered.addBuff(BuffType::Alert, 1);
  BuffComponent otherValue;
  otherValue.addBuff(BuffType::Alert, 1);
  otherValue.addBuff(BuffType::Encamped, 3);
  BuffComponent shorter;
  shorter.addBuff(BuffType::Alert, 1);

  EXPECT_TRUE(a.clone()->equals(a));
  // Both directions are needed. A comparison that walked only its own entries would call the
  // shorter list equal to the longer one, because its single entry matches the first entry there.
  for (const BuffComponent* other : {&reordered, &otherValue, &shorter})
  {
    EXPECT_FALSE(a.equals(*other));
    EXPECT_FALSE(other->equals(a));
  }
}

} // namespace
} // namespace componentroundtrip
