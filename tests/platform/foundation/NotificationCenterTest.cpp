/*
 * Checks that posting runs the callbacks of that name in the order of registration, and that a
 * callback may remove observations during delivery. Observers are mere addresses here, and the int
 * values behind them are not used.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using platform::foundation::NotificationCenter;

TEST(NotificationCenterTest, ObserversOfTheNameOnlyInRegistrationOrderUntilRemoved)
{
  NotificationCenter center;
  std::vector<std::string> calls;
  int first = 0, second = 0;
  center.addObserver(&first, "ping", [&](void*) { calls.push_back("first"); });
  center.addObserver(&second, "ping",
                     [&](void*)
                     {
                       calls.push_back("second");
                       // Drops everything registered for this address, "pong" included, so the
                       // next round reaches only the second observer.
                       center.removeObserver(&first);
                     });
  center.addObserver(&first, "pong", [&](void*) { calls.push_back("first pong"); });
  center.addObserver(&first, "ping", [&](void*) { calls.push_back("first again"); });
  center.post("ping", nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}))
      << "an observation removed during the delivery is skipped";
  calls.clear();
  center.post("ping", nullptr);
  center.post("pong", nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

} // namespace
