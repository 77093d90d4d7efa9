// The mesh and material sections of both model forms, in every content version.
#include "engine/models3d/Bundle3D.h"
#include "engine/models3d/Bundle3DJson.h"

namespace engine
{

using bundle3ddetail::JsonValue;

namespace
{

// Usage codes of the oldest binary meshes; -1 for a code they do not define.
std::int32_t meshLegacyKindForUsage(std::uint32_t usage)
{
  // Code 1 has no case of its own and gives -1, as does any code above 5. The -1 is stored as the
  // attribute's kind; it does not stop the load.
  switch (usage)
  {
  case 0:
    return static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_POSITION);
  case 2:
    return static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_TEX_COORD);
  case 3:
    return static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_NORMAL);
  case 4:
    return static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_BLEND_WEIGHT);
  case 5:
    return static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_BLEND_INDEX);
  default:
    return -1;
  }
}

// Adds the box of the part whose indices were appended last, which keeps partBoxes entry for entry
// with partIndices. Call it right after pushing those indices and once the attributes and vertex
// floats are in the mesh, because the box is computed from all three; back() on an empty
// partIndices would be undefined.
void meshAppendComputedBox(MeshSourceData& mesh)
{
  mesh.partBoxes.push_back(mesh.computePartBox(mesh.readStride(), mesh.partIndices.back()));
}

// Each attribute object gives a format from "type" and "size" and a kind from "attribute".
bool meshJsonAttributes(const JsonValue& attributes, MeshSourceData& mesh)
{
  for (const JsonValue& attribute : attributes.GetArray())
  {
    std::string type;
    std::string name;
    // The one member that must be present, and as an integer. A missing "type" or "attribute"
    // passes as empty text and goes to the name tables. An entry that is not an object has no
    // "size", so the same test refuses it.
    const JsonValue* size = bundle3ddetail::jsonMember(attribute, "size");
    if (size == nullptr || !size->IsInt() || !bundle3ddetail::jsonOptionalString(attribute, "type", type) ||
        !bundle3ddetail::jsonOptionalString(attribute, "attribute", name))
    {
      return false;
    }
    mesh.vertexAttribs.push_back(
        {Bundle3D::formatForGlType(type, size->GetInt()), Bundle3D::kindForAttribName(name)});
  }
  mesh.vertexAttribCount = static_cast<std::int32_t>(mesh.vertexAttribs.size());
  return true;
}

// Stops at the first entry that is not a number and leaves the earlier ones in out; the callers
// then drop the whole mesh. Whole numbers pass as well as fractions, since both count as numbers
// to the parser.
bool meshJsonFloats(const JsonValue& array, std::vector<float>& out)
{
  out.reserve(array.Size());
  for (const JsonValue& number : array.GetArray())
  {
    if (!number.IsNumber())
    {
      return false;
    }
    out.push_back(static_cast<float>(number.GetDouble()));
  }
  return true;
}

// Each index keeps its low 16 bits.
bool meshJsonIndices(const JsonValue& array, std::vector<std::uint16_t>& out)
{
  out.reserve(array.Size());
  for (const JsonValue& value : array.GetArray())
  {
    std::int64_t index = 0;
    // Only numbers written as integers pass: 3 is accepted, while 3.0 is parsed as a double and
    // refused.
    if (!bundle3ddetail::jsonInteger(value, index))
    {
      return false;
    }
    // For example, 65537 is stored as 1 and -1 as 65535.
    out.push_back(static_cast<std::uint16_t>(index));
  }
  return true;
}

} // namespace

