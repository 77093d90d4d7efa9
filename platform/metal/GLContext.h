// The OpenGL 4.5 core context under the Metal-like layer: made headless through EGL surfaceless
// (tests, CI, tools) or taken from a window whose context the caller already made current.
#pragma once

#include <cstdint>
#include <string>

namespace platform::metal
{

// Makes a surfaceless EGL context with desktop OpenGL 4.5 core and makes it current on this
// thread; later calls return the first call's answer. False with the reason when there is no EGL
// display or the driver cannot give a 4.5 core context.
bool makeHeadlessContext(std::string* reason = nullptr);

// Takes the context current on this thread (an SDL window's) as the layer's context; its drawable
// is the window's default framebuffer of the given pixel size. False when no 4.5 core context is
// current.
bool adoptCurrentContext(std::uint32_t drawableWidth, std::uint32_t drawableHeight);

// Whether one of the two calls above succeeded.
bool hasContext();
// Whether the context draws into a window (frames are copied to its default framebuffer).
bool drawsIntoWindow();

} // namespace platform::metal
