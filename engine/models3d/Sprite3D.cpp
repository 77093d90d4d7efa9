/*
 * Turns a model file into a sprite with meshes, a skeleton and child nodes, and draws it. A load
 * first looks in a cache keyed by path; on a miss it reads the file, checks the blend indices,
 * builds the sprite and stores the result for the next one. Vertex data is shared between sprites
 * through references, while the skeleton is built anew for each sprite. Building runs in a fixed
 * order, vertex data, skeleton, nodes, then materials, since each step looks up what the earlier
 * ones made. At draw time the bones are refreshed and the materials follow the scene's lighting
 * before the meshes emit their commands.
 */
#include "engine/models3d/Sprite3D.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/models3d/AttachNode.h"
#include "engine/models3d/Bundle3D.h"
#include "engine/models3d/Mesh.h"
#include "engine/models3d/MeshVertexData.h"
#include "engine/models3d/Skeleton3D.h"
#include "engine/models3d/Sprite3DMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace engine
{

namespace
{

// The map is created on first use and owns its entries, so the plain pointers that find and store
// return stay valid while other paths are added.
std::map<std::string, std::unique_ptr<ModelFileCache::Entry>>& modelFileCacheMap()
{
  static std::map<std::string, std::unique_ptr<ModelFileCache::Entry>> entries;
  return entries;
}

// A wrap mode other than clamp-to-edge, including a code that model files do not define, falls
// back to repeat.
backend::SamplerAddressMode sprite3DAddressMode(std::int32_t wrapMode)
{
  return wrapMode == WRAP_MODE_CLAMP_TO_EDGE ? backend::SamplerAddressMode::ClampToEdge
                                             : backend::SamplerAddressMode::Repeat;
}

void sprite3DApplySampler(Texture2D* texture, const TextureSourceData& source)
{
  if (texture == nullptr)
    return;
  backend::SamplerSetup sampler;
  sampler.minification = backend::SamplerFilter::Linear;
  sampler.magnification = backend::SamplerFilter::Linear;
  sampler.sAddress = sprite3DAddressMode(source.wrapModeU);
  sampler.tAddress = sprite3DAddressMode(source.wrapModeV);
  texture->assignSampler(sampler);
}

// Picks the first match in file order. The result points into the material's own list, so it must
// not outlive the record or a change to that list.
const TextureSourceData* sprite3DFirstTexture(const MaterialSourceData& material, TextureUsage usage)
{
  for (const TextureSourceData& texture : material.textures)
    if (texture.type == static_cast<std::int32_t>(usage))
      return &texture;
  return nullptr;
}

// Gives a mesh the textures of its model's material record.
void sprite3DGiveTextures(Mesh& mesh, const ModelData& model, const MaterialSourceDatas& records)
{
  // This branch also takes the case of no records at all, where the search finds nothing and
  // returns. What is left for the code below is a model without a material id in a file that has
  // materials: it borrows the diffuse texture of the first one, so front() has an element to give.
  if (!model.materialId.empty() || records.materials.empty())
  {
    const MaterialSourceData* record = nullptr;
    for (const MaterialSourceData& candidate : records.materials)
      if (candidate.id == model.materialId)
      {
        record = &candidate;
        break;
      }
    if (record == nullptr)
      return;
    if (const TextureSourceData* diffuse = sprite3DFirstTexture(*record, TextureUsage::DIFFUSE))
    {
      // The texture has to be assigned first, because the sampler is set on the texture that the
      // mesh then reports.
      mesh.assignTextureFile(diffuse->filename);
      sprite3DApplySampler(mesh.readDiffuseTexture(), *diffuse);
      mesh.assignTransparent(sprite3DFirstTexture(*record, TextureUsage::TRANSPARENCY) != nullptr);
    }
    if (const TextureSourceData* normal = sprite3DFirstTexture(*record, TextureUsage::NORMAL))
    {
      Director* director = Director::readExisting();
      // Without a director or a cache the texture stays null; the sampler step ignores null, and
      // the mesh is still told that it has no normal map.
      TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
      Texture2D* texture = cache != nullptr ? cache->textureForFile(normal->filename) : nullptr;
      sprite3DApplySampler(texture, *normal);
      mesh.assignTexture(texture, TextureUsage::NORMAL);
    }
    return;
  }
  if (const TextureSourceData* diffuse =
          sprite3DFirstTexture(records.materials.front(), TextureUsage::DIFFUSE))
    mesh.assignTextureFile(diffuse->filename);
}

// A light counts when it is enabled and shares at least one bit with the mask: flag 2 against mask
// 3 gives 2, so the sprite is lit, while flag 4 against mask 3 gives 0. Without a running scene
// the answer is unlit.
bool sprite3DSceneLights(std::uint32_t mask)
{
  Director* director = Director::readExisting();
  Scene* scene = director != nullptr ? director->readRunningScene() : nullptr;
  if (scene == nullptr)
    return false;
  for (const BaseLight* light : scene->readLights())
    if (light != nullptr && light->isEnabled() &&
        (static_cast<std::uint32_t>(light->readLightFlag()) & mask) != 0)
      return true;
  return false;
}

// The blend indices of one vertex element as the device reads them: floats, or integers packed into
// the float slots of the record.
std::vector<double> sprite3DBlendIndexValues(const unsigned char* bytes, std::int32_t format)
{
  using backend::VertexFormat;
  std::vector<double> values;
  const auto code = static_cast<VertexFormat>(format);
  switch (code)
  {
  case VertexFormat::Float4:
  case VertexFormat::Float3:
  case VertexFormat::Float2:
  case VertexFormat::Float:
    // The component count comes from the distance to Float4, which relies on the four float codes
    // being consecutive and descending in size: Float2 lies two after Float4, so 4 - 2 = 2 values
    // are read. The integer case below counts from Int4 in the same way.
    for (int i = 0; i < 4 - (format - static_cast<std::int32_t>(VertexFormat::Float4)); ++i)
    {
      float value;
      // The bytes are copied out rather than read through a cast pointer, since the float slots
      // may hold another type and the address need not suit it.
      std::memcpy(&value, bytes + 4 * i, 4);
      values.push_back(value);
    }
    break;
  case VertexFormat::Int4:
  case VertexFormat::Int3:
  case VertexFormat::Int2:
  case VertexFormat::Int:
    for (int i = 0; i < 4 - (format - static_cast<std::int32_t>(VertexFormat::Int4)); ++i)
    {
      std::int32_t value;
      std::memcpy(&value, bytes + 4 * i, 4);
      values.push_back(value);
    }
    break;
  case VertexFormat::UShort4:
  case VertexFormat::UShort2:
    for (int i = 0; i < (code == VertexFormat::UShort4 ? 4 : 2); ++i)
    {
      std::uint16_t value;
      std::memcpy(&value, bytes + 2 * i, 2);
      values.push_back(value);
    }
    break;
  case VertexFormat::UByte4:
    for (int i = 0; i < 4; ++i)
      values.push_back(bytes[i]);
    break;
  }
  return values;
}

// The skinning program picks each vertex's bones from the palette by its blend indices: an index
// outside the palette reads matrices that were never uploaded. Every vertex that a skinned part
// draws must name bones of that part's palette (its bone list, at most the program's 60).
bool sprite3DBlendIndicesFitPalettes(const NodeDatas& nodes, const MeshSourceDatas& meshes,
                                     const std::string& path)
{
  // The walk uses its own stack, so a deep node tree cannot exhaust the call stack here. Skeleton
  // roots are included because their nodes can carry models too.
  std::vector<const NodeData*> pending;
  for (const auto* roots : {&nodes.nodes, &nodes.skeletonRoots})
    for (const auto& node : *roots)
      if (node != nullptr)
        pending.push_back(node.get());
  while (!pending.empty())
  {
    const NodeData* node = pending.back();
    pending.pop_back();
    for (const auto& child : node->children)
      if (child != nullptr)
        pending.push_back(child.get());
    for (const auto& model : node->models)
    {
      if (model == nullptr || model->boneIds.empty())
        continue;
      // A model with 75 bones still has a palette of 60, so index 59 passes and index 60 is
      // refused.
      const std::size_t palette = std::min(model->boneIds.size(), MeshSkin::maxBones);
      // The part a mesh draws is the first of that id, records in order, as the sprite finds it.
      const MeshSourceData* record = nullptr;
      const std::vector<std::uint16_t>* indices = nullptr;
      for (const auto& candidate : meshes.meshes)
      {
        if (candidate == nullptr)
          continue;
        for (std::size_t i = 0; i < candidate->partIndices.size() && indices == nullptr; ++i)
        {
          // A part without an id counts as having an empty one, so it matches a model that names
          // no part.
          const std::string id = i < candidate->partIds.size() ? candidate->partIds[i] : std::string();
          if (id == model->meshPartId)
          {
            record = candidate.get();
            indices = &candidate->partIndices[i];
          }
        }
        if (indices != nullptr)
          break;
      }
      // No record has the part, so there are no vertices to check; the mesh will get no material
      // either.
      if (record == nullptr)
        continue;
      const std::size_t stride = static_cast<std::size_t>(std::max(record->readStride(), 0));
      // The offset grows by the size of each element passed. With a 12-byte position, 8-byte
      // texture coordinates and 16-byte blend indices the stride is 36 and the indices start at
      // 20, so those of vertex 2 lie at 2 * 36 + 20 = 92.
      std::size_t offset = 0;
      for (const VertexAttribSpec& attribute : record->vertexAttribs)
      {
        const std::size_t size = static_cast<std::size_t>(std::max(attribute.byteSize(), 0));
        if (attribute.kind == static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_BLEND_INDEX) &&
            size > 0)
        {
          const auto* bytes = reinterpret_cast<const unsigned char*>(record->vertexFloats.data());
          const std::size_t available = record->vertexFloats.size() * sizeof(float);
          for (std::uint16_t vertex : *indices)
          {
            const std::size_t at = stride * vertex + offset;
            // Vertices past the record's floats are not the palette's concern.
            if (at + size > available)
              continue;
            for (double index : sprite3DBlendIndexValues(bytes + at, attribute.format))
            {
              // Phrased as what is accepted, so that a NaN from a float element fails both
              // comparisons and is refused along with negative and too large values.
              if (index >= 0.0 && index < static_cast<double>(palette))
                continue;
              engineutil::logDataRefusal("Model file %s: vertex %u of part \"%s\" names bone %g, outside "
                                         "its palette of %zu bones",
                                         path.c_str(), static_cast<unsigned>(vertex),
                                         model->meshPartId.c_str(), index, palette);
              return false;
            }
          }
        }
        offset += size;
      }
    }
  }
  return true;
}
} // namespace

