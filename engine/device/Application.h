// The application object: the frame driver's rate. The platform's display-link driver fires every
// int(interval x 60) display frames and hands the time since its previous firing to the Director.
#pragma once

#include <cstdint>

namespace engine
{

class Application
{
public:
  Application();
  // Clears the shared pointer and destroys the deferred-release pool stack.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application while one exists, else null.
  static Application* shared();

  // Restarts the frame driver at the given interval.
  void assignFrameInterval(float seconds);
  float readFrameInterval() const { return frameInterval; }
  // Display frames between two firings (at least 1).
  std::int32_t readDisplayFramesPerFiring() const { return displayFramesPerFiring; }
  std::uint32_t readDriverRestarts() const { return driverRestarts; }

private:
  float frameInterval = 1.0f / 60.0f;
  std::int32_t displayFramesPerFiring = 1;
  std::uint32_t driverRestarts = 0;
};

} // namespace engine
