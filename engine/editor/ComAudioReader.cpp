#include "engine/editor/ComAudioReader.h"

#include "engine/editor/ComAudio.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/NodeReader.h"

#include "engine/editor/LayoutFile_generated.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace editor
{

flatbuffers::Offset<flatbuffers::Table>
ComAudioReader::buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  const auto nodeOptions =
      flatbuffers::Offset<CsbWidgetProperties>(NodeReader::singleton()->buildCsbOptions(element, builder).o);
  bool loop = false;
  std::int32_t volume = 0;
  std::string name;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    if (std::strcmp(attribute->Name(), "Loop") == 0)
    {
      loop = csd::readSwitch(attribute->Value());
    }
    else if (std::strcmp(attribute->Name(), "Volume") == 0)
    {
      // The whole-number part, kept within the 32-bit field.
      const float value = csd::readFloat(attribute->Value());
      volume = value >= 2147483647.0f || value <= -2147483648.0f || value != value
                   ? 0
                   : static_cast<std::int32_t>(value);
    }
    else if (std::strcmp(attribute->Name(), "Name") == 0)
    {
      name = attribute->Value();
    }
  }
  std::string path;
  std::string plist;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement("FileData"); child != nullptr;
       child = child->NextSiblingElement("FileData"))
  {
    for (const tinyxml2::XMLAttribute* attribute = child->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
      if (std::strcmp(attribute->Name(), "Path") == 0)
      {
        path = attribute->Value();
      }
      else if (std::strcmp(attribute->Name(), "Plist") == 0)
      {
        plist = attribute->Value();
      }
    }
  }
  const auto nameText = builder->CreateString(name);
  const auto pathText = builder->CreateString(path);
  const auto plistText = builder->CreateString(plist);
  const auto resource = CreateCsbResource(*builder, pathText, plistText, 0);
  return flatbuffers::Offset<flatbuffers::Table>(
      CreateCsbComAudioOptions(*builder, nodeOptions, nameText, false, loop, volume, resource).o);
}

void ComAudioReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* options)
{
  const auto* table = reinterpret_cast<const CsbComAudioOptions*>(options);
  if (node == nullptr || table == nullptr)
  {
    return;
  }
  NodeReader::singleton()->applyCsbOptions(
      node, reinterpret_cast<const flatbuffers::Table*>(table->node_options()));
}

engine::Node* ComAudioReader::createNodeWithFlatBuffers(const flatbuffers::Table*)
{
  return nullptr;
}

bool ComAudioReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                      const flatbuffers::Table* options) const
{
  return options != nullptr && reinterpret_cast<const CsbComAudioOptions*>(options)->Verify(verifier);
}

ComAudio* ComAudioReader::makeComponentFromCsb(const CsbComAudioOptions* options)
{
  if (options == nullptr)
  {
    return nullptr;
  }
  ComAudio* component = ComAudio::make();
  if (component == nullptr)
  {
    return nullptr;
  }
  const CsbResource* sound = options->file_name_data();
  if (sound != nullptr && sound->resource_type() == 0 && sound->path() != nullptr)
  {
    component->assignFilePath(sound->path()->str());
  }
  component->assignLoop(options->loop());
  component->assignName(options->name() != nullptr ? options->name()->str() : std::string());
  return component;
}

} // namespace editor
