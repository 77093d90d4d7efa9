/*
 * Converts the animation part of an XML layout into FlatBuffers tables. buildCsbAnimation walks
 * the timelines and their key elements, frameOf turns each key into a frame according to the
 * timeline's property name, and easingOf adds the key's easing where the property has one. The
 * builder cannot nest objects, so strings, vectors and child tables are finished before the table
 * that refers to them is started; keep that order when adding a property. The returned offsets are
 * meaningful only in the builder that was passed in.
 */
#include "engine/editor/AnimationSourceConverter.h"

#include "engine/editor/CsdValues.h"
#include "engine/editor/LayoutSourceConverter.h"

#include <tinyxml2.h>

#include <string>
#include <vector>

namespace editor
{

namespace animation_detail
{

namespace fb = flatbuffers;
using tinyxml2::XMLElement;

float floatOf(const XMLElement* element, const char* name)
{
  // Attribute returns null for a missing name, so the value of an absent attribute is decided by
  // the csd reader, here and in intOf.
  return csd::readFloat(element->Attribute(name));
}
std::int32_t intOf(const XMLElement* element, const char* name)
{
  return csd::readInteger(element->Attribute(name));
}

// Tweened unless the attribute says otherwise.
bool tweenOf(const XMLElement* key)
{
  const char* text = key->Attribute("Tween");
  return text == nullptr || csd::readSwitch(text);
}

fb::Offset<CsbEasing> easingOf(const XMLElement* key, fb::FlatBufferBuilder& b)
{
  const XMLElement* easing = key->FirstChildElement("EasingData");
  if (easing == nullptr)
  {
    // A zero offset leaves the field out of the key's table, so a reader can tell a key without
    // easing from one that has it.
    return 0;
  }
  fb::Offset<fb::Vector<const CsbVec2*>> points = 0;
  if (const XMLElement* list = easing->FirstChildElement("Points"))
  {
    std::vector<CsbVec2> values;
    for (const XMLElement* p = list->FirstChildElement("PointF"); p != nullptr;
         p = p->NextSiblingElement("PointF"))
    {
      values.emplace_back(floatOf(p, "X"), floatOf(p, "Y"));
    }
    // An empty Points element still yields a vector, of length zero; without the element the
    // offset stays 0 and the field is left out.
    points = b.CreateVectorOfStructs(values);
  }
  const char* type = easing->Attribute("Type");
  // An easing without a Type is stored as -1, which keeps it apart from an explicit type 0.
  return CreateCsbEasing(b, type != nullptr ? csd::readInteger(type) : -1, points);
}

// A frame table has one slot for each kind of key, and the position of the argument to
// CreateCsbFrame picks the slot. The zeros before it are the empty slots, so a miscounted zero
// would put the key under another kind.
fb::Offset<CsbFrame> frameOf(const std::string& property, const XMLElement* key, fb::FlatBufferBuilder& b)
{
  const std::int32_t index = intOf(key, "FrameIndex");
  const bool tween = tweenOf(key);
  if (property == "Position")
  {
    const CsbVec2 point(floatOf(key, "X"), floatOf(key, "Y"));
    auto easing = easingOf(key, b);
    return CreateCsbFrame(b, CreateCsbPositionKey(b, index, tween, &point, easing));
  }
  // These three share the scale slot, since each is an X and Y pair; the property name stored on
  // the timeline is what tells them apart.
  if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint")
  {
    const CsbVec2 value(floatOf(key, "X"), floatOf(key, "Y"));
    auto easing = easingOf(key, b);
    return CreateCsbFrame(b, 0, CreateCsbScaleKey(b, index, tween, &value, easing));
  }
  if (property == "CColor")
  {
    const XMLElement* c = key->FirstChildElement("Color");
    const auto channel = [c](const char* name) {
      // A missing channel, or a missing Color element, counts as 255: a Color with just R="10"
      // becomes A 255, R 10, G 255, B 255.
      return c != nullptr && c->Attribute(name) != nullptr ? static_cast<std::uint8_t>(intOf(c, name)) : 255;
    };
    const CsbColor colour(channel("A"), channel("R"), channel("G"), channel("B"));
    auto easing = easingOf(key, b);
    return CreateCsbFrame(b, 0, 0, CreateCsbColorKey(b, index, tween, &colour, easing));
  }
  if (property == "FileData")
  {
    const XMLElement* file = key->FirstChildElement("TextureFile");
    const std::string path = file != nullptr ? csd::attributeText(file, "Path") : std::string();
    const std::string plist = file != nullptr ? csd::attributeText(file, "Plist") : std::string();
    // Without a TextureFile the key is still written, with empty path and plist strings and type
    // 0.
    const int type =
        file != nullptr ? LayoutSourceConverter::resourceTypeFromWord(file->Attribute("Type")) : 0;
    auto pathText = b.CreateString(path);
    auto plistText = b.CreateString(plist);
    auto resource = CreateCsbResource(b, pathText, plistText, type);
    auto easing = easingOf(key, b);
    return CreateCsbFrame(b, 0, 0, 0, CreateCsbTextureKey(b, index, tween, resource, easing));
  }
  if (property == "FrameEvent")
  {
    auto value = b.CreateString(csd::attributeText(key, "Value"));
    auto easing = easingOf(key, b);
    return CreateCsbFrame(b, 0, 0, 0, 0, CreateCsbEventKey(b, index, tween, value, easing));
  }
  if (property == "Alpha" || property == "ZOrder")
  {
    auto easing = easingOf(key, b);
    return CreateCsbFrame(b, 0, 0, 0, 0, 0, CreateCsbIntKey(b, index, tween, intOf(key, "Value"), easing));
  }
  if (property == "VisibleForFrame")
  {
    auto easing = easingOf(key, b);
    return CreateCsbFrame(
        b, 0, 0, 0, 0, 0, 0,
        CreateCsbBoolKey(b, index, tween, csd::readSwitch(key->Attribute("Value")), easing));
  }
  if (property == "ActionValue")
  {
    auto name = b.CreateString(csd::attributeText(key, "CurrentAnimationName"));
    auto easing = easingOf(key, b);
    return CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, 0,
                          CreateCsbInnerActionKey(b, index, tween, intOf(key, "InnerActionType"), name,
                                                  intOf(key, "SingleFrameIndex"), easing));
  }
  if (property == "BlendFunc")
  {
    const CsbBlendFunc blend(intOf(key, "Src"), intOf(key, "Dst"));
    // A blend key takes no easing, so an EasingData element under it is not read.
    return CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, 0, 0, CreateCsbBlendKey(b, index, tween, &blend));
  }
  // An unknown property gives a frame with no key in it, so the timeline still has as many frames
  // as the source has key elements.
  return CreateCsbFrame(b);
}

} // namespace animation_detail

