/*
 * Holds the GLSL sources of three sprite effects and turns each into a GPU program on demand.
 * getProgram() looks in the map first, then pairs the one vertex source with the fragment source
 * of the type and has the device build them. Only a successful build is stored, so a failed one is
 * tried again at the next request.
 */
#include "game/mapview/ShaderManager.h"

#include "engine/render/backend/Device.h"
#include "engine/render/backend/Program.h"
#include "game/core/log/Logger.h"

namespace z2d::utils
{

namespace
{

// GL ES wants precisions on what the stages pass; desktop GL takes them without.
#define MAP_SHADER_VARYINGS                                                                                  \
  "#ifdef GL_ES\nvarying lowp vec4 v_fragmentColor;\nvarying mediump vec2 v_texCoord;\n#else\n"              \
  "varying vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\n#endif\n"
// GL ES fragment shaders have no default precision for floats, so this has to come before the
// first float declaration in each fragment source.
#define MAP_SHADER_PRECISION "#ifdef GL_ES\nprecision mediump float;\n#endif\n"

// Both stages take their varyings from the same macro, which keeps names and types equal, as
// linking requires.
const char* const kVertex =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n"
    "uniform mat4 u_MVPMatrix;\n" MAP_SHADER_VARYINGS
    "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n"
    "  v_fragmentColor = a_color;\n  v_texCoord = a_texCoord;\n}\n";

// The texture's red channel is the shape; the sprite's colour tints it.
const char* const kAlphaMaskFragment = MAP_SHADER_PRECISION MAP_SHADER_VARYINGS
    "uniform sampler2D u_texture;\nuniform float u_opacity;\n"
    "void main()\n{\n  float a = texture2D(u_texture, v_texCoord).r;\n"
    "  gl_FragColor = vec4(v_fragmentColor.rgb, a * u_opacity);\n}\n";

// Each column of the mask is shifted by the height the height map gives at the matching point, so that
// a mark on a slope follows the slope's silhouette.
const char* const kHeightMaskFragment = MAP_SHADER_PRECISION MAP_SHADER_VARYINGS
    "uniform sampler2D u_texture;\nuniform float u_opacity;\nuniform sampler2D u_heightTexture;\n"
    "uniform vec2 u_heightTextureScale;\nuniform vec2 u_heightOffset;\nuniform float u_heightScale;\n"
    "uniform float u_minimumY;\n"
    "void main()\n{\n  vec2 t = v_texCoord * u_heightTextureScale + u_heightOffset;\n"
    "  if (t.y < u_minimumY)\n    t.y = u_minimumY;\n"
    "  float height = texture2D(u_heightTexture, t).r;\n"
    "  float a = texture2D(u_texture, vec2(v_texCoord.x, v_texCoord.y + height * u_heightScale)).r;\n"
    "  gl_FragColor = vec4(v_fragmentColor.rgb, a * u_opacity);\n}\n";

const char* const kBrightenFragment =
    MAP_SHADER_PRECISION MAP_SHADER_VARYINGS "uniform sampler2D u_texture;\n"
                                             "void main()\n{\n  vec4 c = texture2D(u_texture, v_texCoord);\n"
                                             "  gl_FragColor = vec4(c.rgb * 1.2, c.a);\n}\n";

#undef MAP_SHADER_VARYINGS
#undef MAP_SHADER_PRECISION

} // namespace

ShaderManager::~ShaderManager()
{
  // The pointers need no null test, because getProgram() stores only programs that were built.
  for (auto& [type, program] : programs_)
  {
    program->dropReference();
  }
}

const char* ShaderManager::vertexSource()
{
  return kVertex;
}

const char* ShaderManager::fragmentSource(int32_t type)
{
  switch (type)
  {
  case kAlphaMask:
    return kAlphaMaskFragment;
  // Needs five uniforms more than the alpha mask. As an example, texture y 0.4 with height 0.5 and
  // u_heightScale 0.2 reads the mask at y 0.5.
  case kHeightMask:
    return kHeightMaskFragment;
  case kBrighten:
    return kBrightenFragment;
  default:
    return nullptr;
  }
}

engine::backend::Program* ShaderManager::getProgram(int32_t type)
{
  const auto found = programs_.find(type);
  if (found != programs_.end())
  {
    return found->second;
  }
  const char* fragment = fragmentSource(type);
  if (fragment == nullptr)
  {
    logger_log(LOG_LEVEL_ERROR, "ShaderManager: no program of type %d", type);
    return nullptr;
  }
  engine::backend::Device* device = engine::backend::Device::singleton();
  engine::backend::Program* program = device != nullptr ? device->makeProgram(kVertex, fragment) : nullptr;
  if (program == nullptr)
  {
    logger_log(LOG_LEVEL_ERROR, "ShaderManager: could not build the program of type %d", type);
    return nullptr;
  }
  // No reference is added here: the one that came with the new program is the one the destructor
  // drops.
  programs_.emplace(type, program);
  return program;
}

} // namespace z2d::utils
