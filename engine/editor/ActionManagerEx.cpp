#include "engine/editor/ActionManagerEx.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/foundation/TextParsing.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/Scheduler.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace editor
{

namespace
{
bool animationKeyIs(const BinaryJsonDocument& document, const BinaryJsonNode& node, const char* key)
{
  const char* text = node.keyText(document);
  return text != nullptr && std::strcmp(text, key) == 0;
}

std::string animationKeyOf(const std::string& fileName)
{
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}
} // namespace

ActionObject* ActionObject::make()
{
  auto* object = new (std::nothrow) ActionObject();
  if (object != nullptr)
  {
    object->deferRelease();
  }
  return object;
}

ActionObject::ActionObject()
{
  if (engine::Director* director = engine::Director::readExisting())
  {
    scheduler = director->readScheduler();
    if (scheduler != nullptr)
      scheduler->addReference();
  }
}

ActionObject::~ActionObject()
{
  if (scheduler != nullptr)
  {
    scheduler->cancelAllForTarget(this);
    scheduler->dropReference();
  }
}

void ActionObject::appendTrack(ActionNode* track)
{
  track->changeUnitTime(unitTime);
  tracks.append(track);
}

void ActionObject::computeTotalTime()
{
  // Indexes from a damaged file may span more than 32 bits.
  std::int64_t longest = 0;
  for (ActionNode* track : tracks)
  {
    longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(track->latestFrameIndex()) -
                                                  track->earliestFrameIndex());
  }
  totalTime = unitTime * static_cast<float>(longest);
}

bool ActionObject::readJson(const rapidjson::Value& animation, engine::Ref* root)
{
  const JsonFieldReader* fields = JsonFieldReader::singleton();
  const char* text = fields->textField(animation, "name", nullptr);
  if (text == nullptr)
  {
    engine::printLog("ActionManagerEx: an animation without a name; skipped");
    return false;
  }
  name = text;
  loop = fields->boolField(animation, "loop", false);
  unitTime = fields->floatField(animation, "unittime", 0.0f);
  const int count = fields->arrayCount(animation, "actionnodelist", 0);
  for (int i = 0; i < count; ++i)
  {
    if (ActionNode* track = ActionNode::make())
    {
      track->readJson(fields->arrayItem(animation, "actionnodelist", i), root);
      appendTrack(track);
    }
  }
  computeTotalTime();
  return true;
}

void ActionObject::readBinary(const BinaryJsonDocument& document, const BinaryJsonNode* animation,
                              engine::Ref* root)
{
  if (animation == nullptr)
  {
    return;
  }
  const BinaryJsonNode* trackList = nullptr;
  const int count = animation->childCount(document);
  const BinaryJsonNode* members = animation->childNodes(document);
  for (int i = 0; i < count; ++i)
  {
    const BinaryJsonNode& member = members[i];
    const char* value = member.valueText(document);
    if (animationKeyIs(document, member, "name"))
      name = value != nullptr ? value : "";
    else if (animationKeyIs(document, member, "loop"))
      loop = value != nullptr && std::strcmp(value, "1") == 0;
    else if (animationKeyIs(document, member, "unittime"))
      unitTime = static_cast<float>(engine::engineutil::parseFloatBounded(value));
    else if (animationKeyIs(document, member, "actionnodelist"))
      trackList = &member;
  }
  if (trackList != nullptr)
  {
    const int tracksWritten = trackList->childCount(document);
    const BinaryJsonNode* elements = trackList->childNodes(document);
    for (int i = 0; i < tracksWritten; ++i)
    {
      if (ActionNode* track = ActionNode::make())
      {
        track->readBinary(document, &elements[i], root);
        appendTrack(track);
      }
    }
  }
  computeTotalTime();
}

ActionManagerEx* ActionManagerEx::singleton()
{
  static ActionManagerEx* shared = new (std::nothrow) ActionManagerEx();
  return shared;
}

void ActionManagerEx::readActions(const std::string& fileName, const rapidjson::Value& animation,
                                  engine::Ref* root, std::int32_t fileVersion)
{
  version = fileVersion;
  const JsonFieldReader* fields = JsonFieldReader::singleton();
  engine::RefVector<ActionObject> list;
  const int count = fields->arrayCount(animation, "actionlist", 0);
  for (int i = 0; i < count; ++i)
  {
    ActionObject* object = ActionObject::make();
    if (object != nullptr && object->readJson(fields->arrayItem(animation, "actionlist", i), root))
    {
      list.append(object);
    }
  }
  animations[animationKeyOf(fileName)] = std::move(list);
}

void ActionManagerEx::readBinaryActions(const std::string& fileName, engine::Ref* root,
                                        const BinaryJsonDocument& document, const BinaryJsonNode* animation)
{
  engine::RefVector<ActionObject> list;
  const BinaryJsonNode* actionList = nullptr;
  const int count = animation != nullptr ? animation->childCount(document) : 0;
  const BinaryJsonNode* members = animation != nullptr ? animation->childNodes(document) : nullptr;
  for (int i = 0; i < count && actionList == nullptr; ++i)
  {
    if (animationKeyIs(document, members[i], "actionlist"))
      actionList = &members[i];
  }
  const int objects = actionList != nullptr ? actionList->childCount(document) : 0;
  const BinaryJsonNode* elements = actionList != nullptr ? actionList->childNodes(document) : nullptr;
  for (int i = 0; i < objects; ++i)
  {
    if (ActionObject* object = ActionObject::make())
    {
      object->readBinary(document, &elements[i], root);
      list.append(object);
    }
  }
  animations[animationKeyOf(fileName)] = std::move(list);
}

const engine::RefVector<ActionObject>* ActionManagerEx::readActionsOf(const std::string& fileName) const
{
  const auto found = animations.find(animationKeyOf(fileName));
  return found != animations.end() ? &found->second : nullptr;
}

ActionObject* ActionManagerEx::findAction(const std::string& fileName, const std::string& name) const
{
  if (const engine::RefVector<ActionObject>* list = readActionsOf(fileName))
  {
    for (ActionObject* object : *list)
    {
      if (object->readName() == name)
        return object;
    }
  }
  return nullptr;
}

} // namespace editor
