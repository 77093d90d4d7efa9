// The XML form of armature data: y points down and angles are degrees in the file; key frames of a
// child bone are stored in the space of its parent's key frames. Every element read is charged to
// the load's budget, and the records reach the manager only once the whole document was read within
// it.
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/ArmatureFormSupport.h"
#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/editor/armature/DataReaderHelper.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/runtime/PrintLog.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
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

// Charges elements read to the load under way; false once it is over its budget.
bool xmlCharge(const ReadContext& context, std::size_t count = 1)
{
  engine::LoadBudget* budget = engine::LoadBudget::current();
  return budget == nullptr || budget->chargeElements(count, context.fileName);
}

// Calls the visit for each child element of the name, in order, each charged to the load's budget;
// stops at the first the budget refuses.
template <typename Visit>
void xmlEachChild(const XMLElement& parent, const char* name, const ReadContext& context, Visit visit)
{
  for (const XMLElement* child = parent.FirstChildElement(name); child != nullptr;
       child = child->NextSiblingElement(name))
  {
    if (!xmlCharge(context))
      return;
    visit(*child);
  }
}

// The first "b" child of a movement under each name, gathered once: a search per bone would make
// movements with many bones quadratic.
std::unordered_map<std::string, const XMLElement*> xmlFirstBoneElements(const XMLElement& movement,
                                                                        const ReadContext& context)
{
  std::unordered_map<std::string, const XMLElement*> first;
  xmlEachChild(movement, "b", context,
               [&](const XMLElement& child)
               {
                 if (const char* name = child.Attribute("name"))
                   first.emplace(name, &child);
               });
  return first;
}

// A parent bone's key frames, each with the time span a child frame looks it up by: a span starts
// where the one before it ends and lasts the frame's "dr" (a frame without one lasts as long as the
// one before it). Gathered once per parent and movement, however many children the parent has.
//
// The spans' edges walk along the time line: edge i is where frame i starts, edge i + 1 where it
// ends. A frame holds a time exactly when the walk steps from at or before the time to after it, so
// finding the first frame from a given one that holds a time is finding the next edge at or before
// the time and then the next edge after it. Two trees over the edges (their least and greatest
// value per range) answer both in logarithmic time, whatever the durations: negative ones (the walk
// goes back and spans overlap) and zero ones (spans that hold nothing) included.
struct XmlParentFrames
{
  std::vector<const XMLElement*> frames;

  XmlParentFrames(const XMLElement* parent, const ReadContext& context)
  {
    if (parent == nullptr)
      return;
    std::vector<std::int64_t> edges{0};
    std::int64_t duration = 0;
    xmlEachChild(*parent, "f", context,
                 [&](const XMLElement& frame)
                 {
                   int value = 0;
                   if (frame.QueryIntAttribute("dr", &value) == tinyxml2::XML_SUCCESS)
                     duration = value;
                   frames.push_back(&frame);
                   edges.push_back(edges.back() + duration);
                 });
    edgeCount = edges.size();
    while (leaves < edgeCount)
      leaves *= 2;
    least.assign(2 * leaves, std::numeric_limits<std::int64_t>::max());
    greatest.assign(2 * leaves, std::numeric_limits<std::int64_t>::min());
    for (std::size_t i = 0; i < edgeCount; ++i)
      least[leaves + i] = greatest[leaves + i] = edges[i];
    for (std::size_t node = leaves; node-- > 1;)
    {
      least[node] = std::min(least[2 * node], least[2 * node + 1]);
      greatest[node] = std::max(greatest[2 * node], greatest[2 * node + 1]);
    }
  }

  // The first frame from the given one on (from the first when none) whose span holds the time; the
  // last frame when none does. None without frames.
  std::size_t frameAt(std::int64_t time, std::size_t from) const
  {
    const std::size_t count = frames.size();
    if (count == 0)
      return none;
    if (from == none)
      from = 0;
    // The frame starts at the first edge at or before the time that is followed by one after it.
    const std::size_t start = firstEdge(from, [time](std::int64_t low, std::int64_t) { return low <= time; });
    if (start >= count)
      return count - 1;
    const std::size_t end =
        firstEdge(start + 1, [time](std::int64_t, std::int64_t high) { return high > time; });
    return end < edgeCount ? end - 1 : count - 1;
  }

