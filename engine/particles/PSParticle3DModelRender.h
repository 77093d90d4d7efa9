// The script renderer that draws every live particle as a 3D model: one 3D sprite per particle
// drawn, made as more particles live at once and kept for the run, placed, scaled, turned and
// tinted each frame. At most maxSprites particles are drawn in a frame.
#pragma once

#include "engine/foundation/Vector3F.h"
#include "engine/particles/PSRender.h"

#include <string>
#include <vector>

namespace engine
{

class Sprite3D;

class PSParticle3DModelRender : public PSRender
{
public:
  // Deferred-released; null when allocation fails.
  static PSParticle3DModelRender* make(const std::string& modelFile, const std::string& textureFile);
  ~PSParticle3DModelRender() override;

  void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) override;
  // The sprites are made again at the next draw.
  void reloadResources() override;
  PSRender* clone() override;

  // Each sprite is a node with its meshes and their program states, drawn by a command of its own:
  // a full store of them would take hundreds of megabytes and most of a second a frame.
  static constexpr std::size_t maxSprites = 2048;

  const std::vector<Sprite3D*>& readSprites() const { return sprites; }
  const Vector3F& readModelSize() const { return modelSize; }
  const std::string& readModelFile() const { return modelFile; }

private:
  PSParticle3DModelRender(std::string model, std::string texture);
  // Makes sprites until there are wanted of them; false when not even one could be made.
  bool makeSprites(ParticleSystem3D& system, std::size_t wanted);
  void dropSprites();

  std::vector<Sprite3D*> sprites;
  std::string modelFile;
  std::string textureFile;
  Vector3F modelSize{0.0f, 0.0f, 0.0f};
  bool overBudgetLogged = false;
};

} // namespace engine