// Gives back the references that prepareWithFile took for the entry. Program states can be null,
// because a mesh without one still takes up a place in the list.
ModelFileCache::Entry::~Entry()
{
  for (MeshVertexData* data : vertexDatas)
    data->dropReference();
  for (backend::ProgramState* state : programStates)
    if (state != nullptr)
      state->dropReference();
}

ModelFileCache::Entry* ModelFileCache::find(const std::string& path)
{
  auto& entries = modelFileCacheMap();
  const auto found = entries.find(path);
  return found != entries.end() ? found->second.get() : nullptr;
}

// The first entry stored for a path wins. If there is one already, the new entry is destroyed when
// the call returns, which drops its references, and the caller gets the older one.
ModelFileCache::Entry* ModelFileCache::store(const std::string& path, std::unique_ptr<Entry> entry)
{
  auto& slot = modelFileCacheMap()[path];
  if (slot == nullptr)
    slot = std::move(entry);
  return slot.get();
}

Sprite3D* Sprite3D::make()
{
  auto* sprite = new (std::nothrow) Sprite3D;
  if (sprite == nullptr)
    return nullptr;
  if (!sprite->Node::prepare())
  {
    sprite->dropReference();
    return nullptr;
  }
  // Deferred release comes only after preparation has succeeded; the failure path above drops the
  // creating reference itself, and doing both would release it twice. A caller that keeps the
  // sprite must take a reference.
  sprite->deferRelease();
  return sprite;
}

