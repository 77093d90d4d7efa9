/*
 * Drives the controller connection singleton with device events: a test registers callables,
 * queues a connect or disconnect, pumps the queue, and reads what the callables appended to a
 * shared list. The fixture starts controller events before each test and destroys the singleton
 * after it.
 */
#include "engine/runtime/GCControllerConnectionEventHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

namespace uikit = platform::uikit;

class ControllerHandlerTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(uikit::startControllerEvents()); }
  // The recorded callables hold this fixture's address, so the singleton must drop them before the
  // fixture goes away.
  void TearDown() override { GCControllerConnectionEventHandler::destroyInstance(); }

  // Pushes the device event as the host would and delivers it.
  static void deliver(bool connected, std::int32_t id)
  {
    // Pushing only queues the event; the callables run inside the pump. A failed assertion here
    // leaves this helper only, and the calling test carries on.
    ASSERT_TRUE(uikit::pushControllerEvent(connected, id));
    uikit::pumpControllerEvents();
  }

  std::vector<std::string> calls;
  GCControllerConnectionEventHandler::Block record(const char* what)
  {
    // Only the pointer is captured, so the text must outlive the callable, as string literals do.
    return [this, what](uikit::GameController* controller)
    { calls.push_back(std::string(what) + " " + std::to_string(controller->instanceId)); };
  }
};

TEST_F(ControllerHandlerTest, ConnectAndDisconnectReachTheirOwnCallableOnce)
{
  GCControllerConnectionEventHandler* handler = GCControllerConnectionEventHandler::getInstance();
  ASSERT_EQ(GCControllerConnectionEventHandler::getInstance(), handler);
  handler->observerConnection(record("connected"), record("disconnected"));

  deliver(true, 51);
  EXPECT_EQ(calls, (std::vector<std::string>{"connected 51"}));
  deliver(false, 51);
  EXPECT_EQ(calls, (std::vector<std::string>{"connected 51", "disconnected 51"}));
}

TEST_F(ControllerHandlerTest, AfterDestroyInstanceNothingIsCalledAndANewInstanceHasNoCallables)
{
  GCControllerConnectionEventHandler::getInstance()->observerConnection(record("old"), record("old gone"));
  GCControllerConnectionEventHandler::destroyInstance();
  deliver(true, 52);
  deliver(false, 52);
  EXPECT_TRUE(calls.empty());

  GCControllerConnectionEventHandler* fresh = GCControllerConnectionEventHandler::getInstance();
  EXPECT_FALSE(fresh->readConnectionBlock());
  EXPECT_FALSE(fresh->readDisconnectionBlock());
}

TEST_F(ControllerHandlerTest, ObservingTwiceReplacesTheCallablesAndObservesAgain)
{
  GCControllerConnectionEventHandler* handler = GCControllerConnectionEventHandler::getInstance();
  handler->observerConnection(record("first"), record("first gone"));
  handler->observerConnection(record("second"), nullptr);
  deliver(true, 53);
  deliver(false, 53); // an empty callable is skipped
  // Both observations stay active and use the latest callables, so one connect gives "second 53"
  // twice, while the disconnect adds nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"second 53", "second 53"}));
}

} // namespace
