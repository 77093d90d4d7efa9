#include "engine/foundation/ObjectFactory.h"

#include "engine/runtime/memory/Ref.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class Made : public engine::Ref
{
public:
  explicit Made(std::string maker) : maker(std::move(maker)) {}
  std::string maker;
};

engine::Ref* makeFirst()
{
  return new Made("first");
}

engine::Ref* makeSecond()
{
  return new Made("second");
}

std::string makerOf(const std::string& className)
{
  engine::Ref* object = engine::ObjectFactory::shared()->createByClassName(className);
  if (object == nullptr)
  {
    return "<null>";
  }
  std::string maker = static_cast<Made*>(object)->maker;
  object->dropReference();
  return maker;
}

class ObjectFactoryTest : public ::testing::Test
{
protected:
  void SetUp() override { engine::ObjectFactory::destroyShared(); }
  void TearDown() override { engine::ObjectFactory::destroyShared(); }
};

TEST_F(ObjectFactoryTest, ConstructingARecordRegistersIt)
{
  engine::ObjectFactory::TypeEntry entry("ProbeReader", &makeFirst);
  EXPECT_EQ(entry.className, "ProbeReader");
  EXPECT_EQ(makerOf("ProbeReader"), "first");
}

TEST_F(ObjectFactoryTest, FirstRegistrationWins)
{
  engine::ObjectFactory::TypeEntry first("Button", &makeFirst);
  engine::ObjectFactory::TypeEntry second("Button", &makeSecond);
  EXPECT_EQ(makerOf("Button"), "first");

  engine::ObjectFactory::TypeEntry direct;
  direct.className = "Button";
  direct.generalCreator = [] { return static_cast<engine::Ref*>(new Made("general")); };
  engine::ObjectFactory::shared()->registerType(direct);
  EXPECT_EQ(makerOf("Button"), "first");
}

TEST_F(ObjectFactoryTest, UnknownNameOrNoCreatorGivesNull)
{
  EXPECT_EQ(makerOf("NeverRegistered"), "<null>");
  engine::ObjectFactory::TypeEntry empty;
  empty.className = "Empty";
  engine::ObjectFactory::shared()->registerType(empty);
  EXPECT_EQ(makerOf("Empty"), "<null>");
}

TEST_F(ObjectFactoryTest, GeneralCreatorServesWhenThereIsNoPlainOne)
{
  engine::ObjectFactory::TypeEntry entry;
  entry.className = "Layout";
  entry.generalCreator = [] { return static_cast<engine::Ref*>(new Made("general")); };
  engine::ObjectFactory::shared()->registerType(entry);
  EXPECT_EQ(makerOf("Layout"), "general");
}

TEST_F(ObjectFactoryTest, DestroyedFactoryComesBackEmpty)
{
  engine::ObjectFactory::TypeEntry entry("Slider", &makeFirst);
  engine::ObjectFactory* before = engine::ObjectFactory::shared();
  EXPECT_EQ(engine::ObjectFactory::shared(), before);
  engine::ObjectFactory::destroyShared();
  engine::ObjectFactory* after = engine::ObjectFactory::shared();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(makerOf("Slider"), "<null>");
}

} // namespace
