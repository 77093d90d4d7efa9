// The animation half of the source-form conversion: the "Animation" and "AnimationList" elements
// beside a document's node tree become the action and range tables of the binary layout file.
#pragma once

#include "engine/editor/LayoutFile_generated.h"

namespace tinyxml2
{
class XMLElement;
}

namespace editor
{

struct CsbAnimationOffsets
{
  flatbuffers::Offset<CsbAction> action;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<CsbAnimationInfo>>> ranges;
};

// Reads the children of the document's content element; absent elements give null offsets.
CsbAnimationOffsets buildCsbAnimation(const tinyxml2::XMLElement* content,
                                      flatbuffers::FlatBufferBuilder& builder);

} // namespace editor