Sprite3D* Sprite3D::makeFromFile(const std::string& path)
{
  auto* sprite = new (std::nothrow) Sprite3D;
  if (sprite == nullptr)
    return nullptr;
  if (!sprite->prepareWithFile(path))
  {
    sprite->dropReference();
    return nullptr;
  }
  // The size is set here as well because prepareWithFile returns early on a cache hit, before it
  // reaches its own assignment.
  const Box2F box = sprite->readBoundingBox();
  sprite->contentExtent = box.size;
  sprite->deferRelease();
  return sprite;
}

Sprite3D::~Sprite3D()
{
  dropModel();
}

// Leaves the sprite without a model. It serves both the destructor and a new load, so the lists
// are cleared and the skeleton pointer is nulled to make a repeated call harmless.
void Sprite3D::dropModel()
{
  for (Mesh* mesh : meshes)
    mesh->dropReference();
  meshes.clear();
  for (MeshVertexData* data : vertexDatas)
    data->dropReference();
  vertexDatas.clear();
  // The attachment nodes point at bones of this skeleton: they go before it does.
  for (auto& entry : attachments)
    detachChild(entry.second, true);
  attachments.clear();
  if (skeleton != nullptr)
    skeleton->dropReference();
  skeleton = nullptr;
}

// The old model is dropped before anything is read, so a failed load leaves the sprite without
// one. Failures are not cached, and a later attempt reads the file again.
bool Sprite3D::prepareWithFile(const std::string& path)
{
  boxStale = true;
  dropModel();
  if (restoreFromModelCache(path))
    return true;

  auto meshRecords = std::make_unique<MeshSourceDatas>();
  auto entry = std::make_unique<ModelFileCache::Entry>();
  if (!readModelFile(path, entry->nodes, *meshRecords, entry->materials))
    return false;
  // The check runs before any vertex data is made or the entry is stored, so a refused file never
  // reaches the cache and a cache hit needs no second check.
  if (!sprite3DBlendIndicesFitPalettes(entry->nodes, *meshRecords, path))
    return false;
  prepareFromRecords(entry->nodes, *meshRecords, entry->materials);

  for (MeshVertexData* data : vertexDatas)
  {
    // The cache entry needs its own reference, since the sprite drops its one in dropModel and may
    // go long before the entry does.
    data->addReference();
    entry->vertexDatas.push_back(data);
  }
  for (Mesh* mesh : meshes)
  {
    backend::ProgramState* state = mesh->readProgramState();
    if (state != nullptr)
      state->addReference();
    // A null state is stored as well: restoreFromModelCache pairs states with meshes by position,
    // and leaving one out would shift the rest.
    entry->programStates.push_back(state);
  }
  // The entry is moved away here and must not be used afterwards. The mesh records are not part of
  // it; they are freed on return, and later sprites use the shared vertex data instead.
  ModelFileCache::store(path, std::move(entry));
  contentExtent = readBoundingBox().size;
  return true;
}

