// Clone and equality rules of the inventory, selectable, vision, drawing, emitter, sound, script
// interface and link components: which fields take part, the float tolerance, and the types that
// never compare equal.

#include "game/art/ModelResourceManager.h"
#include "game/components/CameraComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/EmittersComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SoundComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/VisionComponent.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/utils/InternedString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace components
{
namespace
{

// Gives the pointer form in which the components hold their texts; a field with no text holds
// nullptr, which the rows below also try.
const z2d::utils::InternedString* name(const char* text)
{
  return z2d::utils::InternedString::intern(text);
}

// One change to a copy of a base component, and whether the copy must still equal the base.
template <typename T> struct Change
{
  // Printed when the row fails, since all rows share the same two expectations in the loop.
  const char* what;
  std::function<void(T&)> apply;
  bool stillEqual;
};

// Checks that the base equals itself and its clone, then applies each row to a fresh copy. It
// can't serve a type that never equals itself, because the first assertion would fail. A failed
// ASSERT leaves only this function, so the calling test carries on after it.
template <typename T> void checkChanges(const T& base, const std::vector<Change<T>>& changes)
{
  ASSERT_TRUE(base.equals(base));
  const auto copy = base.clone();
  ASSERT_EQ(copy->type(), base.type());
  EXPECT_TRUE(copy->equals(base));
  for (const Change<T>& change : changes)
  {
    // Copying from a new clone each time keeps the rows independent: an earlier edit can't hide or
    // cause a later result. The cast needs T to be the component's real class, and the copy is
    // complete before the temporary clone is destroyed.
    T changed = static_cast<const T&>(*base.clone());
    change.apply(changed);
    // Both directions are checked, so an equals that looks at a field from one side only is
    // caught.
    EXPECT_EQ(changed.equals(base), change.stillEqual) << change.what;
    EXPECT_EQ(base.equals(changed), change.stillEqual) << change.what;
  }
}

constexpr float kWithin = 1.0e-7f;
constexpr float kBeyond = 2.4e-7f;

TEST(ComponentEqualityF, Inventory)
{
  InventoryComponent base;
  base.counts = {{"musket", 20}, {"bomb", 2}};
  checkChanges<InventoryComponent>(base, {{"count", [](auto& c) { c.counts["bomb"] = 3; }, false},
                                          {"extra item", [](auto& c) { c.counts["flint"] = 1; }, false},
                                          {"other name, same size",
                                           [](auto& c)
                                           {
                                             // The edited map still has two entries with the
                                             // counts 20 and 2, so only a comparison of the item
                                             // names can tell it from the base.
                                             c.counts.erase("bomb");
                                             c.counts["flint"] = 2;
                                           },
                                           false},
                                          {"same entries inserted in another order",
                                           [](auto& c) {
                                             c.counts = {{"bomb", 2}, {"musket", 20}};
                                           },
                                           true}});

  // The clone must own its map: setting its count to 0 leaves the 20 in the base.
  auto copy = base.clone();
  static_cast<InventoryComponent&>(*copy).counts["musket"] = 0;
  EXPECT_EQ(base.counts.at("musket"), 20);
}

TEST(ComponentEqualityF, Selectable)
{
  SelectableComponent base;
  base.name = "Old Guard";
  base.help = name("Elite");
  checkChanges<SelectableComponent>(base, {{"name", [](auto& c) { c.name = "Young Guard"; }, false},
                                           {"help", [](auto& c) { c.help = name("Veteran"); }, false},
                                           {"no help", [](auto& c) { c.help = nullptr; }, false}});
}

TEST(ComponentEqualityF, Vision)
{
  VisionComponent base;
  base.range = 3;
  checkChanges<VisionComponent>(base, {{"range", [](auto& c) { c.range = 4; }, false},
                                       {"second range", [](auto& c) { c.secondRange = 2; }, false}});
}

TEST(ComponentEqualityF, ModelDraw)
{
  // Made-up addresses that serve only as two different pointers. No object lives there, so cloning
  // and comparing must not dereference them.
  art::ModelResource* resource = reinterpret_cast<art::ModelResource*>(0x1000);
  art::ModelResource* other = reinterpret_cast<art::ModelResource*>(0x2000);
  ModelDrawComponent base;
  base.modelResource = resource;
  // A fresh component has redraw set, which is why the row below switches it off to make a
  // difference.
  EXPECT_TRUE(base.redraw);
  EXPECT_EQ(base.positionOverride.x, 3.4028235e38f);
  checkChanges<ModelDrawComponent>(
      base, {{"resource", [other](auto& c) { c.modelResource = other; }, false},
             {"vfow", [](auto& c) { c.visibleUnderFog = true; }, false},
             {"redraw", [](auto& c) { c.redraw = false; }, false},
             {"link hidden", [](auto& c) { c.linkHidden = true; }, false},
             {"reserved words",
              [](auto& c) {
                c.reserved = {1, 2};
              },
              true},
             {"position override", [](auto& c) { c.positionOverride = engine::Vector3F(1, 2, 3); }, true}});

  // Equality ignores reserved and positionOverride, so checkChanges would not notice a clone that
  // dropped them. They are therefore set to recognisable values and read back from the clone
  // directly.
  ModelDrawComponent marked = base;
  marked.reserved = {5, 6};
  marked.positionOverride = engine::Vector3F(1, 2, 3);
  const auto copy = marked.clone();
  const auto& cloned = static_cast<const ModelDrawComponent&>(*copy);
  EXPECT_EQ(cloned.reserved, marked.reserved);
  EXPECT_EQ(cloned.positionOverride.y, 2.0f);
}

// Here refresh takes no part in equality, whereas redraw of the model component above does. A
// missing top differs from a set one.
TEST(ComponentEqualityF, StaticDraw)
{
  StaticDrawComponent base;
  base.base = name("house");
  base.top = name("roof");
  checkChanges<StaticDrawComponent>(base, {{"base", [](auto& c) { c.base = name("barn"); }, false},
                                           {"middle", [](auto& c) { c.middle = name("wall"); }, false},
                                           {"top", [](auto& c) { c.top = nullptr; }, false},
                                           {"hidden", [](auto& c) { c.hidden = true; }, false},
                                           {"refresh", [](auto& c) { c.refresh = false; }, true}});
}

TEST(ComponentEqualityF, CameraComparesExactly)
{
  const CameraComponent base(2.0f);
  // Around 2.0 floats are about 2.38e-7 apart, so this adds exactly one step. An increment of
  // 1.0e-7 would round back to 2.0 and test nothing.
  checkChanges<CameraComponent>(base, {{"tiny change", [](auto& c) { c.value += 2.4e-7f; }, false}});
}

TEST(ComponentEqualityF, EmittersWithinTolerance)
{
  EmittersComponent base;
  base.entries.push_back(
      EmitterEntry{name("smoke"), engine::Vector3F(1, 0, 0), 2.0f, EmitterActivation::Moving});
  // The tolerance rows edit this second entry because its scale of 1.0 and zero offset let the
  // tiny increments survive rounding.
  base.entries.push_back(EmitterEntry{name("fire"), engine::Vector3F(), 1.0f, EmitterActivation::Constant});
  checkChanges<EmittersComponent>(
      base, {{"effect", [](auto& c) { c.entries[0].effect = name("steam"); }, false},
             {"activation", [](auto& c) { c.entries[1].activation = EmitterActivation::Hit; }, false},
             {"offset within", [](auto& c) { c.entries[1].offset.z = kWithin; }, true},
             {"offset beyond", [](auto& c) { c.entries[1].offset.z = kBeyond; }, false},
             {"scale within", [](auto& c) { c.entries[1].scale += kWithin; }, true},
             {"scale beyond", [](auto& c) { c.entries[1].scale += kBeyond; }, false},
             {"order", [](auto& c) { std::swap(c.entries[0], c.entries[1]); }, false},
             {"one fewer", [](auto& c) { c.entries.pop_back(); }, false}});
}

// The sound lists must match in full, while the delay has a tolerance. That tolerance is absolute:
// 1.0e-7 is a ten-thousandth of the 0.001 delay and is still accepted, 2.4e-7 is not.
TEST(ComponentEqualityF, SoundWithinTolerance)
{
  SoundComponent base;
  base.moveSounds = {name("tracks")};
  base.hitSounds = {name("clang")};
  base.moveSoundEndDelay = 0.001f;
  checkChanges<SoundComponent>(base,
                               {{"move", [](auto& c) { c.moveSounds.push_back(name("engine")); }, false},
                                {"linked turn", [](auto& c) { c.linkedTurnSounds = {name("creak")}; }, false},
                                {"destruction", [](auto& c) { c.destructionSounds = {name("boom")}; }, false},
                                {"hit", [](auto& c) { c.hitSounds = {name("bang")}; }, false},
                                {"follows speed", [](auto& c) { c.followsSpeed = true; }, false},
                                {"move on turn", [](auto& c) { c.moveOnTurn = true; }, false},
                                {"delay within", [](auto& c) { c.moveSoundEndDelay += kWithin; }, true},
                                {"delay beyond", [](auto& c) { c.moveSoundEndDelay += kBeyond; }, false}});
}

// The component is unequal even to itself, so checkChanges is no use here and the clone is judged
// by its contents. Editing the innermost values of both nested maps in the clone must leave the
// original's "Hello" and "1" alone.
TEST(ComponentEqualityF, ScriptUINeverEqualsButClonesDeeply)
{
  ScriptComponent script;
  script.controls["w"]["c"][ScriptComponent::Text] = "Hello";
  script.variables["s"]["v"] = "1";
  EXPECT_FALSE(script.equals(script));
  const auto copy = script.clone();
  EXPECT_FALSE(copy->equals(script));
  auto& cloned = static_cast<ScriptComponent&>(*copy);
  cloned.controls["w"]["c"][ScriptComponent::Text] = "Changed";
  cloned.variables["s"]["v"] = "2";
  EXPECT_EQ(script.controls["w"]["c"][ScriptComponent::Text], "Hello");
  EXPECT_EQ(script.variables["s"]["v"], "1");
}

TEST(ComponentEqualityF, ChildLinksIgnoreLeaderAndTransporterSpec)
{
  // The component keeps plain pointers to the layouts and the spec, so these locals are declared
  // before it and outlive it.
  const staticmodel::FormationLayout line({}, "line", "line", false);
  const staticmodel::FormationLayout column({}, "column", "column", false);
  staticmodel::TransporterSpec boat;
  ChildLinksComponent base;
  base.links.push_back(ChildLink{7, 2, {0.5f, 1.0f}, false});
  base.formationLayout = &line;
  checkChanges<ChildLinksComponent>(
      base, {{"layout", [&column](auto& c) { c.formationLayout = &column; }, false},
             {"transport", [](auto& c) { c.transport = true; }, false},
             {"leaves map", [](auto& c) { c.leavesMapOnUnload = true; }, false},
             {"contents visible", [](auto& c) { c.contentsVisible = true; }, false},
             {"last unloaded", [](auto& c) { c.lastUnloaded = 3; }, false},
             {"doors", [](auto& c) { c.doorsOpen = true; }, false},
             {"link entity", [](auto& c) { c.links[0].entity = 8; }, false},
             {"leader", [](auto& c) { c.leader = 3; }, true},
             {"transporter spec", [&boat](auto& c) { c.transporterSpec = &boat; }, true}});

  // Since leader and transporterSpec don't count in equality, the clone's values are checked one
  // by one. The pointers must be the same addresses: a clone shares the layout and the spec and
  // does not copy them.
  ChildLinksComponent full = base;
  full.leader = 3;
  full.transporterSpec = &boat;
  const auto copy = full.clone();
  const auto& cloned = static_cast<const ChildLinksComponent&>(*copy);
  EXPECT_EQ(cloned.leader, 3u);
  EXPECT_EQ(cloned.transporterSpec, &boat);
  EXPECT_EQ(cloned.formationLayout, &line);
}

TEST(ComponentEqualityF, ParentLink)
{
  const ParentLinkComponent base(4);
  checkChanges<ParentLinkComponent>(base, {{"parent", [](auto& c) { c.parent = 5; }, false}});
  // The default parent is the largest 32-bit value and not 0, so a link to entity 0 can be told
  // from an unset one.
  EXPECT_EQ(ParentLinkComponent().parent, 0xFFFFFFFFu);
}

} // namespace
} // namespace components
