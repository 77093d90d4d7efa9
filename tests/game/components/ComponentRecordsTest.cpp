/*
 * Checks the copying and comparing of link, allegiance and action point components, and how a
 * blueprint finds its ancestor and its parts. The component tests clone or copy a record, change
 * one value and expect the two to differ, which also shows that the copy has storage of its own.
 * The blueprint tests build short parent chains by hand, without reading any files.
 */
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"

#include <gtest/gtest.h>

namespace components
{
namespace
{

TEST(ChildLinksComponent, CloneIsIndependentAndEqual)
{
  ChildLinksComponent links;
  links.links.push_back(ChildLink{7, 2, {0.5f, 1.0f}, false});
  auto copy = links.clone();
  ASSERT_EQ(copy->type(), ChildLinks);
  EXPECT_TRUE(copy->equals(links));

  static_cast<ChildLinksComponent&>(*copy).links[0].entity = 8;
  EXPECT_EQ(links.links[0].entity, 7u);
  EXPECT_FALSE(copy->equals(links));
}

TEST(ChildLinksComponent, EqualityComparesEveryLinkField)
{
  ChildLinksComponent base;
  base.links.push_back(ChildLink{});
  // Edits the only link of a fresh copy and reports whether it still equals the base. Each edit
  // must differ from a default ChildLink, so permanent is set to false; the empty edit shows that
  // the copying alone causes no difference.
  const auto change = [&](auto edit)
  {
    ChildLinksComponent other = base;
    edit(other.links[0]);
    return other.equals(base);
  };
  EXPECT_FALSE(change([](ChildLink& l) { l.entity = 1; }));
  EXPECT_FALSE(change([](ChildLink& l) { l.attachment = 0; }));
  EXPECT_FALSE(change([](ChildLink& l) { l.f[0] = 0.25f; }));
  EXPECT_FALSE(change([](ChildLink& l) { l.f[1] = 0.25f; }));
  EXPECT_FALSE(change([](ChildLink& l) { l.permanent = false; }));
  EXPECT_TRUE(change([](ChildLink&) {}));

  // The first links match, so only the differing list length can make these unequal.
  ChildLinksComponent longer = base;
  longer.links.push_back(ChildLink{});
  EXPECT_FALSE(longer.equals(base));
}

TEST(AllegianceAndActionPoints, EqualityComparesEveryField)
{
  AllegianceComponent allegiance;
  allegiance.side = 2;
  AllegianceComponent other = allegiance;
  EXPECT_TRUE(other.equals(allegiance));
  other.uncounted = true;
  EXPECT_FALSE(other.equals(allegiance));
  EXPECT_TRUE(allegiance.clone()->equals(allegiance));

  ActionPointsComponent points;
  points.side = 1;
  points.spt = 3;
  auto copy = points.clone();
  EXPECT_TRUE(copy->equals(points));
  static_cast<ActionPointsComponent&>(*copy).spt = 4;
  EXPECT_FALSE(copy->equals(points));
}

// The search starts at the blueprint itself and follows the parents: "planned" passes "spawnable"
// and ends at "infantry". All four have a text, so it is the last argument, 1 only for root, that
// decides. A chain without such a blueprint gives nullptr.
TEST(Blueprint, NamedAncestorIsTheNearestNamedBlueprint)
{
  Blueprint root({}, nullptr, {}, "infantry", 1);
  Blueprint derived({}, &root, {}, "spawnable", 0);
  Blueprint derivedTwice({}, &derived, {}, "planned", 0);
  Blueprint orphan({}, nullptr, {}, "loose", 0);

  EXPECT_EQ(root.namedAncestor(), &root);
  EXPECT_EQ(derived.namedAncestor(), &root);
  EXPECT_EQ(derivedTwice.namedAncestor(), &root);
  EXPECT_EQ(orphan.namedAncestor(), nullptr);
}

TEST(Blueprint, LooksComponentsUpByType)
{
  Blueprint::ComponentMap parts;
  // The map owns its components through unique_ptr, so it has to be moved into the blueprint.
  parts.emplace(Allegiance, std::make_unique<AllegianceComponent>());
  Blueprint blueprint(std::move(parts), nullptr, {{0, "leader"}}, "unit", 1);
  ASSERT_NE(blueprint.component(Allegiance), nullptr);
  EXPECT_EQ(blueprint.component(Allegiance)->type(), Allegiance);
  EXPECT_EQ(blueprint.component(Position), nullptr);
  EXPECT_EQ(blueprint.children().at(0), "leader");
}

} // namespace
} // namespace components