// Chooses the reader by file extension and refuses other extensions. On failure the output records
// may be partly filled, so the caller has to discard them.
bool Sprite3D::readModelFile(const std::string& path, NodeDatas& nodes, MeshSourceDatas& meshes,
                             MaterialSourceDatas& materials)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
    return false;
  const std::string fullPath = files->resolveFullPath(path);
  const std::string extension = files->readLowerExtension(path);
  if (extension == ".obj")
    return Bundle3D::importObj(meshes, materials, nodes, fullPath, nullptr);
  if (extension != ".c3b" && extension != ".c3t")
    return false;
  Bundle3D* loader = Bundle3D::make();
  if (loader == nullptr)
    return false;
  // Reading stops at the first step that fails. The result is kept in a variable so that the
  // loader is destroyed on success and failure alike.
  const bool result = loader->openFile(fullPath) && loader->readMeshes(meshes) &&
                      loader->readMaterials(materials) && loader->readNodes(nodes);
  Bundle3D::destroy(loader);
  return result;
}

// The order matters: makeMeshFor searches vertexDatas for its part and needs the skeleton for its
// skin, and refreshMaterials works on the finished meshes. Materials start unlit; emitDrawCommands
// switches them when a light reaches the sprite.
bool Sprite3D::prepareFromRecords(const NodeDatas& nodes, const MeshSourceDatas& meshRecords,
                                  const MaterialSourceDatas& materials)
{
  for (const auto& record : meshRecords.meshes)
  {
    if (record == nullptr)
      continue;
    MeshVertexData* data = MeshVertexData::make(*record);
    data->addReference();
    vertexDatas.push_back(data);
  }
  skeleton = Skeleton3D::make(nodes.skeletonRoots);
  if (skeleton != nullptr)
    skeleton->addReference();
  buildNodes(nodes, materials);
  refreshMaterials(false);
  return true;
}

