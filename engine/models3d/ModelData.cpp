/*
 * Works out what the loader's plain records imply, namely vertex sizes, part boxes and bone
 * numbers, and empties the records for reuse. An element's byte size feeds the stride, and
 * computePartBox uses a stride to step through the float array. Bone names are kept unique as they
 * are added, because boneIndexOf numbers a bone by its position across both lists.
 */
#include "engine/models3d/ModelData.h"

#include <algorithm>

namespace engine
{

std::int32_t VertexAttribSpec::byteSize() const
{
  // Indexed by the format code, so an entry's place in the table matters as much as its value.
  static constexpr std::int32_t sizes[] = {16, 12, 8, 4, 16, 12, 8, 4, 8, 4, 4};
  if (format < 0 || format >= static_cast<std::int32_t>(std::size(sizes)))
  {
    return 0;
  }
  return sizes[format];
}

std::int32_t MeshSourceData::readStride() const
{
  std::int32_t stride = 0;
  for (const VertexAttribSpec& spec : vertexAttribs)
  {
    stride += spec.byteSize();
  }
  return stride;
}

Box3F MeshSourceData::computePartBox(std::int32_t stride, const std::vector<std::uint16_t>& indices) const
{
  Box3F box;
  const std::size_t floatsPerVertex = stride > 0 ? static_cast<std::size_t>(stride / 4) : 0;
  for (std::uint16_t index : indices)
  {
    // With a stride of 32 a vertex has 8 floats: index 3 starts at float 24 and needs at least 27
    // floats.
    const std::size_t first = floatsPerVertex * index;
    if (first + 3 > vertexFloats.size())
    {
      continue;
    }
    box.enclosePoint(Vector3F(vertexFloats[first], vertexFloats[first + 1], vertexFloats[first + 2]));
  }
  return box;
}

void ModelData::reset()
{
  boneIds.clear();
  bindPoseInverses.clear();
}

void NodeData::reset()
{
  id.clear();
  transform = Matrix4F();
  children.clear();
  models.clear();
}

void SkinSourceData::reset()
{
  skinBoneIds.clear();
  extraBoneIds.clear();
  bindPoseInverses.clear();
  skinBoneTransforms.clear();
  extraBoneTransforms.clear();
  childIndices.clear();
  rootBone = -1;
}

void SkinSourceData::addSkinBoneId(const std::string& name)
{
  if (std::find(skinBoneIds.begin(), skinBoneIds.end(), name) == skinBoneIds.end())
  {
    skinBoneIds.push_back(name);
  }
}

void SkinSourceData::addExtraBoneId(const std::string& name)
{
  if (std::find(extraBoneIds.begin(), extraBoneIds.end(), name) == extraBoneIds.end())
  {
    extraBoneIds.push_back(name);
  }
}

std::int32_t SkinSourceData::boneIndexOf(const std::string& name) const
{
  auto skin = std::find(skinBoneIds.begin(), skinBoneIds.end(), name);
  if (skin != skinBoneIds.end())
  {
    return static_cast<std::int32_t>(skin - skinBoneIds.begin());
  }
  auto extra = std::find(extraBoneIds.begin(), extraBoneIds.end(), name);
  if (extra != extraBoneIds.end())
  {
    // With two skin bones, the second extra bone gets 2 + 1 = 3.
    return static_cast<std::int32_t>(skinBoneIds.size() + (extra - extraBoneIds.begin()));
  }
  return -1;
}

} // namespace engine
