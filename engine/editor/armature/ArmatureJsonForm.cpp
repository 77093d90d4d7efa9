// The JSON form of armature data: positions scaled by the document's content scale, y up and
// radians as stored, with rules that change with the data version of the armature read last. Every
// element read is charged to the load's budget, and the records reach the manager only once the
// whole document was read within it.
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/ArmatureFormSupport.h"
#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/editor/armature/DataReaderHelper.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/JsonNesting.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/foundation/graphics/BlendFactorMapping.h"
#include "engine/runtime/PrintLog.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <functional>
#include <memory>
#include <vector>

namespace editor
{

namespace
{

using JsonValue = rapidjson::Value;

// Blend defaults for frames that name none. They are in GL numbering because the file's values are
// too, and they match the pair a new FrameData starts with.
constexpr int kGlOne = 1;
constexpr int kGlOneMinusSourceAlpha = 0x303;

const JsonFieldReader& jsonFields()
{
  return *JsonFieldReader::singleton();
}

// A missing channel reads as 255, and the node is marked as coloured even when all four were
// missing.
void jsonReadColorChannels(const JsonValue& color, BaseData& node)
{
  const JsonFieldReader& fields = jsonFields();
  node.a = fields.intField(color, "a", 255);
  node.r = fields.intField(color, "r", 255);
  node.g = fields.intField(color, "g", 255);
  node.b = fields.intField(color, "b", 255);
  node.hasColor = true;
}

// The file whose document is being read, named when the load's budget refuses it.
thread_local const std::string* armatureJsonFile = nullptr;

// Charges elements read to the load under way; false once it is over its budget.
bool jsonCharge(int count)
{
  engine::LoadBudget* budget = engine::LoadBudget::current();
  // With no load under way there is nothing to charge and reading goes on. Empty arrays cost
  // nothing.
  return count <= 0 || budget == nullptr ||
         budget->chargeElements(static_cast<std::size_t>(count),
                                armatureJsonFile != nullptr ? *armatureJsonFile : "armature data");
}

// The length of the named array, charged to the load's budget: none once it is over.
int jsonChargedCount(const JsonValue& object, const char* name)
{
  const int count = jsonFields().arrayCount(object, name, 0);
  // The whole array is charged before its first element is read. A refused array looks empty, so
  // the caller finishes with an incomplete record instead of failing; readJsonText later throws
  // such records away by checking the budget.
  return jsonCharge(count) ? count : 0;
}

// Each element of the named array goes through the reader; what it returns is handed on and let go.
// The array is looked up once: a member search per element would make wide objects quadratic.
template <typename Record, typename Read, typename Take>
void jsonEachElement(const JsonValue& object, const char* name, Read read, Take take)
{
  const JsonFieldReader& fields = jsonFields();
  const JsonValue& array = fields.memberValue(object, name);
  const int count = jsonChargedCount(object, name);
  for (int i = 0; i < count; ++i)
  {
    // The reader hands over a record with one reference, given up below. The take callback must
    // therefore secure its own reference, as the addBone and addFrame containers and
    // jsonHeldAddition do.
    Record* record = read(fields.elementAt(array, i));
    if (record == nullptr)
      continue;
    take(record);
    record->dropReference();
  }
}

void jsonLoadSpriteSheets(const JsonValue& document, const ReadContext& context, ArmatureDataManager& manager)
{
  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr)
    return;
  const JsonFieldReader& fields = jsonFields();
  const JsonValue& paths = fields.memberValue(document, "config_file_path");
  const int count = jsonChargedCount(document, "config_file_path");
  for (int i = 0; i < count; ++i)
  {
    const JsonValue& entry = fields.elementAt(paths, i);
    // An entry that is not text ends the whole list, while missing files or an effect's list skip
    // just their own entry.
    if (!entry.IsString())
      return;
    const char* path = entry.GetString();
    // The entry's own extension is replaced: with base directory "ui/", the entry "hero0.plist"
    // leads to "ui/hero0.plist" and "ui/hero0.png". No separator is inserted, so the base
    // directory has to end in one.
    const std::string stem = context.baseDirectory + armatureforms::withoutExtension(path);
    const std::string plist = stem + ".plist";
    const std::string image = stem + ".png";
    // Both halves must exist before the property list is opened.
    if (!files->isFileExist(plist) || !files->isFileExist(image))
      continue;
    // Effects keep their settings in property lists too; those are not sprite sheets.
    const engine::ValueStringMap dictionary = files->readValueMapFromFile(plist);
    if (dictionary.find("particleLifespan") != dictionary.end())
      continue;
    manager.addSpriteSheet(plist, image, context.fileName);
  }
}

// An addition to the manager that holds the record until it runs or is dropped.
template <typename Record>
std::function<void()> jsonHeldAddition(Record* record, std::function<void(Record*)> add)
{
  // Needed because jsonEachElement drops the creating reference as soon as the addition is queued.
  // std::function copies its target, so the reference sits in a shared_ptr whose deleter returns
  // it once, when the last copy goes, whether or not the addition ran.
  record->addReference();
  std::shared_ptr<Record> held(record, [](Record* kept) { kept->dropReference(); });
  return [held, add] { add(held.get()); };
}

} // namespace