// Builds exactly one mesh with one part from the first mesh section. Each read moves the shared
// reader, so the fields must be taken in file order: attributes, float count and floats, index
// count and indices. The part gets no entry in partIds. The mesh joins the record only when it is
// complete, so a failure leaves meshes as it was.
bool Bundle3D::readMeshesBinaryLegacy(MeshSourceDatas& meshes)
{
  if (seekToSection(Meshes, std::string()) == nullptr)
  {
    return refuse("no mesh section");
  }
  auto mesh = std::make_unique<MeshSourceData>();
  std::uint32_t attributeCount = 0;
  // Each attribute is two 32-bit numbers, hence 8 bytes. Testing a count against the bytes left,
  // here and before each resize below, keeps a damaged count from asking for far more memory than
  // the file could fill.
  if (!reader.readValue(attributeCount) || attributeCount == 0 || !reader.canHold(attributeCount, 8))
  {
    return refuse("mesh without a readable attribute list");
  }
  for (std::uint32_t i = 0; i < attributeCount; ++i)
  {
    std::uint32_t usage = 0;
    std::uint32_t size = 0;
    if (!reader.readValue(usage) || !reader.readValue(size))
    {
      return refuse("mesh attribute cut short");
    }
    // This form stores no type name, so each attribute is taken as floats with size as its
    // component count: usage 0 with size 3 becomes a position of three floats.
    mesh->vertexAttribs.push_back(
        {formatForGlType("GL_FLOAT", static_cast<std::int32_t>(size)), meshLegacyKindForUsage(usage)});
  }
  std::uint32_t floatCount = 0;
  if (!reader.readValue(floatCount) || floatCount == 0 || !reader.canHold(floatCount, sizeof(float)))
  {
    return refuse("mesh vertex count missing, zero or beyond the file");
  }
  // Counts floats, not vertices: 100 vertices with a position and a normal of three floats each
  // give 600.
  mesh->vertexFloatCount = static_cast<std::int32_t>(floatCount);
  mesh->vertexFloats.resize(floatCount);
  reader.readItems(mesh->vertexFloats.data(), sizeof(float), floatCount);
  std::uint32_t indexCount = 0;
  // Zero is accepted here, unlike for attributes and floats; the mesh then has one part with an
  // empty index list.
  if (!reader.readValue(indexCount) || !reader.canHold(indexCount, sizeof(std::uint16_t)))
  {
    return refuse("mesh index count missing or beyond the file");
  }
  std::vector<std::uint16_t> indices(indexCount);
  reader.readItems(indices.data(), sizeof(std::uint16_t), indexCount);
  mesh->partIndices.push_back(std::move(indices));
  meshAppendComputedBox(*mesh);
  meshes.meshes.push_back(std::move(mesh));
  return true;
}

// Reads all meshes of the first mesh section or none: when one fails, the record is cleared, which
// also drops anything it held before the call.
bool Bundle3D::readMeshesBinary(MeshSourceDatas& meshes)
{
  if (seekToSection(Meshes, std::string()) == nullptr)
  {
    return refuse("no mesh section");
  }
  std::uint32_t meshCount = 0;
  // The smallest mesh: attribute count, one attribute, vertex count, one float, part count.
  if (!reader.readValue(meshCount) || !reader.canHold(meshCount, 32))
  {
    return refuse("mesh count missing or beyond the file");
  }
  for (std::uint32_t i = 0; i < meshCount; ++i)
  {
    auto mesh = std::make_unique<MeshSourceData>();
    if (!readMeshBinary(*mesh))
    {
      meshes.clear();
      return false;
    }
    meshes.meshes.push_back(std::move(mesh));
  }
  return true;
}

