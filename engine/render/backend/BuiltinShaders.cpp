/*
 * Holds GLSL vertex and fragment sources as C strings, assembled at compile time from macros that
 * expand to adjacent string literals. A vertex text fits a fragment text when it declares the
 * varyings the fragment text reads, so the two sides share a varying macro or repeat the same
 * names. GLSL directives need a line of their own, so the declaration pieces end in a newline and
 * can be placed in front of one another. The lit texts also branch on light-count macros and
 * USE_NORMAL_MAPPING, which must be defined ahead of the text and identically for both stages.
 */
#include "engine/render/backend/BuiltinShaders.h"

namespace engine::backend::shaders
{

// Shared pieces, joined by the preprocessor into each text.
#define FRAGMENT_PRECISION "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
// Used by both stages, so a change here keeps the pair in step. The GL_ES branch adds precision
// qualifiers: low is enough for colours in 0 to 1, while coordinates need the finer medium.
#define COLOUR_TEXTURE_VARYINGS                                                                              \
  "#ifdef GL_ES\nvarying lowp vec4 v_fragmentColor;\nvarying mediump vec2 v_texCoord;\n#else\n"              \
  "varying vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\n#endif\n"
// The colour half of the pair above, for texts that sample no texture. It keeps the same varying
// name, v_fragmentColor.
#define COLOUR_VARYING                                                                                       \
  "#ifdef GL_ES\nvarying lowp vec4 v_fragmentColor;\n#else\nvarying vec4 v_fragmentColor;\n#endif\n"
// Declares v_texCoord, not the TextureCoordOut of the next macro; a vertex text using one cannot
// feed a fragment text reading the other.
#define TEXTURE_VARYING                                                                                      \
  "#ifdef GL_ES\nvarying mediump vec2 v_texCoord;\n#else\nvarying vec2 v_texCoord;\n#endif\n"
// The coordinate varying of the mesh texts; the vertex texts here that use it write it with v
// flipped.
#define TEXTURE_OUT_VARYING                                                                                  \
  "#ifdef GL_ES\nvarying mediump vec2 TextureCoordOut;\n#else\nvarying vec2 TextureCoordOut;\n#endif\n"
// Shared by particleVertex and the two particle fragment texts.
#define PARTICLE_VARYINGS                                                                                    \
  "#ifdef GL_ES\nvarying lowp vec4 ColorOut;\nvarying mediump vec2 TextureCoordOut;\n#else\n"                \
  "varying vec4 ColorOut;\nvarying vec2 TextureCoordOut;\n#endif\n"
// Expands to an expression over a variable that must be called c in the text around it. The
// weights add up to 1, so white stays 1.0 and greys keep their value, while pure red becomes
// 0.2126 in all three channels.
#define LUMINANCE "vec3(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b)"

// Joint i's matrix is the three rows palette[3i], [3i+1], [3i+2]; joints after the first count only
// while every weight so far is above zero.
#define SKINNING                                                                                             \
  "attribute vec3 a_position;\nattribute vec4 a_blendWeight;\nattribute vec4 a_blendIndex;\n"                \
  "const int SKINNING_JOINT_COUNT = 60;\nuniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];\n"          \
  "void skinRows(out vec4 row0, out vec4 row1, out vec4 row2)\n{\n"                                          \
  "  int m = int(a_blendIndex[0]) * 3;\n  float w = a_blendWeight[0];\n"                                     \
  "  row0 = u_matrixPalette[m] * w; row1 = u_matrixPalette[m + 1] * w; row2 = u_matrixPalette[m + 2] * w;\n" \
  "  for (int k = 1; k < 4; ++k)\n  {\n    if (!(a_blendWeight[k] > 0.0))\n      break;\n"                   \
  "    m = int(a_blendIndex[k]) * 3;\n    w = a_blendWeight[k];\n"                                           \
  "    row0 += u_matrixPalette[m] * w; row1 += u_matrixPalette[m + 1] * w; row2 += u_matrixPalette[m + 2] "  \
  "* w;\n"                                                                                                   \
  "  }\n}\n"                                                                                                 \
  "vec4 skinPoint(vec4 p, vec4 r0, vec4 r1, vec4 r2) { return vec4(dot(p, r0), dot(p, r1), dot(p, r2), "     \
  "1.0); }\n"                                                                                                \
  "vec3 skinVector(vec3 v, vec4 r0, vec4 r1, vec4 r2)\n{\n  vec4 p = vec4(v, 0.0);\n"                        \
  "  return vec3(dot(p, r0), dot(p, r1), dot(p, r2));\n}\n"

// Light uniforms and varyings shared by the lit vertex texts.
#define LIT_VERTEX_DECLARATIONS                                                                              \
  "uniform mat4 u_MVMatrix;\nuniform mat4 u_PMatrix;\nuniform mat3 u_NormalMatrix;\n"                        \
  "#if MAX_POINT_LIGHT_NUM > 0\nuniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];\n"             \
  "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n#endif\n"                               \
  "#if MAX_SPOT_LIGHT_NUM > 0\nuniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];\n"                \
  "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n#endif\n"                                 \
  "#ifdef USE_NORMAL_MAPPING\n"                                                                              \
  "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\nuniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"  \
  "varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n#endif\n"                                   \
  "#if MAX_SPOT_LIGHT_NUM > 0\nuniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"               \
  "varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];\n#endif\n"                                         \
  "#else\nvarying vec3 v_normal;\n#endif\n" TEXTURE_OUT_VARYING

// Fills the lighting varyings from the eye-space position and the (skinned) normal frame.
#define LIT_VERTEX_LIGHTING                                                                                  \
  "void passLighting(vec4 ePosition, vec3 normal, vec3 tangent, vec3 binormal)\n{\n"                         \
  "#ifdef USE_NORMAL_MAPPING\n"                                                                              \
  "  vec3 eTangent = normalize(u_NormalMatrix * tangent);\n"                                                 \
  "  vec3 eBinormal = normalize(u_NormalMatrix * binormal);\n"                                               \
  "  vec3 eNormal = normalize(u_NormalMatrix * normal);\n"                                                   \
  "#define TANGENT_FRAME(v) vec3(dot(v, eTangent), dot(v, eBinormal), dot(v, eNormal))\n"                    \
  "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)\n"               \
  "    v_dirLightDirection[i] = TANGENT_FRAME(u_DirLightSourceDirection[i]);\n#endif\n"                      \
  "#if MAX_POINT_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n"                           \
  "    v_vertexToPointLightDirection[i] = TANGENT_FRAME(u_PointLightSourcePosition[i] - "                    \
  "ePosition.xyz);\n#endif\n"                                                                                \
  "#if MAX_SPOT_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)\n  {\n"                        \
  "    v_vertexToSpotLightDirection[i] = TANGENT_FRAME(u_SpotLightSourcePosition[i] - ePosition.xyz);\n"     \
  "    v_spotLightDirection[i] = TANGENT_FRAME(u_SpotLightSourceDirection[i]);\n  }\n#endif\n"               \
  "#else\n"                                                                                                  \
  "#if MAX_POINT_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n"                           \
  "    v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - ePosition.xyz;\n#endif\n"          \
  "#if MAX_SPOT_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)\n"                             \
  "    v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;\n#endif\n"            \
  "  v_normal = u_NormalMatrix * normal;\n"                                                                  \
  "#endif\n}\n"

// The lighting sum of the lit fragment texts; computeLighting() gives (ambient + lights, 1).
#define LIT_FRAGMENT_LIGHTING                                                                                \
  FRAGMENT_PRECISION                                                                                         \
  "uniform vec4 u_color;\nuniform vec3 u_AmbientLightSourceColor;\n"                                         \
  "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\nuniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];\n"      \
  "uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                                     \
  "#ifdef USE_NORMAL_MAPPING\nvarying vec3 "                                                                 \
  "v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n#endif\n#endif\n"                                        \
  "#if MAX_POINT_LIGHT_NUM > 0\nuniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];\n"                \
  "uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];\n"                                     \
  "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n#endif\n"                               \
  "#if MAX_SPOT_LIGHT_NUM > 0\nuniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];\n"                   \
  "uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"                                           \
  "uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];\n"                                      \
  "uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];\n"                                      \
  "uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];\n"                                       \
  "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                                         \
  "#ifdef USE_NORMAL_MAPPING\nvarying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];\n#endif\n#endif\n"      \
  "#ifdef USE_NORMAL_MAPPING\nuniform sampler2D u_normalTex;\n#else\nvarying vec3 "                          \
  "v_normal;\n#endif\n" TEXTURE_OUT_VARYING "#define HAS_LIGHTS (MAX_DIRECTIONAL_LIGHT_NUM > 0 || "          \
                                            "MAX_POINT_LIGHT_NUM > 0 || MAX_SPOT_LIGHT_NUM > 0)\n"           \
  "vec3 lightTerm(vec3 normal, vec3 lightDirection, vec3 colour, float attenuation)\n{\n"                    \
  "  return colour * max(dot(normal, lightDirection), 0.0) * attenuation;\n}\n"                              \
  "vec4 computeLighting()\n{\n"                                                                              \
  "#ifdef USE_NORMAL_MAPPING\n"                                                                              \
  "  vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);\n"                    \
  "#else\n  vec3 normal = normalize(v_normal);\n#endif\n"                                                    \
  "  vec4 sum = vec4(u_AmbientLightSourceColor, 1.0);\n"                                                     \
  "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)\n  {\n"          \
  "#ifdef USE_NORMAL_MAPPING\n    vec3 direction = normalize(v_dirLightDirection[i] * 2.0);\n"               \
  "#else\n    vec3 direction = normalize(u_DirLightSourceDirection[i] * 2.0);\n#endif\n"                     \
  "    sum.rgb += lightTerm(normal, -direction, u_DirLightSourceColor[i], 1.0);\n  }\n#endif\n"              \
  "#if MAX_POINT_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n  {\n"                      \
  "    vec3 l = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];\n"                     \
  "    float attenuation = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"                                              \
  "    sum.rgb += lightTerm(normal, normalize(v_vertexToPointLightDirection[i]), "                           \
  "u_PointLightSourceColor[i], attenuation);\n"                                                              \
  "  }\n#endif\n"                                                                                            \
  "#if MAX_SPOT_LIGHT_NUM > 0\n  for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)\n  {\n"                        \
  "    vec3 l = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];\n"                       \
  "    float attenuation = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"                                              \
  "    vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);\n"                                         \
  "#ifdef USE_NORMAL_MAPPING\n    vec3 spotDirection = normalize(v_spotLightDirection[i] * 2.0);\n"          \
  "#else\n    vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);\n#endif\n"                \
  "    float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],\n"      \
  "                            dot(spotDirection, -toLight));\n"                                             \
  "    attenuation = clamp(attenuation * cone, 0.0, 1.0);\n"                                                 \
  "    sum.rgb += lightTerm(normal, toLight, u_SpotLightSourceColor[i], attenuation);\n  }\n#endif\n"        \
  "  return sum;\n}\n"

// Turns straight vertex colour into premultiplied colour, faded by u_alpha. With colour (1, 0, 0,
// 0.5) and u_alpha 0.5 the output is (0.25, 0, 0, 0.25). The varyings v_color and v_texcoord, with
// a small c, are the ones discFragment reads.
const char* const softShapeVertex =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n"
    "uniform float u_alpha;\nuniform mat4 u_MVPMatrix;\n"
    "#ifdef GL_ES\nvarying lowp vec4 v_color;\nvarying mediump vec2 v_texcoord;\n#else\n"
    "varying vec4 v_color;\nvarying vec2 v_texcoord;\n#endif\n"
    "void main()\n{\n  v_color = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);\n"
    "  v_texcoord = a_texCoord;\n  gl_Position = u_MVPMatrix * a_position;\n}\n";

// The x of the texture coordinate carries the point's size in pixels and y is not read. Colour is
// premultiplied and faded as in softShapeVertex but goes out as v_fragmentColor, so
// varyingColourFragment can draw it.
const char* const sizedPointVertex =
    "attribute vec4 a_position;\nattribute vec4 a_color;\nattribute vec2 a_texCoord;\n"
    "uniform float u_alpha;\nuniform mat4 u_MVPMatrix;\n" COLOUR_VARYING
    "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n  gl_PointSize = a_texCoord.x;\n"
    "  v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);\n}\n";

// Passes the vertex colour through without premultiplying, so the blend mode has to suit the
// colours as they are stored.
const char* const colourVertex =
    "attribute vec4 a_position;\nattribute vec4 a_color;\nuniform mat4 u_MVPMatrix;\n" COLOUR_VARYING
    "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n  v_fragmentColor = a_color;\n}\n";

// Hands on the position before the matrix is applied, so radialGradientFragment can measure
// distances in the same space as its u_center and u_radius.
const char* const positionVertex = "attribute vec4 a_position;\nuniform mat4 u_MVPMatrix;\n"
                                   "varying vec4 v_position;\n"
                                   "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n"
                                   "  v_position = a_position;\n}\n";

// Needs no colour attribute: the one u_color fills the varying for each vertex, and the fragment
// texts that read v_fragmentColor work unchanged.
const char* const uniformColourVertex =
    "attribute vec4 a_position;\nuniform vec4 u_color;\nuniform mat4 u_MVPMatrix;\n" COLOUR_VARYING
    "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n  v_fragmentColor = u_color;\n}\n";

// Feeds textureFragment; with no colour varying written, it cannot feed the texts that tint by
// v_fragmentColor.
const char* const textureVertex =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nuniform mat4 u_MVPMatrix;\n" TEXTURE_VARYING
    "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n  v_texCoord = a_texCoord;\n}\n";

// The vertex side for the tinted, label, distance-field, companion-alpha and grey fragment texts,
// which read both of these varyings. Coordinates pass through without a flip, unlike in
// texture3DVertex.
const char* const textureColourVertex =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\nuniform mat4 "
    "u_MVPMatrix;\n" COLOUR_TEXTURE_VARYINGS
    "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n  v_fragmentColor = a_color;\n"
    "  v_texCoord = a_texCoord;\n}\n";

// No matrix is applied: x and y are already clip coordinates, so a quad from -1 to 1 covers the
// viewport. With w at 1 the depth uniform arrives unchanged as normalised device depth, which lets
// a draw write a chosen depth value.
const char* const clearVertex =
    "attribute vec4 a_position;\nattribute vec4 a_color;\nattribute vec2 a_texCoord;\nuniform float depth;\n"
    "#ifdef GL_ES\nvarying mediump vec2 v_texCoord;\nvarying lowp vec4 v_color;\n#else\n"
    "varying vec2 v_texCoord;\nvarying vec4 v_color;\n#endif\n"
    "void main()\n{\n  gl_Position = vec4(a_position.x, a_position.y, depth, 1.0);\n"
    "  v_texCoord = a_texCoord;\n  v_color = a_color;\n}\n";

// Positions have three components here, so w is set to 1 explicitly to let the matrix's
// translation take effect.
const char* const line3DVertex =
    "attribute vec3 a_position;\nattribute vec4 a_color;\nuniform mat4 u_MVPMatrix;\n" COLOUR_VARYING
    "void main()\n{\n  gl_Position = u_MVPMatrix * vec4(a_position, 1.0);\n  v_fragmentColor = a_color;\n}\n";

// The corner serves twice: rotated, it is the direction to look up in the cube map, and its x and
// y are the clip position directly. Setting z and w both to 1 puts the box at depth 1, the far
// plane, behind nearer geometry. Since the direction is computed with w = 1, a translation in
// u_cameraRot would bend it, so the matrix must hold rotation only.
const char* const skyboxVertex =
    "attribute vec3 a_position;\nuniform mat4 u_cameraRot;\nvarying vec3 v_reflect;\n"
    "void main()\n{\n  v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;\n"
    "  gl_Position = vec4(a_position.x, a_position.y, 1.0, 1.0);\n}\n";

const char* const texture3DVertex =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nuniform mat4 u_MVPMatrix;\n" TEXTURE_OUT_VARYING
    "void main()\n{\n  gl_Position = u_MVPMatrix * a_position;\n"
    "  TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n}\n";

// Only the projection is applied, so positions must arrive already in eye space.
const char* const particleVertex =
    "attribute vec4 a_position;\nattribute vec4 a_color;\nattribute vec2 a_texCoord;\nuniform mat4 "
    "u_PMatrix;\n" PARTICLE_VARYINGS
    "void main()\n{\n  ColorOut = a_color;\n  TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n"
    "  gl_Position = u_PMatrix * a_position;\n}\n";

// skinRows blends the rows of up to four joints; joint 2 reads palette entries 6, 7 and 8, and 60
// joints fill 180 entries. With weights (0.7, 0.3, 0, 0) the loop adds the second joint and stops
// at the third. The first joint is applied whatever its weight. Nothing divides by the weight sum,
// so weights must add up to 1 or the mesh shrinks or swells.
const char* const skinVertex =
    SKINNING "attribute vec2 a_texCoord;\nuniform mat4 u_MVPMatrix;\n" TEXTURE_OUT_VARYING
             "void main()\n{\n  vec4 r0;\n  vec4 r1;\n  vec4 r2;\n  skinRows(r0, r1, r2);\n"
             "  gl_Position = u_MVPMatrix * skinPoint(vec4(a_position, 1.0), r0, r1, r2);\n"
             "  TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n}\n";

// Lighting is worked out in eye space, so the position goes through u_MVMatrix first and u_PMatrix
// last, and light positions and directions must be given in eye space too. With USE_NORMAL_MAPPING
// the light vectors are turned into the tangent frame, where a vector along the surface normal
// becomes (0, 0, 1). Otherwise they stay in eye space, v_normal is sent along, and the two zero
// vectors are ignored by passLighting.
const char* const litVertex =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec3 a_normal;\n"
    "#ifdef USE_NORMAL_MAPPING\nattribute vec3 a_tangent;\nattribute vec3 a_binormal;\n#endif\n"
    "uniform mat4 u_MVPMatrix;\n" LIT_VERTEX_DECLARATIONS LIT_VERTEX_LIGHTING
    "void main()\n{\n  vec4 ePosition = u_MVMatrix * a_position;\n"
    "#ifdef USE_NORMAL_MAPPING\n  passLighting(ePosition, a_normal, a_tangent, a_binormal);\n"
    "#else\n  passLighting(ePosition, a_normal, vec3(0.0), vec3(0.0));\n#endif\n"
    "  TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n  gl_Position = u_PMatrix * "
    "ePosition;\n}\n";

// Skins first and then lights as litVertex does. Normals, tangents and binormals go through
// skinVector, whose w of 0 cancels the translation in each row's fourth element. Blended
// directions can lose unit length; they are normalised later, in passLighting with normal mapping
// and in the fragment text without it.
const char* const skinLitVertex =
    SKINNING "attribute vec2 a_texCoord;\nattribute vec3 a_normal;\n"
             "#ifdef USE_NORMAL_MAPPING\nattribute vec3 a_tangent;\nattribute vec3 "
             "a_binormal;\n#endif\n" LIT_VERTEX_DECLARATIONS LIT_VERTEX_LIGHTING
             "void main()\n{\n  vec4 r0;\n  vec4 r1;\n  vec4 r2;\n  skinRows(r0, r1, r2);\n"
             "  vec4 ePosition = u_MVMatrix * skinPoint(vec4(a_position, 1.0), r0, r1, r2);\n"
             "  vec3 normal = skinVector(a_normal, r0, r1, r2);\n"
             "#ifdef USE_NORMAL_MAPPING\n"
             "  passLighting(ePosition, normal, skinVector(a_tangent, r0, r1, r2), skinVector(a_binormal, "
             "r0, r1, r2));\n"
             "#else\n  passLighting(ePosition, normal, vec3(0.0), vec3(0.0));\n#endif\n"
             "  TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n  gl_Position = u_PMatrix * "
             "ePosition;\n}\n";

// Keeps the fragments within distance 1 of the coordinate origin, so coordinates running from -1
// to 1 cut a disc out of a quad. A length of 0.9 gives step(0.0, 0.1) = 1; a length of 1.2 gives
// 0, which blanks colour and alpha together but does not discard the fragment.
const char* const discFragment =
    FRAGMENT_PRECISION "#ifdef GL_ES\nvarying lowp vec4 v_color;\nvarying mediump vec2 v_texcoord;\n#else\n"
                       "varying vec4 v_color;\nvarying vec2 v_texcoord;\n#endif\n"
                       "void main()\n{\n  gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));\n}\n";

// A macro rather than a plain string so that the two texts below share one body and cannot drift
// apart.
#define VARYING_COLOUR_BODY                                                                                  \
  FRAGMENT_PRECISION COLOUR_VARYING "void main()\n{\n  gl_FragColor = v_fragmentColor;\n}\n"
const char* const varyingColourFragment = VARYING_COLOUR_BODY;
// The leading newline makes this string differ from varyingColourFragment, although both draw the
// same.
const char* const varyingColourFragmentCopy = "\n" VARYING_COLOUR_BODY;

// Writes the texel unchanged, so neither tint nor opacity can be applied through this text.
const char* const textureFragment = FRAGMENT_PRECISION TEXTURE_VARYING
    "uniform sampler2D u_texture;\n"
    "void main()\n{\n  gl_FragColor = texture2D(u_texture, v_texCoord);\n}\n";

// Multiplies all four channels, so with premultiplied texels a fade must scale the vertex colour's
// rgb along with its alpha.
const char* const textureColourFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform sampler2D u_texture;\n"
    "void main()\n{\n  gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);\n}\n";

// The test uses the texel's own alpha, before the vertex colour, so fading a sprite does not
// change its cut-out shape. A texel exactly at the threshold is dropped: with u_alpha_value 0.5,
// alpha 0.5 goes and 0.51 stays. Discarded fragments write no depth or stencil either, which a
// zero-alpha output would.
const char* const alphaTestFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform float u_alpha_value;\nuniform sampler2D u_texture;\n"
    "void main()\n{\n  vec4 texel = texture2D(u_texture, v_texCoord);\n"
    "  if (texel.a <= u_alpha_value)\n    discard;\n  gl_FragColor = texel * v_fragmentColor;\n}\n";

// Takes only coverage from the texture's alpha; the glyph's colour comes from u_textColor and the
// vertex tint.
const char* const labelFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform vec4 u_textColor;\nuniform sampler2D u_texture;\n"
    "void main()\n{\n  gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb,\n"
    "                                         u_textColor.a * texture2D(u_texture, v_texCoord).a);\n}\n";

// One texture holds two coverages: the glyph in alpha and its outline in red. Type 0 draws the
// glyph, type 1 the outline with the glyph cut out, and other values the full outline shape. With
// outline 1.0 and glyph 0.25, type 1 gives coverage 0.75 and type 2 gives 1.0. Drawing outline and
// text therefore takes separate passes with a different u_effectType.
const char* const labelEffectFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform vec4 u_effectColor;\nuniform vec4 u_textColor;\nuniform sampler2D u_texture;\nuniform int "
    "u_effectType;\n"
    "void main()\n{\n  vec4 texel = texture2D(u_texture, v_texCoord);\n"
    "  float fontAlpha = texel.a;\n  float outlineAlpha = texel.r;\n"
    "  if (u_effectType == 0)\n    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * "
    "fontAlpha);\n"
    "  else if (u_effectType == 1)\n"
    "    gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - "
    "fontAlpha));\n"
    "  else\n    gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * "
    "outlineAlpha);\n}\n";

// The texture's alpha is a distance, with the glyph's edge at 0.5, not a coverage. Smoothstep
// turns the band from 0.46 to 0.54 into a soft edge: 0.46 and below is clear, 0.5 is half covered,
// 0.54 and above is solid. Widening the band blurs the edge.
const char* const distanceFieldFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform vec4 u_textColor;\nuniform sampler2D u_texture;\n"
    "void main()\n{\n  float dist = texture2D(u_texture, v_texCoord).a;\n"
    "  float alpha = smoothstep(0.5 - 0.04, 0.5 + 0.04, dist) * u_textColor.a;\n"
    "  gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);\n}\n";

// Alpha is the same glyph edge as in distanceFieldFragment. The square root stretches the glow
// outwards: it starts where sqrt(dist) passes 0.5, at distance 0.25, well outside the glyph. At
// 0.36 alpha is 0 and glow about 0.10, so the effect colour shows faintly. Taking the larger of
// the two keeps the glyph solid where glow is still below 1.
const char* const distanceFieldGlowFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform vec4 u_effectColor;\nuniform vec4 u_textColor;\nuniform sampler2D u_texture;\n"
    "void main()\n{\n  float dist = texture2D(u_texture, v_texCoord).a;\n"
    "  float alpha = smoothstep(0.46, 0.54, dist);\n  float glow = smoothstep(0.5, 1.0, sqrt(dist));\n"
    "  vec4 colour = u_effectColor * (1.0 - alpha) + u_textColor * alpha;\n"
    "  gl_FragColor = v_fragmentColor * vec4(colour.rgb, max(alpha, glow) * colour.a);\n}\n";

// The distance is scaled so that the rim is 1, and u_expand is the fraction filled with the plain
// start colour. For radius 100, u_expand 0.5 and a distance of 75, d is 0.75 and the mix factor
// 0.25 / 0.5 = 0.5. With u_expand at 1 the first branch takes the whole disc, so the division by
// zero is not reached. High precision is requested because the distance works on untransformed
// positions, which can be large.
const char* const radialGradientFragment =
    "#ifdef GL_ES\nprecision highp float;\n#endif\n"
    "uniform vec4 u_startColor;\nuniform vec4 u_endColor;\nuniform vec2 u_center;\nuniform float u_radius;\n"
    "uniform float u_expand;\nvarying vec4 v_position;\n"
    "void main()\n{\n  float d = distance(v_position.xy, u_center) / u_radius;\n"
    "  if (d <= 1.0)\n  {\n    if (d <= u_expand)\n      gl_FragColor = u_startColor;\n    else\n"
    "      gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));\n  }\n"
    "  else\n    gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);\n}\n";

// Colour comes from the first texture and alpha from the red channel of the second at the same
// coordinates, so both images must share one layout. Colour is premultiplied before tinting: rgb
// (0.8, 0.4, 0.2) with mask 0.5 becomes (0.4, 0.2, 0.1, 0.5). The tint must itself be
// premultiplied for the result to stay so.
#define ALPHA_COMPANION_COLOUR                                                                               \
  "  vec4 c = vec4(texture2D(u_texture, v_texCoord).rgb, texture2D(u_texture1, v_texCoord).r);\n"            \
  "  c.rgb *= c.a;\n  c = v_fragmentColor * c;\n"

// The two samplers must be bound to different texture units; both default to unit 0, which would
// read the alpha from the colour image.
const char* const alphaCompanionFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform sampler2D u_texture;\nuniform sampler2D u_texture1;\n"
    "void main()\n{\n" ALPHA_COMPANION_COLOUR "  gl_FragColor = c;\n}\n";

// Luminance is taken after premultiplying, so the grey stays premultiplied: (0.4, 0.2, 0.1, 0.5)
// gives about 0.235 with alpha still 0.5.
const char* const alphaCompanionGrayFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform sampler2D u_texture;\nuniform sampler2D u_texture1;\n"
    "void main()\n{\n" ALPHA_COMPANION_COLOUR "  gl_FragColor = vec4(" LUMINANCE ", c.a);\n}\n";

// Tints before taking the luminance, so a coloured tint only changes brightness: a white texel
// under a pure red tint becomes grey 0.2126.
const char* const grayFragment = FRAGMENT_PRECISION COLOUR_TEXTURE_VARYINGS
    "uniform sampler2D u_texture;\n"
    "void main()\n{\n  vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
    "  gl_FragColor = vec4(" LUMINANCE ", c.a);\n}\n";

// Paired with clearVertex by its varying names; the colour reaches the target without a texture
// lookup.
const char* const clearFragment =
    FRAGMENT_PRECISION "#ifdef GL_ES\nvarying mediump vec2 v_texCoord;\nvarying lowp vec4 v_color;\n#else\n"
                       "varying vec2 v_texCoord;\nvarying vec4 v_color;\n#endif\n"
                       "void main()\n{\n  gl_FragColor = v_color;\n}\n";

// Reads no varyings, so it links with a vertex text whichever varyings that one writes.
const char* const uniformColourFragment = FRAGMENT_PRECISION "uniform vec4 u_color;\n"
                                                             "void main()\n{\n  gl_FragColor = u_color;\n}\n";

// The unlit mesh text, fed by texture3DVertex or skinVertex through TextureCoordOut.
const char* const textureUniformColourFragment = FRAGMENT_PRECISION TEXTURE_OUT_VARYING
    "uniform vec4 u_color;\nuniform sampler2D u_texture;\n"
    "void main()\n{\n  gl_FragColor = texture2D(u_texture, TextureCoordOut) * u_color;\n}\n";

// ColorOut varies per particle while u_color applies to the whole draw, so a system can be faded
// without rewriting its vertices.
const char* const particleTextureFragment = FRAGMENT_PRECISION PARTICLE_VARYINGS
    "uniform vec4 u_color;\nuniform sampler2D u_texture;\n"
    "void main()\n{\n  gl_FragColor = texture2D(u_texture, TextureCoordOut) * ColorOut * u_color;\n}\n";

// For particles without a texture; it shares the varying macro so particleVertex serves both
// particle texts.
const char* const particleColourFragment =
    FRAGMENT_PRECISION PARTICLE_VARYINGS "uniform vec4 u_color;\n"
                                         "void main()\n{\n  gl_FragColor = ColorOut * u_color;\n}\n";

// A cube lookup depends on direction alone, so the interpolated v_reflect needs no normalising.
const char* const skyboxFragment =
    FRAGMENT_PRECISION "uniform samplerCube u_Env;\nuniform vec4 u_color;\n"
                       "varying vec3 v_reflect;\n"
                       "void main()\n{\n  gl_FragColor = textureCube(u_Env, v_reflect) * u_color;\n}\n";

// The lighting piece already declares u_color and the precision, so they are not repeated here.
// Point and spot lights fade by 1 - (distance / range)^2: at distance 5 of range 10 the factor is
// 0.75, and from 10 on it is 0. A spot also fades between its cone cosines, and the outer one must
// be smaller than the inner: 0.5 and 0.9 with a dot product of 0.7 give 0.5. When the light counts
// are all zero, ambient is skipped as well and u_color shows unshaded.
const char* const litColourFragment =
    LIT_FRAGMENT_LIGHTING "void main()\n{\n#if HAS_LIGHTS\n  gl_FragColor = u_color * computeLighting();\n"
                          "#else\n  gl_FragColor = u_color;\n#endif\n}\n";

// computeLighting returns alpha 1, so lights change only the rgb and opacity stays texel alpha
// times u_color alpha. The rgb sum is not clamped here, so several strong lights can push it above
// 1.
const char* const litTextureFragment =
    LIT_FRAGMENT_LIGHTING "uniform sampler2D u_texture;\n"
                          "void main()\n{\n  vec4 texel = texture2D(u_texture, TextureCoordOut);\n"
                          "#if HAS_LIGHTS\n  gl_FragColor = texel * u_color * computeLighting();\n"
                          "#else\n  gl_FragColor = texel * u_color;\n#endif\n}\n";

} // namespace engine::backend::shaders
