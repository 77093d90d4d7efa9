// The GLSL texts of the built-in programs (GLSL ES spelling: attribute, varying, texture2D,
// gl_FragColor; precision qualifiers under GL_ES).
#pragma once

namespace engine::backend::shaders
{

extern const char* const softShapeVertex;
extern const char* const sizedPointVertex;
extern const char* const colourVertex;
extern const char* const positionVertex;
extern const char* const uniformColourVertex;
extern const char* const textureVertex;
extern const char* const textureColourVertex;
extern const char* const clearVertex;
extern const char* const line3DVertex;
extern const char* const skyboxVertex;
extern const char* const texture3DVertex;
extern const char* const particleVertex;
extern const char* const skinVertex;
extern const char* const litVertex;
extern const char* const skinLitVertex;

extern const char* const discFragment;
extern const char* const varyingColourFragment;
// The same content with one more leading newline: the shader cache keeps it as its own module.
extern const char* const varyingColourFragmentCopy;
extern const char* const textureFragment;
extern const char* const textureColourFragment;
extern const char* const alphaTestFragment;
extern const char* const labelFragment;
extern const char* const labelEffectFragment;
extern const char* const distanceFieldFragment;
extern const char* const distanceFieldGlowFragment;
extern const char* const radialGradientFragment;
extern const char* const alphaCompanionFragment;
extern const char* const alphaCompanionGrayFragment;
extern const char* const grayFragment;
extern const char* const clearFragment;
extern const char* const uniformColourFragment;
extern const char* const textureUniformColourFragment;
extern const char* const particleTextureFragment;
extern const char* const particleColourFragment;
extern const char* const skyboxFragment;
extern const char* const litColourFragment;
extern const char* const litTextureFragment;

} // namespace engine::backend::shaders