// Fills one mesh from the reader's current position and leaves the reader at the start of the
// next, so every stored field must be consumed even when its value is not needed. On false the
// mesh is half filled and the caller discards it.
bool Bundle3D::readMeshBinary(MeshSourceData& mesh)
{
  std::uint32_t attributeCount = 0;
  // The 12 bytes are the 32-bit size and two names, each taking at least its 4-byte length.
  if (!reader.readValue(attributeCount) || attributeCount == 0 || !reader.canHold(attributeCount, 12))
  {
    return refuse("mesh without a readable attribute list");
  }
  mesh.vertexAttribCount = static_cast<std::int32_t>(attributeCount);
  for (std::uint32_t i = 0; i < attributeCount; ++i)
  {
    std::uint32_t size = 0;
    std::string type;
    std::string name;
    if (!reader.readValue(size) || !reader.readTextChecked(type) || !reader.readTextChecked(name))
    {
      return refuse("mesh attribute cut short");
    }
    mesh.vertexAttribs.push_back(
        {formatForGlType(type, static_cast<std::int32_t>(size)), kindForAttribName(name)});
  }
  std::uint32_t floatCount = 0;
  if (!reader.readValue(floatCount) || floatCount == 0 || !reader.canHold(floatCount, sizeof(float)))
  {
    return refuse("mesh vertex count missing, zero or beyond the file");
  }
  mesh.vertexFloatCount = static_cast<std::int32_t>(floatCount);
  mesh.vertexFloats.resize(floatCount);
  reader.readItems(mesh.vertexFloats.data(), sizeof(float), floatCount);
  std::uint32_t partCount = 0;
  // A part count that cannot be read is taken as one part; the size check and the part reads below
  // then decide whether the mesh stands. A part needs at least 8 bytes, for its id and its index
  // count.
  if (!reader.readValue(partCount))
  {
    partCount = 1;
  }
  if (!reader.canHold(partCount, 8))
  {
    return refuse("mesh part count beyond the file");
  }
  // In these versions no box follows a part's indices, so it is computed. In the others six floats
  // follow. Choosing wrongly would leave the reader 24 bytes off at the next part.
  const bool computedBoxes = isVersion({"0.3", "0.4", "0.5"});
  for (std::uint32_t i = 0; i < partCount; ++i)
  {
    std::string id;
    std::uint32_t indexCount = 0;
    if (!reader.readTextChecked(id) || !reader.readValue(indexCount) ||
        !reader.canHold(indexCount, sizeof(std::uint16_t)))
    {
      return refuse("mesh part cut short");
    }
    // Ids, indices and boxes each gain one entry per part, so one index addresses the same part in
    // all three lists.
    mesh.partIds.push_back(id);
    std::vector<std::uint16_t> indices(indexCount);
    reader.readItems(indices.data(), sizeof(std::uint16_t), indexCount);
    mesh.partIndices.push_back(std::move(indices));
    mesh.partCount = static_cast<std::int32_t>(mesh.partIndices.size());
    if (computedBoxes)
    {
      meshAppendComputedBox(mesh);
      continue;
    }
    float corners[6];
    // No canHold comes before this read, so the number of items read is what reveals a short file.
    if (reader.readItems(corners, sizeof(float), 6) != 6)
    {
      return refuse("mesh part box cut short");
    }
    mesh.partBoxes.emplace_back(Vector3F(corners[0], corners[1], corners[2]),
                                Vector3F(corners[3], corners[4], corners[5]));
  }
  return true;
}

// Takes only the first entry of "mesh" and, within it, the first entry of "body", and gives one
// mesh with one part. As in the binary counterpart, the part has no id and its box is computed.
bool Bundle3D::readMeshesJsonLegacy(MeshSourceDatas& meshes)
{
  const JsonValue* meshArray = bundle3ddetail::jsonMember(json->document, "mesh");
  if (meshArray == nullptr || !meshArray->IsArray() || meshArray->Empty())
  {
    return refuse("no \"mesh\" array");
  }
  // The Empty() test above must come first, because indexing an empty array is out of range for
  // the parser.
  const JsonValue& object = (*meshArray)[0];
  const JsonValue* attributes = bundle3ddetail::jsonMember(object, "attributes");
  const JsonValue* body = bundle3ddetail::jsonMember(object, "body");
  if (attributes == nullptr || !attributes->IsArray() || body == nullptr || !body->IsArray() || body->Empty())
  {
    return refuse("mesh without \"attributes\" or \"body\"");
  }
  auto mesh = std::make_unique<MeshSourceData>();
  const JsonValue& content = (*body)[0];
  const JsonValue* vertexSize = bundle3ddetail::jsonMember(content, "vertexsize");
  const JsonValue* vertices = bundle3ddetail::jsonMember(content, "vertices");
  const JsonValue* indices = bundle3ddetail::jsonMember(content, "indices");
  // The lists are sized by the arrays that are there, not by the counts the file claims.
  if (!meshJsonAttributes(*attributes, *mesh) || vertexSize == nullptr || !vertexSize->IsInt() ||
      vertices == nullptr || !vertices->IsArray() || indices == nullptr || !indices->IsArray() ||
      !meshJsonFloats(*vertices, mesh->vertexFloats))
  {
    return refuse("mesh body of the wrong shape");
  }
  mesh->vertexFloatCount = vertexSize->GetInt();
  std::vector<std::uint16_t> indexList;
  if (!meshJsonIndices(*indices, indexList))
  {
    return refuse("mesh indices are not integers");
  }
  mesh->partIndices.push_back(std::move(indexList));
  meshAppendComputedBox(*mesh);
  meshes.meshes.push_back(std::move(mesh));
  return true;
}