void Sprite3D::buildNodes(const NodeDatas& nodes, const MaterialSourceDatas& materials)
{
  // A lone top-level node is folded into this sprite instead of becoming a child, so a file with
  // one drawn node without children gives a sprite that holds the mesh itself.
  const bool single = nodes.nodes.size() == 1;
  for (const auto& node : nodes.nodes)
    if (node != nullptr)
      buildNode(*node, this, materials, single);
  for (const auto& root : nodes.skeletonRoots)
    if (root != nullptr)
      buildAttachedModels(*root, materials);
}

bool Sprite3D::restoreFromModelCache(const std::string& path)
{
  ModelFileCache::Entry* entry = ModelFileCache::find(path);
  if (entry == nullptr)
    return false;
  for (MeshVertexData* data : entry->vertexDatas)
  {
    data->addReference();
    vertexDatas.push_back(data);
  }
  // Bones hold the current pose, so sharing a skeleton would make sprites of the same file move
  // together; only the vertex data is shared.
  skeleton = Skeleton3D::make(entry->nodes.skeletonRoots);
  if (skeleton != nullptr)
    skeleton->addReference();
  buildNodes(entry->nodes, entry->materials);
  // The meshes come out in the order of the first load because the same node records are walked
  // again, which lets index i pair a mesh with its state.
  for (std::size_t i = 0; i < meshes.size() && i < entry->programStates.size(); ++i)
  {
    if (entry->programStates[i] == nullptr)
      continue;
    // The mesh gets a duplicate, so that what it sets on its program state does not reach the
    // cached one.
    backend::ProgramState* copy = entry->programStates[i]->duplicate();
    if (copy == nullptr)
      continue;
    copy->assignOwnVertexLayout();
    meshes[i]->assignProgramState(copy);
    // The reference that came with the duplicate is dropped once the mesh has been given the
    // state.
    copy->dropReference();
  }
  return true;
}

Mesh* Sprite3D::makeMeshFor(const NodeData& node, const ModelData& model,
                            const MaterialSourceDatas& materials)
{
  MeshIndexData* part = nullptr;
  // The first record that has the part wins, the same choice that the blend index check makes; the
  // two must stay in step. If no record has it, part is null after the loop and the mesh is made
  // without one.
  for (MeshVertexData* data : vertexDatas)
    if ((part = data->findIndexData(model.meshPartId)) != nullptr)
      break;
  Mesh* mesh = Mesh::make(node.id, part, nullptr);
  // A model without bones stays rigid. For a child sprite the skin still uses the skeleton of the
  // sprite that builds it, as the child has none.
  if (skeleton != nullptr && !model.boneIds.empty())
    mesh->assignSkin(MeshSkin::make(skeleton, model.boneIds, model.bindPoseInverses));
  sprite3DGiveTextures(*mesh, model, materials);
  return mesh;
}

// Splits the matrix into translation, rotation and scale, because the target node stores these
// apart rather than as one matrix.
void Sprite3D::applyNodeTransform(Node& target, const NodeData& node)
{
  Vector3F scale, translation;
  Rotation4F rotation;
  node.transform.splitTransform(&scale, &rotation, &translation);
  target.assignPosition3D(translation);
  target.assignRotationQuaternion(rotation);
  target.assignScaleX(scale.x);
  target.assignScaleY(scale.y);
  target.assignScaleZ(scale.z);
}

// Places one node and then its subtree. A model with bones, or one whose node is the only one in
// its list, becomes a mesh of this sprite; another model becomes a child sprite; a node without
// models becomes a plain node. The node's children then hang from whatever was made last.
void Sprite3D::buildNode(const NodeData& node, Node* parent, const MaterialSourceDatas& materials,
                         bool single)
{
  Node* childParent = parent;
  bool hasModel = false;
  for (const auto& model : node.models)
  {
    if (model == nullptr)
      continue;
    hasModel = true;
    if (!model->boneIds.empty() || single)
    {
      if (single && parent != nullptr)
        parent->assignName(node.id);
      Mesh* mesh = makeMeshFor(node, *model, materials);
      mesh->addReference();
      meshes.push_back(mesh);
      // The mesh is given no transform of its own, so the node's transform goes to the sprite that
      // holds it.
      applyNodeTransform(*this, node);
      childParent = this;
    }
    else
    {
      Sprite3D* child = makeChildSprite(node, *model, materials);
      if (parent != nullptr && child != nullptr)
        parent->attachChild(child);
      childParent = child;
    }
  }
  if (!hasModel)
  {
    // The plain node draws nothing, but it carries the node's name and transform, which the
    // children's positions depend on.
    Node* plain = Node::make();
    if (plain != nullptr)
    {
      plain->assignName(node.id);
      applyNodeTransform(*plain, node);
      if (parent != nullptr)
        parent->attachChild(plain);
    }
    childParent = plain;
  }
  const bool singleChild = node.children.size() == 1;
  for (const auto& child : node.children)
    if (child != nullptr)
      buildNode(*child, childParent, materials, singleChild);
}

