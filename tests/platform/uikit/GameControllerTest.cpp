/*
 * Pushes scripted connect and disconnect events and checks the notifications that a pump makes of
 * them. The observer keeps a text line and the controller's pointer for each notice, so the test
 * can compare order, id, name and identity.
 */
#include "platform/uikit/GameController.h"

#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using platform::foundation::NotificationCenter;
using namespace platform::uikit;

// Observes both controller notifications for the life of the object.
struct Observer
{
  Observer()
  {
    // Both registrations use this object as their key, so the destructor's single removal ends
    // both before the captured pointer dangles.
    NotificationCenter::defaultCenter().addObserver(this, kControllerDidConnectNotification,
                                                    [this](void* object) { note("connect", object); });
    NotificationCenter::defaultCenter().addObserver(this, kControllerDidDisconnectNotification,
                                                    [this](void* object) { note("disconnect", object); });
  }
  ~Observer() { NotificationCenter::defaultCenter().removeObserver(this); }

  void note(const char* what, void* object)
  {
    auto* controller = static_cast<GameController*>(object);
    // Id and name are copied into text during the notice, so later comparisons need not read the
    // controller again.
    events.push_back(std::string(what) + " " + std::to_string(controller->instanceId) + " " +
                     controller->name);
    controllers.push_back(controller);
  }

  std::vector<std::string> events;
  std::vector<GameController*> controllers;
};

TEST(GameControllerTest, ScriptedEventsBecomeNotificationsCarryingTheController)
{
  ASSERT_TRUE(startControllerEvents());
  Observer observer;
  ASSERT_TRUE(pushControllerEvent(true, 4107));
  EXPECT_TRUE(observer.events.empty()) << "nothing is delivered before the pump";
  pumpControllerEvents();
  // Asserted, not expected, because the next check indexes the first recorded controller.
  ASSERT_EQ(observer.events, (std::vector<std::string>{"connect 4107 scripted controller"}));
  EXPECT_EQ(findConnectedController(4107), observer.controllers[0]);

  // Queued ahead of the real disconnect, so one pump handles both and the exact list below would
  // show a stray notice for 9999.
  ASSERT_TRUE(pushControllerEvent(false, 9999)); // never connected: no notice
  ASSERT_TRUE(pushControllerEvent(false, 4107));
  pumpControllerEvents();
  EXPECT_EQ(observer.events, (std::vector<std::string>{"connect 4107 scripted controller",
                                                       "disconnect 4107 scripted controller"}));
  EXPECT_EQ(observer.controllers[1], observer.controllers[0]) << "the same controller leaves as came";
  EXPECT_EQ(findConnectedController(4107), nullptr);
}

} // namespace