bool Bundle3D::readMeshesJson(MeshSourceDatas& meshes)
{
  const JsonValue* meshArray = bundle3ddetail::jsonMember(json->document, "meshes");
  // A file without "meshes" is valid and adds nothing, whereas a "meshes" member of another type
  // is refused.
  if (meshArray == nullptr)
  {
    return true;
  }
  if (!meshArray->IsArray())
  {
    return refuse("\"meshes\" is not an array");
  }
  for (const JsonValue& object : meshArray->GetArray())
  {
    auto mesh = std::make_unique<MeshSourceData>();
    // The look-ups below can only turn ok to false, so a single test after them covers all three.
    // Starting from IsObject() matters: on a value that is not an object they would report the
    // members as merely absent.
    bool ok = object.IsObject();
    const JsonValue* attributes = bundle3ddetail::jsonOptionalArray(object, "attributes", ok);
    const JsonValue* vertices = bundle3ddetail::jsonOptionalArray(object, "vertices", ok);
    const JsonValue* parts = bundle3ddetail::jsonOptionalArray(object, "parts", ok);
    if (!ok || (attributes != nullptr && !meshJsonAttributes(*attributes, *mesh)) ||
        (vertices != nullptr && !meshJsonFloats(*vertices, mesh->vertexFloats)))
    {
      meshes.clear();
      return refuse("mesh of the wrong shape");
    }
    // Taken from the list itself, so a mesh without "vertices" gets 0.
    mesh->vertexFloatCount = static_cast<std::int32_t>(mesh->vertexFloats.size());
    for (const JsonValue& part :
         parts != nullptr ? parts->GetArray() : bundle3ddetail::jsonEmptyArray().GetArray())
    {
      std::string id;
      bool partOk = bundle3ddetail::jsonOptionalString(part, "id", id);
      const JsonValue* indices = bundle3ddetail::jsonOptionalArray(part, "indices", partOk);
      const JsonValue* box = bundle3ddetail::jsonMember(part, "aabb");
      std::vector<std::uint16_t> indexList;
      if (!partOk || (indices != nullptr && !meshJsonIndices(*indices, indexList)))
      {
        meshes.clear();
        return refuse("mesh part of the wrong shape");
      }
      mesh->partIds.push_back(id);
      mesh->partIndices.push_back(std::move(indexList));
      mesh->partCount = static_cast<std::int32_t>(mesh->partIndices.size());
      float corners[6];
      // The stored box is optional: when "aabb" is missing or is not exactly six numbers, the box
      // is computed from the part's vertices instead of refusing the mesh.
      if (box != nullptr && bundle3ddetail::jsonFloats(*box, corners, 6))
      {
        mesh->partBoxes.emplace_back(Vector3F(corners[0], corners[1], corners[2]),
                                     Vector3F(corners[3], corners[4], corners[5]));
      }
      else
      {
        meshAppendComputedBox(*mesh);
      }
    }
    meshes.meshes.push_back(std::move(mesh));
  }
  return true;
}

