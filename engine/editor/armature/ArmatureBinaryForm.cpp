// The binary form of armature data: the JSON form's content in a binary JSON document, read in
// document order with every value as text. Some nodes are read by the position of their children.
#include "engine/editor/BinaryJson.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/ArmatureFormSupport.h"
#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/editor/armature/DataReaderHelper.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/foundation/TextParsing.h"
#include "engine/foundation/graphics/BlendFactorMapping.h"
#include "engine/runtime/PrintLog.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace editor
{

namespace
{

using BinaryNode = BinaryJsonNode;
using BinaryDocument = BinaryJsonDocument;

// The file whose document is being read, named when the load's budget refuses it.
thread_local const std::string* armatureBinaryFile = nullptr;

// The children of a node as a range: none when the node has none or they lie outside the document.
struct BinaryChildren
{
  // The two fields change together: count is 0 whenever first is null. A range-based for over such
  // a range runs no pass, and at returns null for every index.
  const BinaryNode* first = nullptr;
  int count = 0;

  // Building a range is what costs budget, not stepping through it. A bone with 10 members is
  // charged for them twice, once in readNodeFields and once in readBone, so keep a range in a
  // variable when it is needed more than once.
  BinaryChildren(const BinaryNode& node, const BinaryDocument& document)
  {
    first = node.childNodes(document);
    // The count is asked for only when there is a block of children, so a count without nodes
    // behind it never reaches a loop.
    count = first != nullptr ? node.childCount(document) : 0;
    // Nodes may share one block of children, which is then read at each use: every walk is charged,
    // so that sharing cannot multiply the reads past the load's budget. Over it, no children.
    engine::LoadBudget* budget = engine::LoadBudget::current();
    // Without a current budget the walk goes uncharged. The file name is only there for the budget
    // to report, hence the fallback text when no document is being read.
    if (count > 0 && budget != nullptr &&
        !budget->chargeElements(static_cast<std::size_t>(count),
                                armatureBinaryFile != nullptr ? *armatureBinaryFile : "armature data"))
    {
      // A refused walk looks like a node without children. The readers need no error path of their
      // own: they finish with what they have, and readBinaryDocument throws the result away once
      // it sees the exhausted budget.
      first = nullptr;
      count = 0;
    }
  }
  const BinaryNode* begin() const { return first; }
  const BinaryNode* end() const { return first + count; }
  // Null outside the range.
  const BinaryNode* at(int index) const { return index >= 0 && index < count ? first + index : nullptr; }
};

// Compares the whole key and minds case, so "x" matches neither "pX" nor "kX".
bool binaryKeyIs(const BinaryNode& node, const BinaryDocument& document, const char* key)
{
  return std::strcmp(node.keyText(document), key) == 0;
}

float binaryFloat(const BinaryNode& node, const BinaryDocument& document)
{
  return static_cast<float>(engine::engineutil::parseFloatBounded(node.valueText(document)));
}

std::int32_t binaryInt(const BinaryNode& node, const BinaryDocument& document)
{
  return armatureforms::intOfText(node.valueText(document));
}

// A value without text counts as true, as does exactly "1".
bool binaryBool(const BinaryNode& node, const BinaryDocument& document)
{
  // A flag member that is present but has no text therefore switches its flag on, while "0" or
  // "true" gives false. The movement's "lp" and the frame's "tweenFrame" are read this way.
  const char* text = node.valueText(document);
  return text[0] == '\0' || std::strcmp(text, "1") == 0;
}

// Four children of an object, in position order, are the channels a, r, g, b.
void binaryReadColorShape(const BinaryNode& color, const BinaryDocument& document, BaseData& target)
{
  // The keys of the channels are not looked at. The test for exactly four children also guards the
  // dereferences below, since at returns null outside the range; any other shape leaves the four
  // channels of the target as they were.
  const BinaryChildren channels(color, document);
  if (color.valueType(document) != binaryJsonObject || channels.count != 4)
    return;
  target.a = binaryInt(*channels.at(0), document);
  target.r = binaryInt(*channels.at(1), document);
  target.g = binaryInt(*channels.at(2), document);
  target.b = binaryInt(*channels.at(3), document);
}

// Runs read on each child and passes the record to take. The reader hands over one reference with
// the record, which this loop gives up afterwards, so a take that keeps the record must hold a
// reference of its own.
template <typename Record, typename Read, typename Take>
void binaryEachElement(const BinaryNode& array, const BinaryDocument& document, Read read, Take take)
{
  for (const BinaryNode& element : BinaryChildren(array, document))
  {
    Record* record = read(element);
    // A reader returns null for an element it can't use, as readDisplay does. That element alone
    // is skipped and the ones after it are still read.
    if (record == nullptr)
      continue;
    // The record must be taken before the reference is dropped; the other way round, the last
    // reference could go and take would receive a freed record.
    take(record);
    record->dropReference();
  }
}

// An addition to the manager that holds the record until it runs or is dropped.
template <typename Record, typename Add> std::function<void()> heldAddition(Record* record, Add add)
{
  // This reference is the one the shared_ptr's deleter drops. A std::function may be copied, and
  // the copies share the one shared_ptr, so the reference is dropped once, when the last copy is
  // gone, whether or not the addition ran.
  record->addReference();
  std::shared_ptr<Record> held(record, [](Record* kept) { kept->dropReference(); });
  return [held, add] { add(held.get()); };
}

} // namespace

// Works in two phases. The first reads every record into memory and queues its addition; the
// second runs the queue and then registers sprite sheets. Any return before the second phase
// leaves the manager untouched.
void DataReaderHelper::readBinaryDocument(const std::string& bytes, ReadContext& context)
{
  // The empty content of a missing file, like any other stub, has no document to open.
  if (bytes.size() < BinaryDocument::headerLength)
  {
    engine::printLog("DataReaderHelper: '%s' holds %zu bytes, too few for a binary document; nothing read",
                     context.fileName.c_str(), bytes.size());
    return;
  }
  BinaryDocument document;
  if (!document.prepare(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
  {
    engine::printLog("DataReaderHelper: '%s' is not a whole binary document; nothing read",
                     context.fileName.c_str());
    return;
  }
  const BinaryNode* root = document.root();
  // The records have no other destination, so without a manager the document isn't walked at all.
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  if (root == nullptr || manager == nullptr)
    return;
  if (root->valueType(document) != binaryJsonObject)
  {
    engine::printLog("DataReaderHelper: '%s' has no object at its root; nothing read",
                     context.fileName.c_str());
    return;
  }

  // The scope has to be open before the first BinaryChildren is built, because that constructor
  // looks up the current budget. The size of the document is charged first, so an oversized one is
  // refused before any node is read.
  engine::LoadScope load;
  if (!load.budget().chargeBytes(bytes.size(), context.fileName))
    return;
  // Saved and put back rather than cleared, so that a read nested inside another on the same
  // thread leaves the outer one's name in place. The pointer refers to the context's string and
  // must not outlive this call.
  const std::string* outerFile = armatureBinaryFile;
  armatureBinaryFile = &context.fileName;
  // The records go to the manager only once the whole document was read within the budget.
  std::vector<std::function<void()>> additions;
  // Reset for each document, so a context used for several files doesn't carry the scale of one
  // into the next.
  context.contentScale = 1.0f;
  const BinaryChildren members(*root, document);
  for (const BinaryNode& member : members)
  {
    // Members take effect in document order. The scale applies to the armatures and animations
    // that follow it: an armature_data standing before content_scale is read with a scale of 1. In
    // the same way, animations are read with the version left in the context by the last armature
    // before them.
    if (binaryKeyIs(member, document, "content_scale"))
      context.contentScale = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "armature_data"))
      binaryEachElement<ArmatureData>(
          member, document, [&](const BinaryNode& node) { return readArmature(node, document, context); },
          [&](ArmatureData* armature)
          {
            // The inner lambda holds the context by reference, which is sound because the queue is
            // run or destroyed before this method returns. Storing an addition for later would
            // leave that reference dangling.
            additions.push_back(
                heldAddition(armature, [manager, &context](ArmatureData* record)
                             { manager->addArmature(record->name, record, context.fileName); }));
          });
    else if (binaryKeyIs(member, document, "animation_data"))
      binaryEachElement<AnimationData>(
          member, document, [&](const BinaryNode& node) { return readAnimation(node, document, context); },
          [&](AnimationData* animation)
          {
            // All three kinds of record share one queue, so the manager receives them in the order
            // in which the document lists them.
            additions.push_back(
                heldAddition(animation, [manager, &context](AnimationData* record)
                             { manager->addAnimation(record->name, record, context.fileName); }));
          });
    else if (binaryKeyIs(member, document, "texture_data"))
      binaryEachElement<TextureData>(
          member, document, [&](const BinaryNode& node) { return readTexture(node, document, context); },
          [&](TextureData* texture)
          {
            additions.push_back(
                heldAddition(texture, [manager, &context](TextureData* record)
                             { manager->addTexture(record->name, record, context.fileName); }));
          });
  }
  // Put back before the budget is tested, so that both the refusal and the normal path restore the
  // outer name.
  armatureBinaryFile = outerFile;
  // One test after the walk is enough, since a refused range merely reads as empty. Returning here
  // destroys the queue, and with it go the references held on the partly filled records.
  if (load.budget().isExhausted())
  {
    engine::printLog("DataReaderHelper: '%s' reads more than one load may; nothing read",
                     context.fileName.c_str());
    return;
  }
  for (const std::function<void()>& add : additions)
    add();

  if (!manager->autoLoadsSpriteSheets())
    return;
  // Uses the range built for the first pass, so the root's members are not charged a second time.
  // Only the paths inside each config_file_path are.
  for (const BinaryNode& member : members)
  {
    if (!binaryKeyIs(member, document, "config_file_path"))
      continue;
    for (const BinaryNode& path : BinaryChildren(member, document))
    {
      // Each path stands for a pair of files that differ in extension alone: a stem of "ui/hero"
      // registers "ui/hero.plist" together with "ui/hero.png".
      const std::string stem =
          context.baseDirectory + armatureforms::withoutExtension(path.valueText(document));
      manager->addSpriteSheet(stem + ".plist", stem + ".png", context.fileName);
    }
  }
}

ArmatureData* DataReaderHelper::readArmature(const BinaryNode& node, const BinaryDocument& document,
                                             ReadContext& context)
{
  // Children are taken by position and their keys are not checked: 1 is the version, 2 the name, 3
  // the bones. A missing child leaves the field as prepare set it.
  const BinaryChildren children(node, document);
  auto* armature = new ArmatureData();
  armature->prepare();
  if (const BinaryNode* version = children.at(1))
    armature->dataVersion = binaryFloat(*version, document);
  // Must be stored before the bones are read, because readNodeFields picks the place of the colour
  // by the context's version. It also stays there for the animations read later, whose frame
  // layout depends on it.
  context.dataVersion = armature->dataVersion;
  if (const BinaryNode* name = children.at(2))
    armature->name = name->valueText(document);
  if (const BinaryNode* bones = children.at(3))
    binaryEachElement<BoneData>(
        *bones, document, [&](const BinaryNode& element) { return readBone(element, document, context); },
        [&](BoneData* bone) { armature->addBone(bone); });
  return armature;
}

BoneData* DataReaderHelper::readBone(const BinaryNode& node, const BinaryDocument& document,
                                     ReadContext& context)
{
  auto* bone = new BoneData();
  bone->prepare();
  // Fills the transform and colour, which bones and frames share; the loop below picks out only
  // what belongs to a bone. Neither pass minds the members meant for the other.
  readNodeFields(node, document, *bone, context);
  for (const BinaryNode& member : BinaryChildren(node, document))
  {
    if (binaryKeyIs(member, document, "name"))
      bone->name = member.valueText(document);
    else if (binaryKeyIs(member, document, "parent"))
      bone->parentName = member.valueText(document);
    else if (binaryKeyIs(member, document, "display_data"))
      binaryEachElement<DisplayData>(
          member, document,
          [&](const BinaryNode& element) { return readDisplay(element, document, context); },
          [&](DisplayData* display) { bone->addDisplay(display); });
  }
  return bone;
}

void DataReaderHelper::readNodeFields(const BinaryNode& node, const BinaryDocument& document,
                                      BaseData& target, const ReadContext& context)
{
  // The version alone decides where the colour is looked for: in a member named "color" from this
  // version on, in the first child before it. The two places are never both read.
  const bool colorObjects = context.dataVersion >= armatureforms::kColorObjectVersion;
  const BinaryChildren members(node, document);
  for (const BinaryNode& member : members)
  {
    // Only the position is multiplied by the content scale; scales and skews are taken as written.
    // The product is formed in double and narrowed once, so an x of 10.5 at a scale of 2 is stored
    // as 21. Fields without a member keep the target's value.
    if (binaryKeyIs(member, document, "x"))
      target.x = static_cast<float>(engine::engineutil::parseFloatBounded(member.valueText(document)) *
                                    static_cast<double>(context.contentScale));
    else if (binaryKeyIs(member, document, "y"))
      target.y = static_cast<float>(engine::engineutil::parseFloatBounded(member.valueText(document)) *
                                    static_cast<double>(context.contentScale));
    else if (binaryKeyIs(member, document, "z"))
      target.zOrder = binaryInt(member, document);
    else if (binaryKeyIs(member, document, "kX"))
      target.skewX = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "kY"))
      target.skewY = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "cX"))
      target.scaleX = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "cY"))
      target.scaleY = binaryFloat(member, document);
    else if (colorObjects && binaryKeyIs(member, document, "color"))
    {
      binaryReadColorShape(member, document, target);
      target.hasColor = true;
    }
  }
  // Older documents keep the colour in the node's first child when it has members of its own.
  if (!colorObjects && members.count > 0 && BinaryChildren(*members.at(0), document).count > 0)
  {
    // A first child that is a plain value, such as x, has no members and doesn't get here. The
    // count test before it also keeps a node without children from being dereferenced.
    binaryReadColorShape(*members.at(0), document, target);
    target.hasColor = true;
  }
}

