// What a window manager does to the program's window on an X desktop, read from the properties window
// managers publish: whether one runs, the frame (title bar and borders) it draws around the window, and
// whether it made the window cover the display. Elsewhere (no X, no window manager) each says nothing.
#pragma once

#include <functional>

struct SDL_Window;
union SDL_Event;

namespace platform::uikit
{

// Points the frame adds on each side of the window's drawing area.
struct FrameExtents
{
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const FrameExtents& other) const = default;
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

// How the program lost its way to the player: the connection to the display (the display server went,
// or closed the program's connection), or its window (destroyed by another program while the connection
// lives: a window manager, a remote session, a tool).
enum class DisplayLoss
{
  Connection,
  WindowDestroyed,
};

// What runs when the connection to the window's display is lost or the window is destroyed under the
// program: nothing can be drawn or read there any more, so the program ends with status 1 once the
// handler has returned; the handler runs once and must not use the display. Other requests the display
// refuses are said on standard error and the program goes on. False where the window system cannot
// report it (no X).
bool whenDisplayLost(SDL_Window* window, std::function<void(DisplayLoss)> handler);
// Notes the window system's event of the watched window's end (the events come from the frame loop's
// event pass).
void noteWindowSystemEvent(const SDL_Event& event);
// Ends the program as whenDisplayLost says once its window has been found gone; does nothing otherwise.
// Called by the frame loop, outside the window system's calls.
void endIfWindowGone();

} // namespace platform::uikit
