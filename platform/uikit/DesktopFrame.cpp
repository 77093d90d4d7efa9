#include "platform/uikit/DesktopFrame.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform::uikit
{

#if defined(SDL_VIDEO_DRIVER_X11)

namespace
{

// The few X calls these questions need, taken from the library the window system already loaded, so
// that the program links no X library of its own and runs where SDL uses another window system.
struct XCalls
{
  using InternAtomFn = Atom (*)(Display*, const char*, Bool);
  using GetWindowPropertyFn = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                      unsigned long*, unsigned long*, unsigned char**);
  using FreeFn = int (*)(void*);
  using SendEventFn = Status (*)(Display*, Window, Bool, long, XEvent*);
  using FlushFn = int (*)(Display*);
  using DefaultRootWindowFn = Window (*)(Display*);
  using IOErrorHandlerFn = int (*)(Display*);
  using SetIOErrorHandlerFn = IOErrorHandlerFn (*)(IOErrorHandlerFn);
  using ErrorHandlerFn = int (*)(Display*, XErrorEvent*);
  using SetErrorHandlerFn = ErrorHandlerFn (*)(ErrorHandlerFn);

  InternAtomFn internAtom = nullptr;
  GetWindowPropertyFn getWindowProperty = nullptr;
  FreeFn free = nullptr;
  SendEventFn sendEvent = nullptr;
  FlushFn flush = nullptr;
  DefaultRootWindowFn defaultRootWindow = nullptr;
  SetIOErrorHandlerFn setIOErrorHandler = nullptr;
  SetErrorHandlerFn setErrorHandler = nullptr;

  bool loaded() const
  {
    return internAtom != nullptr && getWindowProperty != nullptr && free != nullptr && sendEvent != nullptr &&
           flush != nullptr && defaultRootWindow != nullptr;
  }
};

const XCalls& xCalls()
{
  static const XCalls calls = []
  {
    XCalls found;
    void* library = SDL_LoadObject("libX11.so.6");
    if (library == nullptr)
    {
      return found;
    }
    found.internAtom = reinterpret_cast<XCalls::InternAtomFn>(SDL_LoadFunction(library, "XInternAtom"));
    found.getWindowProperty =
        reinterpret_cast<XCalls::GetWindowPropertyFn>(SDL_LoadFunction(library, "XGetWindowProperty"));
    found.free = reinterpret_cast<XCalls::FreeFn>(SDL_LoadFunction(library, "XFree"));
    found.sendEvent = reinterpret_cast<XCalls::SendEventFn>(SDL_LoadFunction(library, "XSendEvent"));
    found.flush = reinterpret_cast<XCalls::FlushFn>(SDL_LoadFunction(library, "XFlush"));
    found.defaultRootWindow =
        reinterpret_cast<XCalls::DefaultRootWindowFn>(SDL_LoadFunction(library, "XDefaultRootWindow"));
    found.setIOErrorHandler =
        reinterpret_cast<XCalls::SetIOErrorHandlerFn>(SDL_LoadFunction(library, "XSetIOErrorHandler"));
    found.setErrorHandler =
        reinterpret_cast<XCalls::SetErrorHandlerFn>(SDL_LoadFunction(library, "XSetErrorHandler"));
    return found;
  }();
  return calls;
}

struct XWindow
{
  Display* display = nullptr;
  Window window = 0;
};

bool xWindowOf(SDL_Window* window, XWindow& found)
{
  if (window == nullptr || !xCalls().loaded())
  {
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
  {
    return false;
  }
  found.display = info.info.x11.display;
  found.window = info.info.x11.window;
  return found.display != nullptr && found.window != 0;
}

// The property's 32-bit items (longs, as X hands them over), at most the count given.
bool readLongs(const XWindow& x, Window window, const char* name, Atom type, long count, long* values,
               unsigned long& read)
{
  const XCalls& calls = xCalls();
  Atom actualType = 0;
  int format = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  read = 0;
  const Atom property = calls.internAtom(x.display, name, False);
  if (calls.getWindowProperty(x.display, window, property, 0, count, False, type, &actualType, &format, &read,
                              &after, &data) != Success)
  {
    return false;
  }
  const bool ok = data != nullptr && format == 32 && actualType == type;
  if (ok)
  {
    const long* items = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < read && i < static_cast<unsigned long>(count); ++i)
    {
      values[i] = items[i];
    }
  }
  else
  {
    read = 0;
  }
  if (data != nullptr)
  {
    calls.free(data);
  }
  return ok;
}

bool sendToRoot(const XWindow& x, const char* message, const long (&data)[5])
{
  const XCalls& calls = xCalls();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x.window;
  event.xclient.message_type = calls.internAtom(x.display, message, False);
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i)
  {
    event.xclient.data.l[i] = data[i];
  }
  const Status sent = calls.sendEvent(x.display, calls.defaultRootWindow(x.display), False,
                                      SubstructureRedirectMask | SubstructureNotifyMask, &event);
  calls.flush(x.display);
  return sent != 0;
}

