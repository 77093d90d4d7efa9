// The engine-side handle of one two-dimensional GPU texture.
#pragma once

#include "engine/runtime/memory/Ref.h"

namespace engine
{

namespace backend
{
class TextureBackend;
}

class Texture2D : public Ref
{
public:
  // An empty texture over a new backend texture of the process's device (none without a device).
  Texture2D();
  ~Texture2D() override;

  backend::TextureBackend* gpuTexture() const { return backendTexture; }

private:
  backend::TextureBackend* backendTexture = nullptr;
};

} // namespace engine