// Turns the section's single texture name into one material without an id, holding one diffuse
// texture that repeats in both directions.
bool Bundle3D::readMaterialsBinarySingle(MaterialSourceDatas& materials)
{
  if (seekToSection(Materials, std::string()) == nullptr)
  {
    return refuse("no material section");
  }
  std::string name;
  if (!reader.readTextChecked(name) || name.empty())
  {
    return refuse("material without a texture name");
  }
  MaterialSourceData material;
  material.textures.push_back({std::string(), texturePath(name),
                               static_cast<std::int32_t>(TextureUsage::DIFFUSE), WRAP_MODE_REPEAT,
                               WRAP_MODE_REPEAT});
  materials.materials.push_back(std::move(material));
  return true;
}

// Makes a separate material from each texture name, all of them diffuse and repeating.
bool Bundle3D::readMaterialsBinaryList(MaterialSourceDatas& materials)
{
  if (seekToSection(Materials, std::string()) == nullptr)
  {
    return refuse("no material section");
  }
  std::uint32_t count = 0;
  if (!reader.readValue(count))
  {
    count = 1;
  }
  if (!reader.canHold(count, 4))
  {
    return refuse("material count beyond the file");
  }
  for (std::uint32_t i = 0; i < count; ++i)
  {
    std::string name;
    if (!reader.readTextChecked(name))
    {
      return refuse("material name cut short");
    }
    if (name.empty())
    {
      // An empty name ends the list early without an error, and the materials before it are kept:
      // with a count of 3 and the names "a", "" and "b", only the material for "a" is added.
      break;
    }
    MaterialSourceData material;
    material.textures.push_back({std::string(), texturePath(name),
                                 static_cast<std::int32_t>(TextureUsage::DIFFUSE), WRAP_MODE_REPEAT,
                                 WRAP_MODE_REPEAT});
    materials.materials.push_back(std::move(material));
  }
  return true;
}

bool Bundle3D::readMaterialsBinary(MaterialSourceDatas& materials)
{
  if (seekToSection(Materials, std::string()) == nullptr)
  {
    return refuse("no material section");
  }
  std::uint32_t count = 0;
  // An unreadable count stands for one material, which must still pass the size check below.
  if (!reader.readValue(count))
  {
    count = 1;
  }
  // The smallest material: id, 14 floats and a texture count.
  if (!reader.canHold(count, 64))
  {
    return refuse("material count beyond the file");
  }
  for (std::uint32_t i = 0; i < count; ++i)
  {
    MaterialSourceData material;
    // Values the records have no place for. They are read only to move the reader to the next
    // field: 14 floats per material, then 4 per texture in the same buffer.
    float unused[14];
    std::uint32_t textureCount = 0;
    if (!reader.readTextChecked(material.id) || reader.readItems(unused, sizeof(float), 14) != 14)
    {
      return refuse("material cut short");
    }
    if (!reader.readValue(textureCount))
    {
      textureCount = 1;
    }
    // The smallest texture: two names, four floats and three names.
    if (!reader.canHold(textureCount, 36))
    {
      return refuse("texture count beyond the file");
    }
    for (std::uint32_t t = 0; t < textureCount; ++t)
    {
      TextureSourceData texture;
      std::string name;
      std::string usage;
      std::string wrapU;
      std::string wrapV;
      // The reads run in file order and stop at the first that fails. A texture must have both an
      // id and a file name, while the usage and wrap names may be empty and are left to the name
      // tables.
      if (!reader.readTextChecked(texture.id) || texture.id.empty() || !reader.readTextChecked(name) ||
          name.empty() || reader.readItems(unused, sizeof(float), 4) != 4 || !reader.readTextChecked(usage) ||
          !reader.readTextChecked(wrapU) || !reader.readTextChecked(wrapV))
      {
        return refuse("texture of material %s cut short or unnamed", material.id.c_str());
      }
      texture.filename = texturePath(name);
      texture.type = usageForName(usage);
      texture.wrapModeU = wrapModeForName(wrapU);
      texture.wrapModeV = wrapModeForName(wrapV);
      material.textures.push_back(std::move(texture));
    }
    materials.materials.push_back(std::move(material));
  }
  return true;
}