DisplayData* DataReaderHelper::readDisplay(const BinaryNode& node, const BinaryDocument& document,
                                           ReadContext& context)
{
  const BinaryChildren children(node, document);
  // The kind has to be the second child and carry the right key. Otherwise the element gives no
  // record, and the bone's display list closes up over it.
  const BinaryNode* kindNode = children.at(1);
  if (kindNode == nullptr || !binaryKeyIs(*kindNode, document, "displayType"))
    return nullptr;
  const std::int32_t kind = binaryInt(*kindNode, document);
  DisplayData* display = nullptr;
  if (kind == DisplaySprite)
  {
    auto* sprite = new SpriteDisplayData();
    // Child 0 can be used without a test, because child 1 was found above.
    sprite->displayName = children.at(0)->valueText(document);
    if (const BinaryNode* skin = children.at(2))
    {
      // The skin is optional; without it the transform keeps its initial values. As in
      // readNodeFields, only x and y follow the content scale.
      BaseData& transform = sprite->skinTransform;
      for (const BinaryNode& member : BinaryChildren(*skin, document))
      {
        if (binaryKeyIs(member, document, "x"))
          transform.x = binaryFloat(member, document) * context.contentScale;
        else if (binaryKeyIs(member, document, "y"))
          transform.y = binaryFloat(member, document) * context.contentScale;
        else if (binaryKeyIs(member, document, "cX"))
          transform.scaleX = binaryFloat(member, document);
        else if (binaryKeyIs(member, document, "cY"))
          transform.scaleY = binaryFloat(member, document);
        else if (binaryKeyIs(member, document, "kX"))
          transform.skewX = binaryFloat(member, document);
        else if (binaryKeyIs(member, document, "kY"))
          transform.skewY = binaryFloat(member, document);
      }
    }
    display = sprite;
  }
  else if (kind == DisplayArmature)
  {
    display = new ArmatureDisplayData();
    display->displayName = node.valueText(document);
  }
  else if (kind == DisplayParticle)
  {
    display = new ParticleDisplayData();
    // The path is found by key, not by position, and is made relative to the base directory. If
    // several members are named plist, the last one counts.
    for (const BinaryNode& member : children)
      if (binaryKeyIs(member, document, "plist"))
        display->displayName = context.baseDirectory + member.valueText(document);
  }
  else
  {
    // An unlisted kind still yields a record, which holds its place in the bone's display list.
    // The number read is stored below as it is, so don't infer the record's class from displayType
    // without allowing for this case.
    display = new SpriteDisplayData();
  }
  display->displayType = kind;
  return display;
}

