/*
 * Converts an XML layout source into a FlatBuffers layout document. convertFile reads the bytes,
 * and convertDocument parses them, finds the root node element and lets buildNodeTree write the
 * nodes recursively, with a reader per class supplying the options. The builder, the sprite sheet
 * list, the current depth and the too-deep flag are members shared during a conversion, because
 * readers can call back into buildNodeTree while a node is being built. The output is filled after
 * the whole tree has passed the depth check.
 */
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/LayoutLoader.h"

#include "engine/editor/AnimationSourceConverter.h"
#include "engine/editor/BoneNodeReader.h"
#include "engine/editor/ComAudioReader.h"
#include "engine/editor/ContentNodeReaders.h"
#include "engine/editor/NodeReader.h"
#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ProjectNodeReader.h"
#include "engine/editor/SingleNodeReader.h"
#include "engine/editor/SkeletonNodeReader.h"
#include "engine/editor/SpriteReader.h"
#include "engine/editor/widgetreaders/ButtonReader.h"
#include "engine/editor/widgetreaders/CheckBoxReader.h"
#include "engine/editor/widgetreaders/ImageViewReader.h"
#include "engine/editor/widgetreaders/LayoutReader.h"
#include "engine/editor/widgetreaders/ListViewReader.h"
#include "engine/editor/widgetreaders/LoadingBarReader.h"
#include "engine/editor/widgetreaders/PageViewReader.h"
#include "engine/editor/widgetreaders/ScrollViewReader.h"
#include "engine/editor/widgetreaders/SliderReader.h"
#include "engine/editor/widgetreaders/TabControlReader.h"
#include "engine/editor/widgetreaders/TextAtlasReader.h"
#include "engine/editor/widgetreaders/TextBMFontReader.h"
#include "engine/editor/widgetreaders/TextFieldReader.h"
#include "engine/editor/widgetreaders/TextReader.h"
#include "engine/editor/widgetreaders/WidgetReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/memory/Ref.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

