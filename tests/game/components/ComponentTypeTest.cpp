/*
 * Checks the lookup tables that turn a ComponentType into its name and its factory code. Ten
 * sampled values are held against fixed strings, the whole range below COUNT is searched for gaps
 * and duplicates, and values from COUNT up must give the fallback texts.
 */
#include "game/components/ComponentType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace components
{
namespace
{

TEST(ComponentType, NamesAndCodesFollowTheFixedOrder)
{
  struct Case
  {
    ComponentType type;
    const char* name;
    const char* code;
  };
  const Case cases[] = {
      {Position, "Position", "pos"},
      {Facing, "Facing", "face"},
      {TurnCounter, "TurnCounter", "tc"},
      {ScriptUI, "ScriptUI", "scr"},
      {ChildLinks, "ChildLinks", "chil"},
      {ParentLink, "ParentLink", "parl"},
      {Morphable, "Morphable", "ma"},
      {ActionPoints, "ActionPoints", "actionpoints"},
      {AncientDefence, "AncientDefence", "adef"},
      {AirSupport, "AirSupport", "as"},
  };
  for (const Case& c : cases)
  {
    EXPECT_STREQ(componentTypeName(c.type), c.name) << c.type;
    EXPECT_STREQ(factoryCodeOf(c.type), c.code) << c.type;
  }
  // Pins the number itself: an enumerator inserted before AirSupport would move it off 44 even
  // though the names still match.
  EXPECT_EQ(static_cast<uint32_t>(AirSupport), 44u);
}

TEST(ComponentType, EveryTypeHasADistinctNameAndCode)
{
  std::set<std::string> names;
  std::set<std::string> codes;
  // The sets drop duplicates, so one shared name or code leaves a set smaller than COUNT.
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    names.insert(componentTypeName(static_cast<ComponentType>(t)));
    codes.insert(factoryCodeOf(static_cast<ComponentType>(t)));
  }
  EXPECT_EQ(names.size(), size_t{COUNT});
  EXPECT_EQ(codes.size(), size_t{COUNT});
  // A single empty code would still be distinct and pass the size check.
  EXPECT_EQ(codes.count(""), 0u);
}

TEST(ComponentType, ValuesBeyondTheTableHaveNoCode)
{
  EXPECT_STREQ(componentTypeName(COUNT), "COUNT");
  EXPECT_STREQ(componentTypeName(static_cast<ComponentType>(46)), "[Unknown ComponentType]");
  EXPECT_STREQ(componentTypeName(static_cast<ComponentType>(0xFFFFFFFF)), "[Unknown ComponentType]");
  EXPECT_STREQ(factoryCodeOf(COUNT), "");
}

} // namespace
} // namespace components
