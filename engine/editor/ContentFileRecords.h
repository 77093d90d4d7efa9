// What the readers of content nodes share: the file record of a node that shows another file, and
// the six faces of a sky box, on the source side and on the loading side.
#pragma once

#include "engine/editor/LayoutFile_generated.h"

#include <array>
#include <string>

namespace tinyxml2
{
class XMLElement;
}

namespace engine
{
class CameraBackgroundSkyBoxBrush;
}

namespace editor
{

// The record's path, empty when the record or its path is absent.
std::string pathOfResource(const CsbResource* resource);
// True when the record names a file of its own: an absent record or type 0.
bool namesOwnFile(const CsbResource* resource);

// The path and sheet file of the first-level "FileData" children of a node element; a later child
// overrides an earlier one and the "Type" word is read past.
struct SourceFileData
{
  std::string path;
  std::string plist;
};
SourceFileData readSourceFileData(const tinyxml2::XMLElement* element);

// The six sky-box faces in the order left, right, up, down, forward, back.
struct SkyBoxFaceSource
{
  std::string path;
  std::string plist;
  int type = 0;
};
using SkyBoxSources = std::array<SkyBoxFaceSource, 6>;
using SkyBoxRecords = std::array<const CsbResource*, 6>;

// Reads a child element when it is one of the six face elements; a face whose resource is a sheet
// frame reports its sheet to the converter. False for any other element.
bool readSkyBoxFaceElement(const tinyxml2::XMLElement* child, SkyBoxSources& faces,
                           flatbuffers::FlatBufferBuilder* builder);
std::array<flatbuffers::Offset<CsbResource>, 6> writeSkyBoxFaces(flatbuffers::FlatBufferBuilder& builder,
                                                                 const SkyBoxSources& faces);
// True when every face record is present: a record with its sky box on must carry all six.
bool hasAllSkyBoxFaces(const SkyBoxRecords& faces);
// The sky box of the six face files when all of them exist (asked in order, stopping at the first
// missing one); *allExist says whether they did. The brush is owed to the release pool, and is null
// when a face is missing or the brush cannot be made.
engine::CameraBackgroundSkyBoxBrush* makeSkyBoxFromRecords(const SkyBoxRecords& faces, bool* allExist);

} // namespace editor
