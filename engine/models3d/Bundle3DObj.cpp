// Wavefront OBJ models: tinyobjloader parses the OBJ and MTL text (read through the file service),
// and its result becomes the same mesh, material and node records as the engine's own formats.
#include "engine/models3d/Bundle3D.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"

#include <tiny_obj_loader.h>

#include <istream>
#include <map>
#include <streambuf>

namespace engine
{

namespace
{

// Lets the parser read the file's text where it lies, rather than through a second copy of it in a
// string stream.
class ObjTextBuffer : public std::streambuf
{
public:
  explicit ObjTextBuffer(const std::string& text)
  {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// Reads each material library through the file service; a library that cannot be read stops the
// load, since a model whose materials silently became defaults would be drawn wrong.
class ObjMaterialLibraryReader : public tinyobj::MaterialReader
{
public:
  explicit ObjMaterialLibraryReader(std::string basePath) : basePath(std::move(basePath)) {}

  bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                  std::map<std::string, int>* materialMap, std::string* warning, std::string* error) override
  {
    const std::string path = basePath + name;
    FileUtils* files = FileUtils::shared();
    const std::string text = files != nullptr ? files->getStringFromFile(path) : std::string();
    if (text.empty())
    {
      missing = true;
      if (error != nullptr)
      {
        *error += "WARN: Material file [ " + path + " ] not found. Created a default material.";
      }
      return false;
    }
    ObjTextBuffer buffer(text);
    std::istream stream(&buffer);
    tinyobj::LoadMtl(materialMap, materials, &stream, warning, error);
    return true;
  }

  bool missing = false;

private:
  std::string basePath;
};

std::string objFolderOf(const std::string& path, bool backslashToo)
{
  const std::size_t slash = backslashToo ? path.find_last_of("/\\") : path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// One vertex per distinct (position, normal, texture coordinate) triple of a shape, so that a
// shape's vertices can be addressed by 16-bit indices as the mesh records need.
struct ObjShapeVertices
{
  std::vector<float> floats;
  std::vector<std::uint16_t> faceVertexIndices;
};

struct ObjVertexKey
{
  int position;
  int normal;
  int texCoord;
  bool operator==(const ObjVertexKey&) const = default;
};

std::uint64_t objVertexKeyHash(const ObjVertexKey& key)
{
  std::uint64_t h = static_cast<std::uint32_t>(key.position);
  h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(key.normal);
  h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(key.texCoord);
  return h ^ (h >> 29);
}

// The vertices already made for a shape, in an open-addressed table: at most 65,536 of them, so a
// table of twice that many slots (or fewer for a small shape) never fills, and no lookup allocates.
class ObjVertexTable
{
public:
  explicit ObjVertexTable(std::size_t faceVertices)
  {
    std::size_t slots = 16;
    while (slots < 2 * std::min<std::size_t>(faceVertices, 65536))
    {
      slots *= 2;
    }
    keys.resize(slots);
    values.assign(slots, kEmpty);
  }

  // The vertex index stored for the key, or kEmpty with `slot` where it would go.
  std::uint32_t find(const ObjVertexKey& key, std::size_t& slot) const
  {
    const std::size_t mask = keys.size() - 1;
    for (slot = static_cast<std::size_t>(objVertexKeyHash(key)) & mask; values[slot] != kEmpty;
         slot = (slot + 1) & mask)
    {
      if (keys[slot] == key)
      {
        return values[slot];
      }
    }
    return kEmpty;
  }

  void insert(std::size_t slot, const ObjVertexKey& key, std::uint32_t value)
  {
    keys[slot] = key;
    values[slot] = value;
  }

  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

private:
  std::vector<ObjVertexKey> keys;
  std::vector<std::uint32_t> values;
};

bool objBuildShape(const tinyobj::attrib_t& attrib, const tinyobj::mesh_t& mesh, bool withNormals,
                   bool withTexCoords, ObjShapeVertices& out)
{
  ObjVertexTable seen(mesh.indices.size());
  std::uint32_t count = 0;
  out.faceVertexIndices.reserve(mesh.indices.size());
  for (const tinyobj::index_t& index : mesh.indices)
  {
    const ObjVertexKey key{index.vertex_index, withNormals ? index.normal_index : -1,
                           withTexCoords ? index.texcoord_index : -1};
    std::size_t slot = 0;
    std::uint32_t vertex = seen.find(key, slot);
    if (vertex == ObjVertexTable::kEmpty)
    {
      if (count >= 65536)
      {
        return false;
      }
      vertex = count++;
      seen.insert(slot, key, vertex);
      auto copy = [&out](const std::vector<float>& source, int item, std::size_t width)
      {
        const std::size_t first = item >= 0 ? static_cast<std::size_t>(item) * width : source.size();
        for (std::size_t c = 0; c < width; ++c)
        {
          out.floats.push_back(first + width <= source.size() ? source[first + c] : 0.0f);
        }
      };
      copy(attrib.vertices, index.vertex_index, 3);
      if (withNormals)
      {
        copy(attrib.normals, index.normal_index, 3);
      }
      if (withTexCoords)
      {
        copy(attrib.texcoords, index.texcoord_index, 2);
      }
    }
    out.faceVertexIndices.push_back(static_cast<std::uint16_t>(vertex));
  }
  return true;
}

// The first face corner that names a position, normal or texture coordinate the file does not
// define, as "position 9 of 4" (OBJ numbering); empty when every corner is defined. A corner
// without a normal or texture coordinate (-1) is allowed: faces may leave them out.
std::string objMissingReference(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes)
{
  const auto count = [](const std::vector<float>& values, std::size_t width)
  { return static_cast<long long>(values.size() / width); };
  const long long positions = count(attrib.vertices, 3);
  const long long normals = count(attrib.normals, 3);
  const long long texCoords = count(attrib.texcoords, 2);
  for (const tinyobj::shape_t& shape : shapes)
  {
    for (const tinyobj::index_t& index : shape.mesh.indices)
    {
      struct Reference
      {
        const char* what;
        long long index;
        long long defined;
        bool optional;
      };
      const Reference references[] = {{"position", index.vertex_index, positions, false},
                                      {"normal", index.normal_index, normals, true},
                                      {"texture coordinate", index.texcoord_index, texCoords, true}};
      for (const Reference& r : references)
      {
        if ((r.optional && r.index == -1) || (r.index >= 0 && r.index < r.defined))
        {
          continue;
        }
        return "face of shape '" + shape.name + "' names " + r.what + " " + std::to_string(r.index + 1) +
               " of " + std::to_string(r.defined);
      }
    }
  }
  return std::string();
}

} // namespace

bool Bundle3D::importObj(MeshSourceDatas& meshes, MaterialSourceDatas& materials, NodeDatas& nodes,
                         const std::string& fullPath, const char* materialBasePath)
{
  meshes.clear();
  materials.clear();
  nodes.clear();
  FileUtils* files = FileUtils::shared();
  const std::string text = files != nullptr ? files->getStringFromFile(fullPath) : std::string();
  if (text.empty())
  {
    engineutil::logDataRefusal("Cannot open file [%s]", fullPath.c_str());
    return false;
  }
  ObjMaterialLibraryReader libraryReader(materialBasePath != nullptr ? std::string(materialBasePath)
                                                                     : objFolderOf(fullPath, true));
  ObjTextBuffer buffer(text);
  std::istream stream(&buffer);
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> objMaterials;
  std::string warning;
  std::string error;
  const bool parsed =
      tinyobj::LoadObj(&attrib, &shapes, &objMaterials, &warning, &error, &stream, &libraryReader);
  if (!parsed || libraryReader.missing || !error.empty())
  {
    engineutil::logDataRefusal("OBJ model %s refused: %s", fullPath.c_str(), error.c_str());
    return false;
  }
  // Faces naming vertices that do not exist would be drawn (or emit particles) at the origin; the
  // parser drops a quad with such a corner and says so only in its warnings.
  std::string missing = objMissingReference(attrib, shapes);
  if (missing.empty() && warning.find("invalid vertex index") != std::string::npos)
  {
    missing = "a face names a position the file does not define";
  }
  if (!missing.empty())
  {
    engineutil::logDataRefusal("OBJ model %s refused: %s", fullPath.c_str(), missing.c_str());
    return false;
  }

  const std::string textureFolder = objFolderOf(fullPath, false);
  for (std::size_t i = 0; i < objMaterials.size(); ++i)
  {
    MaterialSourceData material;
    material.id = std::to_string(i + 1);
    const std::string& diffuse = objMaterials[i].diffuse_texname;
    material.textures.push_back({std::string(), diffuse.empty() ? std::string() : textureFolder + diffuse,
                                 static_cast<std::int32_t>(TextureUsage::DIFFUSE), WRAP_MODE_CLAMP_TO_EDGE,
                                 WRAP_MODE_CLAMP_TO_EDGE});
    objMaterials[i].name = material.id;
    materials.materials.push_back(std::move(material));
  }

  int partCounter = 0;
  for (const tinyobj::shape_t& shape : shapes)
  {
    bool withNormals = false;
    bool withTexCoords = false;
    for (const tinyobj::index_t& index : shape.mesh.indices)
    {
      withNormals = withNormals || index.normal_index >= 0;
      withTexCoords = withTexCoords || index.texcoord_index >= 0;
    }
    ObjShapeVertices vertices;
    if (!objBuildShape(attrib, shape.mesh, withNormals, withTexCoords, vertices))
    {
      meshes.clear();
      materials.clear();
      nodes.clear();
      engineutil::logDataRefusal("OBJ model %s refused: shape %s has more than 65536 vertices",
                                 fullPath.c_str(), shape.name.c_str());
      return false;
    }
    auto mesh = std::make_unique<MeshSourceData>();
    if (!shape.mesh.indices.empty())
    {
      mesh->vertexAttribs.push_back({static_cast<std::int32_t>(backend::VertexFormat::Float3),
                                     static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_POSITION)});
    }
    if (withNormals)
    {
      mesh->vertexAttribs.push_back({static_cast<std::int32_t>(backend::VertexFormat::Float3),
                                     static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_NORMAL)});
    }
    if (withTexCoords)
    {
      mesh->vertexAttribs.push_back({static_cast<std::int32_t>(backend::VertexFormat::Float2),
                                     static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_TEX_COORD)});
    }
    mesh->vertexFloats = std::move(vertices.floats);