bool frameOf(const XWindow& x, FrameExtents& frame)
{
  long values[4] = {0, 0, 0, 0};
  unsigned long read = 0;
  if (!readLongs(x, x.window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4, values, read) || read != 4)
  {
    return false;
  }
  // A frame beyond any window manager's is a damaged property, not a frame.
  for (const long side : values)
  {
    if (side < 0 || side > 1000)
    {
      return false;
    }
  }
  frame = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
           static_cast<int>(values[3])};
  return true;
}

// What the program does when its display or its window goes, and the window watched.
struct LossWatch
{
  std::function<void(DisplayLoss)> handler;
  Window window = 0;
  // Set where the window is found gone: inside Xlib's error handler, or by the event of its end. The
  // frame loop acts on it, outside Xlib.
  std::atomic<bool> windowGone{false};
  int refusalsSaid = 0;
};

LossWatch& lossWatch()
{
  static LossWatch watch;
  return watch;
}

// Runs the program's handler once, then ends the process with status 1.
[[noreturn]] void endForLoss(DisplayLoss loss)
{
  static bool running = false;
  if (!running)
  {
    running = true;
    std::fprintf(stderr, "%s\n",
                 loss == DisplayLoss::Connection
                     ? "EngineEAGLView: the connection to the display was lost"
                     : "EngineEAGLView: the window was destroyed under the program");
    if (lossWatch().handler)
    {
      lossWatch().handler(loss);
    }
  }
  std::fflush(nullptr);
  // The window system's objects belong to a lost connection or to a window that is no more: nothing is
  // left to tidy that the process's end does not.
  _exit(1);
}

// Xlib calls this when the connection breaks, from inside whichever call found it; were it to return,
// Xlib would end the process by itself, with none of the program's own ending.
int onDisplayLost(Display*)
{
  endForLoss(DisplayLoss::Connection);
}

// How many refused requests are said in the output: a display that refuses a request every frame would
// fill it.
constexpr int kRefusalsSaid = 20;

// Xlib calls this for each request the display refused, from inside a later call on the connection, so
// it calls no Xlib itself. The program's window no longer there (destroyed by another program: a window
// manager, a remote session, a tool) is noted for the frame loop, which ends the program as a lost
// display does; any other refusal is said and the program goes on, where Xlib's own handler would end
// the process.
int onRequestRefused(Display*, XErrorEvent* error)
{
  LossWatch& watch = lossWatch();
  if (error == nullptr)
  {
    return 0;
  }
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && watch.window != 0 &&
      error->resourceid == watch.window)
  {
    watch.windowGone = true;
    return 0;
  }
  if (watch.refusalsSaid < kRefusalsSaid)
  {
    ++watch.refusalsSaid;
    std::fprintf(stderr,
                 "EngineEAGLView: the display refused a request (error %d, request %d.%d, resource 0x%lx); "
                 "the program goes on\n",
                 static_cast<int>(error->error_code), static_cast<int>(error->request_code),
                 static_cast<int>(error->minor_code), static_cast<unsigned long>(error->resourceid));
  }
  return 0;
}

} // namespace

