// One drawable part of a 3D model with its textures, material, blend factors, box and optional
// skin, and the skin that turns a sprite's bones into the matrix palette of the skinning programs.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/foundation/Vector4F.h"
#include "engine/models3d/Box3F.h"
#include "engine/models3d/ModelData.h"
#include "engine/render/BlendFactors.h"
#include "engine/render/RenderCommands.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine
{

namespace backend
{
class ProgramState;
}

class BaseLight;
class Bone3D;
class Material;
class MeshIndexData;
class Pass;
class Skeleton3D;
class Texture2D;

class MeshSkin : public Ref
{
public:
  // The palette rows the built-in skinning programs hold: 60 bones of three rows.
  static constexpr std::size_t maxBones = 60;

  // Bones are looked up by id in the skeleton; ids it lacks are skipped. Deferred-released.
  static MeshSkin* make(Skeleton3D* skeleton, const std::vector<std::string>& boneIds,
                        const std::vector<Matrix4F>& inverseBindPoses);
  ~MeshSkin() override;

  // Three rows (the first three of bone world matrix x inverse bind pose) per bone.
  const std::vector<Vector4F>& buildMatrixPalette();
  std::size_t paletteByteSize() const { return bones.size() * 48; }
  // The pose paired with the bone's first position; identity for a bone not in the list or one
  // without a pose.
  Matrix4F readInverseBindPose(const Bone3D* bone) const;
  const std::vector<Bone3D*>& readBones() const { return bones; }
  Skeleton3D* readSkeleton() const { return skeleton; }

private:
  MeshSkin() = default;

  std::vector<Bone3D*> bones;
  std::vector<Matrix4F> inverseBindPoses;
  Skeleton3D* skeleton = nullptr;
  std::vector<Vector4F> matrixPalette;
};

class Mesh : public Ref
{
public:
  // Deferred-released.
  static Mesh* make(const std::string& name, MeshIndexData* part, MeshSkin* skin);
  ~Mesh() override;

  void assignSkin(MeshSkin* value);
  MeshSkin* readSkin() const { return skin; }
  // A null texture stands for the shared one-pixel placeholder.
  void assignTexture(Texture2D* texture, TextureUsage usage);
  void assignDiffuseTexture(Texture2D* texture) { assignTexture(texture, TextureUsage::DIFFUSE); }
  void assignTextureFile(const std::string& path);
  Texture2D* readDiffuseTexture() const;
  Texture2D* readTexture(TextureUsage usage) const;
  void assignMaterial(Material* value);
  Material* readMaterial() const { return material; }
  void assignProgramState(backend::ProgramState* programState);
  backend::ProgramState* readProgramState() const;
  void assignBlend(const BlendFactors& value);
  const BlendFactors& readBlend() const { return blend; }
  void assignTransparent(bool value) { transparent = value; }
  bool isTransparent() const { return transparent; }
  const std::string& readName() const { return name; }
  MeshIndexData* readPart() const { return part; }
  const Box3F& readBox() const { return box; }
  // The commands made for the technique of that name; null when none were made.
  std::vector<MeshCommand>* readCommands(const std::string& technique);

  void emitDrawCommands(float globalOrder, const Matrix4F& modelView, std::uint32_t lightMask,
                        const Vector4F& colour, bool forceDepthWrite);
  // Fills the pass's light arrays (lit programs) or folds the ambient lights into its colour.
  void applyLightUniforms(Pass* pass, const std::vector<BaseLight*>& lights, const Vector4F& colour,
                          std::uint32_t lightMask);
  void clearLightUniforms();

  // The light arrays as last filled.
  struct LightArrays
  {
    std::vector<Vector3F> dirColours, dirDirections;
    std::vector<Vector3F> pointColours, pointPositions;
    std::vector<float> pointRangeInverses;
    std::vector<Vector3F> spotColours, spotPositions, spotDirections;
    std::vector<float> spotInnerCos, spotOuterCos, spotRangeInverses;
  };
  const LightArrays& readLightArrays() const { return lightArrays; }

private:
  Mesh() = default;
  void assignPart(MeshIndexData* value);
  void refreshBox();
  void overrideCullingAndDepthTest();

  std::map<TextureUsage, Texture2D*> textures;
  MeshSkin* skin = nullptr;
  bool transparent = false;
  std::string name;
  MeshIndexData* part = nullptr;
  BlendFactors blend{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  Material* material = nullptr;
  Box3F box;
  std::map<std::string, std::vector<MeshCommand>> commandsByTechnique;
  LightArrays lightArrays;
};

} // namespace engine
