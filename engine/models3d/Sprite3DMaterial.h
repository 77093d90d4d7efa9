// The built-in materials of 3D sprites: eight shared originals, one per kind of mesh (textured or
// plain, lit or unlit, normal-mapped, skinned or not), of which every mesh gets its own copy.
#pragma once

#include "engine/render/Material.h"

#include <array>
#include <cstdint>

namespace engine
{

class MeshVertexData;

class Sprite3DMaterial : public Material
{
public:
  enum Kind : std::int32_t
  {
    TexturedUnlit = 0,
    PlainUnlit = 1,
    TexturedLit = 3,
    PlainLit = 4,
    NormalMappedLit = 5,
  };

  // A copy of the matching built-in (deferred-released); null for codes without one or a built-in
  // that could not be made. Skinned matters only for the textured and normal-mapped kinds.
  static Sprite3DMaterial* make(std::int32_t kind, bool skinned);
  // The kind a mesh over this vertex data gets, lit or not.
  static Kind chooseKind(const MeshVertexData& vertexData, bool lit);
  // Whether the vertex data carries bone indices and weights.
  static bool isSkinned(const MeshVertexData& vertexData);

  Material* duplicate() const override;
  Kind readKind() const { return kind; }

private:
  Sprite3DMaterial() = default;
  // The eight originals, made on the first request; a slot is null when its making failed.
  static const std::array<Sprite3DMaterial*, 8>& builtIns();

  Kind kind = TexturedUnlit;
};

} // namespace engine