// Works in three phases: parse and check the text, read all records into a queue of additions,
// then run the queue if the budget held. Until the last phase the manager is not changed, so a
// refused document leaves nothing half added.
void DataReaderHelper::readJsonText(const std::string& text, ReadContext& context)
{
  // Read within the nesting limit, so deep nesting in a damaged file cannot exhaust the stack, here or
  // in the walks over what was read. A byte-order mark at the start is passed over.
  rapidjson::Document document;
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, text);
  if (parsed.tooDeep)
  {
    engine::printLog("DataReaderHelper: %s; nothing read",
                     engine::jsonNestingRefusal(context.fileName).c_str());
    return;
  }
  if (!parsed.ok())
  {
    engine::printLog("DataReaderHelper: '%s' is not a whole JSON document (%s at byte %zu); nothing read",
                     context.fileName.c_str(), rapidjson::GetParseError_En(parsed.parse.Code()),
                     parsed.parse.Offset());
    return;
  }
  if (!document.IsObject())
  {
    engine::printLog("DataReaderHelper: '%s' is not a JSON object; nothing read", context.fileName.c_str());
    return;
  }
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  if (manager == nullptr)
    return;

  // Has to be open before the first array is read: jsonCharge looks for the current budget and
  // lets everything through when there is none.
  engine::LoadScope load;
  if (!load.budget().chargeBytes(text.size(), context.fileName))
    return;
  // The previous name is kept and put back at the end, so a read nested in another on the same
  // thread does not leave the outer one with a wrong name. No return lies between the two; one
  // added there would leave a pointer to a context that may be gone.
  const std::string* outerFile = armatureJsonFile;
  armatureJsonFile = &context.fileName;
  std::vector<std::function<void()>> additions;
  const std::string& fileName = context.fileName;
  const JsonFieldReader& fields = jsonFields();
  // Read ahead of the records because readNodeFields multiplies every position by it.
  context.contentScale = fields.floatField(document, "content_scale", 1.0f);

  // Armatures come before animations on purpose: readArmature puts its version into the context,
  // and the frame rules for animation_data depend on it. With several armatures, the last one's
  // version governs all animations.
  jsonEachElement<ArmatureData>(
      document, "armature_data", [&](const JsonValue& item) { return readArmature(item, context); },
      [&](ArmatureData* armature)
      {
        // The file name is captured by reference. That holds because the queue is local and runs
        // before this function returns, while the caller's context is still alive.
        additions.push_back(
            jsonHeldAddition<ArmatureData>(armature, [manager, &fileName](ArmatureData* record)
                                           { manager->addArmature(record->name, record, fileName); }));
      });
  jsonEachElement<AnimationData>(
      document, "animation_data", [&](const JsonValue& item) { return readAnimation(item, context); },
      [&](AnimationData* animation)
      {
        additions.push_back(
            jsonHeldAddition<AnimationData>(animation, [manager, &fileName](AnimationData* record)
                                            { manager->addAnimation(record->name, record, fileName); }));
      });
  jsonEachElement<TextureData>(
      document, "texture_data", [&](const JsonValue& item) { return readTexture(item, context); },
      [&](TextureData* texture)
      {
        additions.push_back(
            jsonHeldAddition<TextureData>(texture, [manager, &fileName](TextureData* record)
                                          { manager->addTexture(record->name, record, fileName); }));
      });

  // Asked only after all reading, since a refusal midway shows up merely as empty arrays. When
  // refused, the queue is destroyed without running, which releases the records it held.
  const bool refused = load.budget().isExhausted();
  if (refused)
    engine::printLog("DataReaderHelper: '%s' reads more than one load may; nothing read",
                     context.fileName.c_str());
  else
    for (const std::function<void()>& add : additions)
      add();
  // The sheets' own files are read within the same load.
  if (!refused && manager->autoLoadsSpriteSheets())
    jsonLoadSpriteSheets(document, context, *manager);
  armatureJsonFile = outerFile;
}