AnimationData* DataReaderHelper::readAnimation(const BinaryNode& node, const BinaryDocument& document,
                                               ReadContext& context)
{
  auto* animation = new AnimationData();
  for (const BinaryNode& member : BinaryChildren(node, document))
  {
    if (binaryKeyIs(member, document, "name"))
      animation->name = member.valueText(document);
    else if (binaryKeyIs(member, document, "mov_data"))
      binaryEachElement<MovementData>(
          member, document,
          [&](const BinaryNode& element) { return readMovement(element, document, context); },
          [&](MovementData* movement) { animation->addMovement(movement); });
  }
  return animation;
}

MovementData* DataReaderHelper::readMovement(const BinaryNode& node, const BinaryDocument& document,
                                             ReadContext& context)
{
  auto* movement = new MovementData();
  // Set before the members are read, so a movement without "sc" ends up with a scale of 1.
  movement->scale = 1.0f;
  for (const BinaryNode& member : BinaryChildren(node, document))
  {
    if (binaryKeyIs(member, document, "name"))
      movement->name = member.valueText(document);
    else if (binaryKeyIs(member, document, "lp"))
      movement->loop = binaryBool(member, document);
    else if (binaryKeyIs(member, document, "drTW"))
      movement->tweenFrames = binaryInt(member, document);
    else if (binaryKeyIs(member, document, "to"))
      movement->transitionFrames = binaryInt(member, document);
    else if (binaryKeyIs(member, document, "dr"))
      movement->duration = binaryInt(member, document);
    else if (binaryKeyIs(member, document, "sc"))
      movement->scale = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "twE"))
      movement->easing = binaryInt(member, document);
    else if (binaryKeyIs(member, document, "mov_bone_data"))
      binaryEachElement<MovementBoneData>(
          member, document,
          [&](const BinaryNode& element) { return readBoneMovement(element, document, context); },
          [&](MovementBoneData* boneMovement) { movement->addBoneMovement(boneMovement); });
  }
  return movement;
}