bool whenDisplayLost(SDL_Window* window, std::function<void(DisplayLoss)> handler)
{
  XWindow x;
  if (!xWindowOf(window, x) || xCalls().setIOErrorHandler == nullptr || xCalls().setErrorHandler == nullptr)
  {
    return false;
  }
  LossWatch& watch = lossWatch();
  watch.handler = std::move(handler);
  watch.window = x.window;
  xCalls().setIOErrorHandler(&onDisplayLost);
  xCalls().setErrorHandler(&onRequestRefused);
  // A window destroyed while the program draws nothing into it is told only by the window system's event
  // of its end.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void noteWindowSystemEvent(const SDL_Event& event)
{
  LossWatch& watch = lossWatch();
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || watch.window == 0 ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
  {
    return;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == watch.window)
  {
    watch.windowGone = true;
  }
}

void endIfWindowGone()
{
  if (lossWatch().windowGone)
  {
    endForLoss(DisplayLoss::WindowDestroyed);
  }
}

bool windowManagerRuns(SDL_Window* window)
{
  XWindow x;
  if (!xWindowOf(window, x))
  {
    return false;
  }
  long checkWindow = 0;
  unsigned long read = 0;
  return readLongs(x, xCalls().defaultRootWindow(x.display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1,
                   &checkWindow, read) &&
         read == 1 && checkWindow != 0;
}

bool requestFrameExtents(SDL_Window* window, FrameExtents& frame, int waitMilliseconds)
{
  XWindow x;
  if (!xWindowOf(window, x))
  {
    return false;
  }
  if (frameOf(x, frame))
  {
    return true;
  }
  if (!sendToRoot(x, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0}))
  {
    return false;
  }
  for (int waited = 0; waited < waitMilliseconds; waited += 10)
  {
    SDL_Delay(10);
    if (frameOf(x, frame))
    {
      return true;
    }
  }
  return false;
}

bool readFrameExtents(SDL_Window* window, FrameExtents& frame)
{
  XWindow x;
  return xWindowOf(window, x) && frameOf(x, frame);
}

bool isFullScreenByWindowManager(SDL_Window* window)
{
  XWindow x;
  if (!xWindowOf(window, x))
  {
    return false;
  }
  long states[32] = {};
  unsigned long read = 0;
  if (!readLongs(x, x.window, "_NET_WM_STATE", XA_ATOM, 32, states, read))
  {
    return false;
  }
  const Atom fullScreen = xCalls().internAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  for (unsigned long i = 0; i < read; ++i)
  {
    if (static_cast<Atom>(states[i]) == fullScreen)
    {
      return true;
    }
  }
  return false;
}

void leaveFullScreenByWindowManager(SDL_Window* window)
{
  XWindow x;
  if (!xWindowOf(window, x))
  {
    return;
  }
  // Remove (0) the full-screen state, asked as a program asks (source 1).
  const long fullScreen =
      static_cast<long>(xCalls().internAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False));
  sendToRoot(x, "_NET_WM_STATE", {0, fullScreen, 0, 1, 0});
}

#else

bool windowManagerRuns(SDL_Window*)
{
  return false;
}

bool requestFrameExtents(SDL_Window*, FrameExtents&, int)
{
  return false;
}

bool readFrameExtents(SDL_Window*, FrameExtents&)
{
  return false;
}

bool isFullScreenByWindowManager(SDL_Window*)
{
  return false;
}

void leaveFullScreenByWindowManager(SDL_Window*)
{
}

bool whenDisplayLost(SDL_Window*, std::function<void(DisplayLoss)>)
{
  return false;
}

void noteWindowSystemEvent(const SDL_Event&)
{
}

void endIfWindowGone()
{
}

#endif

} // namespace platform::uikit