ArmatureData* DataReaderHelper::readArmature(const JsonValue& object, ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  auto* armature = new ArmatureData();
  armature->prepare();
  armature->name = fields.textField(object, "name", "");
  armature->dataVersion = fields.floatField(object, "version", 0.1f);
  // Must be set before the bones are read, as their colour form depends on it. An armature without
  // a version counts as 0.1 and gets the oldest rules.
  context.dataVersion = armature->dataVersion;
  jsonEachElement<BoneData>(
      object, "bone_data", [&](const JsonValue& item) { return readBone(item, context); },
      [&](BoneData* bone) { armature->addBone(bone); });
  return armature;
}

BoneData* DataReaderHelper::readBone(const JsonValue& object, ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  auto* bone = new BoneData();
  bone->prepare();
  // The node fields of a bone are its rest pose, scaled like any other position.
  readNodeFields(object, *bone, context);
  bone->name = fields.textField(object, "name", "");
  bone->parentName = fields.textField(object, "parent", "");
  jsonEachElement<DisplayData>(
      object, "display_data", [&](const JsonValue& item) { return readDisplay(item, context); },
      [&](DisplayData* display) { bone->addDisplay(display); });
  return bone;
}

void DataReaderHelper::readNodeFields(const JsonValue& object, BaseData& node, const ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  // Only positions take the content scale: x of 10 at scale 0.5 is stored as 5, while scales and
  // skews are kept as read.
  node.x = fields.floatField(object, "x", 0.0f) * context.contentScale;
  node.y = fields.floatField(object, "y", 0.0f) * context.contentScale;
  node.zOrder = fields.intField(object, "z", 0);
  node.skewX = fields.floatField(object, "kX", 0.0f);
  node.skewY = fields.floatField(object, "kY", 0.0f);
  node.scaleX = fields.floatField(object, "cX", 1.0f);
  node.scaleY = fields.floatField(object, "cY", 1.0f);
  if (context.dataVersion >= armatureforms::kColorObjectVersion)
  {
    // Without a colour object the node keeps its opaque white defaults and hasColor stays false.
    if (fields.hasField(object, "color"))
      jsonReadColorChannels(fields.memberValue(object, "color"), node);
  }
  else if (object.IsArray() && !object.Empty())
  {
    jsonReadColorChannels(object[0], node);
  }
}