MovementBoneData* DataReaderHelper::readBoneMovement(const BinaryNode& node, const BinaryDocument& document,
                                                     ReadContext& context)
{
  auto* boneMovement = new MovementBoneData();
  boneMovement->prepare();
  // Documents below this version give each frame a length and no position; the position is the sum
  // of the lengths before it. Later ones give the position itself, which readFrame stores.
  const bool laidEndToEnd = context.dataVersion < BoneTransformMath::kRestPoseVersion;
  for (const BinaryNode& member : BinaryChildren(node, document))
  {
    if (binaryKeyIs(member, document, "name"))
      boneMovement->name = member.valueText(document);
    else if (binaryKeyIs(member, document, "dl"))
      boneMovement->delay = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "frame_data"))
      binaryEachElement<FrameData>(
          member, document, [&](const BinaryNode& element) { return readFrame(element, document, context); },
          [&](FrameData* frame)
          {
            boneMovement->addFrame(frame);
            if (laidEndToEnd)
            {
              // The index is taken before the frame's own length is added. Starting from a
              // duration of 0, frames lasting 5, 3 and 1 land at 0, 5 and 8, and the duration ends
              // at 9. Swapping the two lines would put each frame where it ends.
              frame->frameIndex = armatureforms::saturatingInt(boneMovement->duration);
              boneMovement->duration += static_cast<float>(frame->duration);
            }
          });
  }
  // Both steps work on the bone's whole movement, so they wait until all members are read. The
  // closing frame comes last, when the duration holds the full sum. The two version limits are
  // tested separately, so a document may need one step without the other.
  if (context.dataVersion < armatureforms::kUnwrappedSkewVersion)
    armatureforms::unwrapSkews(*boneMovement);
  if (laidEndToEnd)
    armatureforms::appendClosingFrame(*boneMovement);
  return boneMovement;
}

