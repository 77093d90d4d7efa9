// The views that drawing nodes offer of their blending and texture, so that code handling any
// textured or blended node need not know its class.
#pragma once

#include "engine/render/BlendFactors.h"

namespace engine
{

class Texture2D;

class BlendProtocol
{
public:
  virtual ~BlendProtocol() = default;
  virtual void assignBlendFunction(const BlendFactors& blend) = 0;
  virtual const BlendFactors& readBlendFunction() const = 0;
};

class TextureProtocol
{
public:
  virtual ~TextureProtocol() = default;
  virtual void assignBlend(const BlendFactors& blend) = 0;
  virtual const BlendFactors& readBlend() const = 0;
  virtual Texture2D* readTexture() const = 0;
  virtual void assignTexture(Texture2D* texture) = 0;
};

} // namespace engine
