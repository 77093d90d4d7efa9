/*
 * Opens a model file in its JSON form (.c3t) or binary form (.c3b) and hands its meshes,
 * materials, nodes, skin and animations out as plain data. openFile must succeed first: it picks
 * the form by extension, and the form's opener stores the version and either the parsed document
 * or the section table. Each read method empties its output and then uses the form and version to
 * choose the routine that understands that layout. The name tables at the end translate texts from
 * the file into engine codes. Refusals are logged with the path of the file being opened.
 */
#include "engine/models3d/Bundle3D.h"
#include "engine/foundation/LoadBudget.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/models3d/Bundle3DJson.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace engine
{

using bundle3ddetail::JsonState;

Bundle3D::Bundle3D() : json(std::make_unique<JsonState>())
{
}

Bundle3D::~Bundle3D()
{
  clear();
}

Bundle3D* Bundle3D::make()
{
  return new (std::nothrow) Bundle3D();
}

void Bundle3D::destroy(Bundle3D* loader)
{
  delete loader;
}

void Bundle3D::clear()
{
  // Both forms are forgotten together: the parsed document points into the text, so it must not
  // outlive it, and a cleared loader must not claim its old path is still open.
  binaryData.freeBytes();
  reader.attach(nullptr, 0);
  sections.clear();
  sectionCount = 0;
  json->document.SetNull();
  json->text.clear();
  loadedPath.clear();
}

// Always returns false, so a caller can log and fail in one return statement. The message is cut
// to 511 characters. The path comes from loadedPath, which is why both openers set it before their
// first check.
bool Bundle3D::refuse(const char* format, ...) const
{
  char message[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof(message), format, arguments);
  va_end(arguments);
  engineutil::logDataRefusal("Model file %s: %s", loadedPath.c_str(), message);
  return false;
}

bool Bundle3D::isVersion(std::initializer_list<const char*> versions) const
{
  for (const char* candidate : versions)
  {
    if (version == candidate)
    {
      return true;
    }
  }
  return false;
}

// An empty name stays empty, so a missing texture does not turn into the path of the model's
// directory.
std::string Bundle3D::texturePath(const std::string& name) const
{
  return name.empty() ? std::string() : modelDirectory + name;
}

bool Bundle3D::openFile(const std::string& path)
{
  if (path.empty())
  {
    return false;
  }
  // A failed open clears loadedPath, so a match means this file's content is still held and need
  // not be read again.
  if (path == loadedPath)
  {
    return true;
  }
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
  {
    loadedPath.clear();
    return false;
  }
  // The directory keeps its slash, so texturePath can simply append: "models/hero.c3b" gives
  // "models/". A path without a slash gives an empty directory.
  const std::size_t slash = path.rfind('/');
  modelDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string extension = files->readLowerExtension(path);
  bool opened = false;
  if (extension == ".c3t")
  {
    binary = false;
    opened = openJsonForm(path);
  }
  else if (extension == ".c3b")
  {
    binary = true;
    opened = openBinaryForm(path);
  }
  // Any other extension also ends here. Either way the previously opened file is gone too, and the
  // loader holds nothing.
  if (!opened)
  {
    clear();
    return false;
  }
  loadedPath = path;
  return true;
}

bool Bundle3D::openJsonForm(const std::string& path)
{
  clear();
  loadedPath = path; // names the file in refusal lines; openFile settles the final value
  json->text = FileUtils::shared()->getStringFromFile(path);
  // Iterative parsing: a deeply nested file cannot exhaust the stack.
  json->document.ParseInsitu<rapidjson::kParseIterativeFlag>(json->text.data());
  if (json->document.HasParseError())
  {
    return refuse("not a JSON document (error %d at offset %zu)",
                  static_cast<int>(json->document.GetParseError()), json->document.GetErrorOffset());
  }
  const bundle3ddetail::JsonValue* versionValue = bundle3ddetail::jsonMember(json->document, "version");
  // An array in place of the version text is treated as version 1.2, which sends the later reads
  // to the routines for that layout.
  if (versionValue != nullptr && versionValue->IsArray())
  {
    version = "1.2";
  }
  else if (versionValue != nullptr && versionValue->IsString())
  {
    version.assign(versionValue->GetString(), versionValue->GetStringLength());
  }
  else
  {
    return refuse("no \"version\" text or array at the top level");
  }
  return true;
}

// The header is read strictly in sequence: four magic bytes, two version bytes, the section count,
// then one reference per section. Each step leaves the reader where the next begins.
bool Bundle3D::openBinaryForm(const std::string& path)
{
  clear();
  loadedPath = path;
  binaryData = FileUtils::shared()->getDataFromFile(path);
  if (binaryData.isEmpty())
  {
    return refuse("empty or unreadable");
  }
  reader.attach(binaryData.readBytes(), binaryData.readLength());
  unsigned char magic[4];
  if (reader.readItems(magic, 1, 4) != 4 || magic[0] != 'C' || magic[1] != '3' || magic[2] != 'B' ||
      magic[3] != 0)
  {
    return refuse("no C3B magic");
  }
  unsigned char versionBytes[2];
  if (reader.readItems(versionBytes, 1, 2) != 2)
  {
    return refuse("header ends before the version");
  }
  char versionText[16];
  // The two bytes become the same kind of text the JSON form carries, so 0 and 2 give "0.2" and
  // both forms share the version comparisons.
  std::snprintf(versionText, sizeof(versionText), "%d.%d", versionBytes[0], versionBytes[1]);
  version = versionText;
  if (!reader.readValue(sectionCount))
  {
    return refuse("header ends before the section count");
  }
  // A reference takes at least 12 bytes: a count larger than that allows is a lie.
  if (!reader.canHold(sectionCount, 12))
  {
    return refuse("section count %u exceeds the file", sectionCount);
  }
  sections.assign(sectionCount, SectionRef());
  for (SectionRef& section : sections)
  {
    // The short-circuit order is also the order of the fields in the file: id, type, offset.
    // Swapping the reads would misread every reference.
    if (!reader.readTextChecked(section.id) || section.id.empty() || !reader.readValue(section.sectionType) ||
        !reader.readValue(section.offset))
    {
      return refuse("unreadable or unnamed section reference");
    }
  }
  return true;
}

// Takes the first section of that type with that id, or the first of the type when the id is
// empty, and leaves the reader at its start. Null means either no match, which is not logged, or
// an offset outside the file, which is. The result points into the section table and lasts until
// the loader is cleared.
const Bundle3D::SectionRef* Bundle3D::seekToSection(std::uint32_t sectionType, const std::string& id)
{
  for (const SectionRef& section : sections)
  {
    if (section.sectionType == sectionType && (id.empty() || section.id == id))
    {
      if (!reader.seekTo(section.offset, 0))
      {
        refuse("section %s lies outside the file", section.id.c_str());
        return nullptr;
      }
      return &section;
    }
  }
  return nullptr;
}

// Version 0.2 exists in both forms, so the form has to be settled before the version. Versions not
// listed go to the current layout's routine.
bool Bundle3D::readMeshes(MeshSourceDatas& meshes)
{
  meshes.clear();
  if (binary)
  {
    return isVersion({"0.1", "0.2"}) ? readMeshesBinaryLegacy(meshes) : readMeshesBinary(meshes);
  }
  return isVersion({"1.2", "0.2"}) ? readMeshesJsonLegacy(meshes) : readMeshesJson(meshes);
}

bool Bundle3D::readMaterials(MaterialSourceDatas& materials)
{
  materials.clear();
  if (binary)
  {
    if (version == "0.1")
    {
      return readMaterialsBinarySingle(materials);
    }
    return version == "0.2" ? readMaterialsBinaryList(materials) : readMaterialsBinary(materials);
  }
  if (version == "1.2")
  {
    return readMaterialsJsonBase(materials);
  }
  return version == "0.2" ? readMaterialsJsonList(materials) : readMaterialsJson(materials);
}

bool Bundle3D::readNodes(NodeDatas& nodes)
{
  // For these versions the node list is derived from the skin, whichever form the file has.
  if (isVersion({"0.1", "0.2", "1.2"}))
  {
    return readNodesFromSkin(nodes);
  }
  return binary ? readNodesBinary(nodes) : readNodesJson(nodes);
}

// The id is ignored. The load scope is a named local so that it lasts until the skin has been
// read.
bool Bundle3D::readSkin(const std::string&, SkinSourceData& skin)
{
  skin.reset();
  LoadScope load;
  return binary ? readSkinBinary(skin) : readSkinJson(skin);
}

bool Bundle3D::readAnimation(const std::string& id, AnimationSourceData& animation)
{
  animation.reset();
  return binary ? readAnimationBinary(id, animation) : readAnimationJson(id, animation);
}

// Signed and unsigned names share a format: "GL_FLOAT" with 3 components gives Float3, and both
// byte types with 4 give UByte4. Unknown names and unsupported counts fall back to Int, so an Int
// result does not prove that the file asked for one.
std::int32_t Bundle3D::formatForGlType(const std::string& typeName, std::int32_t componentCount)
{
  using backend::VertexFormat;
  auto code = [](VertexFormat format) { return static_cast<std::int32_t>(format); };
  if (typeName == "GL_BYTE" || typeName == "GL_UNSIGNED_BYTE")
  {
    return code(componentCount == 4 ? VertexFormat::UByte4 : VertexFormat::Int);
  }
  if (typeName == "GL_SHORT" || typeName == "GL_UNSIGNED_SHORT")
  {
    if (componentCount == 2)
    {
      return code(VertexFormat::UShort2);
    }
    return code(componentCount == 4 ? VertexFormat::UShort4 : VertexFormat::Int);
  }
  if (typeName == "GL_INT" || typeName == "GL_UNSIGNED_INT")
  {
    static constexpr VertexFormat ints[] = {VertexFormat::Int, VertexFormat::Int2, VertexFormat::Int3,
                                            VertexFormat::Int4};
    // The range test guards the table index, which is the count less one: 3 components pick entry
    // 2, Int3.
    return code(componentCount >= 1 && componentCount <= 4 ? ints[componentCount - 1] : VertexFormat::Int);
  }
  if (typeName == "GL_FLOAT")
  {
    static constexpr VertexFormat floats[] = {VertexFormat::Float, VertexFormat::Float2, VertexFormat::Float3,
                                              VertexFormat::Float4};
    return code(componentCount >= 1 && componentCount <= 4 ? floats[componentCount - 1] : VertexFormat::Int);
  }
  return code(VertexFormat::Int);
}

// The position in the table is the returned code, so its order must not change:
// "VERTEX_ATTRIB_NORMAL" gives 6. Unknown names give -1, as 0 already means position.
std::int32_t Bundle3D::kindForAttribName(const std::string& name)
{
  static const char* const names[] = {
      "VERTEX_ATTRIB_POSITION",   "VERTEX_ATTRIB_COLOR",        "VERTEX_ATTRIB_TEX_COORD",
      "VERTEX_ATTRIB_TEX_COORD1", "VERTEX_ATTRIB_TEX_COORD2",   "VERTEX_ATTRIB_TEX_COORD3",
      "VERTEX_ATTRIB_NORMAL",     "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX",
      "VERTEX_ATTRIB_TANGENT",    "VERTEX_ATTRIB_BINORMAL"};
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(names)); ++i)
  {
    if (name == names[i])
    {
      return i;
    }
  }
  return -1;
}

// Codes start at 1 so that 0 can mean an unknown name: "NONE" gives 1 and "DIFFUSE" gives 2.
// Inserting a name would shift all codes after it.
std::int32_t Bundle3D::usageForName(const std::string& name)
{
  static const char* const names[] = {"NONE",      "DIFFUSE", "EMISSIVE", "AMBIENT",      "SPECULAR",
                                      "SHININESS", "NORMAL",  "BUMP",     "TRANSPARENCY", "REFLECTION"};
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(names)); ++i)
  {
    if (name == names[i])
    {
      return i + 1;
    }
  }
  return 0;
}

// Only the exact text "CLAMP" clamps; any other name, an empty one included, repeats.
std::int32_t Bundle3D::wrapModeForName(const std::string& name)
{
  return name == "CLAMP" ? WRAP_MODE_CLAMP_TO_EDGE : WRAP_MODE_REPEAT;
}

} // namespace engine