Sprite3D* Sprite3D::makeChildSprite(const NodeData& node, const ModelData& model,
                                    const MaterialSourceDatas& materials)
{
  auto* child = new (std::nothrow) Sprite3D;
  if (child == nullptr)
    return nullptr;
  child->assignName(node.id);
  // Called on the building sprite and not on the child, whose own vertexDatas and skeleton are
  // still empty.
  Mesh* mesh = makeMeshFor(node, model, materials);
  applyNodeTransform(*child, node);
  if (mesh->readPart() != nullptr && mesh->readPart()->readVertexData() != nullptr)
  {
    MeshVertexData* data = mesh->readPart()->readVertexData();
    // The child must list the vertex data itself, because its refreshMaterials makes materials
    // from its own list and would otherwise find none for the mesh.
    data->addReference();
    child->vertexDatas.push_back(data);
  }
  mesh->addReference();
  child->meshes.push_back(mesh);
  child->deferRelease();
  // Has to follow the two insertions above, since it goes through both lists.
  child->refreshMaterials(false);
  return child;
}

// Hangs the models of skeleton nodes on the bones that carry the node's id. Several models of one
// node share a single attachment node, and a node whose bone is not found loses its models while
// its children are still visited.
void Sprite3D::buildAttachedModels(const NodeData& node, const MaterialSourceDatas& materials)
{
  for (const auto& model : node.models)
  {
    if (model == nullptr)
      continue;
    AttachNode* attachment = findAttachNode(node.id);
    if (attachment == nullptr)
    {
      Bone3D* bone = skeleton != nullptr ? skeleton->findBone(node.id) : nullptr;
      if (bone == nullptr)
        continue;
      attachment = AttachNode::make(bone);
      if (attachment == nullptr)
        continue;
      attachChild(attachment);
      // Recorded so that the next model on this bone finds the attachment, and so that dropModel
      // can detach it before the skeleton goes.
      attachments[node.id] = attachment;
    }
    if (Sprite3D* child = makeChildSprite(node, *model, materials))
      attachment->attachChild(child);
  }
  for (const auto& child : node.children)
    if (child != nullptr)
      buildAttachedModels(*child, materials);
}

AttachNode* Sprite3D::findAttachNode(const std::string& boneName) const
{
  const auto found = attachments.find(boneName);
  return found != attachments.end() ? found->second : nullptr;
}

void Sprite3D::refreshMaterials(bool lit)
{
  // Remembered so that emitDrawCommands rebuilds the materials only when the lighting state
  // changes, not at each draw.
  materialsLit = lit;
  std::unordered_map<const MeshVertexData*, Sprite3DMaterial*> made;
  for (MeshVertexData* data : vertexDatas)
  {
    Sprite3DMaterial* material =
        Sprite3DMaterial::make(Sprite3DMaterial::chooseKind(*data, lit), Sprite3DMaterial::isSkinned(*data));
    made[data] = material;
  }
  for (Mesh* mesh : meshes)
  {
    // A mesh whose node named a part no record has cannot be drawn: it keeps no material.
    if (mesh->readPart() == nullptr)
      continue;
    const auto found = made.find(mesh->readPart()->readVertexData());
    if (found == made.end() || found->second == nullptr)
      continue;
    Sprite3DMaterial* material = found->second;
    // Overrides live on the material that is about to be replaced, so without this copy the
    // culling set through enableFaceCulling would be lost when the lighting changes.
    if (mesh->readMaterial() != nullptr)
      material->renderState().overrides = mesh->readMaterial()->renderState().overrides;
    // A count of one means that no mesh has taken the material yet, so the first mesh gets it as
    // it is and further meshes of the same vertex data get duplicates.
    if (material->readReferenceCount() == 1)
      mesh->assignMaterial(material);
    else
      mesh->assignMaterial(material->duplicate());
  }
}

