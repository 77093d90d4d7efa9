// The interfaces of nodes that draw with a pair of blend factors, and of those that also draw one
// texture: editors, timelines and widgets reach a node's blend and texture through them without
// knowing its class.
#pragma once

#include "engine/render/BlendFactors.h"

namespace engine
{

class Texture2D;

class BlendProtocol
{
public:
  virtual ~BlendProtocol() = default;
  virtual void assignBlend(const BlendFactors& blend) = 0;
  virtual const BlendFactors& readBlend() const = 0;
};

class TextureProtocol : public BlendProtocol
{
public:
  ~TextureProtocol() override = default;
  virtual Texture2D* readTexture() const = 0;
  virtual void assignTexture(Texture2D* texture) = 0;
};

} // namespace engine