namespace editor
{

namespace
{
// Pairs of an older class name and its current one, searched by modernClassName.
const char* const legacyClassNames[][2] = {{"Panel", "Layout"},         {"TextArea", "Text"},
                                           {"TextButton", "Button"},    {"Label", "Text"},
                                           {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"}};

// Cuts the type name at the suffix: in "ButtonObjectData" it starts at index 6, which leaves
// "Button". A name without the suffix is used whole.
std::string classNameOfCtype(const std::string& ctype)
{
  const std::size_t at = ctype.find("ObjectData");
  return at == std::string::npos ? ctype : ctype.substr(0, at);
}

// The node element of a source document: GameFile / Content / Content / ObjectData.
const tinyxml2::XMLElement* rootObjectData(const tinyxml2::XMLDocument& document)
{
  const tinyxml2::XMLElement* element = document.FirstChildElement("GameFile");
  for (const char* name : {"Content", "Content", "ObjectData"})
  {
    // The check at the top of the loop covers a missing element from the step before; a missing
    // last element is returned as null by the line after the loop.
    if (element == nullptr)
    {
      return nullptr;
    }
    element = element->FirstChildElement(name);
  }
  return element;
}
} // namespace

flatbuffers::Offset<CsbNode>
makeCsbNode(flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<flatbuffers::String> className,
            flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<CsbNode>>> children,
            flatbuffers::Offset<CsbNodeOptions> options,
            flatbuffers::Offset<flatbuffers::String> customClassName)
{
  return CreateCsbNode(builder, className, children, options, customClassName);
}

// Readers return options of different table types as an untyped offset. Its number is wrapped
// again as the type the schema expects, without a check, so it must come from a table written with
// this same builder.
flatbuffers::Offset<CsbNodeOptions> makeCsbNodeOptions(flatbuffers::FlatBufferBuilder& builder,
                                                       flatbuffers::Offset<flatbuffers::Table> options)
{
  return CreateCsbNodeOptions(builder, flatbuffers::Offset<CsbOptionRecord>(options.o));
}

// Made on the first call. Allocation without exceptions means the pointer is null if memory runs
// out.
LayoutSourceConverter* LayoutSourceConverter::singleton()
{
  static LayoutSourceConverter* shared = new (std::nothrow) LayoutSourceConverter();
  return shared;
}

// The comparison is exact: null, "Normal" and "Default" give 0, and other words give 1, "normal"
// in lower case included.
int LayoutSourceConverter::resourceTypeFromWord(const char* word)
{
  if (word == nullptr)
  {
    return 0;
  }
  return std::strcmp(word, "Normal") == 0 || std::strcmp(word, "Default") == 0 ? 0 : 1;
}

int NodeReaderProtocol::resourceTypeFromWord(const char* word)
{
  return LayoutSourceConverter::resourceTypeFromWord(word);
}

// Whole names are compared, so "Label" does not match the "LabelAtlas" entry. Names not in the
// table come back unchanged.
std::string LayoutSourceConverter::modernClassName(const std::string& className)
{
  for (const auto& pair : legacyClassNames)
  {
    if (className == pair[0])
    {
      return pair[1];
    }
  }
  return className;
}

LayoutSourceConverter::LayoutSourceConverter()
{
  registerReaders();
}

void LayoutSourceConverter::registerReaders()
{
  // The loader's registry: a source converts with the same readers a layout loads with, also in a
  // program that never makes the loader (the class factory keeps a name's first registration).
  engine::LayoutLoader::registerReaders();
}

flatbuffers::Offset<CsbNode> LayoutSourceConverter::buildNodeTree(const tinyxml2::XMLElement* element,
                                                                  const std::string& ctype)
{
  // A reader whose record carries a node tree (a tab's container) asks for it in the middle of a
  // build: that tree continues below the node being built, under the same depth limit.
  if (buildDepth > 0)
  {
    return buildNodeTreeAt(element, ctype, buildDepth + 1);
  }
  // The flag is cleared just at the start of a fresh tree, so an earlier refusal does not carry
  // over, while a nested tree cannot erase an overflow already found.
  tooDeep = false;
  return buildNodeTreeAt(element, ctype, 1);
}

flatbuffers::Offset<CsbNode> LayoutSourceConverter::buildNodeTreeAt(const tinyxml2::XMLElement* element,
                                                                    const std::string& ctype, int depth)
{
  const std::string className = classNameOfCtype(ctype);
  const int outerDepth = buildDepth;
  // The depth is stored before the reader runs, since a reader may call buildNodeTree: from a node
  // at depth 5 its tree starts at 6.
  buildDepth = depth;

  flatbuffers::Offset<CsbNodeOptions> options;
  NodeReaderProtocol* reader = nullptr;
  // These two classes do not follow the rule of class name plus "Reader", so their readers are
  // taken directly.
  if (className == "ProjectNode")
  {
    reader = ProjectNodeReader::singleton();
  }
  else if (className == "SimpleAudio")
  {
    reader = ComAudioReader::singleton();
  }
  else
  {
    reader = dynamic_cast<NodeReaderProtocol*>(
        engine::ObjectFactory::shared()->createByClassName(modernClassName(className) + "Reader"));
  }
  // With no reader the options offset stays null, and the node is still written with its name and
  // children.
  if (reader != nullptr)
  {
    options = makeCsbNodeOptions(*builder, reader->buildCsbOptions(element, builder));
  }

  // FlatBuffers does not allow one table to be started inside another, so children are finished
  // first and their offsets collected here. The strings and the child vector below are likewise
  // created before the node's table.
  std::vector<flatbuffers::Offset<CsbNode>> children;
  const tinyxml2::XMLElement* list = element->FirstChildElement("Children");
  // An empty child list at the deepest level adds no level.
  if (list != nullptr && list->FirstChildElement() != nullptr)
  {
    // A node at the limit that still has children is written without them, and the flag makes
    // convertDocument refuse the whole source.
    if (depth >= maxNodeDepth)
    {
      tooDeep = true;
    }
    else
    {
      for (const tinyxml2::XMLElement* child = list->FirstChildElement(); child != nullptr;
           child = child->NextSiblingElement())
      {
        const char* childCtype = child->Attribute("ctype");
        children.push_back(
            buildNodeTreeAt(child, childCtype != nullptr ? childCtype : "NodeObjectData", depth + 1));
      }
    }
  }

  // Restoring the caller's depth gives siblings the right level and brings the value back to 0
  // after the root, which the next conversion relies on.
  buildDepth = outerDepth;
  const char* custom = element->Attribute("CustomClassName");
  // The name is stored without its suffix but not modernised: "PanelObjectData" is written as
  // "Panel", although the "LayoutReader" built its options.
  auto classText = builder->CreateString(className);
  auto childList = builder->CreateVector(children);
  auto customText = builder->CreateString(custom != nullptr ? custom : "");
  return makeCsbNode(*builder, classText, childList, options, customText);
}

bool LayoutSourceConverter::convertFile(const std::string& sourcePath, std::vector<std::uint8_t>* out)
{
  // Read without streams: a folder or an unreadable file is refused with a line, never thrown at the
  // caller.
  std::error_code error;
  if (!std::filesystem::is_regular_file(sourcePath, error))
  {
    engine::printLog("LayoutSourceConverter: '%s' is not a file; refused", sourcePath.c_str());
    return false;
  }
  std::FILE* file = std::fopen(sourcePath.c_str(), "rb");
  if (file == nullptr)
  {
    engine::printLog("LayoutSourceConverter: cannot read '%s'", sourcePath.c_str());
    return false;
  }
  std::string source;
  char chunk[65536];
  std::size_t got = 0;
  // A short read does not end the loop, a read of nothing does: 150000 bytes may arrive as 65536,
  // 65536 and 18928. End of file and a read error look the same here, so ferror is asked
  // afterwards, while the file is still open.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
  {
    source.append(chunk, got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
  {
    engine::printLog("LayoutSourceConverter: cannot read '%s'", sourcePath.c_str());
    return false;
  }
  return convertDocument(source, sourcePath, out);
}

// On failure the output vector is left untouched; on success its former content is replaced.
bool LayoutSourceConverter::convertDocument(const std::string& sourceText, const std::string& sourceName,
                                            std::vector<std::uint8_t>* out)
{
  tinyxml2::XMLDocument document;
  if (document.Parse(sourceText.data(), sourceText.size()) != tinyxml2::XML_SUCCESS)
  {
    engine::printLog("LayoutSourceConverter: '%s' is not XML: %s", sourceName.c_str(), document.ErrorStr());
    return false;
  }
  const tinyxml2::XMLElement* root = rootObjectData(document);
  if (root == nullptr)
  {
    engine::printLog("LayoutSourceConverter: '%s' has no GameFile/Content/Content/ObjectData element",
                     sourceName.c_str());
    return false;
  }

  flatbuffers::FlatBufferBuilder documentBuilder;
  // The member points at a local builder during the build, so the former pointer must be put back
  // before this method returns, or it would dangle.
  flatbuffers::FlatBufferBuilder* previous = builder;
  builder = &documentBuilder;
  spriteSheets.clear();
  const char* ctype = root->Attribute("ctype");
  auto tree = buildNodeTree(root, ctype != nullptr ? ctype : "NodeObjectData");
  // The sheet list becomes a vector after the tree is built, so that names gathered during the
  // build are included.
  auto sheets = documentBuilder.CreateVector(spriteSheets);
  spriteSheets.clear();
  builder = previous;
  if (tooDeep)
  {
    engine::printLog("LayoutSourceConverter: '%s' nests nodes deeper than %d levels; refused",
                     sourceName.c_str(), maxNodeDepth);
    return false;
  }
  // The animation is read from the inner Content element, the parent of the root node. That parent
  // is an element, because rootObjectData reached the root through it.
  const CsbAnimationOffsets animation = buildCsbAnimation(root->Parent()->ToElement(), documentBuilder);
  documentBuilder.Finish(
      CreateCsbDocument(documentBuilder, sheets, tree, animation.action, animation.ranges));
  // The bytes are copied because the buffer belongs to the local builder and ends with it.
  out->assign(documentBuilder.GetBufferPointer(),
              documentBuilder.GetBufferPointer() + documentBuilder.GetSize());
  return true;
}

} // namespace editor