    std::map<int, std::vector<std::uint16_t>> byMaterial;
    const std::size_t faceCount =
        std::min(shape.mesh.material_ids.size(), vertices.faceVertexIndices.size() / 3);
    // Faces come in runs of one material, so the list of the run before is looked up only once.
    std::vector<std::uint16_t>* list = nullptr;
    int listMaterial = 0;
    for (std::size_t f = 0; f < faceCount; ++f)
    {
      if (list == nullptr || shape.mesh.material_ids[f] != listMaterial)
      {
        listMaterial = shape.mesh.material_ids[f];
        list = &byMaterial[listMaterial];
      }
      list->insert(list->end(), vertices.faceVertexIndices.begin() + static_cast<std::ptrdiff_t>(3 * f),
                   vertices.faceVertexIndices.begin() + static_cast<std::ptrdiff_t>(3 * f + 3));
    }

    auto node = std::make_unique<NodeData>();
    node->id = shape.name;
    const std::int32_t stride = mesh->readStride();
    for (auto& [materialIndex, indices] : byMaterial)
    {
      mesh->partBoxes.push_back(mesh->computePartBox(stride, indices));
      mesh->partIndices.push_back(std::move(indices));
      mesh->partIds.push_back(std::to_string(++partCounter));
      auto model = std::make_unique<ModelData>();
      model->meshPartId = mesh->partIds.back();
      const bool known = materialIndex >= 0 && static_cast<std::size_t>(materialIndex) < objMaterials.size();
      model->materialId = known ? objMaterials[static_cast<std::size_t>(materialIndex)].name : std::string();
      node->models.push_back(std::move(model));
    }
    nodes.nodes.push_back(std::move(node));
    meshes.meshes.push_back(std::move(mesh));
  }
  return true;
}

} // namespace engine
