#pragma once
// A side's losses meter as an arc cut out of a curved image with a triangle fan: the arc shows the
// part of the side's strength that remains, and a thin orange band marks where the remaining strength
// would reach the side's loss limit. The player's meter grows from the definition's start angle about
// the image's right edge, the others' about its left edge.

#include "engine/render/VertexRecords.h"
#include "game/gameui/LossesMeter.h"

#include <string>
#include <vector>

namespace art
{
class Frames;
}
namespace engine
{
class Sprite;
namespace ui
{
class Layout;
}
} // namespace engine
namespace staticmodel
{
class Mod;
}

namespace gameui
{

class LossesMeterCurved : public LossesMeter
{
public:
  // Room of each mesh: 45 triangles of three vertices, and one spare.
  static constexpr int kRoom = 136;
  static constexpr int kMaxTriangles = 45;

  // An arc's vertices and indices, in the image's pixels.
  struct Mesh
  {
    std::vector<engine::ColourTexVertex> vertices;
    std::vector<uint16_t> indices;
    float width = 0.0f;
    float height = 0.0f;
    std::string fileName;
  };

  // Uses the mod's meter definition 0 for the player's side, 1 for the others; without it, or without
  // the meter image (logged), the meter stays empty and ignores updates.
  LossesMeterCurved(const art::Frames& frames, engine::ui::Layout& parent, int index, int direction,
                    bool ownSide, const staticmodel::Mod& mod, float offsetX, float offsetY);
  ~LossesMeterCurved() override;

  void setColour(const engine::ByteRGB&) override {}
  void update(float lostFraction, float threshold) override;

  // Fills the mesh with the arc between the fractions from and to of the span.
  void fillArc(Mesh& mesh, const engine::ByteRGBA& colour, float from, float to) const;

  engine::Sprite* mainSprite() const { return mainSprite_; }
  engine::Sprite* highlightSprite() const { return highlightSprite_; }
  const Mesh& mainMesh() const { return mainMesh_; }
  const Mesh& highlightMesh() const { return highlightMesh_; }
  float span() const { return span_; }

private:
  // Gives the sprite the mesh's triangles.
  static void showMesh(engine::Sprite& sprite, Mesh& mesh);

  bool ownSide_ = false;
  float startAngle_ = 0.0f;
  float endAngle_ = 0.0f;
  float radius_ = 0.0f;
  float span_ = 0.0f;
  Mesh mainMesh_;
  Mesh highlightMesh_;
  // Attached to the parent only once the meter could be built; kept alive for the meter's own calls.
  engine::Sprite* mainSprite_ = nullptr;
  engine::Sprite* highlightSprite_ = nullptr;
};

} // namespace gameui
