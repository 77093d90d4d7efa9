// The drawable 2D particle system: every living particle becomes one textured, vertex-coloured
// square turned by its rotation, and the whole system draws with one quad command.
#pragma once

#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/VertexRecords.h"
#include "engine/render/backend/Types.h"

#include <cstdint>
#include <string>

namespace engine
{

class ParticleSystemQuad : public ParticleSystem
{
public:
  // Null when the file's effect is refused; otherwise owed to the release pool.
  static ParticleSystemQuad* makeFromFile(const std::string& fileName);

  ParticleSystemQuad();
  ~ParticleSystemQuad() override;

  bool prepareWithTotalParticles(std::int32_t count) override;
  void assignTexture(Texture2D* value) override;
  // The part of the texture every particle shows, in points.
  void assignTextureRect(const Box2F& rect);
  void refreshQuads() override;
  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;
  void assignTotalParticles(std::int32_t count) override;
  void assignBatchOwner(ParticleBatchNode* owner) override { (void)owner; }
  std::string describe() const override;

  const ColourTexQuad* readQuads() const { return quads; }
  std::int32_t readQuadCapacity() const { return quadCapacity; }
  const QuadCommand& readQuadCommand() const { return command; }

private:
  // Frees the buffer and allocates a zeroed one of count quads; false when allocation fails.
  bool allocateQuads(std::int32_t count);

  ColourTexQuad* quads = nullptr;
  std::int32_t quadCapacity = 0;
  QuadCommand command;
  backend::UniformPlace mvpPlace;
  backend::UniformPlace texturePlace;
};

} // namespace engine
