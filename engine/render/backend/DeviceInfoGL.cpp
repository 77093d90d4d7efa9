#include "engine/render/backend/DeviceInfoGL.h"

#include "platform/metal/GLContext.h"

#include <epoxy/gl.h>

namespace engine::backend
{
namespace
{

std::string textOf(GLenum name)
{
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

} // namespace

bool DeviceInfoGL::prepare()
{
  if (!platform::metal::hasContext())
    return false;
  vendor = textOf(GL_VENDOR);
  renderer = textOf(GL_RENDERER);
  version = textOf(GL_VERSION);
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  extensions.clear();
  for (GLint i = 0; i < count; ++i)
  {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (!name)
      continue;
    if (!extensions.empty())
      extensions += ' ';
    extensions += name;
  }
  astc = epoxy_has_gl_extension("GL_KHR_texture_compression_astc_ldr");
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxVertexAttributes);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamplesAllowed);
  return true;
}

bool DeviceInfoGL::supportsFeature(DeviceFeature feature) const
{
  switch (feature)
  {
  // S3TC is not claimed even where GL has the extension: the texture layer has no S3TC format (as
  // the Metal devices it stands in for have none), so DDS data must reach it decoded.
  // ETC2 is core in GL 4.3 and decodes ETC1 data.
  case DeviceFeature::Etc1:
  case DeviceFeature::Bgra8888:
  case DeviceFeature::DiscardFramebuffer:
  case DeviceFeature::PackedDepthStencil:
  case DeviceFeature::VertexArrayObject:
  case DeviceFeature::MapBuffer:
  case DeviceFeature::Depth24:
    return true;
  case DeviceFeature::Astc:
    return astc;
  default:
    return false;
  }
}

} // namespace engine::backend