FrameData* DataReaderHelper::readFrame(const BinaryNode& node, const BinaryDocument& document,
                                       ReadContext& context)
{
  auto* frame = new FrameData();
  readNodeFields(node, document, *frame, context);
  // Must agree with the test in readBoneMovement: it decides whether "dr" or "fi" is used, and the
  // other one is ignored.
  const bool laidEndToEnd = context.dataVersion < BoneTransformMath::kRestPoseVersion;
  for (const BinaryNode& member : BinaryChildren(node, document))
  {
    if (binaryKeyIs(member, document, "twE"))
      frame->easing = binaryInt(member, document);
    else if (binaryKeyIs(member, document, "dI"))
      frame->displayIndex = binaryInt(member, document);
    else if (binaryKeyIs(member, document, "bd_src"))
      frame->blend.source = engine::engineutil::glBlendFactorToBackend(binaryInt(member, document));
    else if (binaryKeyIs(member, document, "bd_dst"))
      frame->blend.destination = engine::engineutil::glBlendFactorToBackend(binaryInt(member, document));
    else if (binaryKeyIs(member, document, "tweenFrame"))
      frame->isTween = binaryBool(member, document);
    else if (binaryKeyIs(member, document, "evt"))
      frame->eventName = member.valueText(document);
    else if (binaryKeyIs(member, document, "dr"))
    {
      if (laidEndToEnd)
      {
        const char* text = member.valueText(document);
        // A length without text counts as one frame, so the frames after it still move on by one.
        frame->duration = text[0] == '\0' ? 1 : armatureforms::intOfText(text);
      }
    }
    else if (binaryKeyIs(member, document, "fi"))
    {
      // In older documents readBoneMovement computes the index from the lengths, so a stored one
      // is left unread.
      if (!laidEndToEnd)
        frame->frameIndex = binaryInt(member, document);
    }
    else if (binaryKeyIs(member, document, "twEP"))
    {
      // An empty list, or one refused by the budget, leaves the frame's easing parameters alone.
      // Building the range first also means the count is charged before an array of that size is
      // allocated.
      const BinaryChildren values(member, document);
      if (values.count != 0)
      {
        std::unique_ptr<float[]> params(new float[static_cast<std::size_t>(values.count)]);
        for (int i = 0; i < values.count; ++i)
          params[static_cast<std::size_t>(i)] = binaryFloat(*values.at(i), document);
        // The buffer is freed at the end of this block, so the frame may rely on the pointer only
        // during the call.
        frame->assignEasingParams(params.get(), values.count);
      }
    }
  }
  return frame;
}