const Box3F& Sprite3D::readWorldBox() const
{
  const Matrix4F world = readLocalToWorldMatrix();
  // The box is kept until the model or the world matrix changes. The comparison is bytewise, so 0
  // and -0 count as different, which costs a recomputation but never gives an outdated box.
  if (boxStale || std::memcmp(world.m, boxMatrix.m, sizeof(world.m)) != 0)
  {
    worldBox = Box3F();
    // With no meshes the box stays in its default state and is not marked as current, so the next
    // call tries again.
    if (!meshes.empty())
    {
      for (const Mesh* mesh : meshes)
        worldBox.enclose(mesh->readBox());
      // The mesh boxes are joined in the sprite's own space first and moved to world space once.
      worldBox.applyMatrix(world);
      boxMatrix = world;
      boxStale = false;
    }
  }
  return worldBox;
}

Box2F Sprite3D::readBoundingBox() const
{
  const Box3F& box = readWorldBox();
  // Drops the depth: a world box from (-1, 0) to (3, 2) gives the origin (-1, 0) and a size of 4
  // by 2.
  return Box2F(box.minimum.x, box.minimum.y, box.maximum.x - box.minimum.x, box.maximum.y - box.minimum.y);
}

// Changes this sprite's own meshes, not those of child sprites. Without a director or a cache they
// are handed a null texture.
void Sprite3D::assignTextureFile(const std::string& path)
{
  Director* director = Director::readExisting();
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  Texture2D* texture = cache != nullptr ? cache->textureForFile(path) : nullptr;
  for (Mesh* mesh : meshes)
    mesh->assignDiffuseTexture(texture);
}

void Sprite3D::enableFaceCulling(bool on)
{
  // Meshes whose part was not found have no material and are passed over.
  for (Mesh* mesh : meshes)
    if (mesh->readMaterial() != nullptr)
      mesh->readMaterial()->renderState().overrides.overrideCulling(on);
}

void Sprite3D::assignCullSide(backend::FaceCulling side)
{
  for (Mesh* mesh : meshes)
    if (mesh->readMaterial() != nullptr)
      mesh->readMaterial()->renderState().overrides.overrideCullSide(side);
}

void Sprite3D::assignBlend(const BlendFactors& value)
{
  if (value == blend)
    return;
  blend = value;
  for (Mesh* mesh : meshes)
    mesh->assignBlend(blend);
}

Action* Sprite3D::startAction(Action* action)
{
  // The flag goes to the meshes with each later draw, as the depth write argument.
  depthWriteForced = true;
  return Node::startAction(action);
}

void Sprite3D::assignProgramState(backend::ProgramState* state)
{
  // The meshes all receive the same state here, unlike the separate duplicates of a cached load.
  for (Mesh* mesh : meshes)
    mesh->assignProgramState(state);
}

void Sprite3D::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  // The 3D flag is added to the parent's flags and leaves their other bits as they are.
  Node::traverse(renderer, parentModelView, parentFlags | RenderCommand::renderAs3DFlag);
}

void Sprite3D::emitDrawCommands(Renderer*, const Matrix4F& modelView, std::uint32_t)
{
  // The bones come first: this merges the blend states that animations have left since the last
  // refresh, so the meshes are drawn in the current pose.
  if (skeleton != nullptr)
    skeleton->refreshBoneMatrices();
  const ByteRGB& shown = readShownColour();
  // Colour and opacity go from 0-255 to 0-1, so 51 becomes 0.2.
  const Vector4F colour{shown.r / 255.0f, shown.g / 255.0f, shown.b / 255.0f, readShownOpacity() / 255.0f};
  Director* director = Director::readExisting();
  if (director != nullptr && director->readRunningScene() != nullptr)
  {
    // Checked at each draw because lights can be switched or added at any time. Without a running
    // scene the materials stay as they are.
    const bool lit = sprite3DSceneLights(lightMask);
    if (lit != materialsLit)
      refreshMaterials(lit);
  }
  for (Mesh* mesh : meshes)
    mesh->emitDrawCommands(readGlobalDepth(), modelView, lightMask, colour, depthWriteForced);
}

} // namespace engine