CsbAnimationOffsets buildCsbAnimation(const tinyxml2::XMLElement* content,
                                      flatbuffers::FlatBufferBuilder& builder)
{
  using namespace animation_detail;
  // Null content returns these default offsets, with no range list either; content without an
  // Animation element leaves action unset but still gets a range list, possibly empty.
  CsbAnimationOffsets out;
  if (content == nullptr)
  {
    return out;
  }
  if (const XMLElement* animation = content->FirstChildElement("Animation"))
  {
    std::vector<fb::Offset<CsbTimeline>> timelines;
    for (const XMLElement* t = animation->FirstChildElement("Timeline"); t != nullptr;
         t = t->NextSiblingElement("Timeline"))
    {
      const std::string property = csd::attributeText(t, "Property");
      std::vector<fb::Offset<CsbFrame>> frames;
      // Child elements of any name count as keys, because the property alone decides how they are
      // read.
      for (const XMLElement* key = t->FirstChildElement(); key != nullptr; key = key->NextSiblingElement())
      {
        frames.push_back(frameOf(property, key, builder));
      }
      auto propertyText = builder.CreateString(property);
      auto frameList = builder.CreateVector(frames);
      timelines.push_back(CreateCsbTimeline(builder, propertyText, intOf(t, "ActionTag"), frameList));
    }
    auto list = builder.CreateVector(timelines);
    const char* speed = animation->Attribute("Speed");
    // A missing Speed is written as 1, normal speed.
    out.action = CreateCsbAction(builder, intOf(animation, "Duration"),
                                 speed != nullptr ? csd::readFloat(speed) : 1.0f, list);
  }
  std::vector<fb::Offset<CsbAnimationInfo>> infos;
  if (const XMLElement* ranges = content->FirstChildElement("AnimationList"))
  {
    for (const XMLElement* info = ranges->FirstChildElement("AnimationInfo"); info != nullptr;
         info = info->NextSiblingElement("AnimationInfo"))
    {
      auto name = builder.CreateString(csd::attributeText(info, "Name"));
      infos.push_back(
          CreateCsbAnimationInfo(builder, name, intOf(info, "StartIndex"), intOf(info, "EndIndex")));
    }
  }
  out.ranges = builder.CreateVector(infos);
  return out;
}

} // namespace editor
