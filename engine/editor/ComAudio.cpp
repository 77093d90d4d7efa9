#include "engine/editor/ComAudio.h"

#include "engine/device/audio/SimpleAudioEngine.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/EditorComponentData.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"

#include <new>

namespace editor
{

namespace
{
engine::Ref* makeAudioForFactory()
{
  return ComAudio::make();
}
const engine::ObjectFactory::TypeEntry comAudioEntry("ComAudio", &makeAudioForFactory);

struct AudioFields
{
  std::string className;
  std::string name;
  std::string path;
  bool loop = false;
};

bool readJsonFields(const rapidjson::Value& json, AudioFields* fields)
{
  const JsonFieldReader& reader = *JsonFieldReader::singleton();
  const char* className = reader.textField(json, "classname", nullptr);
  if (className == nullptr)
  {
    return false;
  }
  fields->className = className;
  const char* name = reader.textField(json, "name", nullptr);
  fields->name = name != nullptr ? name : "";
  const rapidjson::Value& file = reader.memberValue(json, "fileData");
  if (file.IsNull())
  {
    return false;
  }
  const char* path = reader.textField(file, "path", nullptr);
  if (path == nullptr || reader.intField(file, "resourceType", -1) != 0)
  {
    return false;
  }
  fields->path = path;
  fields->loop = reader.intField(json, "loop", 0) != 0;
  return true;
}

// Children by position: 1 class name, 2 name, 4 the file object (0 path, 2 resource type), 5 loop.
// A record with fewer children than those positions gives nothing.
bool readBinaryFields(const BinaryJsonDocument& document, const BinaryJsonNode& node, AudioFields* fields)
{
  const BinaryJsonNode* children = node.childNodes(document);
  if (children == nullptr || node.childCount(document) < 6)
  {
    return false;
  }
  const BinaryJsonNode& file = children[4];
  const BinaryJsonNode* fileChildren = file.childNodes(document);
  if (fileChildren == nullptr || file.childCount(document) < 3)
  {
    return false;
  }
  if (csd::readInteger(fileChildren[2].valueText(document)) != 0)
  {
    return false;
  }
  fields->className = children[1].valueText(document);
  fields->name = children[2].valueText(document);
  fields->path = fileChildren[0].valueText(document);
  fields->loop = csd::readInteger(children[5].valueText(document)) != 0;
  return true;
}
} // namespace

ComAudio* ComAudio::make()
{
  auto* audio = new (std::nothrow) ComAudio();
  if (audio == nullptr)
  {
    return nullptr;
  }
  if (!audio->prepare())
  {
    audio->dropReference();
    return nullptr;
  }
  audio->deferRelease();
  return audio;
}

ComAudio::ComAudio()
{
  assignName(defaultName);
}

bool ComAudio::readFromData(void* data)
{
  const auto* record = static_cast<const EditorComponentData*>(data);
  if (record == nullptr)
  {
    return false;
  }
  AudioFields fields;
  const bool fromJson = record->json != nullptr && !record->json->IsNull();
  if (fromJson)
  {
    if (!readJsonFields(*record->json, &fields))
    {
      return false;
    }
  }
  else if (record->node != nullptr && record->document != nullptr)
  {
    if (!readBinaryFields(*record->document, *record->node, &fields))
    {
      return false;
    }
  }
  else
  {
    return false;
  }

  assignName(!fields.name.empty() ? fields.name : fields.className);
  if (fields.path.empty())
  {
    return !fromJson;
  }
  const std::string fullPath = engine::FileUtils::shared()->resolveFullPath(fields.path);
  legacyaudio::SimpleAudioEngine* audio = legacyaudio::SimpleAudioEngine::shared();
  if (fields.className == "EngineBackgroundAudio")
  {
    audio->preloadMusic(fullPath.c_str());
    filePath = fullPath;
    loop = fields.loop;
    audio->playMusic(fullPath.c_str(), loop);
    return true;
  }
  if (fields.className == defaultName)
  {
    audio->preloadSound(fullPath.c_str());
    filePath = fullPath;
    loop = false;
    return true;
  }
  return !fromJson;
}

void ComAudio::ownerLeftStage()
{
  stopAllSound();
}

void ComAudio::detachingFromOwner()
{
  stopAllSound();
}

void ComAudio::stopAllSound()
{
  legacyaudio::SimpleAudioEngine* audio = legacyaudio::SimpleAudioEngine::shared();
  audio->stopMusic(true);
  audio->stopAllSounds();
}

void ComAudio::startPlaying()
{
  effectId = legacyaudio::SimpleAudioEngine::shared()->playSound(filePath.c_str(), loop, 1.0f, 0.0f, 1.0f);
}

void ComAudio::stopPlaying()
{
  legacyaudio::SimpleAudioEngine::shared()->stopSound(effectId);
}

} // namespace editor
