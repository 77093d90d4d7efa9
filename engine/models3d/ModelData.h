// The plain records in which the model loader hands a model file's meshes, materials, node tree,
// skin and animation keyframes to the rest of the 3D side.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/models3d/Box3F.h"
#include "engine/render/backend/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

// What a vertex element means; the names are those of model files.
enum class VertexAttribKind : std::int32_t
{
  VERTEX_ATTRIB_POSITION = 0,
  VERTEX_ATTRIB_COLOR = 1,
  VERTEX_ATTRIB_TEX_COORD = 2,
  VERTEX_ATTRIB_TEX_COORD1 = 3,
  VERTEX_ATTRIB_TEX_COORD2 = 4,
  VERTEX_ATTRIB_TEX_COORD3 = 5,
  VERTEX_ATTRIB_NORMAL = 6,
  VERTEX_ATTRIB_BLEND_WEIGHT = 7,
  VERTEX_ATTRIB_BLEND_INDEX = 8,
  VERTEX_ATTRIB_TANGENT = 9,
  VERTEX_ATTRIB_BINORMAL = 10,
};

// A texture's role in a material; 0 stands for any name that is not one of the others.
enum class TextureUsage : std::int32_t
{
  Unknown = 0,
  NONE = 1,
  DIFFUSE = 2,
  EMISSIVE = 3,
  AMBIENT = 4,
  SPECULAR = 5,
  SHININESS = 6,
  NORMAL = 7,
  BUMP = 8,
  TRANSPARENCY = 9,
  REFLECTION = 10,
};

// The sampler address modes that model files name.
inline constexpr std::int32_t WRAP_MODE_REPEAT = 0;
inline constexpr std::int32_t WRAP_MODE_CLAMP_TO_EDGE = 2;

struct VertexAttribSpec
{
  // A backend::VertexFormat code: component type and count in one.
  std::int32_t format = 0;
  // A VertexAttribKind code, or -1 for a name the kinds do not know.
  std::int32_t kind = 0;

  // 0 for a code the formats do not know.
  std::int32_t byteSize() const;
};

struct MeshSourceData
{
  std::vector<float> vertexFloats;
  std::int32_t vertexFloatCount = 0;
  std::vector<std::vector<std::uint16_t>> partIndices;
  std::vector<std::string> partIds;
  std::vector<Box3F> partBoxes;
  std::int32_t partCount = 0;
  std::vector<VertexAttribSpec> vertexAttribs;
  std::int32_t vertexAttribCount = 0;

  // The sum of the byte sizes of vertexAttribs.
  std::int32_t readStride() const;
  // The box of the positions (first three floats of a vertex) that the indices name. Indices whose
  // position lies beyond vertexFloats are skipped: the index lists come from the file.
  Box3F computePartBox(std::int32_t stride, const std::vector<std::uint16_t>& indices) const;
};

struct MeshSourceDatas
{
  std::vector<std::unique_ptr<MeshSourceData>> meshes;

  void clear() { meshes.clear(); }
};

struct TextureSourceData
{
  std::string id;
  // The model file's folder followed by the name from the file; empty when the file names none.
  std::string filename;
  std::int32_t type = 0;
  std::int32_t wrapModeU = WRAP_MODE_REPEAT;
  std::int32_t wrapModeV = WRAP_MODE_REPEAT;
};

struct MaterialSourceData
{
  std::vector<TextureSourceData> textures;
  std::string id;
};

struct MaterialSourceDatas
{
  std::vector<MaterialSourceData> materials;

  void clear() { materials.clear(); }
};

// One drawn part of a node: which mesh part, with which material, deformed by which bones.
class ModelData
{
public:
  virtual ~ModelData() = default;
  // Empties the bone lists; both ids stay.
  virtual void reset();

  std::string meshPartId;
  std::string materialId;
  std::vector<std::string> boneIds;
  std::vector<Matrix4F> bindPoseInverses;
};

class NodeData
{
public:
  virtual ~NodeData() = default;
  // Empties the id, makes the transform identity and deletes every child (with its subtree) and
  // every model.
  virtual void reset();

  std::string id;
  Matrix4F transform;
  std::vector<std::unique_ptr<ModelData>> models;
  std::vector<std::unique_ptr<NodeData>> children;
};

class NodeDatas
{
public:
  virtual ~NodeDatas() = default;

  void clear()
  {
    skeletonRoots.clear();
    nodes.clear();
  }

  // Top-level nodes that belong to the skeleton.
  std::vector<std::unique_ptr<NodeData>> skeletonRoots;
  // The other (drawn) top-level nodes.
  std::vector<std::unique_ptr<NodeData>> nodes;
};

// Bone indices number skinBoneIds first and then extraBoneIds.
struct SkinSourceData
{
  std::vector<std::string> skinBoneIds;
  std::vector<std::string> extraBoneIds;
  std::vector<Matrix4F> bindPoseInverses;
  std::vector<Matrix4F> skinBoneTransforms;
  std::vector<Matrix4F> extraBoneTransforms;
  std::map<std::int32_t, std::vector<std::int32_t>> childIndices;
  std::int32_t rootBone = -1;

  void reset();
  void addSkinBoneId(const std::string& name);
  void addExtraBoneId(const std::string& name);
  // The skin-bone position first, then the number of skin bones plus the extra-bone position; -1.
  std::int32_t boneIndexOf(const std::string& name) const;
};

struct Vector3Key
{
  float keytime = 0.0f;
  Vector3F value;
};

struct RotationKey
{
  float keytime = 0.0f;
  Rotation4F value;
};

// One animation's keyframes per bone id, in file order (nothing sorts them).
struct AnimationSourceData
{
  std::map<std::string, std::vector<Vector3Key>> translationKeys;
  std::map<std::string, std::vector<RotationKey>> rotationKeys;
  std::map<std::string, std::vector<Vector3Key>> scaleKeys;
  float length = 0.0f;

  void reset()
  {
    translationKeys.clear();
    rotationKeys.clear();
    scaleKeys.clear();
    length = 0.0f;
  }
};

} // namespace engine
