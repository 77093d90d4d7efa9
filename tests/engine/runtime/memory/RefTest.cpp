#include "engine/runtime/memory/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> destroyed;

// Records its destruction; optionally defers another object from its destructor, as a destructor that
// calls a make... factory would.
class Tracked : public engine::Ref
{
public:
  explicit Tracked(std::string label, engine::Ref* deferOnDestroy = nullptr)
      : label(std::move(label)), deferOnDestroy(deferOnDestroy)
  {
  }
  ~Tracked() override
  {
    destroyed.push_back(label);
    if (deferOnDestroy != nullptr)
    {
      deferOnDestroy->deferRelease();
    }
  }

private:
  std::string label;
  engine::Ref* deferOnDestroy;
};

// What a make... factory does: a new object with one reference owed to the pool.
Tracked* make(const std::string& label, engine::Ref* deferOnDestroy = nullptr)
{
  return static_cast<Tracked*>((new Tracked(label, deferOnDestroy))->deferRelease());
}

engine::DeferredReleasePool* topPool()
{
  return engine::DeferredReleasePoolStack::singleton()->readTopPool();
}

class RefTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    engine::DeferredReleasePoolStack::discardShared();
    destroyed.clear();
  }
  void TearDown() override { engine::DeferredReleasePoolStack::discardShared(); }
};

TEST_F(RefTest, CountStartsAtOneAndTheLastDropDestroys)
{
  auto* object = new Tracked("a");
  EXPECT_EQ(object->readReferenceCount(), 1u);
  object->addReference();
  EXPECT_EQ(object->readReferenceCount(), 2u);
  object->dropReference();
  EXPECT_EQ(object->readReferenceCount(), 1u);
  EXPECT_TRUE(destroyed.empty());
  object->dropReference();
  EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
}

TEST_F(RefTest, DeferReleaseEnlistsWithoutChangingTheCount)
{
  Tracked* object = make("a");
  EXPECT_EQ(object->readReferenceCount(), 1u);
  EXPECT_EQ(topPool()->readObjectCount(), 1u);
  EXPECT_EQ(topPool()->readName(), "engine autorelease pool");
}

TEST_F(RefTest, UnadoptedObjectDiesAtFirstDrainAndAdoptedOneSurvivesUntilItsOwnerDrops)
{
  make("orphan");
  Tracked* adopted = make("adopted");
  adopted->addReference();

  topPool()->drain();
  EXPECT_EQ(destroyed, std::vector<std::string>{"orphan"});
  EXPECT_EQ(adopted->readReferenceCount(), 1u);
  EXPECT_EQ(topPool()->readObjectCount(), 0u);

  topPool()->drain();
  EXPECT_EQ(destroyed.size(), 1u);
  adopted->dropReference();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"orphan", "adopted"}));
}

TEST_F(RefTest, DrainPaysOneReferencePerEntryInEnlistmentOrder)
{
  Tracked* twice = make("twice");
  twice->addReference(); // one owner adopted it between the two deferrals
  twice->deferRelease();
  make("b");
  auto* survivor = new Tracked("survivor");
  survivor->addReference();
  survivor->addReference();
  survivor->deferRelease();
  survivor->deferRelease();

  topPool()->drain();
  // "twice" owed two references and had only two: its second entry destroys it, before "b" is reached.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"twice", "b"}));
  EXPECT_EQ(survivor->readReferenceCount(), 1u);
  survivor->dropReference();
}

TEST_F(RefTest, DrainOrderFollowsEnlistmentNotCreation)
{
  auto* first = new Tracked("first");
  auto* second = new Tracked("second");
  auto* third = new Tracked("third");
  third->deferRelease();
  first->deferRelease();
  second->deferRelease();
  topPool()->drain();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"third", "first", "second"}));
}

TEST_F(RefTest, ObjectDeferredByADestructorDuringDrainWaitsForTheNextDrain)
{
  auto* late = new Tracked("late");
  make("parent", late);

  topPool()->drain();
  EXPECT_EQ(destroyed, std::vector<std::string>{"parent"});
  EXPECT_EQ(late->readReferenceCount(), 1u);
  EXPECT_EQ(topPool()->readObjectCount(), 1u);

  topPool()->drain();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"parent", "late"}));
}

TEST_F(RefTest, DrainingAnEmptyPoolDoesNothing)
{
  topPool()->drain();
  topPool()->drain();
  EXPECT_TRUE(destroyed.empty());
  EXPECT_EQ(topPool()->readObjectCount(), 0u);
}

TEST_F(RefTest, PushedPoolBecomesTopAndItsDestructionDrainsItAndRestoresTheDefault)
{
  engine::DeferredReleasePool* defaultPool = topPool();
  make("outer");
  {
    engine::DeferredReleasePool inner("inner");
    EXPECT_EQ(topPool(), &inner);
    make("in-inner");
  }
  EXPECT_EQ(destroyed, std::vector<std::string>{"in-inner"});
  EXPECT_EQ(topPool(), defaultPool);
  EXPECT_EQ(defaultPool->readObjectCount(), 1u);
}

TEST_F(RefTest, DiscardSharedPaysEverythingInOrderAndALaterDeferBuildsAFreshStack)
{
  make("a");
  make("b");
  engine::DeferredReleasePoolStack::discardShared();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"}));

  // Discarding twice is harmless.
  engine::DeferredReleasePoolStack::discardShared();

  make("c");
  engine::DeferredReleasePool* fresh = topPool();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->readName(), "engine autorelease pool");
  EXPECT_EQ(fresh->readObjectCount(), 1u);
}

TEST_F(RefTest, DiscardSharedAlsoPaysObjectsDeferredWhileTheLastPoolDrains)
{
  // Nothing drains after the last pool goes, so references deferred during its final drain must still be
  // paid rather than leaked.
  auto* late = new Tracked("late");
  make("parent", late);
  engine::DeferredReleasePoolStack::discardShared();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"parent", "late"}));
}

} // namespace
