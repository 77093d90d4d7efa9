#include "engine/render/Texture2D.h"

#include "engine/render/backend/Device.h"
#include "engine/render/backend/TextureBackend.h"

namespace engine
{

Texture2D::Texture2D()
{
  backend::TextureSetup setup;
  setup.type = backend::TextureType::TwoD;
  setup.format = backend::PixelFormat::None;
  setup.sampler = backend::SamplerSetup{backend::SamplerFilter::Linear, backend::SamplerFilter::Linear,
                                        backend::SamplerAddressMode::ClampToEdge,
                                        backend::SamplerAddressMode::ClampToEdge};
  if (backend::Device* device = backend::Device::singleton())
    backendTexture = device->makeTexture(setup);
}

Texture2D::~Texture2D()
{
  if (backendTexture)
    backendTexture->dropReference();
}

} // namespace engine
