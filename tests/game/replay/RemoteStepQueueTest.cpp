// The steps that came back from the server: decoded and filed by index, a later copy of an index
// replacing the earlier one, undecodable steps dropped.

#include "game/replay/RemoteStepQueue.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderWire.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

// Pairs an index with the encoded MoveOrder, so a test can send the same index twice with
// different orders.
net::StepMessage move(int32_t index, uint32_t unit, int32_t hex)
{
  return {index, orders::writeOrderRecord(orders::MoveOrder(unit, hex))};
}

class RemoteStepQueueTest : public ::testing::Test
{
protected:
  testsupport::LogLines log;
  // Declared before the queue, which is constructed from it and is destroyed first.
  staticmodel::WeaponSpecManager weapons;
  replay::RemoteStepQueue queue{weapons};
};

TEST_F(RemoteStepQueueTest, ALaterCopyOfAStepReplacesTheEarlierOne)
{
  // Index 5 comes twice within one batch: unit 1 to hex 10, then unit 2 to hex 12, so the checks
  // below expect unit 2 and hex 12.
  queue.receive({move(5, 1, 10), move(6, 1, 11), move(5, 2, 12)});
  const auto five = std::dynamic_pointer_cast<orders::MoveOrder>(queue.find(5));
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->entity(), 2u);
  EXPECT_EQ(five->destinationHex(), 12);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), ElementsAre("RemoteStepQueue got duplicate step 5"));
  EXPECT_EQ(queue.find(7), nullptr);
  // Finding a step does not take it away.
  EXPECT_EQ(queue.find(6), queue.find(6));
  // The equality above would also hold for two null results, so this rules that out.
  EXPECT_NE(queue.find(6), nullptr);
}

TEST_F(RemoteStepQueueTest, StepsThatDoNotDecodeAreDroppedWithTheirIndex)
{
  net::StepMessage truncated = move(8, 1, 10);
  truncated.content.resize(truncated.content.size() / 2);
  // Step 8 has half a record and step 9 an empty one; step 10 comes last to show that bad steps do
  // not stop the rest of the batch.
  queue.receive({truncated, {9, {}}, move(10, 1, 10)});
  EXPECT_EQ(queue.find(8), nullptr);
  EXPECT_EQ(queue.find(9), nullptr);
  EXPECT_NE(queue.find(10), nullptr);
  EXPECT_THAT(log.warnings(),
              ElementsAre("RemoteStepQueue got invalid step 8", "RemoteStepQueue got invalid step 9"));
}

TEST_F(RemoteStepQueueTest, ClearingLogsTheCountOnlyWhenSomethingIsStored)
{
  queue.clear();
  EXPECT_THAT(log.at(LOG_LEVEL_DEBUG), IsEmpty());
  queue.receive({move(1, 1, 1), move(2, 1, 2), move(3, 1, 3)});
  // Forgets what was logged while receiving, so the exact match below sees only the line from
  // clearing.
  log.clear();
  queue.clear();
  EXPECT_THAT(log.at(LOG_LEVEL_DEBUG), ElementsAre("RemoteStepQueue clearing all 3 items"));
  EXPECT_EQ(queue.find(1), nullptr);
}

} // namespace
