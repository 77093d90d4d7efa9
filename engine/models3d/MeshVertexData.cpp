/*
 * Puts a model's vertices and index lists into device buffers and matches the vertex attributes to
 * a shader program's inputs. MeshVertexData::make creates the vertex buffer and one MeshIndexData
 * per index list and holds a reference on each part. The parts point back to it without a
 * reference, so it must outlive their use in drawing. VertexAttribBinding joins one part with one
 * program state, working out byte offsets from the attribute list, and a shared list of live
 * bindings lets equal requests get the same object.
 */
#include "engine/models3d/MeshVertexData.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/render/Material.h"
#include "engine/render/backend/Buffer.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/VertexLayout.h"

#include <algorithm>
#include <array>

namespace engine
{

const std::string& shaderAttribNameOf(VertexAttribKind kind)
{
  // The kind's number is the index into this table, so the order here must follow the enum. The
  // strings are static, which makes the returned reference good to keep.
  static const std::array<std::string, 11> names = {
      "a_position", "a_color",       "a_texCoord",   "a_texCoord1", "a_texCoord2", "a_texCoord3",
      "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent",   "a_binormal"};
  // Kinds come from model files, where an unknown attribute name is kept as -1: such an element
  // matches no shader input instead of reading outside the table.
  static const std::string none;
  const auto index = static_cast<std::int32_t>(kind);
  if (index < 0 || index >= static_cast<std::int32_t>(names.size()))
    return none;
  return names[static_cast<std::size_t>(index)];
}

MeshVertexData* MeshVertexData::make(const MeshSourceData& source)
{
  auto* data = new MeshVertexData;
  backend::Device* device = backend::Device::singleton();
  const std::size_t vertexBytes = source.vertexFloats.size() * sizeof(float);
  if (device != nullptr)
    data->vertexBuffer =
        device->makeBuffer(vertexBytes, backend::BufferRole::Vertex, backend::BufferUpdate::Static);
  data->vertexStride = source.readStride();
  data->vertexAttribs = source.vertexAttribs;
  if (data->vertexBuffer != nullptr)
    data->vertexBuffer->replaceData(source.vertexFloats.data(), vertexBytes);

  // With 480 bytes and a stride of 24 there are 20 vertices, so 19 is the highest index accepted.
  // A stride of 0 or less gives 0 vertices, and any part that has indices is refused.
  const std::size_t vertexCount = data->vertexStride > 0 ? vertexBytes / static_cast<std::size_t>(data->vertexStride) : 0;
  // Boxes from the source are used only if there is exactly one per part; otherwise they are all
  // computed from the vertices.
  const bool boxesFromFile = source.partBoxes.size() == source.partIndices.size();
  for (std::size_t i = 0; i < source.partIndices.size(); ++i)
  {
    const std::vector<std::uint16_t>& indices = source.partIndices[i];
    const std::size_t indexBytes = indices.size() * sizeof(std::uint16_t);
    const std::string id = i < source.partIds.size() ? source.partIds[i] : std::string();
    // The index lists come from the file: a part naming a vertex the buffer lacks would have the
    // device read past the vertex buffer, so it gets no index buffer and draws nothing.
    const std::uint16_t* beyond = std::find_if(indices.data(), indices.data() + indices.size(),
                                               [vertexCount](std::uint16_t index) { return index >= vertexCount; });
    const bool indicesFit = beyond == indices.data() + indices.size();
    if (!indicesFit)
      engineutil::logDataRefusal("MeshVertexData: part '%s' names vertex %u of %zu; the part draws nothing",
                                 id.c_str(), static_cast<unsigned>(*beyond), vertexCount);
    backend::Buffer* indexBuffer = nullptr;
    if (device != nullptr && indicesFit)
      indexBuffer = device->makeBuffer(indexBytes, backend::BufferRole::Index, backend::BufferUpdate::Static);
    if (indexBuffer != nullptr)
    {
      // The part made below takes its own reference, so this deferred release leaves the part as
      // the holder. The vertex buffer is not released this way: its first reference is kept until
      // the destructor.
      indexBuffer->deferRelease();
      indexBuffer->replaceData(indices.data(), indexBytes);
    }
    const Box3F box = boxesFromFile
                          ? source.partBoxes[i]
                          : source.computePartBox(static_cast<std::int32_t>(data->vertexStride), indices);
    // A part is made even without an index buffer, so positions in indexDatas still match the
    // source lists. The added reference outlasts the part's own deferred release and is dropped in
    // the destructor.
    MeshIndexData* part = MeshIndexData::make(id, data, indexBuffer, box);
    part->addReference();
    data->indexDatas.push_back(part);
  }
  data->deferRelease();
  return data;
}

MeshVertexData::~MeshVertexData()
{
  for (MeshIndexData* part : indexDatas)
    part->dropReference();
  if (vertexBuffer != nullptr)
    vertexBuffer->dropReference();
}

// The first match wins when ids repeat. Parts the source gave no id are stored under the empty
// string.
MeshIndexData* MeshVertexData::findIndexData(const std::string& id) const
{
  for (MeshIndexData* part : indexDatas)
    if (part->readId() == id)
      return part;
  return nullptr;
}

bool MeshVertexData::hasAttribKind(VertexAttribKind kind) const
{
  return std::any_of(vertexAttribs.begin(), vertexAttribs.end(),
                     [kind](const VertexAttribSpec& attribute)
                     { return attribute.kind == static_cast<std::int32_t>(kind); });
}

MeshIndexData* MeshIndexData::make(const std::string& id, MeshVertexData* vertexData,
                                   backend::Buffer* indexBuffer, const Box3F& box)
{
  auto* data = new MeshIndexData;
  data->id = id;
  // No reference is taken on the vertex data: it already holds one on each part, and a reference
  // back would keep both alive for good.
  data->vertexData = vertexData;
  data->indexBuffer = indexBuffer;
  if (indexBuffer != nullptr)
    indexBuffer->addReference();
  data->box = box;
  data->deferRelease();
  return data;
}

MeshIndexData::~MeshIndexData()
{
  if (indexBuffer != nullptr)
    indexBuffer->dropReference();
}

backend::Buffer* MeshIndexData::readVertexBuffer() const
{
  return vertexData != nullptr ? vertexData->readVertexBuffer() : nullptr;
}

// The list holds plain pointers without references, so being listed does not keep a binding alive.
// Each binding adds itself on construction and takes itself out on destruction.
std::vector<VertexAttribBinding*>& VertexAttribBinding::liveBindings()
{
  static std::vector<VertexAttribBinding*> bindings;
  return bindings;
}

VertexAttribBinding::VertexAttribBinding() : vertexLayout(std::make_shared<backend::VertexLayout>())
{
  liveBindings().push_back(this);
}

VertexAttribBinding::~VertexAttribBinding()
{
  std::vector<VertexAttribBinding*>& bindings = liveBindings();
  const auto found = std::find(bindings.begin(), bindings.end(), this);
  // Left in the list, a destroyed binding could be handed out again by make.
  if (found != bindings.end())
    bindings.erase(found);
  if (indexData != nullptr)
    indexData->dropReference();
  if (programState != nullptr)
    programState->dropReference();
}

VertexAttribBinding* VertexAttribBinding::make(MeshIndexData* indexData, Pass* pass)
{
  backend::ProgramState* state = pass != nullptr ? pass->programState() : nullptr;
  // Comparing addresses is enough, because a listed binding holds references on its part and
  // state, so neither address can be reused meanwhile. Meshes that share a part and a program
  // state thus share one binding.
  for (VertexAttribBinding* binding : liveBindings())
    if (binding->indexData == indexData && binding->programState == state)
      return binding;
  auto* binding = new VertexAttribBinding;
  binding->bind(indexData, state);
  binding->deferRelease();
  return binding;
}

// Expects a freshly constructed binding: the members are overwritten without dropping anything
// they held before.
void VertexAttribBinding::bind(MeshIndexData* data, backend::ProgramState* state)
{
  // The state's own layout replaces the empty one from the constructor, so the attributes defined
  // below go into the layout that the program state supplied.
  if (state != nullptr)
    vertexLayout = state->readVertexLayout();
  indexData = data;
  programState = state;
  if (data != nullptr)
    data->addReference();
  if (state != nullptr)
    state->addReference();
  programAttributes.clear();
  if (state != nullptr && state->readProgram() != nullptr)
    programAttributes = state->readProgram()->readActiveAttributes();
  if (data == nullptr || data->readVertexData() == nullptr || vertexLayout == nullptr)
    return;
  std::uint64_t offset = 0;
  for (const VertexAttribSpec& attribute : data->readVertexData()->readVertexAttribs())
  {
    const std::string& name = shaderAttribNameOf(static_cast<VertexAttribKind>(attribute.kind));
    const auto input = name.empty() ? programAttributes.end() : programAttributes.find(name);
    if (input != programAttributes.end())
      vertexLayout->defineAttribute(name, static_cast<std::uint64_t>(input->second.location),
                                    static_cast<backend::VertexFormat>(attribute.format), offset, false);
    // The offset advances even for attributes the program does not read, since their bytes are
    // still in the buffer. With position (12 bytes), normal (12) and texture coordinate (8), a
    // program without normals still finds the coordinate at 24, and the stride is 32. A negative
    // size counts as 0 instead of wrapping round.
    offset += static_cast<std::uint64_t>(std::max(attribute.byteSize(), 0));
  }
  vertexLayout->setStrideBytes(offset);
}

// Answers for the program's inputs, whereas the MeshVertexData method of the same name answers for
// the mesh's data. Mesh::applyLightUniforms uses this one to choose between full lighting and
// ambient only.
bool VertexAttribBinding::hasAttribKind(VertexAttribKind kind) const
{
  const std::string& name = shaderAttribNameOf(kind);
  return !name.empty() && programAttributes.count(name) != 0;
}

} // namespace engine
