// Status overlays over the ridge skirmish: health-bar widths, where the quality, buff and weapons icons
// sit, which buffs show, who shows no overlay, and that a pooled overlay carries nothing of its previous
// owner. The overlay frames come from a small sheet over a bundled texture, written by the test.
#include "game/systems/StatsDrawSystem.h"
#include "engine/scene/SpriteFrame.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/systems/DrawnBattle.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace drawtest
{
namespace
{

using core::testing::BRITISH_LINE;
using core::testing::FRENCH_LINE;
using logic::componentOf;
using Overlay = systems::StatsDrawSystem::UnitOverlay;

// The supply wagon and the grenadiers it carries (a member linked to the wagon).
constexpr uint32_t WAGON = 14;
constexpr uint32_t GRENADIERS = 15;

// Every frame the overlays use, each at its own place of the texture, so that a sprite's frame tells
// which icon it shows. The empty bar is 33 pixels wide.
const std::vector<std::string> OVERLAY_FRAMES = {"health-bar-empty.png",
                                                 "health-bar.png",
                                                 "icon-quality-veteran.png",
                                                 "icon-quality-raw.png",
                                                 "icon-quality-elite.png",
                                                 "icon-quality-levy.png",
                                                 "icon-can-mount.png",
                                                 "cohesion-disrupted.png",
                                                 "low-ammo.png",
                                                 "icon-leader-joined.png",
                                                 "buff-immobilised.png",
                                                 "buff-gone-to-ground.png",
                                                 "buff-suppressed.png",
                                                 "buff-alert.png",
                                                 "buff-all-weapons-destroyed.png",
                                                 "buff-some-weapons-destroyed.png"};

// Writes the sheet as property list text in format 2. The frames stand in one row, each 6 pixels
// high and one pixel apart, so the two bars start at x 0 and 34 and the first icon at 68, the next
// at 77. The keys carry the same prefix that frameNamed puts before a name.
std::string overlaySheet()
{
  std::string frames;
  int32_t x = 0;
  for (const std::string& name : OVERLAY_FRAMES)
  {
    // The two bars need the full 33 pixels because the expected bar widths are worked out from the
    // width of the empty frame. For the icons any width would do.
    const int32_t width = name == "health-bar-empty.png" || name == "health-bar.png" ? 33 : 8;
    const std::string size = "{" + std::to_string(width) + ",6}";
    frames += "<key>core-ingame-4444/" + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
              ",900}," + size +
              "}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>" +
              "<key>sourceSize</key><string>" + size + "</string></dict>";
    x += width + 1;
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
         frames +
         "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>\n";
}

// Runs one StatsDrawSystem over a started battle and reads its overlays back through overlayOf.
// The tests change components in the store, call draw, and then look at the sprites of the
// overlay.
class StatsDrawSystemTest : public core::testing::BundledRootTest
{
protected:
  void SetUp() override
  {
    director.SetUp();
    pool.emplace("stats draw test");
    battle.emplace(config);
    // If the battle does not start, SetUp ends here with the layer still null, which is why
    // TearDown checks the layer before it drops the reference.
    ASSERT_TRUE(battle->start());
    const std::string plist = sheetFolder.writeFile("overlay.plist", overlaySheet());
    // The picture itself does not matter, since the tests compare frames and sizes and never
    // pixels. The texture only has to exist for the sheet to load.
    engine::SpriteFrameCache::singleton()->loadSheetWithTextureFile(
        plist, std::string(testsupport::bundleDir()) + "/art/sd/fusilier/fusilier.png");
    // An unknown name gives null, and a comparison with a null frame would say nothing about the
    // icon, so the loading is checked once for all tests.
    ASSERT_NE(frameNamed("health-bar-empty.png"), nullptr);
    layer = engine::Node::make();
    layer->addReference();
    core::GameServices& g = battle->game();
    // Built after the sheet is in the cache and the battle runs, since it takes the layer and the
    // battle's services by reference.
    stats.emplace(g.store, g.mod, *layer, g.players, g.blueprints, g.events, g.config, frames, g.entityInfo,
                  g.combatInfo, g.positions);
    // The system is told of the world by hand before the first update.
    stats->scenarioLoaded(*g.world());
    // Fog is not what most tests look at.
    g.config.setBool("no-fog", true);
  }
  void TearDown() override
  {
    // The system goes before the layer and the battle whose parts it was given.
    stats.reset();
    if (layer != nullptr)
    {
      layer->dropReference();
    }
    battle.reset();
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    director.TearDown();
  }

  static engine::SpriteFrame* frameNamed(const std::string& name)
  {
    return engine::SpriteFrameCache::singleton()->lookupFrameNamed("core-ingame-4444/" + name);
  }
  state::EntityManager& store() { return battle->game().store; }
  // Returns the stored component, adding a default one when the entity has none, so a test need
  // not know what the scenario gave the unit. T must be the class that the store keeps under the
  // given type.
  template <class T> T& ensure(uint32_t id, components::ComponentType type)
  {
    if (store().getComponent(id, type) == nullptr)
    {
      store().addComponent(std::make_unique<T>(), id);
    }
    return *componentOf<T>(store(), id, type);
  }
  components::HitPointsComponent& hitPoints(uint32_t id)
  {
    return ensure<components::HitPointsComponent>(id, components::HitPoints);
  }
  // Replaces all buffs of the unit instead of adding to them. An empty list leaves it with a Buff
  // component that holds nothing, which is how the tests take buffs away.
  void setBuffs(uint32_t id, const std::vector<components::BuffType>& types)
  {
    store().removeComponent(id, components::Buff);
    auto buffs = std::make_unique<components::BuffComponent>();
    for (components::BuffType type : types)
    {
      buffs->addBuff(type, 1);
    }
    store().addComponent(std::move(buffs), id);
  }
  void setQuality(uint32_t id, components::TroopQuality quality)
  {
    ensure<components::QualityComponent>(id, components::Quality).quality = quality;
  }
  // A missing overlay fails the test and gives back an empty static one, so that the returned
  // reference is valid either way.
  const Overlay& overlay(uint32_t id)
  {
    const Overlay* found = stats->overlayOf(id);
    EXPECT_NE(found, nullptr) << "entity " << id;
    static const Overlay none;
    return found != nullptr ? *found : none;
  }
  // The false says that no further step follows in this displayed frame. With true the system
  // makes no overlay, as the first test shows.
  void draw() { stats->update(false, systems::STEP_LENGTH); }
  // The visible buff slots: their frames, left to right as they were placed.
  std::vector<const systems::StatsDrawSystem::BuffSlot*> shownSlots(uint32_t id)
  {
    std::vector<const systems::StatsDrawSystem::BuffSlot*> shown;
    for (const auto& slot : overlay(id).buffSlots)
    {
      // A slot that is no longer needed stays in the overlay with its sprite hidden, so the size
      // of the list says nothing about what the player sees. The pointers lead into the overlay's
      // own list and are meant to be read before the next draw.
      if (slot.sprite->readVisibility())
      {
        shown.push_back(&slot);
      }
    }
    return shown;
  }
  // Where the icon at index k of the buff row sits.
  engine::Vector2F buffPlace(int32_t k)
  {
    // Index 0 is the place of the quality icon, and each further index adds one spacing, both
    // given as fractions of the hex size. At index 2, for example, x is the hex width times (q.x +
    // 2 * b.x).
    const staticmodel::Mod& mod = battle->game().mod;
    const engine::Vector2F& q = mod.qualityOffset();
    const engine::Vector2F& b = mod.buffIconSpacing();
    return engine::Vector2F(mod.hexSize().width * (q.x + static_cast<float>(k) * b.x),
                            mod.hexSize().height * (q.y + static_cast<float>(k) * b.y));
  }

  // Gives the director's set-up and take-down as a member, since the base class is already taken
  // by the bundled root. TestBody is there only because gtest's own is pure virtual.
  struct DirectorOnly : testsupport::DirectorFixture
  {
    void TestBody() override {}
    using DirectorFixture::SetUp;
    using DirectorFixture::TearDown;
  } director;
  std::optional<engine::DeferredReleasePool> pool;
  std::optional<DrawnBattle> battle;
  testsupport::TempFolder sheetFolder{"overlay-sheet"};
  engine::Node* layer = nullptr;
  // Built together with the fixture, before SetUp runs, over the same cache into which SetUp then
  // loads the overlay sheet.
  art::Frames frames{*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f};
  std::optional<systems::StatsDrawSystem> stats;
};

TEST_F(StatsDrawSystemTest, OnlyTheLastStepOfADisplayedFrameDraws)
{
  // The true marks a step that others follow in the same displayed frame, so no overlay may exist
  // yet. The draw after it makes the first one.
  stats->update(true, systems::STEP_LENGTH);
  EXPECT_EQ(stats->overlayOf(FRENCH_LINE), nullptr);
  draw();
  const Overlay& made = overlay(FRENCH_LINE);
  const engine::Vector3F& p = battle->position(FRENCH_LINE);
  const staticmodel::Mod& mod = battle->game().mod;
  // The whole overlay is placed through its container, rounded to whole pixels, and the height of
  // the ground raises it by the sine of the hex side angle. The positions of the bars and icons in
  // the other tests are relative to this point.
  EXPECT_EQ(made.container->readPositionX(), std::rint(mod.hexSize().width * p.x));
  EXPECT_EQ(made.container->readPositionY(),
            std::rint(mod.hexSize().height * (p.y + mod.hexSideAngleSine() * p.z)));
  EXPECT_TRUE(made.container->readVisibility());
}

TEST_F(StatsDrawSystemTest, HealthBarsMeasureStrengthAndLineUpOnTheLeft)
{
  // The sample mod: bars on, a full bar for 8 points, a border of 1. With the 33-pixel empty frame
  // the border counts half a pixel and each point (33 - 0.5) / 8 pixels.
  struct Case
  {
    uint32_t current, full;
    // Traced for the first two cases: 8 points give 0.5 + 32.5 = 33 pixels, the whole empty frame,
    // and 4 points give 0.5 + 16.25 = 16.75. With 10 of 8 points the empty bar grows as well, to
    // 41.125, so the strength never sticks out of it. With 0 points only the half pixel of the
    // border is left.
    float emptyWidth, fullWidth;
  } cases[] = {{4, 8, 0.5f + 8 * 4.0625f, 0.5f + 4 * 4.0625f},
               {8, 8, 0.5f + 8 * 4.0625f, 0.5f + 8 * 4.0625f},
               {10, 8, 0.5f + 10 * 4.0625f, 0.5f + 10 * 4.0625f},
               {0, 6, 0.5f + 6 * 4.0625f, 0.5f}};
  const float h = battle->game().mod.hexSize().height;
  for (const Case& c : cases)
  {
    hitPoints(FRENCH_LINE).current = c.current;
    hitPoints(FRENCH_LINE).full = c.full;
    draw();
    const Overlay& made = overlay(FRENCH_LINE);
    ASSERT_NE(made.emptyHealthBar, nullptr);
    ASSERT_NE(made.healthBar, nullptr);
    EXPECT_EQ(made.emptyHealthBar->readFrame(), frameNamed("health-bar-empty.png"));
    EXPECT_FLOAT_EQ(made.emptyHealthBar->readRect().size.width, c.emptyWidth) << c.current << "/" << c.full;
    EXPECT_FLOAT_EQ(made.healthBar->readRect().size.width, c.fullWidth) << c.current << "/" << c.full;
    // The sprites are placed by their centres, so half the width is taken off to get the left
    // edge. At 4 of 8 points the centre of the filled bar must lie 16.5 - 8.375 = 8.125 pixels
    // left of the empty bar's centre.
    const float emptyLeft = made.emptyHealthBar->readPositionX() - c.emptyWidth * 0.5f;
    const float fullLeft = made.healthBar->readPositionX() - c.fullWidth * 0.5f;
    EXPECT_FLOAT_EQ(fullLeft, emptyLeft) << c.current << "/" << c.full;
    // Both bars lie at the same height, 0.3 of a hex below the container's origin, rounded to a
    // whole pixel.
    EXPECT_EQ(made.emptyHealthBar->readPositionY(), std::rint(h * -0.3f));
    EXPECT_EQ(made.healthBar->readPositionY(), made.emptyHealthBar->readPositionY());
  }
}

TEST_F(StatsDrawSystemTest, AUnitOfOnePointGetsNoBars)
{
  // It is the full strength of 1 that matters here: the bars are not made at all, so the pointers
  // are null and not just hidden.
  hitPoints(BRITISH_LINE).full = 1;
  hitPoints(BRITISH_LINE).current = 1;
  draw();
  EXPECT_EQ(overlay(BRITISH_LINE).emptyHealthBar, nullptr);
  EXPECT_EQ(overlay(BRITISH_LINE).healthBar, nullptr);
  // The other unit still gets its bar in the same draw, so the missing ones are not due to a
  // missing frame or setting.
  EXPECT_NE(overlay(FRENCH_LINE).healthBar, nullptr);
}

TEST_F(StatsDrawSystemTest, TheQualityIconShiftsTheBuffRow)
{
  using components::TroopQuality;
  struct Case
  {
    TroopQuality quality;
    const char* icon; // null: none
    // The index for buffPlace of the first buff icon. Without a quality icon the buffs start at 0;
    // with one they start at 1, because the icon has taken the first place.
    int32_t firstBuffIndex;
  } cases[] = {{TroopQuality::Average, nullptr, 0},
               {TroopQuality::Veteran, "icon-quality-veteran.png", 1},
               {TroopQuality::Raw, "icon-quality-raw.png", 1}};
  // The quality icon and the first buff of a unit without one share this place.
  const engine::Vector2F quality = buffPlace(0);
  uint32_t unit = 0;
  for (const Case& c : cases)
  {
    // A fresh unit each time: a quality icon is made once per overlay.
    const uint32_t id = c.quality == TroopQuality::Average   ? FRENCH_LINE
                        : c.quality == TroopQuality::Veteran ? BRITISH_LINE
                                                             : 21;
    unit = id;
    setQuality(id, c.quality);
    // Two buffs, so that the distance between neighbours is checked along with the start of the
    // row.
    setBuffs(id, {components::BuffType::Immobilised, components::BuffType::Alert});
    draw();
    const Overlay& made = overlay(id);
    if (c.icon == nullptr)
    {
      EXPECT_EQ(made.qualityIcon, nullptr);
    }
    else
    {
      ASSERT_NE(made.qualityIcon, nullptr);
      EXPECT_EQ(made.qualityIcon->readFrame(), frameNamed(c.icon));
      EXPECT_EQ(made.qualityIcon->readPositionX(), quality.x);
      EXPECT_EQ(made.qualityIcon->readPositionY(), quality.y);
    }
    const auto shown = shownSlots(id);
    ASSERT_EQ(shown.size(), 2u) << "entity " << unit;
    EXPECT_EQ(shown[0]->sprite->readFrame(), frameNamed("buff-immobilised.png"));
    EXPECT_EQ(shown[1]->sprite->readFrame(), frameNamed("buff-alert.png"));
    for (int32_t i = 0; i < 2; ++i)
    {
      // For the veteran the two buffs must stand at indexes 1 and 2, and for the average unit at 0
      // and 1.
      const engine::Vector2F place = buffPlace(c.firstBuffIndex + i);
      EXPECT_FLOAT_EQ(shown[static_cast<std::size_t>(i)]->sprite->readPositionX(), place.x)
          << "entity " << id;
      EXPECT_FLOAT_EQ(shown[static_cast<std::size_t>(i)]->sprite->readPositionY(), place.y)
          << "entity " << id;
    }
  }
}

TEST_F(StatsDrawSystemTest, SuppressionHidesGoingToGroundAndUnshownBuffsTakeNoSlot)
{
  using components::BuffType;
  setBuffs(FRENCH_LINE, {BuffType::GoneToGround, BuffType::CrewStunned, BuffType::Suppressed});
  // The second unit goes to ground without being suppressed. Its icon shows that the buff does
  // have a picture and is left out for the first unit only because of the suppression.
  setBuffs(BRITISH_LINE, {BuffType::GoneToGround});
  draw();
  auto shown = shownSlots(FRENCH_LINE);
  ASSERT_EQ(shown.size(), 1u) << "crew stunned has no visual, gone to ground gives way to suppressed";
  EXPECT_EQ(shown[0]->sprite->readFrame(), frameNamed("buff-suppressed.png"));
  // The code of a slot is the number of the buff type it shows.
  EXPECT_EQ(shown[0]->code, static_cast<int32_t>(BuffType::Suppressed));
  // The only icon stands at index 0 although two other buffs were listed, so a buff that is not
  // shown leaves no gap in the row.
  EXPECT_FLOAT_EQ(shown[0]->sprite->readPositionX(), buffPlace(0).x);
  shown = shownSlots(BRITISH_LINE);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->sprite->readFrame(), frameNamed("buff-gone-to-ground.png"));

  // Losing a buff hides the slot it needed.
  setBuffs(FRENCH_LINE, {});
  draw();
  EXPECT_TRUE(shownSlots(FRENCH_LINE).empty());
}

TEST_F(StatsDrawSystemTest, DestroyedWeaponsShowAfterTheBuffIcons)
{
  using components::BuffType;
  // The line infantry has its own muskets and no armed members: losing them loses every weapon.
  setBuffs(FRENCH_LINE, {BuffType::WeaponDestroyed, BuffType::Alert});
  draw();
  const auto shown = shownSlots(FRENCH_LINE);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->sprite->readFrame(), frameNamed("buff-alert.png"));
  // This slot has a code of its own and not that of a buff type, because it sums up the state of
  // all the unit's weapons, with a different picture when only some are lost.
  EXPECT_EQ(shown[1]->code, systems::StatsDrawSystem::ALL_WEAPONS_DESTROYED);
  EXPECT_EQ(shown[1]->sprite->readFrame(), frameNamed("buff-all-weapons-destroyed.png"));
  EXPECT_FLOAT_EQ(shown[1]->sprite->readPositionX(), buffPlace(1).x);
  EXPECT_FLOAT_EQ(shown[1]->sprite->readPositionY(), buffPlace(1).y);

  // A member's destroyed weapon shows on the unit that holds it.
  setBuffs(FRENCH_LINE, {});
  // The buff is put on the carried member only, and the wagon loses its own Buff component, so the
  // wagon's icon can come from nowhere but the member.
  setBuffs(GRENADIERS, {BuffType::WeaponDestroyed});
  store().removeComponent(WAGON, components::Buff);
  draw();
  const auto wagon = shownSlots(WAGON);
  ASSERT_EQ(wagon.size(), 1u);
  EXPECT_EQ(wagon[0]->sprite->readFrame(), frameNamed("buff-all-weapons-destroyed.png"));
  // The loss shows on the holder alone and does not spill over to a unit that has no link to the
  // member.
  EXPECT_TRUE(shownSlots(FRENCH_LINE).empty());
}

TEST_F(StatsDrawSystemTest, MembersShowNoOverlayOfTheirOwn)
{
  // Makes sure that the member has strength and therefore an overlay record. The test then looks
  // at a hidden container and not at a missing overlay.
  hitPoints(GRENADIERS);
  draw();
  // Without this link the grenadiers would count as a unit of their own and the test would be
  // empty.
  ASSERT_NE(logic::parentOf(store(), GRENADIERS), state::NO_ENTITY);
  EXPECT_FALSE(overlay(GRENADIERS).container->readVisibility());
  EXPECT_TRUE(overlay(WAGON).container->readVisibility());
}

TEST_F(StatsDrawSystemTest, FogAndStandingOffTheMapHideTheOverlay)
{
  // SetUp turned the fog off, so it is turned on again for this part.
  battle->game().config.setBool("no-fog", false);
  auto* side =
      componentOf<components::SideComponent>(store(), battle->game().players.localSide(), components::Side);
  ASSERT_NE(side, nullptr);
  draw();
  EXPECT_TRUE(overlay(FRENCH_LINE).container->readVisibility()) << "the local side sees its own hex";
  // The index must not be negative, since the cast to an unsigned type below would turn it into a
  // huge one.
  const int32_t hex = battle->game().positions.hexIndexOfEntity(BRITISH_LINE);
  ASSERT_GE(hex, 0);
  // The flag is changed behind the game's back to cover and uncover this one hex. Each draw reads
  // it anew, so the overlay goes and comes back while the unit stands still.
  side->visibleHexes[static_cast<std::size_t>(hex)] = false;
  draw();
  EXPECT_FALSE(overlay(BRITISH_LINE).container->readVisibility());
  side->visibleHexes[static_cast<std::size_t>(hex)] = true;
  draw();
  EXPECT_TRUE(overlay(BRITISH_LINE).container->readVisibility());

  // With the fog off again, only the place outside the map can be the reason for hiding the
  // overlay.
  battle->game().config.setBool("no-fog", true);
  battle->position(FRENCH_LINE) = engine::Vector3F(-40.0f, -40.0f, 0.0f);
  draw();
  EXPECT_FALSE(overlay(FRENCH_LINE).container->readVisibility()) << "standing off the map";
}

TEST_F(StatsDrawSystemTest, APooledOverlayCarriesNothingOfItsPreviousOwner)
{
  using components::BuffType;
  // The first owner is given as much as possible to leave behind: a quality icon, two filled buff
  // slots, the disrupted mark and a bar at 2 points.
  setQuality(FRENCH_LINE, components::TroopQuality::Veteran);
  setBuffs(FRENCH_LINE, {BuffType::Alert, BuffType::WeaponDestroyed});
  auto& morale = ensure<components::MoralePointsComponent>(FRENCH_LINE, components::MoralePoints);
  // No morale left out of a full value of 1 is what makes the disrupted mark show.
  morale.full = 1;
  morale.current = 0;
  hitPoints(FRENCH_LINE).current = 2;
  draw();
  // The record keeps its address while it waits in the pool, so this pointer stays usable and is
  // compared with the newcomer's below.
  const Overlay* old = stats->overlayOf(FRENCH_LINE);
  ASSERT_NE(old, nullptr);
  ASSERT_NE(old->qualityIcon, nullptr);
  ASSERT_NE(old->disruptedIcon, nullptr);
  EXPECT_TRUE(old->disruptedIcon->readVisibility());
  ASSERT_EQ(shownSlots(FRENCH_LINE).size(), 2u);

  stats->entityWillBeRemoved(FRENCH_LINE, systems::RemovalReason::Destroyed);
  EXPECT_EQ(stats->overlayOf(FRENCH_LINE), nullptr);
  EXPECT_FALSE(old->container->readVisibility());
  // The entity itself stays in the store. Without strength it gets no new overlay in the next
  // draw, so the record that was just freed is left for the newcomer.
  store().removeComponent(FRENCH_LINE, components::HitPoints);

  // A new entity with nothing but strength and a place takes the pooled record.
  constexpr uint32_t NEWCOMER = 77;
  auto& points = hitPoints(NEWCOMER);
  points.current = 8;
  points.full = 8;
  // A place on the map, or the overlay would be hidden and its bars could not be judged.
  ensure<components::PositionComponent>(NEWCOMER, components::Position).position = engine::Vector3F(1, 1, 0);
  draw();
  const Overlay* reused = stats->overlayOf(NEWCOMER);
  ASSERT_EQ(reused, old) << "the record comes from the pool";
  EXPECT_EQ(reused->qualityIcon, nullptr);
  EXPECT_EQ(reused->morphIcon, nullptr);
  EXPECT_EQ(reused->unitTypeIcon, nullptr);
  // A null icon together with this flag means that the look-up is done and gave nothing, not that
  // it is still to come.
  EXPECT_TRUE(reused->unitTypeLookedUp);
  // Only the newcomer's own bars show, at the newcomer's strength.
  for (const engine::Node* child : reused->container->readChildren())
  {
    // Sprites of the old owner may stay in the container as long as they are hidden, so only
    // visible children are checked. This also catches leftovers that have no field in the record.
    if (child->readVisibility())
    {
      EXPECT_TRUE(child == reused->healthBar || child == reused->emptyHealthBar)
          << "a visible child that is no health bar";
    }
  }
  // At 8 of 8 points both bars are equally wide. A width left over from the previous owner's 2
  // points would be narrower.
  EXPECT_FLOAT_EQ(reused->healthBar->readRect().size.width, reused->emptyHealthBar->readRect().size.width);
  for (const auto& slot : reused->buffSlots)
  {
    // A code of -1 marks a slot that shows nothing. A code left from the old owner could pass for
    // an icon that is already in place.
    EXPECT_EQ(slot.code, -1);
  }
}

TEST_F(StatsDrawSystemTest, AMorphShowsTheUnchangedBuffsAgain)
{
  setBuffs(FRENCH_LINE, {components::BuffType::Alert});
  draw();
  ASSERT_EQ(shownSlots(FRENCH_LINE).size(), 1u);
  // The event hides the icons at once, before any draw.
  battle->game().events.raise(scripting::EventDataU(scripting::events::Morph, FRENCH_LINE));
  EXPECT_TRUE(shownSlots(FRENCH_LINE).empty());
  // The buffs are the same as at the last draw, so a comparison with the remembered codes would
  // find nothing to do. The morph has to clear that memory as well, or the icon would stay hidden.
  draw();
  const auto shown = shownSlots(FRENCH_LINE);
  ASSERT_EQ(shown.size(), 1u) << "the unchanged buff shows again after the morph";
  EXPECT_EQ(shown[0]->sprite->readFrame(), frameNamed("buff-alert.png"));
}

// A unit that carries a joined general shows the joined mark, at its offset, in a mod without action
// points as well; a unit without one shows none, and the mark goes when he leaves.
TEST_F(StatsDrawSystemTest, AUnitWithAJoinedGeneralShowsTheJoinedMark)
{
  // Guards the premise of the test: the mark must not depend on action points, so the mod has to
  // be one without them.
  ASSERT_FALSE(battle->game().mod.usesActionPoints());
  constexpr uint32_t general = 13;
  auto& links = ensure<components::ChildLinksComponent>(FRENCH_LINE, components::ChildLinks);
  // The joined general is known only by his id in the unit's links, so setting the field is enough
  // to join him. The reference is kept to take him away again at the end.
  links.leader = general;
  draw();
  const engine::Sprite* mark = overlay(FRENCH_LINE).leaderIcon;
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->readFrame(), frameNamed("icon-leader-joined.png"));
  EXPECT_TRUE(mark->readVisibility());
  const staticmodel::Mod& mod = battle->game().mod;
  // The offset is a fraction of the hex width, like those of the quality and buff icons.
  EXPECT_FLOAT_EQ(mark->readPositionX(), mod.hexSize().width * mod.joinedIconOffset().x);
  // The hussars carry no general (the Allied line starts with its own joined to it).
  constexpr uint32_t hussars = 11;
  // Checks the starting state before relying on it: the id with all bits set means that no leader
  // is joined.
  ASSERT_EQ(logic::componentOf<components::ChildLinksComponent>(battle->game().store, hussars,
                                                                components::ChildLinks)
                ->leader,
            0xFFFFFFFFu);
  const engine::Sprite* other = overlay(hussars).leaderIcon;
  // Both forms of no mark are allowed, since the sprite may never have been made or may have been
  // made and hidden.
  EXPECT_TRUE(other == nullptr || !other->readVisibility());

  links.leader = 0xFFFFFFFF;
  draw();
  // After the general has left, the sprite stays in the overlay and is only hidden, so it is read
  // without a null check.
  EXPECT_FALSE(overlay(FRENCH_LINE).leaderIcon->readVisibility());
}

} // namespace
} // namespace drawtest