  static constexpr std::size_t none = static_cast<std::size_t>(-1);

private:
  // The first edge from the given one on whose range (least, greatest) the test accepts; edgeCount
  // when none. Descends only into ranges that hold a match, so it visits a path and its siblings.
  template <typename Test> std::size_t firstEdge(std::size_t from, Test test) const
  {
    return firstEdgeIn(1, 0, leaves, from, test);
  }
  template <typename Test>
  std::size_t firstEdgeIn(std::size_t node, std::size_t low, std::size_t high, std::size_t from,
                          Test test) const
  {
    if (high <= from || low >= edgeCount || !test(least[node], greatest[node]))
      return edgeCount;
    if (high - low == 1)
      return low;
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t left = firstEdgeIn(2 * node, low, middle, from, test);
    return left != edgeCount ? left : firstEdgeIn(2 * node + 1, middle, high, from, test);
  }

  std::size_t edgeCount = 0;
  std::size_t leaves = 1;
  std::vector<std::int64_t> least;
  std::vector<std::int64_t> greatest;
};

// The key frames of a bone in a movement, each converted against the parent frame whose span holds
// its start.
MovementBoneData* xmlReadBoneMovement(const XMLElement& element, const XmlParentFrames& parent,
                                      ReadContext& context)
{
  auto* boneMovement = new MovementBoneData();
  boneMovement->prepare();
  element.QueryFloatAttribute("sc", &boneMovement->scale);
  if (element.QueryFloatAttribute("dl", &boneMovement->delay) == tinyxml2::XML_SUCCESS &&
      boneMovement->delay > 0.0f)
    boneMovement->delay -= 1.0f;
  if (const char* name = element.Attribute("name"))
    boneMovement->name = name;

  // Frame counts are summed in 64 bits: durations come from the file.
  std::int64_t total = 0;
  std::size_t parentIndex = XmlParentFrames::none;
  xmlEachChild(element, "f", context,
               [&](const XMLElement& frameElement)
               {
                 parentIndex = parent.frameAt(total, parentIndex);
                 const XMLElement* parentFrame =
                     parentIndex == XmlParentFrames::none ? nullptr : parent.frames[parentIndex];
                 FrameData* frame = DataReaderHelper::readFrame(frameElement, parentFrame, context);
                 boneMovement->addFrame(frame);
                 frame->frameIndex = armatureforms::saturatingInt(static_cast<double>(total));
                 total += frame->duration;
                 boneMovement->duration = static_cast<float>(total);
                 frame->dropReference();
               });

  armatureforms::unwrapSkews(*boneMovement);
  armatureforms::appendClosingFrame(*boneMovement);
  return boneMovement;
}

// The armatures read from the document under way on this thread: its animations are placed through
// them before any reaches the manager.
thread_local const std::vector<ArmatureData*>* xmlDocumentArmatures = nullptr;

// An addition to the manager that holds the record until it runs or is dropped.
template <typename Record>
std::function<void()> xmlHeldAddition(Record* record, std::function<void(Record*)> add)
{
  record->addReference();
  std::shared_ptr<Record> held(record, [](Record* kept) { kept->dropReference(); });
  return [held, add] { add(held.get()); };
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

  engine::LoadScope load;
  if (!load.budget().chargeBytes(text.size(), context.fileName))
    return;
  std::vector<ArmatureData*> armatures;
  const std::vector<ArmatureData*>* outerArmatures = xmlDocumentArmatures;
  xmlDocumentArmatures = &armatures;
  std::vector<std::function<void()>> additions;
  const std::string& fileName = context.fileName;

  if (const XMLElement* list = root->FirstChildElement("armatures"))
    xmlEachChild(*list, "armature", context,
                 [&](const XMLElement& element)
                 {
                   ArmatureData* armature = readArmature(element, context);
                   if (armature == nullptr)
                     return;
                   armatures.push_back(armature);
                   additions.push_back(xmlHeldAddition<ArmatureData>(
                       armature, [manager, &fileName](ArmatureData* record)
                       { manager->addArmature(record->name, record, fileName); }));
                 });

  if (const XMLElement* list = root->FirstChildElement("animations"))
    xmlEachChild(*list, "animation", context,
                 [&](const XMLElement& element)
                 {
                   AnimationData* animation = readAnimation(element, context);
                   if (animation == nullptr)
                     return;
                   additions.push_back(xmlHeldAddition<AnimationData>(
                       animation, [manager, &fileName](AnimationData* record)
                       { manager->addAnimation(record->name, record, fileName); }));
                   animation->dropReference();
                 });

  if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas"))
    xmlEachChild(*atlas, "SubTexture", context,
                 [&](const XMLElement& element)
                 {
                   TextureData* texture = readTexture(element, context);
                   additions.push_back(xmlHeldAddition<TextureData>(
                       texture, [manager, &fileName](TextureData* record)
                       { manager->addTexture(record->name, record, fileName); }));
                   texture->dropReference();
                 });

  xmlDocumentArmatures = outerArmatures;
  const bool refused = load.budget().isExhausted();
  if (!refused)
    for (const std::function<void()>& add : additions)
      add();
  additions.clear();
  for (ArmatureData* armature : armatures)
    armature->dropReference();
  if (refused)
    engine::printLog("DataReaderHelper: '%s' reads more than one load may; nothing read",
                     context.fileName.c_str());
}

