// The checks after a load: every ModelDraw component, and one component by itself, must have a model
// resource; the one ScriptUI component must sit alone on an entity with an automatic id.

#include "tests/game/components/FactoryBench.h"
#include "tests/game/state/StateTestSupport.h"

#include <gtest/gtest.h>

namespace componentroundtrip
{
namespace
{

// Joins the entity store of the base fixture with a bench of registered factories, so a test can
// fill the store and run the factories' checks on it.
class LoadChecks : public statetest::StoreTest
{
protected:
  // The resource has to be set before the move, because the store owns the component afterwards
  // and draw is empty. "tank" is one of the models in the bench's scratch bundle.
  void addDraw(uint32_t id, bool withResource)
  {
    auto draw = std::make_unique<components::ModelDrawComponent>();
    if (withResource)
    {
      draw->modelResource = bench.modelResources.getResource(bench.modelSpecs.modelSpec("tank"));
    }
    store.addComponent(std::move(draw), id);
  }

  // Declared before the bench, so it already exists while the bench is being built.
  testsupport::LogLines log;
  FactoryBench bench;
};

TEST_F(LoadChecks, PostLoadValidationNamesEveryEntityWithoutAResource)
{
  addDraw(1, true);
  EXPECT_TRUE(bench.modelDraw.postLoadValidate(store));
  EXPECT_TRUE(log.warnings().empty());

  addDraw(2, false);
  addDraw(3, true);
  addDraw(4, false);
  // Automatic ids from 2^31 up are printed unsigned.
  addDraw(0x80000001, false);
  EXPECT_FALSE(bench.modelDraw.postLoadValidate(store));
  std::vector<std::string> warnings = log.warnings();
  // Sorting makes the comparison independent of the order in which entities are visited. It sorts
  // as text, which puts "2147483649" (0x80000001) between "2" and "4".
  std::sort(warnings.begin(), warnings.end());
  EXPECT_EQ(warnings, (std::vector<std::string>{"No model resource for entity 2",
                                                "No model resource for entity 2147483649",
                                                "No model resource for entity 4"}));
}

TEST_F(LoadChecks, ValidatingOneComponentNamesTheContext)
{
  // This component belongs to no entity, so the caller's text takes the place of "for entity N" in
  // the warning.
  components::ModelDrawComponent draw;
  EXPECT_FALSE(
      bench.entityFactory.validateComponent(components::ModelDraw, draw, "in spawnable entity 'guns'"));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"No model resource in spawnable entity 'guns'"});

  draw.modelResource = bench.modelResources.getResource(bench.modelSpecs.modelSpec("tank"));
  ASSERT_NE(draw.modelResource, nullptr);
  // The warning of the first validation would otherwise still be there and fail the final check.
  log.clear();
  EXPECT_TRUE(
      bench.entityFactory.validateComponent(components::ModelDraw, draw, "in spawnable entity 'guns'"));
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(LoadChecks, ScriptUIMustBeUniqueOnAnAutomaticId)
{
  // An empty store fails too: the component must exist, not merely be free of duplicates.
  EXPECT_FALSE(bench.entityFactory.validateType(store, components::ScriptUI));

  const uint32_t automatic = store.createEntity();
  add<components::ScriptComponent>(automatic);
  EXPECT_TRUE(bench.entityFactory.validateType(store, components::ScriptUI));

  add<components::ScriptComponent>(store.createEntity());
  EXPECT_FALSE(bench.entityFactory.validateType(store, components::ScriptUI));

  // Removes both earlier components, so the hand-picked id 5 is the one thing left to object to.
  store.clear();
  add<components::ScriptComponent>(5);
  EXPECT_FALSE(bench.entityFactory.validateType(store, components::ScriptUI));
  EXPECT_EQ(log.warnings().back(), "Entity with component \"scr\" should have an auto-assigned ID.");
}

} // namespace
} // namespace componentroundtrip