DisplayData* DataReaderHelper::readDisplay(const JsonValue& object, ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  // A display without a type is read as a sprite.
  const int kind = fields.intField(object, "displayType", 0);
  DisplayData* display = nullptr;
  if (kind == DisplaySprite)
  {
    auto* sprite = new SpriteDisplayData();
    sprite->displayName = fields.textField(object, "name", "");
    // The skin is stored as an array, of which the first element alone is used. If it is no
    // object, the transform stays as constructed: no offset, no skew, scale 1.
    const JsonValue& skin = fields.elementAt(fields.memberValue(object, "skin_data"), 0);
    if (skin.IsObject())
    {
      BaseData& transform = sprite->skinTransform;
      transform.x = fields.floatField(skin, "x", 0.0f) * context.contentScale;
      transform.y = fields.floatField(skin, "y", 0.0f) * context.contentScale;
      transform.scaleX = fields.floatField(skin, "cX", 1.0f);
      transform.scaleY = fields.floatField(skin, "cY", 1.0f);
      transform.skewX = fields.floatField(skin, "kX", 1.0f);
      transform.skewY = fields.floatField(skin, "kY", 1.0f);
    }
    display = sprite;
  }
  else if (kind == DisplayArmature)
  {
    display = new ArmatureDisplayData();
    display->displayName = fields.textField(object, "name", "");
  }
  else if (kind == DisplayParticle)
  {
    display = new ParticleDisplayData();
    // Particle displays are named by the path of their settings list, under the base directory.
    // Without one the name stays empty.
    if (const char* plist = fields.textField(object, "plist", nullptr))
      display->displayName = context.baseDirectory + plist;
  }
  else
  {
    display = new SpriteDisplayData();
  }
  // Overrides the kind set by the constructor. A file value of 3 (DisplayNone) or an unknown
  // number gives a SpriteDisplayData object that still carries that number, so code should tell
  // kinds apart by displayType and not by class.
  display->displayType = kind;
  return display;
}

AnimationData* DataReaderHelper::readAnimation(const JsonValue& object, ReadContext& context)
{
  auto* animation = new AnimationData();
  animation->name = jsonFields().textField(object, "name", "");
  // addMovement files each movement under the name it has at that moment, so readMovement must
  // have set it before returning.
  jsonEachElement<MovementData>(
      object, "mov_data", [&](const JsonValue& item) { return readMovement(item, context); },
      [&](MovementData* movement) { animation->addMovement(movement); });
  return animation;
}

MovementData* DataReaderHelper::readMovement(const JsonValue& object, ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  auto* movement = new MovementData();
  movement->loop = fields.boolField(object, "lp", true);
  movement->tweenFrames = fields.intField(object, "drTW", 0);
  movement->transitionFrames = fields.intField(object, "to", 0);
  movement->duration = fields.intField(object, "dr", 0);
  // The scale counts only beside a duration: a movement with "sc" of 0.5 but no "dr" gets 1.0.
  movement->scale = fields.hasField(object, "dr") ? fields.floatField(object, "sc", 1.0f) : 1.0f;
  movement->easing = fields.intField(object, "twE", 0);
  movement->name = fields.textField(object, "name", "");
  jsonEachElement<MovementBoneData>(
      object, "mov_bone_data", [&](const JsonValue& item) { return readBoneMovement(item, context); },
      [&](MovementBoneData* boneMovement) { movement->addBoneMovement(boneMovement); });
  return movement;
}

MovementBoneData* DataReaderHelper::readBoneMovement(const JsonValue& object, ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  auto* boneMovement = new MovementBoneData();
  boneMovement->prepare();
  boneMovement->delay = fields.floatField(object, "dl", 0.0f);
  boneMovement->name = fields.textField(object, "name", "");
  // Data below this version gives each frame a length and no position, so positions are summed up
  // here. Later data carries frame indices, and the bone movement's duration stays 0 in this
  // reader.
  const bool laidEndToEnd = context.dataVersion < BoneTransformMath::kRestPoseVersion;
  jsonEachElement<FrameData>(
      object, "frame_data", [&](const JsonValue& item) { return readFrame(item, context); },
      [&](FrameData* frame)
      {
        boneMovement->addFrame(frame);
        if (laidEndToEnd)
        {
          // The duration so far is where the next frame starts: lengths 5 and 3 give indices 0 and
          // 5 and a duration of 8. The running sum is a float that file values can push past 32
          // bits, hence the saturating conversion.
          frame->frameIndex = armatureforms::saturatingInt(boneMovement->duration);
          boneMovement->duration += static_cast<float>(frame->duration);
        }
      });
  // Waits until all frames are in, because the pass starts from the last one.
  if (context.dataVersion < armatureforms::kUnwrappedSkewVersion)
    armatureforms::unwrapSkews(*boneMovement);
  // Marks the end of the last frame's span; in the example above, a copy of the second frame is
  // placed at index 8.
  if (laidEndToEnd)
    armatureforms::appendClosingFrame(*boneMovement);
  return boneMovement;
}

