// Floating texts and icons over the ridge skirmish: what each event shows, where, how items rise, fade
// and are recycled, and the victory points shown after a delay.
#include "game/systems/FloatingItemSystem.h"
#include "engine/text/Label.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/systems/DrawnBattle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace drawtest
{
namespace
{

using core::testing::BRITISH_LINE;
using core::testing::FRENCH_LINE;

// Each test runs against a started battle. It raises events on the battle's own event bus, the
// floating item system answers them, and the test reads the outcome from activeItems() and the
// labels.
class FloatingItemSystemTest : public core::testing::BundledRootTest
{
protected:
  void SetUp() override
  {
    // The director comes up first and the system last, because the system is built from the
    // battle's mod, store, events and layer.
    director.SetUp();
    pool.emplace("floating item test");
    battle.emplace(config);
    ASSERT_TRUE(battle->start());
    floating.emplace(battle->game().mod, battle->game().store, battle->game().events, battle->layer(),
                     frames);
  }
  void TearDown() override
  {
    // Taken down in reverse order: the system was handed parts of the battle, so it goes before
    // the battle does.
    floating.reset();
    battle.reset();
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    director.TearDown();
  }

  // Raises a hit by the French line. The point (1, 2) is in hex sizes, and delta is the signed
  // change of strength that the text shows.
  void hit(uint32_t target, int32_t delta, uint32_t primary = 1, uint32_t flank = 0)
  {
    battle->game().events.raise(scripting::EventDataHit(FRENCH_LINE, target, "musket", 0, flank, 0, 1.0f,
                                                        2.0f, 0.0f, primary, delta));
  }
  // The newest item is at the back of the list, so a text must have been shown before this is
  // called.
  engine::Label& lastLabel()
  {
    auto* text = dynamic_cast<systems::FloatingText*>(floating->activeItems().back());
    EXPECT_NE(text, nullptr);
    return *text->label();
  }

  // Borrows the director fixture's set-up as a plain member. The empty TestBody makes the class
  // concrete, and the using lines make the two methods callable from outside.
  struct DirectorOnly : testsupport::DirectorFixture
  {
    void TestBody() override {}
    using DirectorFixture::SetUp;
    using DirectorFixture::TearDown;
  } director;
  // Optional, so that SetUp can build these after the director and TearDown can choose the order
  // in which they go.
  std::optional<engine::DeferredReleasePool> pool;
  std::optional<DrawnBattle> battle;
  art::Frames frames{*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f};
  std::optional<systems::FloatingItemSystem> floating;
};

TEST(FloatingItem, AgesInHundredthsAndShowsForAHundredSteps)
{
  systems::FloatingIcon icon(nullptr);
  float age = 0.0f;
  // After a hundred steps the age is still just short of 1; the next step reaches it.
  for (int i = 0; i < 100; ++i)
  {
    age = icon.advance();
  }
  EXPECT_LT(age, 1.0f);
  EXPECT_GE(icon.advance(), 1.0f);
}

TEST_F(FloatingItemSystemTest, AHitShowsTheStrengthChangeInRedAtTheHitPoint)
{
  hit(BRITISH_LINE, -2, 0);
  EXPECT_TRUE(floating->activeItems().empty()) << "only the primary hit shows";
  hit(BRITISH_LINE, -2);
  ASSERT_EQ(floating->activeItems().size(), 1u);
  engine::Label& label = lastLabel();
  EXPECT_EQ(label.readText(), "-2");
  EXPECT_EQ(label.readTextColour().r, 255);
  EXPECT_EQ(label.readTextColour().g, 63);
  const auto& mod = battle->game().mod;
  // The hit point is scaled by the hex size and rounded to whole units on each axis.
  EXPECT_EQ(label.readPositionX(), std::rint(mod.hexSize().width * 1.0f));
  EXPECT_EQ(label.readPositionY(), std::rint(mod.hexSize().height * 2.0f));
  EXPECT_EQ(label.readOutlineSize(), 1.0f);

  hit(BRITISH_LINE, 0);
  EXPECT_EQ(lastLabel().readText(), "miss") << "a Napoleonic mod misses";
  hit(BRITISH_LINE, 1);
  EXPECT_EQ(lastLabel().readText(), "+1");
  battle->game().events.raise(
      scripting::EventDataUUS(scripting::events::Miss, FRENCH_LINE, BRITISH_LINE, "musket"));
  EXPECT_EQ(lastLabel().readText(), "miss");
}

TEST_F(FloatingItemSystemTest, ADestroyedUnitShowsItsVictoryPointsAtTheFortyNinthStep)
{
  auto& hitPoints = *logic::componentOf<components::HitPointsComponent>(battle->game().store, BRITISH_LINE,
                                                                        components::HitPoints);
  // The raised event only reports a hit, so the strength is set to zero by hand to get "destroyed"
  // instead of "-1".
  hitPoints.current = 0;
  auto points = std::make_unique<components::VictoryPointsComponent>();
  points->value = 2.0f;
  battle->game().store.removeComponent(BRITISH_LINE, components::VictoryPoints);
  battle->game().store.addComponent(std::move(points), BRITISH_LINE);
  hit(BRITISH_LINE, -1);
  ASSERT_EQ(floating->activeItems().size(), 1u);
  EXPECT_EQ(lastLabel().readText(), "destroyed");
  for (int step = 1; step <= 48; ++step)
  {
    floating->update(false, systems::STEP_LENGTH);
    ASSERT_EQ(floating->activeItems().size(), 1u) << "step " << step;
  }
  // The first text lasts a hundred steps, so it is still up when the points join it, making two
  // items.
  floating->update(false, systems::STEP_LENGTH);
  ASSERT_EQ(floating->activeItems().size(), 2u);
  EXPECT_EQ(lastLabel().readText(), "2 VPs");
  EXPECT_EQ(lastLabel().readTextColour().b, 63);
}

TEST_F(FloatingItemSystemTest, TextsRiseFadeAndAreRecycled)
{
  hit(BRITISH_LINE, -1);
  engine::Label* label = &lastLabel();
  const float startY = label->readPositionY();
  for (int step = 1; step <= 100; ++step)
  {
    floating->update(false, systems::STEP_LENGTH);
  }
  ASSERT_EQ(floating->activeItems().size(), 1u);
  // A rise of 0.008 hex heights per step comes to 0.8 of a hex height after 100 steps.
  EXPECT_NEAR(label->readPositionY() - startY, 100 * 0.008f * battle->game().mod.hexSize().height, 0.01f);
  EXPECT_EQ(label->readOpacity(), 0);
  // Step 101 retires the item; its label is hidden but kept, so the pointer stays usable.
  floating->update(false, systems::STEP_LENGTH);
  EXPECT_TRUE(floating->activeItems().empty());
  EXPECT_FALSE(label->readVisibility());

  hit(BRITISH_LINE, -3);
  EXPECT_EQ(&lastLabel(), label) << "the label is reused";
  EXPECT_EQ(label->readText(), "-3");
  EXPECT_TRUE(label->readVisibility());
  // A reused label must lose the zero opacity its last fade left behind.
  EXPECT_EQ(label->readOpacity(), 255);

  // Closing the game clears a text that has not aged at all.
  floating->gameClosed();
  EXPECT_TRUE(floating->activeItems().empty());
  EXPECT_FALSE(label->readVisibility());
}

} // namespace
} // namespace drawtest
