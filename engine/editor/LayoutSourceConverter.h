// Turns the editor's XML source form of a layout into the binary form: the node tree through the
// node readers, each writing its own option record, and the document around it with the sprite
// sheets that the readers report.
#pragma once

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

namespace editor
{

flatbuffers::Offset<CsbNode>
makeCsbNode(flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<flatbuffers::String> className,
            flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<CsbNode>>> children,
            flatbuffers::Offset<CsbNodeOptions> options,
            flatbuffers::Offset<flatbuffers::String> customClassName);
// An offset of 0 leaves the option record out.
flatbuffers::Offset<CsbNodeOptions> makeCsbNodeOptions(flatbuffers::FlatBufferBuilder& builder,
                                                       flatbuffers::Offset<flatbuffers::Table> options);

class LayoutSourceConverter
{
public:
  // Nodes nested deeper than this in a source are refused; the loader keeps the same limit.
  static constexpr int maxNodeDepth = 32;

  // The shared converter, made on first use; null when allocation fails.
  static LayoutSourceConverter* singleton();

  // "Normal" and "Default" name a file of its own (0); any other word a sprite-sheet frame (1).
  static int resourceTypeFromWord(const char* word);
  static std::string modernClassName(const std::string& className);

  // Registers the reader names with the class factory, as the constructor does.
  static void registerReaders();

  LayoutSourceConverter();

  void assignBuilder(flatbuffers::FlatBufferBuilder* value) { builder = value; }
  flatbuffers::FlatBufferBuilder* readBuilder() const { return builder; }
  // A sprite sheet's name, written into the builder; order and duplicates are kept.
  void appendSpriteSheet(flatbuffers::Offset<flatbuffers::String> name) { spriteSheets.push_back(name); }
  const std::vector<flatbuffers::Offset<flatbuffers::String>>& readSpriteSheets() const
  {
    return spriteSheets;
  }
  void clearSpriteSheets() { spriteSheets.clear(); }

  // The node's record and its subtree's, written into the converter's builder.
  flatbuffers::Offset<CsbNode> buildNodeTree(const tinyxml2::XMLElement* element, const std::string& ctype);
  // True when the last top-level build met nodes nested deeper than the limit (they were left out).
  bool wasTooDeep() const { return tooDeep; }

  // The whole binary document of a source text; false, with a log line naming the source, when the
  // text is not a layout source.
  bool convertDocument(const std::string& sourceText, const std::string& sourceName,
                       std::vector<std::uint8_t>* out);
  // The same for a source file; a path that is not a readable file is refused with a log line.
  bool convertFile(const std::string& sourcePath, std::vector<std::uint8_t>* out);

private:
  flatbuffers::Offset<CsbNode> buildNodeTreeAt(const tinyxml2::XMLElement* element, const std::string& ctype,
                                               int depth);

  std::vector<flatbuffers::Offset<flatbuffers::String>> spriteSheets;
  flatbuffers::FlatBufferBuilder* builder = nullptr;
  bool tooDeep = false;
  // The depth of the node being built; 0 outside a build.
  int buildDepth = 0;
};

} // namespace editor
