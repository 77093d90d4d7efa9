/*
 * Moves file and sky-box references from source elements into records, and from records into
 * engine objects. On the source side, readSkyBoxFaceElement fills the slot of a matching child and
 * writeSkyBoxFaces then turns the six slots into resource records. On the loading side,
 * hasAllSkyBoxFaces and makeSkyBoxFromRecords take the faces in the same order, so a slot index
 * means the same face throughout.
 */
#include "engine/editor/ContentFileRecords.h"

#include "engine/editor/CsdValues.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/scene/Camera.h"

#include <tinyxml2.h>

#include <cstring>

namespace editor
{

namespace
{
// The position of a name is the index of its face in SkyBoxSources, so reordering the names
// changes which slot an element fills.
const char* const skyBoxFaceNames[6] = {"LeftImage", "RightImage",   "UpImage",
                                        "DownImage", "ForwardImage", "BackImage"};
} // namespace

std::string pathOfResource(const CsbResource* resource)
{
  return resource != nullptr && resource->path() != nullptr ? resource->path()->str() : std::string();
}

bool namesOwnFile(const CsbResource* resource)
{
  return resource == nullptr || resource->resource_type() == 0;
}

SourceFileData readSourceFileData(const tinyxml2::XMLElement* element)
{
  SourceFileData data;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (std::strcmp(child->Name(), "FileData") != 0)
    {
      continue;
    }
    if (const char* path = child->Attribute("Path"))
    {
      data.path = path;
    }
    if (const char* plist = child->Attribute("Plist"))
    {
      data.plist = plist;
    }
  }
  return data;
}

bool readSkyBoxFaceElement(const tinyxml2::XMLElement* child, SkyBoxSources& faces,
                           flatbuffers::FlatBufferBuilder* builder)
{
  for (std::size_t i = 0; i < faces.size(); ++i)
  {
    if (std::strcmp(child->Name(), skyBoxFaceNames[i]) != 0)
    {
      continue;
    }
    SkyBoxFaceSource& face = faces[i];
    face.path = csd::attributeText(child, "Path");
    face.plist = csd::attributeText(child, "Plist");
    face.type = LayoutSourceConverter::resourceTypeFromWord(child->Attribute("Type"));
    // Type 1 is a frame of a sheet. The sheet's name is handed on as a string already written into
    // the builder, so this must run while no table is open.
    if (face.type == 1)
    {
      if (LayoutSourceConverter* converter = LayoutSourceConverter::singleton())
      {
        converter->appendSpriteSheet(builder->CreateString(face.plist));
      }
    }
    return true;
  }
  return false;
}

std::array<flatbuffers::Offset<CsbResource>, 6> writeSkyBoxFaces(flatbuffers::FlatBufferBuilder& builder,
                                                                 const SkyBoxSources& faces)
{
  std::array<flatbuffers::Offset<CsbResource>, 6> out;
  for (std::size_t i = 0; i < faces.size(); ++i)
  {
    // FlatBuffers allows no string to be created inside an open table, so both come before the
    // resource. A face absent from the source still gets a record, with empty texts and type 0.
    auto path = builder.CreateString(faces[i].path);
    auto plist = builder.CreateString(faces[i].plist);
    out[i] = CreateCsbResource(builder, path, plist, faces[i].type);
  }
  return out;
}

bool hasAllSkyBoxFaces(const SkyBoxRecords& faces)
{
  for (const CsbResource* face : faces)
  {
    if (face == nullptr)
    {
      return false;
    }
  }
  return true;
}

engine::CameraBackgroundSkyBoxBrush* makeSkyBoxFromRecords(const SkyBoxRecords& faces, bool* allExist)
{
  *allExist = false;
  engine::TextureCube::Paths paths;
  for (std::size_t i = 0; i < faces.size(); ++i)
  {
    paths[i] = pathOfResource(faces[i]);
    if (!engine::FileUtils::shared()->isFileExist(paths[i]))
    {
      return nullptr;
    }
  }
  *allExist = true;
  return engine::CameraBackgroundBrush::makeSkyboxBrush(paths);
}

} // namespace editor
