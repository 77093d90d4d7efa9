// The XML form of armature data: y points down and angles are degrees in the file; key frames of a
// child bone are stored in the space of its parent's key frames.
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/ArmatureFormSupport.h"
#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/editor/armature/DataReaderHelper.h"
#include "engine/runtime/PrintLog.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace editor
{

namespace
{

using tinyxml2::XMLElement;

// From this tool version on, positions and pivots carry the "engine_" prefix.
constexpr float kEnginePrefixVersion = 2.0f;
constexpr float kDegreesToRadians = 0.017453292f;

const char* xmlPositionKey(const ReadContext& context, const char* plain, const char* prefixed)
{
  return context.toolVersion >= kEnginePrefixVersion ? prefixed : plain;
}

// "NaN" is linear; the editor's curve 2 is the runtime's 3.
void xmlReadEasing(const XMLElement& element, std::int32_t& easing)
{
  const char* text = element.Attribute("twE");
  if (text == nullptr)
    return;
  if (std::strcmp(text, "NaN") == 0)
  {
    easing = 0;
    return;
  }
  int value = 0;
  if (element.QueryIntAttribute("twE", &value) == tinyxml2::XML_SUCCESS)
    easing = value == 2 ? 3 : value;
}

engine::BlendFactors xmlBlendOfMode(int mode)
{
  using engine::backend::BlendFactor;
  switch (mode)
  {
  case 3:
    return {BlendFactor::DestinationColour, BlendFactor::OneMinusSourceAlpha};
  case 5:
    return {BlendFactor::One, BlendFactor::OneMinusSourceColour};
  case 8:
    return {BlendFactor::SourceAlpha, BlendFactor::One};
  default:
    return {BlendFactor::One, BlendFactor::OneMinusSourceAlpha};
  }
}

void xmlReadColor(const XMLElement& transform, FrameData& frame)
{
  int a = 0, r = 0, g = 0, b = 100;
  int aM = 0, rM = 0, gM = 0, bM = 0;
  transform.QueryIntAttribute("a", &a);
  transform.QueryIntAttribute("r", &r);
  transform.QueryIntAttribute("g", &g);
  transform.QueryIntAttribute("b", &b);
  transform.QueryIntAttribute("aM", &aM);
  transform.QueryIntAttribute("rM", &rM);
  transform.QueryIntAttribute("gM", &gM);
  transform.QueryIntAttribute("bM", &bM);
  frame.a = armatureforms::saturatingInt(2.55 * aM + a);
  frame.r = armatureforms::saturatingInt(2.55 * rM + r);
  frame.g = armatureforms::saturatingInt(2.55 * gM + g);
  frame.b = armatureforms::saturatingInt(2.55 * bM + b);
  frame.hasColor = true;
}

// The parent key frame's position and skew, converted as the child's own are.
void xmlReadParentPose(const XMLElement& parentFrame, const ReadContext& context, BaseData& pose)
{
  parentFrame.QueryFloatAttribute(xmlPositionKey(context, "x", "engine_x"), &pose.x);
  parentFrame.QueryFloatAttribute(xmlPositionKey(context, "y", "engine_y"), &pose.y);
  parentFrame.QueryFloatAttribute("kX", &pose.skewX);
  parentFrame.QueryFloatAttribute("kY", &pose.skewY);
  pose.y = -pose.y;
  pose.skewX = pose.skewX * kDegreesToRadians;
  pose.skewY = pose.skewY * -kDegreesToRadians;
}

// The first "b" child of a movement under each name, gathered once: a search per bone would make
// movements with many bones quadratic.
std::unordered_map<std::string, const XMLElement*> xmlFirstBoneElements(const XMLElement& movement)
{
  std::unordered_map<std::string, const XMLElement*> first;
  for (const XMLElement* child = movement.FirstChildElement("b"); child != nullptr;
       child = child->NextSiblingElement("b"))
    if (const char* name = child->Attribute("name"))
      first.emplace(name, child);
  return first;
}

} // namespace

void DataReaderHelper::readXmlText(const std::string& text, ReadContext& context)
{
  tinyxml2::XMLDocument document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
  {
    engine::printLog("DataReaderHelper: '%s' is not a whole XML document (%s, line %d); nothing read",
                     context.fileName.c_str(), document.ErrorName(), document.ErrorLineNum());
    return;
  }
  const XMLElement* root = document.FirstChildElement();
  if (root == nullptr)
  {
    engine::printLog("DataReaderHelper: '%s' has no root element; nothing read", context.fileName.c_str());
    return;
  }
  root->QueryFloatAttribute("version", &context.toolVersion);
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  if (manager == nullptr)
    return;

  if (const XMLElement* armatures = root->FirstChildElement("armatures"))
    for (const XMLElement* element = armatures->FirstChildElement("armature"); element != nullptr;
         element = element->NextSiblingElement("armature"))
      if (ArmatureData* armature = readArmature(*element, context))
      {
        manager->addArmature(armature->name, armature, context.fileName);
        armature->dropReference();
      }

  if (const XMLElement* animations = root->FirstChildElement("animations"))
    for (const XMLElement* element = animations->FirstChildElement("animation"); element != nullptr;
         element = element->NextSiblingElement("animation"))
      if (AnimationData* animation = readAnimation(*element, context))
      {
        manager->addAnimation(animation->name, animation, context.fileName);
        animation->dropReference();
      }

  if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas"))
    for (const XMLElement* element = atlas->FirstChildElement("SubTexture"); element != nullptr;
         element = element->NextSiblingElement("SubTexture"))
    {
      TextureData* texture = readTexture(*element, context);
      manager->addTexture(texture->name, texture, context.fileName);
      texture->dropReference();
    }
}

ArmatureData* DataReaderHelper::readArmature(const XmlElement& element, ReadContext& context)
{
  const char* name = element.Attribute("name");
  if (name == nullptr)
    return nullptr;
  auto* armature = new ArmatureData();
  armature->prepare();
  armature->name = name;
  for (const XMLElement* child = element.FirstChildElement("b"); child != nullptr;
       child = child->NextSiblingElement("b"))
    if (BoneData* bone = readBone(*child, context))
    {
      armature->addBone(bone);
      bone->dropReference();
    }
  return armature;
}

BoneData* DataReaderHelper::readBone(const XmlElement& element, ReadContext& context)
{
  const char* name = element.Attribute("name");
  if (name == nullptr)
    return nullptr;
  auto* bone = new BoneData();
  bone->prepare();
  bone->name = name;
  if (const char* parent = element.Attribute("parent"))
    bone->parentName = parent;
  element.QueryIntAttribute("z", &bone->zOrder);
  for (const XMLElement* child = element.FirstChildElement("d"); child != nullptr;
       child = child->NextSiblingElement("d"))
  {
    DisplayData* display = readDisplay(*child, context);
    bone->addDisplay(display);
    display->dropReference();
  }
  return bone;
}

DisplayData* DataReaderHelper::readDisplay(const XmlElement& element, ReadContext&)
{
  int isArmature = 0;
  DisplayData* display = nullptr;
  if (element.QueryIntAttribute("isArmature", &isArmature) == tinyxml2::XML_SUCCESS && isArmature != 0)
    display = new ArmatureDisplayData();
  else
    display = new SpriteDisplayData();
  if (const char* name = element.Attribute("name"))
    display->displayName = name;
  return display;
}

AnimationData* DataReaderHelper::readAnimation(const XmlElement& element, ReadContext& context)
{
  const char* name = element.Attribute("name");
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  // Bone movements are placed through the armature's bones: without it there is nothing to read.
  const ArmatureData* armature =
      name != nullptr && manager != nullptr ? manager->findArmature(name) : nullptr;
  if (armature == nullptr)
    return nullptr;
  auto* animation = new AnimationData();
  animation->name = name;
  for (const XMLElement* child = element.FirstChildElement("mov"); child != nullptr;
       child = child->NextSiblingElement("mov"))
    if (MovementData* movement = readMovement(*child, *armature, context))
    {
      animation->addMovement(movement);
      movement->dropReference();
    }
  return animation;
}

MovementData* DataReaderHelper::readMovement(const XmlElement& element, const ArmatureData& armature,
                                             ReadContext& context)
{
  const char* name = element.Attribute("name");
  if (name == nullptr)
    return nullptr;
  auto* movement = new MovementData();
  movement->name = name;
  element.QueryIntAttribute("dr", &movement->duration);
  element.QueryIntAttribute("to", &movement->transitionFrames);
  element.QueryIntAttribute("drTW", &movement->tweenFrames);
  int loop = 0;
  if (element.QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS)
    movement->loop = loop != 0;
  xmlReadEasing(element, movement->easing);

  const std::unordered_map<std::string, const XMLElement*> boneElements = xmlFirstBoneElements(element);
  for (const XMLElement* child = element.FirstChildElement("b"); child != nullptr;
       child = child->NextSiblingElement("b"))
  {
    const char* boneName = child->Attribute("name");
    if (boneName == nullptr || movement->findBoneMovement(boneName) != nullptr)
      continue;
    const BoneData* bone = armature.findBone(boneName);
    if (bone == nullptr)
      continue;
    const XMLElement* parentElement = nullptr;
    if (!bone->parentName.empty())
    {
      const auto found = boneElements.find(bone->parentName);
      parentElement = found != boneElements.end() ? found->second : nullptr;
    }
    MovementBoneData* boneMovement = readBoneMovement(*child, parentElement, context);
    movement->addBoneMovement(boneMovement);
    boneMovement->dropReference();
  }
  return movement;
}

MovementBoneData* DataReaderHelper::readBoneMovement(const XmlElement& element,
                                                     const XmlElement* parentElement, ReadContext& context)
{
  auto* boneMovement = new MovementBoneData();
  boneMovement->prepare();
  element.QueryFloatAttribute("sc", &boneMovement->scale);
  if (element.QueryFloatAttribute("dl", &boneMovement->delay) == tinyxml2::XML_SUCCESS &&
      boneMovement->delay > 0.0f)
    boneMovement->delay -= 1.0f;

  std::vector<const XMLElement*> parentFrames;
  if (parentElement != nullptr)
    for (const XMLElement* frame = parentElement->FirstChildElement("f"); frame != nullptr;
         frame = frame->NextSiblingElement("f"))
      parentFrames.push_back(frame);

  if (const char* name = element.Attribute("name"))
    boneMovement->name = name;

  // Frame counts are summed in 64 bits: durations come from the file.
  std::int64_t total = 0;
  std::int64_t parentTotal = 0;
  std::int64_t parentDuration = 0;
  std::size_t parentIndex = 0;
  const XMLElement* parentFrame = nullptr;
  for (const XMLElement* frameElement = element.FirstChildElement("f"); frameElement != nullptr;
       frameElement = frameElement->NextSiblingElement("f"))
  {
    if (parentElement != nullptr)
    {
      // The parent frame whose time span holds this frame's start.
      while (parentIndex < parentFrames.size() &&
             (parentFrame == nullptr || total < parentTotal || total >= parentTotal + parentDuration))
      {
        parentTotal += parentDuration;
        parentFrame = parentFrames[parentIndex];
        int frameDuration = 0;
        if (parentFrame->QueryIntAttribute("dr", &frameDuration) == tinyxml2::XML_SUCCESS)
          parentDuration = frameDuration;
        ++parentIndex;
      }
    }
    FrameData* frame = readFrame(*frameElement, parentFrame, context);
    boneMovement->addFrame(frame);
    frame->frameIndex = armatureforms::saturatingInt(static_cast<double>(total));
    total += frame->duration;
    boneMovement->duration = static_cast<float>(total);
    frame->dropReference();
  }

  armatureforms::unwrapSkews(*boneMovement);
  armatureforms::appendClosingFrame(*boneMovement);
  return boneMovement;
}

FrameData* DataReaderHelper::readFrame(const XmlElement& element, const XmlElement* parentFrame,
                                       ReadContext& context)
{
  auto* frame = new FrameData();
  if (const char* text = element.Attribute("mov"))
    frame->movementName = text;
  if (const char* text = element.Attribute("evt"))
    frame->eventName = text;
  if (const char* text = element.Attribute("sd"))
    frame->soundName = text;
  if (const char* text = element.Attribute("sdE"))
    frame->soundEffectName = text;
  element.QueryBoolAttribute("tweenFrame", &frame->isTween);

  element.QueryFloatAttribute(xmlPositionKey(context, "x", "engine_x"), &frame->x);
  float value = 0.0f;
  if (element.QueryFloatAttribute(xmlPositionKey(context, "y", "engine_y"), &value) == tinyxml2::XML_SUCCESS)
    frame->y = -value;
  element.QueryFloatAttribute("cX", &frame->scaleX);
  element.QueryFloatAttribute("cY", &frame->scaleY);
  if (element.QueryFloatAttribute("kX", &value) == tinyxml2::XML_SUCCESS)
    frame->skewX = value * kDegreesToRadians;
  if (element.QueryFloatAttribute("kY", &value) == tinyxml2::XML_SUCCESS)
    frame->skewY = value * -kDegreesToRadians;
  element.QueryIntAttribute("dr", &frame->duration);
  element.QueryIntAttribute("dI", &frame->displayIndex);
  element.QueryIntAttribute("z", &frame->zOrder);
  element.QueryFloatAttribute("twR", &frame->tweenTurns);
  int blendMode = 0;
  if (element.QueryIntAttribute("bd", &blendMode) == tinyxml2::XML_SUCCESS)
    frame->blend = xmlBlendOfMode(blendMode);
  xmlReadEasing(element, frame->easing);

  if (const XMLElement* transform = element.FirstChildElement("colorTransform"))
    xmlReadColor(*transform, *frame);

  if (parentFrame != nullptr)
  {
    BaseData parentPose;
    xmlReadParentPose(*parentFrame, context, parentPose);
    BoneTransformMath::relativeToParent(*frame, parentPose);
  }
  return frame;
}

TextureData* DataReaderHelper::readTexture(const XmlElement& element, ReadContext& context)
{
  auto* texture = new TextureData();
  texture->prepare();
  if (const char* name = element.Attribute("name"))
    texture->name = name;
  float pX = 0.0f, pY = 0.0f, width = 0.0f, height = 0.0f;
  element.QueryFloatAttribute(xmlPositionKey(context, "pX", "engine_pX"), &pX);
  element.QueryFloatAttribute(xmlPositionKey(context, "pY", "engine_pY"), &pY);
  element.QueryFloatAttribute("width", &width);
  element.QueryFloatAttribute("height", &height);
  // A frame without a size has no fraction to give: its pivot stays in the middle.
  if (width != 0.0f)
    texture->pivotX = pX / width;
  if (height != 0.0f)
    texture->pivotY = (height - pY) / height;
  for (const XMLElement* child = element.FirstChildElement("con"); child != nullptr;
       child = child->NextSiblingElement("con"))
  {
    ContourData* contour = readContour(*child, context);
    texture->addContour(contour);
    contour->dropReference();
  }
  return texture;
}

ContourData* DataReaderHelper::readContour(const XmlElement& element, ReadContext&)
{
  auto* contour = new ContourData();
  contour->prepare();
  for (const XMLElement* vertex = element.FirstChildElement("con_vt"); vertex != nullptr;
       vertex = vertex->NextSiblingElement("con_vt"))
  {
    float x = 0.0f, y = 0.0f;
    vertex->QueryFloatAttribute("x", &x);
    vertex->QueryFloatAttribute("y", &y);
    contour->addVertex(engine::Vector2F{x, -y});
  }
  return contour;
}

} // namespace editor
