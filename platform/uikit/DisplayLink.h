// The display link and the main run loop: a link calls its target once every `frameInterval`
// display refreshes with the refresh's timestamp (seconds on the host's monotonic clock). The run
// loop delivers refreshes to every link added to it, paced at the display's rate, until asked to
// stop. The application's active state (the window shown or minimised) is posted as the two
// application notifications.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::uikit
{

inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
// Posted on the main thread when the system reports that memory runs short.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

// Seconds on the clock of every timestamp the links hand out.
double hostClockSeconds();

class DisplayLink
{
public:
  using Target = std::function<void(DisplayLink&)>;

  explicit DisplayLink(Target target);
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // Refreshes per call of the target; values below 1 count as 1.
  void assignFrameInterval(std::int32_t refreshes);
  std::int32_t readFrameInterval() const { return frameInterval; }
  // The timestamp of the refresh that is calling the target.
  double readTimestamp() const { return timestamp; }

  // Adds the link to the main run loop; a link is called only while added.
  void addToRunLoop();
  // Leaves the run loop for good.
  void invalidate();
  bool isValid() const { return valid; }

  // One display refresh at the given time: the target runs on every frameInterval-th one.
  void deliverRefresh(double refreshTime);

private:
  Target target;
  std::int32_t frameInterval = 1;
  std::int32_t refreshesSinceCall = 0;
  double timestamp = 0.0;
  bool valid = true;
  bool added = false;
};

// Hands one refresh at the given time to every link in the run loop (tests, and the loop itself).
void deliverDisplayRefresh(double refreshTime);

// The application's active state; changing it posts the matching notification.
bool isApplicationActive();
void assignApplicationActive(bool active);

// Runs the main run loop: each turn runs the turn callback (events), then delivers a refresh to the
// links, then waits out the rest of the refresh period. Returns when the callback returns false.
void runMainLoop(const std::function<bool()>& turn, double refreshPeriod = 1.0 / 60.0);

} // namespace platform::uikit
