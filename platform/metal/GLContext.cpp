/*
 * Gives the layer its one OpenGL context, either a surfaceless EGL one or the one a window has
 * already made current, and records the outcome in a single shared state. Both ways pass the same
 * 4.5 core test and then set the same GL defaults, so drawing code need not know which was taken.
 * The two queries at the end just read that state.
 */
#include "platform/metal/GLContext.h"

#include "platform/metal/MetalDevice.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace platform::metal
{
namespace
{

struct ContextState
{
  bool attempted = false;
  bool ready = false;
  bool window = false;
  std::string reason;
};

// Built on first use, so a call made during another file's static initialisation still finds it
// ready.
ContextState& state()
{
  static ContextState value;
  return value;
}

bool isCore45()
{
  // Without a current context there is nothing to ask.
  if (glGetString(GL_VERSION) == nullptr)
    return false;
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // epoxy reports version 4.5 as 45. A compatibility profile of the same version is refused by the
  // profile bit.
  return epoxy_gl_version() >= 45 && (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

bool makeSurfaceless(std::string& reason)
{
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
  {
    reason = "EGL has no surfaceless platform";
    return false;
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0;
  EGLint minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
  {
    reason = "no EGL display";
    return false;
  }
  // EGL starts out bound to OpenGL ES; without this call the context request below would be for
  // ES.
  if (!eglBindAPI(EGL_OPENGL_API))
  {
    reason = "EGL cannot bind desktop OpenGL";
    return false;
  }
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  eglChooseConfig(display, configAttributes, &config, 1, &configCount);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      4,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      5,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  // configCount stays 0 when no config matches, and the context is then made without one, as no
  // surface is ever drawn to.
  EGLContext context = eglCreateContext(display, configCount > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                        contextAttributes);
  if (context == EGL_NO_CONTEXT)
  {
    reason = "EGL cannot make an OpenGL 4.5 core context";
    return false;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
  {
    reason = "EGL cannot make the context current";
    return false;
  }
  if (!isCore45())
  {
    reason = "the context is not OpenGL 4.5";
    return false;
  }
  return true;
}

void prepareContextDefaults()
{
  // The engine's clip space has depth 0..1, as the Metal-style backend above expects.
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  // Texture rows are passed without padding. At GL's default alignment of 4, a 3 by 2 one-byte
  // image would be read as 4 + 3 = 7 bytes instead of 6.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glEnable(GL_PROGRAM_POINT_SIZE);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

} // namespace

bool makeHeadlessContext(std::string* reason)
{
  ContextState& s = state();
  if (!s.attempted)
  {
    s.attempted = true;
    s.ready = makeSurfaceless(s.reason);
    if (s.ready)
    {
      prepareContextDefaults();
      // Keeps a size chosen before the context existed.
      if (Layer::shared().drawableWidth() == 0)
        Layer::shared().assignDrawableSize(1, 1);
    }
  }
  if (reason)
    *reason = s.reason;
  return s.ready;
}

bool adoptCurrentContext(std::uint32_t drawableWidth, std::uint32_t drawableHeight)
{
  ContextState& s = state();
  if (!isCore45())
    return false;
  // Setting attempted as well makes a later makeHeadlessContext return true without creating a
  // second context. A refused call, above, leaves the state untouched.
  s.attempted = true;
  s.ready = true;
  s.window = true;
  prepareContextDefaults();
  Layer::shared().assignDrawableSize(drawableWidth, drawableHeight);
  return true;
}

bool hasContext()
{
  return state().ready;
}

bool drawsIntoWindow()
{
  return state().window;
}

} // namespace platform::metal
