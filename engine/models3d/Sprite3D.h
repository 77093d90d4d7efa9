// The scene node that shows a 3D model file: its meshes, skeleton, child sprites, plain nodes and
// attachment nodes built from the file's records, drawn as 3D with materials that follow the
// scene's lights. Models are kept per path, so later sprites of one file skip reading it.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/models3d/Box3F.h"
#include "engine/models3d/ModelData.h"
#include "engine/render/BlendFactors.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

namespace backend
{
class ProgramState;
}

class AttachNode;
class Mesh;
class MeshVertexData;
class Skeleton3D;

// What the first sprite of a path leaves for the later ones. Entries live for the process.
class ModelFileCache
{
public:
  struct Entry
  {
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry();

    std::vector<MeshVertexData*> vertexDatas;          // one reference each
    std::vector<backend::ProgramState*> programStates; // one reference each, in mesh order
    NodeDatas nodes;
    MaterialSourceDatas materials;
  };

  // Null when the path (exactly as given) has no entry.
  static Entry* find(const std::string& path);
  // Stores the entry unless the path has one already; returns the entry kept for the path.
  static Entry* store(const std::string& path, std::unique_ptr<Entry> entry);
};

class Sprite3D : public Node, public BlendProtocol
{
public:
  static Sprite3D* make();
  static Sprite3D* makeFromFile(const std::string& path);
  ~Sprite3D() override;

  bool prepareWithFile(const std::string& path);
  // Fills the record holders from a .obj, .c3b or .c3t file; false for any other extension.
  static bool readModelFile(const std::string& path, NodeDatas& nodes, MeshSourceDatas& meshes,
                            MaterialSourceDatas& materials);
  bool prepareFromRecords(const NodeDatas& nodes, const MeshSourceDatas& meshes,
                          const MaterialSourceDatas& materials);
  bool restoreFromModelCache(const std::string& path);
  // Gives every mesh a copy of the built-in material its vertex data calls for, lit or not.
  void refreshMaterials(bool lit);

  Skeleton3D* readSkeleton() const { return skeleton; }
  const Box3F& readWorldBox() const;
  void onAABBDirty() { boxStale = true; }
  void assignTextureFile(const std::string& path);
  void enableFaceCulling(bool on);
  void assignCullSide(backend::FaceCulling side);
  void assignLightMask(std::uint32_t mask) { lightMask = mask; }
  std::uint32_t readLightMask() const { return lightMask; }
  bool areMaterialsLit() const { return materialsLit; }
  bool isDepthWriteForced() const { return depthWriteForced; }
  const std::vector<Mesh*>& readMeshes() const { return meshes; }
  const std::vector<MeshVertexData*>& readVertexDatas() const { return vertexDatas; }
  // Null when no attachment node follows the bone of that name.
  AttachNode* findAttachNode(const std::string& boneName) const;

  void assignBlend(const BlendFactors& value) override;
  const BlendFactors& readBlend() const override { return blend; }

  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  Box2F readBoundingBox() const override;
  Action* startAction(Action* action) override;
  void assignProgramState(backend::ProgramState* state) override;

private:
  Sprite3D() = default;

  void dropModel();
  void buildNodes(const NodeDatas& nodes, const MaterialSourceDatas& materials);
  void buildNode(const NodeData& node, Node* parent, const MaterialSourceDatas& materials, bool single);
  Mesh* makeMeshFor(const NodeData& node, const ModelData& model, const MaterialSourceDatas& materials);
  Sprite3D* makeChildSprite(const NodeData& node, const ModelData& model,
                            const MaterialSourceDatas& materials);
  void buildAttachedModels(const NodeData& node, const MaterialSourceDatas& materials);
  void applyNodeTransform(Node& target, const NodeData& node);

  Skeleton3D* skeleton = nullptr;
  std::vector<MeshVertexData*> vertexDatas;
  std::map<std::string, AttachNode*> attachments;
  BlendFactors blend{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  std::vector<Mesh*> meshes;
  // Recomputed lazily by readWorldBox.
  mutable Box3F worldBox;
  mutable Matrix4F boxMatrix;
  mutable bool boxStale = true;
  std::uint32_t lightMask = 0xffffffffu;
  bool materialsLit = false;
  bool depthWriteForced = false;
};

} // namespace engine