// Follows the first "material" entry to the first entry of its "base" array and makes one material
// from that "filename". An empty "material" array or an absent "base" succeeds without adding a
// material; an empty "base" array is refused.
bool Bundle3D::readMaterialsJsonBase(MaterialSourceDatas& materials)
{
  const JsonValue* list = bundle3ddetail::jsonMember(json->document, "material");
  if (list == nullptr || !list->IsArray())
  {
    return refuse("no \"material\" array");
  }
  if (list->Empty())
  {
    return true;
  }
  const JsonValue* base = bundle3ddetail::jsonMember((*list)[0], "base");
  if (base == nullptr)
  {
    return true;
  }
  std::string name;
  if (!base->IsArray() || base->Empty() || !bundle3ddetail::jsonOptionalString((*base)[0], "filename", name))
  {
    return refuse("material \"base\" of the wrong shape");
  }
  MaterialSourceData material;
  material.textures.push_back({std::string(), texturePath(name),
                               static_cast<std::int32_t>(TextureUsage::DIFFUSE), WRAP_MODE_REPEAT,
                               WRAP_MODE_REPEAT});
  materials.materials.push_back(std::move(material));
  return true;
}

bool Bundle3D::readMaterialsJsonList(MaterialSourceDatas& materials)
{
  const JsonValue* list = bundle3ddetail::jsonMember(json->document, "material");
  if (list == nullptr || !list->IsArray())
  {
    return refuse("no \"material\" array");
  }
  // One material gathers the textures of all elements, so three elements give one material with
  // three textures, and an empty array still adds a material without textures.
  MaterialSourceData material;
  for (const JsonValue& element : list->GetArray())
  {
    std::string name;
    if (!bundle3ddetail::jsonOptionalString(element, "textures", name))
    {
      return refuse("material \"textures\" is not text");
    }
    material.textures.push_back({std::string(), texturePath(name),
                                 static_cast<std::int32_t>(TextureUsage::DIFFUSE), WRAP_MODE_REPEAT,
                                 WRAP_MODE_REPEAT});
  }
  materials.materials.push_back(std::move(material));
  return true;
}

bool Bundle3D::readMaterialsJson(MaterialSourceDatas& materials)
{
  const JsonValue* list = bundle3ddetail::jsonMember(json->document, "materials");
  if (list == nullptr || !list->IsArray())
  {
    return refuse("no \"materials\" array");
  }
  for (const JsonValue& object : list->GetArray())
  {
    MaterialSourceData material;
    // As with meshes, ok collects the result of both look-ups. An absent "id" gives an empty id,
    // and absent "textures" give a material without textures.
    bool ok = bundle3ddetail::jsonOptionalString(object, "id", material.id);
    const JsonValue* textures = bundle3ddetail::jsonOptionalArray(object, "textures", ok);
    if (!ok)
    {
      return refuse("material of the wrong shape");
    }
    for (const JsonValue& entry :
         textures != nullptr ? textures->GetArray() : bundle3ddetail::jsonEmptyArray().GetArray())
    {
      TextureSourceData texture;
      std::string name;
      std::string usage;
      std::string wrapU;
      std::string wrapV;
      if (!bundle3ddetail::jsonOptionalString(entry, "filename", name) ||
          !bundle3ddetail::jsonOptionalString(entry, "type", usage) ||
          !bundle3ddetail::jsonOptionalString(entry, "wrapModeU", wrapU) ||
          !bundle3ddetail::jsonOptionalString(entry, "wrapModeV", wrapV))
      {
        return refuse("texture of material %s of the wrong shape", material.id.c_str());
      }
      texture.filename = texturePath(name);
      texture.type = usageForName(usage);
      texture.wrapModeU = wrapModeForName(wrapU);
      texture.wrapModeV = wrapModeForName(wrapV);
      material.textures.push_back(std::move(texture));
    }
    materials.materials.push_back(std::move(material));
  }
  return true;
}

} // namespace engine
