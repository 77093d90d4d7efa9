/*
 * Builds and applies records that refer to another layout file, storing the common node table, the
 * nested file's name and an action speed. Applying passes only the common table to NodeReader; the
 * file name and speed stay in the record for whoever loads the nested layout.
 */
#include "engine/editor/ProjectNodeReader.h"

#include "engine/editor/CsdValues.h"
#include "engine/editor/NodeReader.h"

#include "engine/editor/LayoutFile_generated.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace editor
{

flatbuffers::Offset<flatbuffers::Table>
ProjectNodeReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                   flatbuffers::FlatBufferBuilder* builder)
{
  const auto nodeOptions =
      flatbuffers::Offset<CsbWidgetProperties>(NodeReader::singleton()->buildCsbOptions(element, builder).o);
  // An element without InnerActionSpeed is stored with speed 1.
  float speed = 1.0f;
  if (const char* text = element->Attribute("InnerActionSpeed"))
  {
    speed = csd::readFloat(text);
  }
  std::string fileName;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (std::strcmp(child->Name(), "FileData") != 0)
    {
      continue;
    }
    for (const tinyxml2::XMLAttribute* attribute = child->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
      if (std::strcmp(attribute->Name(), "Path") == 0)
      {
        const std::string path = attribute->Value();
        // Replaces everything from the last dot on, so "ui/Menu.csd" becomes "ui/Menu.csb".
        // Without a dot, rfind gives npos, substr keeps the whole text, and "Menu" becomes
        // "Menu.csb".
        fileName = path.substr(0, path.rfind('.')) + ".csb";
      }
    }
  }
  // Written even when no FileData path was found, so the name slot then holds an empty string.
  const auto name = builder->CreateString(fileName);
  return flatbuffers::Offset<flatbuffers::Table>(
      CreateCsbProjectNodeOptions(*builder, nodeOptions, name, speed).o);
}

void ProjectNodeReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* options)
{
  const auto* table = reinterpret_cast<const CsbProjectNodeOptions*>(options);
  if (node == nullptr || table == nullptr)
  {
    return;
  }
  NodeReader::singleton()->applyCsbOptions(
      node, reinterpret_cast<const flatbuffers::Table*>(table->node_options()));
}

engine::Node* ProjectNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table*)
{
  return nullptr;
}

bool ProjectNodeReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                         const flatbuffers::Table* options) const
{
  // The null test guards the member call that follows it.
  return options != nullptr && reinterpret_cast<const CsbProjectNodeOptions*>(options)->Verify(verifier);
}

} // namespace editor