FrameData* DataReaderHelper::readFrame(const JsonValue& object, ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  auto* frame = new FrameData();
  readNodeFields(object, *frame, context);
  frame->easing = fields.intField(object, "twE", 0);
  frame->displayIndex = fields.intField(object, "dI", 0);
  // The file's GL factor numbers are translated to the backend's own enumeration.
  frame->blend.source = engine::engineutil::glBlendFactorToBackend(fields.intField(object, "bd_src", kGlOne));
  frame->blend.destination =
      engine::engineutil::glBlendFactorToBackend(fields.intField(object, "bd_dst", kGlOneMinusSourceAlpha));
  frame->isTween = fields.boolField(object, "tweenFrame", true);
  if (const char* event = fields.textField(object, "evt", nullptr))
    frame->eventName = event;
  // Has to stay the same test as in readBoneMovement: older frames supply the length summed there,
  // newer ones their finished index.
  if (context.dataVersion < BoneTransformMath::kRestPoseVersion)
    frame->duration = fields.intField(object, "dr", 1);
  else
    frame->frameIndex = fields.intField(object, "fi", 0);

  const JsonValue& values = fields.memberValue(object, "twEP");
  const int count = jsonChargedCount(object, "twEP");
  // The count is 0 when the array is missing, empty or refused by the budget; the frame then keeps
  // having no parameters.
  if (count != 0)
  {
    std::unique_ptr<float[]> params(new float[static_cast<std::size_t>(count)]);
    for (int i = 0; i < count; ++i)
    {
      const JsonValue& value = fields.elementAt(values, i);
      // An entry that is not a number becomes 0 instead of being skipped, so the ones after it
      // keep their positions: 0.5, "x", 1 is read as 0.5, 0, 1.
      params[static_cast<std::size_t>(i)] = value.IsNumber() ? static_cast<float>(value.GetDouble()) : 0.0f;
    }
    // The frame makes its own copy, so the temporary array can go at the end of this block.
    frame->assignEasingParams(params.get(), count);
  }
  return frame;
}

TextureData* DataReaderHelper::readTexture(const JsonValue& object, ReadContext& context)
{
  const JsonFieldReader& fields = jsonFields();
  auto* texture = new TextureData();
  texture->prepare();
  texture->name = fields.textField(object, "name", "");
  // Sizes are kept as stored; the content scale is not applied to them.
  texture->width = fields.floatField(object, "width", 0.0f);
  texture->height = fields.floatField(object, "height", 0.0f);
  // A missing pivot reads as 0, not as the 0.5 a new TextureData starts with.
  texture->pivotX = fields.floatField(object, "pX", 0.0f);
  texture->pivotY = fields.floatField(object, "pY", 0.0f);
  jsonEachElement<ContourData>(
      object, "contour_data", [&](const JsonValue& item) { return readContour(item, context); },
      [&](ContourData* contour) { texture->addContour(contour); });
  return texture;
}

ContourData* DataReaderHelper::readContour(const JsonValue& object, ReadContext&)
{
  const JsonFieldReader& fields = jsonFields();
  auto* contour = new ContourData();
  contour->prepare();
  const JsonValue& vertices = fields.memberValue(object, "vertex");
  // Vertices are taken from last to first, which reverses the polygon's winding: (0,0), (1,0),
  // (1,1) is stored as (1,1), (1,0), (0,0). The count is evaluated, and so charged, once. Vertices
  // are plain values without references, which is why jsonEachElement is not used.
  for (int i = jsonChargedCount(object, "vertex"); i-- > 0;)
  {
    const JsonValue& vertex = fields.elementAt(vertices, i);
    contour->addVertex(
        engine::Vector2F{fields.floatField(vertex, "x", 0.0f), fields.floatField(vertex, "y", 0.0f)});
  }
  return contour;
}

} // namespace editor
