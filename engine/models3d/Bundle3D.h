// Opens one model file (.c3b binary or .c3t text), keeps its content in memory and hands out its
// meshes, materials, nodes, skin and animations as model records. OBJ files go through the static
// importObj instead. A loader serves one job and is not shared.
#pragma once

#include "engine/models3d/BundleReader.h"
#include "engine/models3d/ModelData.h"
#include "engine/runtime/memory/Data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

namespace bundle3ddetail
{
struct JsonState;
struct JsonValueRef;
} // namespace bundle3ddetail

class Bundle3D
{
public:
  struct SectionRef
  {
    std::string id;
    std::uint32_t sectionType = 0;
    std::uint32_t offset = 0;
  };

  enum SectionType : std::uint32_t
  {
    Nodes = 2,
    Animations = 3,
    Materials = 16,
    Meshes = 34,
    Skin = 36,
  };

  // Null when memory runs out; the caller owns the loader and gives it back through destroy.
  static Bundle3D* make();
  static void destroy(Bundle3D* loader);

  Bundle3D(const Bundle3D&) = delete;
  Bundle3D& operator=(const Bundle3D&) = delete;

  virtual void clear();
  // Opening the path that is already open keeps what was read and reads nothing.
  virtual bool openFile(const std::string& path);
  virtual bool readSkin(const std::string& id, SkinSourceData& skin);
  // An empty id selects the first animation.
  virtual bool readAnimation(const std::string& id, AnimationSourceData& animation);
  virtual bool readMeshes(MeshSourceDatas& meshes);
  // Appends to the lists it is given.
  virtual bool readNodes(NodeDatas& nodes);
  virtual bool readMaterials(MaterialSourceDatas& materials);
  virtual ~Bundle3D();

  // Name tables of the model formats; every comparison is exact and case-sensitive.
  static std::int32_t formatForGlType(const std::string& typeName, std::int32_t componentCount);
  static std::int32_t kindForAttribName(const std::string& name);
  static std::int32_t usageForName(const std::string& name);
  static std::int32_t wrapModeForName(const std::string& name);

  // Reads a Wavefront OBJ file and its material libraries into the three records (emptied first).
  // A null material base path means the OBJ file's own folder.
  static bool importObj(MeshSourceDatas& meshes, MaterialSourceDatas& materials, NodeDatas& nodes,
                        const std::string& fullPath, const char* materialBasePath);

  // The first section of that type whose id equals the given one (an empty id matches the first of
  // the type), with the reader moved to its offset; null when none matches or the offset lies
  // outside the file.
  const SectionRef* seekToSection(std::uint32_t sectionType, const std::string& id);

  const std::string& readVersion() const { return version; }
  const std::string& readLoadedPath() const { return loadedPath; }
  const std::string& readModelDirectory() const { return modelDirectory; }
  std::uint32_t readSectionCount() const { return sectionCount; }
  bool isBinary() const { return binary; }

protected:
  Bundle3D();

private:
  bool openJsonForm(const std::string& path);
  bool openBinaryForm(const std::string& path);
  // One log line naming the open file; returns false so that readers can `return refuse(...)`.
  [[gnu::format(printf, 2, 3)]] bool refuse(const char* format, ...) const;
  // Charges a skin bone, and the names its lookup reads, to the load's budget; false once the load
  // is over it.
  bool admitsSkinBone(const SkinSourceData& skin) const;
  bool isVersion(std::initializer_list<const char*> versions) const;
  std::string texturePath(const std::string& name) const;

  bool readMeshesBinaryLegacy(MeshSourceDatas& meshes);
  bool readMeshesBinary(MeshSourceDatas& meshes);
  bool readMeshBinary(MeshSourceData& mesh);
  bool readMeshesJsonLegacy(MeshSourceDatas& meshes);
  bool readMeshesJson(MeshSourceDatas& meshes);
  bool readMaterialsBinarySingle(MaterialSourceDatas& materials);
  bool readMaterialsBinaryList(MaterialSourceDatas& materials);
  bool readMaterialsBinary(MaterialSourceDatas& materials);
  bool readMaterialsJsonBase(MaterialSourceDatas& materials);
  bool readMaterialsJsonList(MaterialSourceDatas& materials);
  bool readMaterialsJson(MaterialSourceDatas& materials);

  bool readNodesFromSkin(NodeDatas& nodes);
  bool readNodesBinary(NodeDatas& nodes);
  std::unique_ptr<NodeData> readNodeBinary(bool singleNode, bool& skeleton, int depth);
  bool readNodesJson(NodeDatas& nodes);
  std::unique_ptr<NodeData> readNodeJson(const bundle3ddetail::JsonValueRef& object, bool singleNode,
                                         int depth);
  bool readSkinBinary(SkinSourceData& skin);
  bool readSkinJson(SkinSourceData& skin);
  bool readBoneTreeJson(const bundle3ddetail::JsonValueRef& object, SkinSourceData& skin, int depth);
  bool readAnimationBinary(const std::string& id, AnimationSourceData& animation);
  bool readAnimationJson(const std::string& id, AnimationSourceData& animation);

  std::string modelDirectory;
  std::string loadedPath;
  std::string version;
  std::unique_ptr<bundle3ddetail::JsonState> json;
  Data binaryData;
  BundleReader reader;
  std::uint32_t sectionCount = 0;
  std::vector<SectionRef> sections;
  bool binary = false;
};

} // namespace engine
