/*
 * Paces the program's frames on the main thread. Each turn of the loop runs the caller's callback,
 * then passes one timestamp to the links in a shared list, and each link counts refreshes until
 * its target is due. Links join and leave that list themselves, and the destructor takes a link
 * out. The application's active flag is kept apart from this: the loop does not consult it.
 */
#include "platform/uikit/DisplayLink.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::uikit
{

namespace
{

// Main thread only, like the links themselves. Never destroyed: links that live in other statics
// leave it during exit.
std::vector<DisplayLink*>& runLoopLinks()
{
  static auto* links = new std::vector<DisplayLink*>();
  return *links;
}

bool applicationActive = true;

} // namespace

double hostClockSeconds()
{
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

DisplayLink::DisplayLink(Target targetValue) : target(std::move(targetValue))
{
}

DisplayLink::~DisplayLink()
{
  invalidate();
}

void DisplayLink::assignFrameInterval(std::int32_t refreshes)
{
  frameInterval = std::max(refreshes, 1);
}

void DisplayLink::addToRunLoop()
{
  // Since invalidate clears valid and nothing here sets it again, an invalidated link cannot
  // rejoin; added keeps a second call from listing it twice.
  if (valid && !added)
  {
    runLoopLinks().push_back(this);
    added = true;
  }
}

void DisplayLink::invalidate()
{
  valid = false;
  if (added)
  {
    auto& links = runLoopLinks();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    added = false;
  }
}

void DisplayLink::deliverRefresh(double refreshTime)
{
  if (!valid)
  {
    return;
  }
  // With an interval of 2, the first refresh counts to 1 and returns, the second reaches 2 and
  // calls the target.
  if (++refreshesSinceCall < frameInterval)
  {
    return;
  }
  refreshesSinceCall = 0;
  timestamp = refreshTime;
  if (target)
  {
    target(*this);
  }
}

void deliverDisplayRefresh(double refreshTime)
{
  // A target may invalidate links (its own included) while it runs.
  const std::vector<DisplayLink*> links = runLoopLinks();
  for (DisplayLink* link : links)
  {
    const auto& current = runLoopLinks();
    // Looks the pointer up without dereferencing it, so a link destroyed by an earlier target is
    // skipped. Links added during the pass wait for the next refresh.
    if (std::find(current.begin(), current.end(), link) != current.end())
    {
      link->deliverRefresh(refreshTime);
    }
  }
}

bool isApplicationActive()
{
  return applicationActive;
}

void assignApplicationActive(bool active)
{
  if (active == applicationActive)
  {
    return;
  }
  // Set before posting, so an observer that asks for the state gets the new one.
  applicationActive = active;
  foundation::NotificationCenter::defaultCenter().post(
      active ? kApplicationDidBecomeActiveNotification : kApplicationWillResignActiveNotification, nullptr);
}

void runMainLoop(const std::function<bool()>& turn, double refreshPeriod)
{
  double nextRefresh = hostClockSeconds();
  while (turn())
  {
    deliverDisplayRefresh(hostClockSeconds());
    // At a period of 16.7 ms, a turn that takes 10 ms sleeps about 6.7 ms. Advancing the deadline
    // by the period, not from now, keeps small sleep errors from adding up.
    nextRefresh += refreshPeriod;
    const double now = hostClockSeconds();
    if (nextRefresh > now)
    {
      std::this_thread::sleep_for(std::chrono::duration<double>(nextRefresh - now));
    }
    else
    {
      nextRefresh = now; // a slow frame: start counting again rather than racing to catch up
    }
  }
}

} // namespace platform::uikit
