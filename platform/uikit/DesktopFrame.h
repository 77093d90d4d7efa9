// What a window manager does to the program's window on an X desktop, read from the properties window
// managers publish: whether one runs, the frame (title bar and borders) it draws around the window, and
// whether it made the window cover the display. Elsewhere (no X, no window manager) each says nothing.
#pragma once

struct SDL_Window;

namespace platform::uikit
{

// Points the frame adds on each side of the window's drawing area.
struct FrameExtents
{
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// Whether a window manager manages the windows of the window's display.
bool windowManagerRuns(SDL_Window* window);
// Asks the window manager which frame it will draw around the window, which need not be shown yet, and
// waits for its answer up to the milliseconds given; false when none came.
bool requestFrameExtents(SDL_Window* window, FrameExtents& frame, int waitMilliseconds);
// The frame the window manager draws around the window now; false when it has said none.
bool readFrameExtents(SDL_Window* window, FrameExtents& frame);
// Whether the window manager has made the window cover the display (its own full screen).
bool isFullScreenByWindowManager(SDL_Window* window);
// Asks the window manager to give the window back its place on the desktop.
void leaveFullScreenByWindowManager(SDL_Window* window);

} // namespace platform::uikit