ArmatureData* DataReaderHelper::readArmature(const XmlElement& element, ReadContext& context)
{
  const char* name = element.Attribute("name");
  if (name == nullptr)
    return nullptr;
  auto* armature = new ArmatureData();
  armature->prepare();
  armature->name = name;
  xmlEachChild(element, "b", context,
               [&](const XMLElement& child)
               {
                 if (BoneData* bone = readBone(child, context))
                 {
                   armature->addBone(bone);
                   bone->dropReference();
                 }
               });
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
  xmlEachChild(element, "d", context,
               [&](const XMLElement& child)
               {
                 DisplayData* display = readDisplay(child, context);
                 bone->addDisplay(display);
                 display->dropReference();
               });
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
  if (name == nullptr)
    return nullptr;
  // Bone movements are placed through the armature's bones: without it there is nothing to read. The
  // document's own armatures come first, as they replace the manager's once the document is read.
  const ArmatureData* armature = nullptr;
  if (xmlDocumentArmatures != nullptr)
  {
    const auto found = std::find_if(xmlDocumentArmatures->rbegin(), xmlDocumentArmatures->rend(),
                                    [name](const ArmatureData* data) { return data->name == name; });
    if (found != xmlDocumentArmatures->rend())
      armature = *found;
  }
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  if (armature == nullptr && manager != nullptr)
    armature = manager->findArmature(name);
  if (armature == nullptr)
    return nullptr;
  auto* animation = new AnimationData();
  animation->name = name;
  xmlEachChild(element, "mov", context,
               [&](const XMLElement& child)
               {
                 if (MovementData* movement = readMovement(child, *armature, context))
                 {
                   animation->addMovement(movement);
                   movement->dropReference();
                 }
               });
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

  const std::unordered_map<std::string, const XMLElement*> boneElements =
      xmlFirstBoneElements(element, context);
  // Each parent's frames are gathered once, however many children it has.
  std::unordered_map<const XMLElement*, std::unique_ptr<XmlParentFrames>> parentFrames;
  const XmlParentFrames noParent(nullptr, context);
  xmlEachChild(element, "b", context,
               [&](const XMLElement& child)
               {
                 const char* boneName = child.Attribute("name");
                 if (boneName == nullptr || movement->findBoneMovement(boneName) != nullptr)
                   return;
                 const BoneData* bone = armature.findBone(boneName);
                 if (bone == nullptr)
                   return;
                 const XmlParentFrames* parent = &noParent;
                 if (!bone->parentName.empty())
                 {
                   const auto found = boneElements.find(bone->parentName);
                   if (found != boneElements.end())
                   {
                     std::unique_ptr<XmlParentFrames>& frames = parentFrames[found->second];
                     if (frames == nullptr)
                       frames = std::make_unique<XmlParentFrames>(found->second, context);
                     parent = frames.get();
                   }
                 }
                 MovementBoneData* boneMovement = xmlReadBoneMovement(child, *parent, context);
                 movement->addBoneMovement(boneMovement);
                 boneMovement->dropReference();
               });
  return movement;
}

MovementBoneData* DataReaderHelper::readBoneMovement(const XmlElement& element,
                                                     const XmlElement* parentElement, ReadContext& context)
{
  return xmlReadBoneMovement(element, XmlParentFrames(parentElement, context), context);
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
  xmlEachChild(element, "con", context,
               [&](const XMLElement& child)
               {
                 ContourData* contour = readContour(child, context);
                 texture->addContour(contour);
                 contour->dropReference();
               });
  return texture;
}

ContourData* DataReaderHelper::readContour(const XmlElement& element, ReadContext& context)
{
  auto* contour = new ContourData();
  contour->prepare();
  xmlEachChild(element, "con_vt", context,
               [&](const XMLElement& vertex)
               {
                 float x = 0.0f, y = 0.0f;
                 vertex.QueryFloatAttribute("x", &x);
                 vertex.QueryFloatAttribute("y", &y);
                 contour->addVertex(engine::Vector2F{x, -y});
               });
  return contour;
}

} // namespace editor