TextureData* DataReaderHelper::readTexture(const BinaryNode& node, const BinaryDocument& document,
                                           ReadContext& context)
{
  auto* texture = new TextureData();
  texture->prepare();
  // Size and pivot are stored as written; the content scale isn't applied to textures or to their
  // contours.
  for (const BinaryNode& member : BinaryChildren(node, document))
  {
    if (binaryKeyIs(member, document, "name"))
      texture->name = member.valueText(document);
    else if (binaryKeyIs(member, document, "width"))
      texture->width = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "height"))
      texture->height = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "pX"))
      texture->pivotX = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "pY"))
      texture->pivotY = binaryFloat(member, document);
    else if (binaryKeyIs(member, document, "contour_data"))
      binaryEachElement<ContourData>(
          member, document,
          [&](const BinaryNode& element) { return readContour(element, document, context); },
          [&](ContourData* contour) { texture->addContour(contour); });
  }
  return texture;
}

ContourData* DataReaderHelper::readContour(const BinaryNode& node, const BinaryDocument& document,
                                           ReadContext&)
{
  auto* contour = new ContourData();
  contour->prepare();
  for (const BinaryNode& member : BinaryChildren(node, document))
  {
    if (!binaryKeyIs(member, document, "vertex"))
      continue;
    const BinaryChildren vertices(member, document);
    // Goes from the last vertex to the first, which reverses the winding of the outline: three
    // vertices are added in the order 2, 1, 0. With none, the test fails at once and the contour
    // stays empty.
    for (int i = vertices.count; i-- > 0;)
    {
      const BinaryChildren coordinates(*vertices.at(i), document);
      const BinaryNode* x = coordinates.at(0);
      const BinaryNode* y = coordinates.at(1);
      // Coordinates go by position, x before y, and a missing one becomes 0. A vertex with the
      // single child 5 is added as (5, 0), so the number of vertices is kept.
      contour->addVertex(engine::Vector2F{x != nullptr ? binaryFloat(*x, document) : 0.0f,
                                          y != nullptr ? binaryFloat(*y, document) : 0.0f});
    }
    // Only the first vertex member counts; a second one would otherwise append its points to the
    // same outline.
    break;
  }
  return contour;
}

} // namespace editor
