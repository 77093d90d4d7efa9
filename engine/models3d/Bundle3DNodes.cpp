// The node, skin and animation sections of both model forms, in every content version.
#include "engine/foundation/LoadBudget.h"
#include "engine/models3d/Bundle3D.h"
#include "engine/models3d/Bundle3DJson.h"

#include <algorithm>

namespace engine
{

using bundle3ddetail::JsonValue;
using bundle3ddetail::JsonValueRef;
using bundle3ddetail::MAX_TREE_DEPTH;

namespace
{

// The smallest binary node record: id, flag, transform, part count and child count.
constexpr std::uint64_t NODE_RECORD_MIN_BYTES = 4 + 1 + 64 + 4 + 4;

// A linear scan that gives the first of equal names, or -1. Its cost grows with the names already
// read, which is what admitsSkinBone charges for.
std::int32_t skinPositionOf(const std::vector<std::string>& names, const std::string& name)
{
  auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<std::int32_t>(found - names.begin());
}

// Keeps extraBoneTransforms entry for entry with extraBoneIds (identity where no transform came yet),
// so that a parent named before its own link, or never linked, cannot shift the transforms of the
// bones after it.
std::int32_t skinExtraBone(SkinSourceData& skin, const std::string& name, const Matrix4F* transform)
{
  skin.addExtraBoneId(name);
  // New entries start as identity. This must run before the assignment below, which indexes the
  // transforms by the position of the name among the ids.
  skin.extraBoneTransforms.resize(skin.extraBoneIds.size());
  if (transform != nullptr)
  {
    skin.extraBoneTransforms[static_cast<std::size_t>(skinPositionOf(skin.extraBoneIds, name))] = *transform;
  }
  // Bone indices count the skin bones first and the extra bones after them: with 3 skin bones, the
  // second extra bone has index 4. All skin bones must therefore be in the record before the first
  // extra bone is added, or indices already handed out would shift.
  return skin.boneIndexOf(name);
}

// The bone index of a name; a skin bone takes the transform, any other name becomes an extra bone.
std::int32_t skinBoneWithTransform(SkinSourceData& skin, const std::string& name, const Matrix4F& transform)
{
  const std::int32_t skinIndex = skinPositionOf(skin.skinBoneIds, name);
  if (skinIndex >= 0)
  {
    // When a name is given a transform more than once, the last one stays.
    skin.skinBoneTransforms[static_cast<std::size_t>(skinIndex)] = transform;
    return skinIndex;
  }
  return skinExtraBone(skin, name, &transform);
}

// Finds or adds a bone that is only referred to by name, such as a parent or a child not yet
// visited. A transform it already has is left alone, and one that comes later is filled in by
// skinBoneWithTransform.
std::int32_t skinBoneWithoutTransform(SkinSourceData& skin, const std::string& name)
{
  const std::int32_t skinIndex = skinPositionOf(skin.skinBoneIds, name);
  return skinIndex >= 0 ? skinIndex : skinExtraBone(skin, name, nullptr);
}

// Frees a node tree without recursion: skin links can chain bones deeper than the call stack.
void releaseSkinTree(std::unique_ptr<NodeData> root)
{
  std::vector<std::unique_ptr<NodeData>> pending;
  pending.push_back(std::move(root));
  while (!pending.empty())
  {
    std::unique_ptr<NodeData> node = std::move(pending.back());
    pending.pop_back();
    if (!node)
    {
      continue;
    }
    // The children move to the pending list before the node is destroyed at the end of this pass,
    // so its destructor finds none to descend into.
    for (std::unique_ptr<NodeData>& child : node->children)
    {
      pending.push_back(std::move(child));
    }
    node->children.clear();
  }
}

// The depth of the deepest bone (a root is 1), found in linear time without recursion.
std::size_t deepestSkinBone(const std::vector<std::int32_t>& parentOf)
{
  // Zero marks a bone whose depth is not known yet; known depths start at 1.
  std::vector<std::size_t> depth(parentOf.size(), 0);
  std::vector<std::size_t> walk;
  std::size_t deepest = 0;
  for (std::size_t i = 0; i < parentOf.size(); ++i)
  {
    walk.clear();
    std::size_t at = i;
    std::size_t base = 0;
    for (;;)
    {
      // Stopping at a known depth is what keeps the total work linear, as each bone enters walk
      // only once. The climb ends only if parentOf has no cycles, which the linking loop in
      // readNodesFromSkin ensures.
      if (depth[at] != 0)
      {
        base = depth[at];
        break;
      }
      walk.push_back(at);
      if (parentOf[at] < 0)
      {
        break;
      }
      at = static_cast<std::size_t>(parentOf[at]);
    }
    // The walk was recorded from the bone upwards, so it is numbered from its far end. With
    // parents {1, 2, -1}, bone 0 records 0, 1, 2; bone 2 then gets depth 1, bone 1 gets 2 and bone
    // 0 gets 3.
    for (std::size_t k = walk.size(); k-- > 0;)
    {
      depth[walk[k]] = ++base;
    }
    deepest = std::max(deepest, base);
  }
  return deepest;
}

// Stands in for a skin that cannot be used: one node with one model that names no bones.
std::unique_ptr<NodeData> skinPlaceholderNode()
{
  auto node = std::make_unique<NodeData>();
  node->models.push_back(std::make_unique<ModelData>());
  return node;
}

} // namespace

// Builds the node tree for content that describes its bones only in the skin. It makes one node
// per bone, links them by childIndices, hands over the tree that holds the root bone as a skeleton
// root, and adds one node whose model lists the skin bones. An unreadable or too deep skin does
// not fail the call; a placeholder node is added instead.
bool Bundle3D::readNodesFromSkin(NodeDatas& nodes)
{
  SkinSourceData skin;
  if (!readSkin(std::string(), skin))
  {
    nodes.nodes.push_back(skinPlaceholderNode());
    return true;
  }
  const std::size_t skinCount = skin.skinBoneIds.size();
  const std::size_t total = skinCount + skin.extraBoneIds.size();
  // A node leaves owned when it is linked below a parent, so an empty entry means the bone already
  // has one. byIndex keeps plain pointers to the same nodes, which stay valid as ownership moves
  // and let a linked bone still receive children.
  std::vector<std::unique_ptr<NodeData>> owned(total);
  std::vector<NodeData*> byIndex(total);
  std::vector<std::int32_t> parentOf(total, -1);
  for (std::size_t i = 0; i < total; ++i)
  {
    owned[i] = std::make_unique<NodeData>();
    owned[i]->id = i < skinCount ? skin.skinBoneIds[i] : skin.extraBoneIds[i - skinCount];
    owned[i]->transform =
        i < skinCount ? skin.skinBoneTransforms[i] : skin.extraBoneTransforms[i - skinCount];
    byIndex[i] = owned[i].get();
  }
  // Links and the root bone may hold indices outside the list, negative ones included, so each is
  // tested before it is used as a position.
  auto inRange = [total](std::int32_t index)
  { return index >= 0 && static_cast<std::size_t>(index) < total; };
  bool tooDeep = false;
  for (const auto& [parent, children] : skin.childIndices)
  {
    if (tooDeep)
    {
      break;
    }
    for (std::int32_t child : children)
    {
      // A bone has one parent and the tree has no cycles, whatever the links claim. The walk up is
      // bounded: a parent deeper than any tree the skin may build is refused below anyway.
      bool cycle = false;
      // Counts the bones from the parent up to its top. Starting at the parent itself also catches
      // a bone linked under itself.
      int steps = 0;
      for (std::int32_t up = parent; inRange(up) && !cycle && steps <= MAX_TREE_DEPTH;
           up = parentOf[static_cast<std::size_t>(up)], ++steps)
      {
        cycle = up == child;
      }
      if (steps > MAX_TREE_DEPTH)
      {
        tooDeep = true;
        break;
      }
      // The order matters: child must be known to be in range before owned is indexed with it. A
      // bad link is logged and skipped, and the remaining links are still applied.
      if (!inRange(parent) || !inRange(child) || cycle || !owned[static_cast<std::size_t>(child)])
      {
        refuse("bone link %d under %d ignored: it would repeat a bone or close a cycle", child, parent);
        continue;
      }
      parentOf[static_cast<std::size_t>(child)] = parent;
      byIndex[static_cast<std::size_t>(parent)]->children.push_back(
          std::move(owned[static_cast<std::size_t>(child)]));
    }
  }
  // The climb above measures only the parent's ancestors, not what already hangs below the child.
  // Linking C under B and then B under A makes C deeper without C being looked at again, so the
  // finished tree is measured once more.
  if (tooDeep || deepestSkinBone(parentOf) > static_cast<std::size_t>(MAX_TREE_DEPTH))
  {
    refuse("skin bones nest deeper than %d; the skin is left out", MAX_TREE_DEPTH);
    // The trees may be deeper than the limit here, so they must be emptied by releaseSkinTree
    // before owned goes out of scope, where nested destructors would recurse once per level.
    for (std::unique_ptr<NodeData>& node : owned)
    {
      releaseSkinTree(std::move(node));
    }
    nodes.nodes.push_back(skinPlaceholderNode());
    return true;
  }
  // The named root bone may itself have been linked below another bone, so the climb goes to the
  // top of its tree. That top has no parent and is therefore still held by owned. Trees that do
  // not contain the root bone are freed with owned; their depth has passed the check above.
  if (inRange(skin.rootBone))
  {
    std::int32_t top = skin.rootBone;
    while (parentOf[static_cast<std::size_t>(top)] >= 0)
    {
      top = parentOf[static_cast<std::size_t>(top)];
    }
    nodes.skeletonRoots.push_back(std::move(owned[static_cast<std::size_t>(top)]));
  }
  auto drawn = std::make_unique<NodeData>();
  auto model = std::make_unique<ModelData>();
  // The model lists skin bones only, in the same order as their bind poses. Extra bones exist just
  // as nodes of the skeleton.
  model->boneIds = skin.skinBoneIds;
  model->bindPoseInverses = skin.bindPoseInverses;
  drawn->models.push_back(std::move(model));
  nodes.nodes.push_back(std::move(drawn));
  return true;
}

bool Bundle3D::readNodesBinary(NodeDatas& nodes)
{
  if (seekToSection(Nodes, std::string()) == nullptr)
  {
    return refuse("no node section");
  }
  std::uint32_t count = 0;
  // A record takes at least 77 bytes, so with 770 bytes left a count of 11 is refused before any
  // node is read.
  if (!reader.readValue(count) || !reader.canHold(count, NODE_RECORD_MIN_BYTES))
  {
    return refuse("node count missing or beyond the file");
  }
  for (std::uint32_t i = 0; i < count; ++i)
  {
    bool skeleton = false;
    // A new skeleton variable for each top-level node: readNodeBinary only ever sets it to true,
    // so a shared one would mark all later nodes as well.
    std::unique_ptr<NodeData> node = readNodeBinary(count == 1, skeleton, 0);
    if (!node)
    {
      return false;
    }
    (skeleton ? nodes.skeletonRoots : nodes.nodes).push_back(std::move(node));
  }
  return true;
}

// Reads one node and, recursively, its children, which follow directly after its parts in the
// file. A null result means that the reason has been logged and the reader's position is of no
// further use, so callers give up the whole tree.
std::unique_ptr<NodeData> Bundle3D::readNodeBinary(bool singleNode, bool& skeleton, int depth)
{
  // Top-level nodes have depth 0, so exactly MAX_TREE_DEPTH levels are accepted.
  if (depth >= MAX_TREE_DEPTH)
  {
    refuse("nodes nested deeper than %d", MAX_TREE_DEPTH);
    return nullptr;
  }
  auto node = std::make_unique<NodeData>();
  std::uint8_t flag = 0;
  Matrix4F transform;
  std::uint32_t partCount = 0;
  // The smallest part: two ids, a bone count and a group count.
  if (!reader.readTextChecked(node->id) || !reader.readValue(flag) || !reader.readMatrix4F(transform) ||
      !reader.readValue(partCount) || !reader.canHold(partCount, 16))
  {
    refuse("node record cut short");
    return nullptr;
  }
  // The flag is shared by the whole tree through the reference: a flagged child at any level makes
  // its top-level node a skeleton root.
  if (flag != 0)
  {
    skeleton = true;
  }
  bool skinned = false;
  for (std::uint32_t p = 0; p < partCount; ++p)
  {
    auto model = std::make_unique<ModelData>();
    std::uint32_t boneCount = 0;
    if (!reader.readTextChecked(model->meshPartId) || !reader.readTextChecked(model->materialId))
    {
      refuse("node %s: part cut short", node->id.c_str());
      return nullptr;
    }
    if (model->meshPartId.empty() || model->materialId.empty())
    {
      refuse("node %s: part without a mesh part or material id", node->id.c_str());
      return nullptr;
    }
    if (!reader.readValue(boneCount) || !reader.canHold(boneCount, 68))
    {
      refuse("node %s: bone count missing or beyond the file", node->id.c_str());
      return nullptr;
    }
    for (std::uint32_t b = 0; b < boneCount; ++b)
    {
      std::string boneId;
      Matrix4F bindPose;
      if (!reader.readTextChecked(boneId) || !reader.readMatrix4F(bindPose))
      {
        refuse("node %s: bone cut short", node->id.c_str());
        return nullptr;
      }
      // One bind pose per bone id, in the same order; the two lists must stay equally long.
      model->boneIds.push_back(boneId);
      model->bindPoseInverses.push_back(bindPose);
    }
    skinned = skinned || boneCount > 0;
    std::uint32_t groupCount = 0;
    if (!reader.readValue(groupCount) || !reader.canHold(groupCount, 4))
    {
      refuse("node %s: mapping group count missing or beyond the file", node->id.c_str());
      return nullptr;
    }
    for (std::uint32_t g = 0; g < groupCount; ++g)
    {
      std::uint32_t valueCount = 0;
      // The mapping values are not kept, but the reader must pass them to reach the next part.
      // Widening before the multiplication keeps a large count intact: 0x40000000 times 4 would
      // wrap to 0 in 32 bits.
      if (!reader.readValue(valueCount) || !reader.canHold(valueCount, 4) ||
          !reader.seekTo(static_cast<std::int64_t>(valueCount) * 4, 1))
      {
        refuse("node %s: mapping group cut short", node->id.c_str());
        return nullptr;
      }
    }
    node->models.push_back(std::move(model));
  }
  // In these versions the stored transform is replaced by identity when the node has a part with
  // bones or the file has just one top-level node. singleNode is passed down unchanged, so in the
  // second case it holds for every descendant too.
  const bool oldVersion = isVersion({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"});
  node->transform = oldVersion && (skinned || singleNode) ? Matrix4F() : transform;
  std::uint32_t childCount = 0;
  if (!reader.readValue(childCount) || !reader.canHold(childCount, NODE_RECORD_MIN_BYTES))
  {
    refuse("node %s: child count missing or beyond the file", node->id.c_str());
    return nullptr;
  }
  for (std::uint32_t c = 0; c < childCount; ++c)
  {
    std::unique_ptr<NodeData> child = readNodeBinary(singleNode, skeleton, depth + 1);
    if (!child)
    {
      return nullptr;
    }
    node->children.push_back(std::move(child));
  }
  return node;
}

bool Bundle3D::readNodesJson(NodeDatas& nodes)
{
  const JsonValue* list = bundle3ddetail::jsonMember(json->document, "nodes");
  if (list == nullptr || !list->IsArray())
  {
    return refuse("no \"nodes\" array");
  }
  const bool singleNode = list->Size() == 1;
  for (const JsonValue& object : list->GetArray())
  {
    std::unique_ptr<NodeData> node = readNodeJson(JsonValueRef{object}, singleNode, 0);
    if (!node)
    {
      return false;
    }
    // Unlike the binary form, only the top-level object's own "skeleton" member decides; children
    // are not asked. A value that is not a boolean counts as false.
    const JsonValue* skeleton = bundle3ddetail::jsonMember(object, "skeleton");
    const bool isSkeleton = skeleton != nullptr && skeleton->IsBool() && skeleton->GetBool();
    (isSkeleton ? nodes.skeletonRoots : nodes.nodes).push_back(std::move(node));
  }
  return true;
}

std::unique_ptr<NodeData> Bundle3D::readNodeJson(const JsonValueRef& objectRef, bool singleNode, int depth)
{
  const JsonValue& object = objectRef.value;
  if (depth >= MAX_TREE_DEPTH)
  {
    refuse("nodes nested deeper than %d", MAX_TREE_DEPTH);
    return nullptr;
  }
  auto node = std::make_unique<NodeData>();
  Matrix4F transform;
  // The optional look-ups treat a value that is not an object as one lacking the member, so
  // IsObject() has to be tested here. The two array look-ups below can still turn ok to false but
  // never back to true.
  bool ok = object.IsObject() && bundle3ddetail::jsonOptionalString(object, "id", node->id) &&
            bundle3ddetail::jsonOptionalMatrix(object, "transform", transform);
  const JsonValue* parts = bundle3ddetail::jsonOptionalArray(object, "parts", ok);
  const JsonValue* children = bundle3ddetail::jsonOptionalArray(object, "children", ok);
  if (!ok)
  {
    refuse("node %s of the wrong shape", node->id.c_str());
    return nullptr;
  }
  bool skinned = false;
  for (const JsonValue& part :
       parts != nullptr ? parts->GetArray() : bundle3ddetail::jsonEmptyArray().GetArray())
  {
    auto model = std::make_unique<ModelData>();
    bool partOk = bundle3ddetail::jsonOptionalString(part, "meshpartid", model->meshPartId) &&
                  bundle3ddetail::jsonOptionalString(part, "materialid", model->materialId);
    const JsonValue* bones = bundle3ddetail::jsonOptionalArray(part, "bones", partOk);
    // Both ids are required, although the look-ups let them be absent: an absent member arrives
    // here as empty text and is refused.
    if (!partOk || model->meshPartId.empty() || model->materialId.empty())
    {
      refuse("node %s: part without a mesh part or material id", node->id.c_str());
      return nullptr;
    }
    for (const JsonValue& bone :
         bones != nullptr ? bones->GetArray() : bundle3ddetail::jsonEmptyArray().GetArray())
    {
      // A bone must name its node, while a missing "transform" leaves its bind pose as identity.
      const JsonValue* name = bundle3ddetail::jsonMember(bone, "node");
      Matrix4F bindPose;
      if (name == nullptr || !name->IsString() ||
          !bundle3ddetail::jsonOptionalMatrix(bone, "transform", bindPose))
      {
        refuse("node %s: bone without a node name or of the wrong shape", node->id.c_str());
        return nullptr;
      }
      model->boneIds.emplace_back(name->GetString(), name->GetStringLength());
      model->bindPoseInverses.push_back(bindPose);
    }
    skinned = skinned || (bones != nullptr && !bones->Empty());
    node->models.push_back(std::move(model));
  }
  // The same rule as in readNodeBinary; keep the two in step, or the two forms of one model would
  // be placed differently.
  const bool oldVersion = isVersion({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"});
  node->transform = oldVersion && (skinned || singleNode) ? Matrix4F() : transform;
  for (const JsonValue& child :
       children != nullptr ? children->GetArray() : bundle3ddetail::jsonEmptyArray().GetArray())
  {
    std::unique_ptr<NodeData> childNode = readNodeJson(JsonValueRef{child}, singleNode, depth + 1);
    if (!childNode)
    {
      return nullptr;
    }
    node->children.push_back(std::move(childNode));
  }
  return node;
}

// Reads the skin bones with their bind poses, then the root bone, then the links between bones.
// The order is required by the file and by the indices: links refer to bones by name, and a name
// is an extra bone only if it is not among the skin bones, which must all be known by then.
bool Bundle3D::readSkinBinary(SkinSourceData& skin)
{
  if (seekToSection(Skin, std::string()) == nullptr)
  {
    return refuse("no skin section");
  }
  std::string skinId;
  Matrix4F bindShape;
  std::uint32_t boneCount = 0;
  // A bone takes at least 68 bytes: 4 for its name and 64 for its matrix. A skin without bones is
  // refused.
  if (!reader.readTextChecked(skinId) || !reader.readMatrix4F(bindShape) || !reader.readValue(boneCount) ||
      boneCount == 0 || !reader.canHold(boneCount, 68))
  {
    return refuse("skin header cut short or without bones");
  }
  for (std::uint32_t i = 0; i < boneCount; ++i)
  {
    std::string name;
    Matrix4F bindPose;
    if (!reader.readTextChecked(name) || !reader.readMatrix4F(bindPose))
    {
      return refuse("skin bone cut short");
    }
    // Charged before the bone is added, so the amount reflects the names already in the record.
    if (!admitsSkinBone(skin))
    {
      return false;
    }
    skin.skinBoneIds.push_back(name);
    skin.bindPoseInverses.push_back(bindPose);
  }
  // Must come before the root bone and the links, because skinBoneWithTransform writes into this
  // list by skin bone position. Bones that no link mentions keep the identity.
  skin.skinBoneTransforms.assign(boneCount, Matrix4F());
  std::string rootName;
  Matrix4F rootTransform;
  if (!reader.readTextChecked(rootName) || !reader.readMatrix4F(rootTransform))
  {
    return refuse("skin root bone cut short");
  }
  skin.rootBone = skinBoneWithTransform(skin, rootName, rootTransform);
  std::uint32_t linkCount = 0;
  // The 72 bytes of a link are two names of at least 4 bytes each and a matrix of 64.
  if (!reader.readValue(linkCount) || !reader.canHold(linkCount, 72))
  {
    return refuse("skin link count missing or beyond the file");
  }
  for (std::uint32_t i = 0; i < linkCount; ++i)
  {
    std::string name;
    std::string parentName;
    Matrix4F transform;
    if (!reader.readTextChecked(name) || !reader.readTextChecked(parentName) ||
        !reader.readMatrix4F(transform))
    {
      return refuse("skin link cut short");
    }
    if (!admitsSkinBone(skin))
    {
      return false;
    }
    // The link carries the child's transform only. The parent may be a name not met before; it
    // then becomes an extra bone with identity until its own link supplies a transform.
    const std::int32_t boneIndex = skinBoneWithTransform(skin, name, transform);
    const std::int32_t parentIndex = skinBoneWithoutTransform(skin, parentName);
    skin.childIndices[parentIndex].push_back(boneIndex);
  }
  return true;
}

// The first entry of "skin" holds the bones, and an optional second entry holds the root of the
// bone tree. The bones must be complete before the tree is read, since the tree's names are
// matched against them. Every failure after the first bone empties the record, so no half-read
// skin is left.
bool Bundle3D::readSkinJson(SkinSourceData& skin)
{
  const JsonValue* list = bundle3ddetail::jsonMember(json->document, "skin");
  if (list == nullptr || !list->IsArray() || list->Empty())
  {
    return refuse("no \"skin\" array");
  }
  const JsonValue* bones = bundle3ddetail::jsonMember((*list)[0], "bones");
  if (bones == nullptr || !bones->IsArray())
  {
    return refuse("skin without \"bones\"");
  }
  for (const JsonValue& bone : bones->GetArray())
  {
    const JsonValue* name = bundle3ddetail::jsonMember(bone, "node");
    Matrix4F bindPose;
    if (name == nullptr || !name->IsString() ||
        !bundle3ddetail::jsonOptionalMatrix(bone, "bindshape", bindPose))
    {
      skin.reset();
      return refuse("skin bone without a node name or of the wrong shape");
    }
    if (!admitsSkinBone(skin))
    {
      skin.reset();
      return false;
    }
    skin.addSkinBoneId(std::string(name->GetString(), name->GetStringLength()));
    skin.bindPoseInverses.push_back(bindPose);
  }
  // Sized before the tree is read, because readBoneTreeJson stores the transforms of skin bones by
  // position.
  skin.skinBoneTransforms.assign(skin.skinBoneIds.size(), Matrix4F());
  if (list->Size() >= 2 && !readBoneTreeJson(JsonValueRef{(*list)[1]}, skin, 0))
  {
    skin.reset();
    return false;
  }
  return true;
}

bool Bundle3D::readBoneTreeJson(const JsonValueRef& objectRef, SkinSourceData& skin, int depth)
{
  const JsonValue& object = objectRef.value;
  if (depth >= MAX_TREE_DEPTH)
  {
    return refuse("bone tree nested deeper than %d", MAX_TREE_DEPTH);
  }
  Matrix4F transform;
  std::string id;
  bool ok = object.IsObject() && bundle3ddetail::jsonOptionalMatrix(object, "tansform", transform) &&
            bundle3ddetail::jsonOptionalString(object, "id", id);
  const JsonValue* children = bundle3ddetail::jsonOptionalArray(object, "children", ok);
  if (!ok)
  {
    return refuse("bone tree entry of the wrong shape");
  }
  // The index stays valid while the children are read: skin bones are no longer added, and extra
  // bones are only appended at the end.
  const std::int32_t index = skinBoneWithTransform(skin, id, transform);
  // The first entry visited is the top of the tree, so it becomes the root bone; entries below
  // find rootBone already set.
  if (skin.rootBone < 0)
  {
    skin.rootBone = index;
  }
  for (const JsonValue& child :
       children != nullptr ? children->GetArray() : bundle3ddetail::jsonEmptyArray().GetArray())
  {
    std::string childId;
    if (!bundle3ddetail::jsonOptionalString(child, "id", childId))
    {
      return refuse("bone tree child without a text id");
    }
    if (!admitsSkinBone(skin))
    {
      return false;
    }
    // The child is linked by its id first, without a transform, and the recursive call then reads
    // the same object and fills the transform in. Both steps look up the same name, so they arrive
    // at the same bone.
    skin.childIndices[index].push_back(skinBoneWithoutTransform(skin, childId));
    if (!readBoneTreeJson(JsonValueRef{child}, skin, depth + 1))
    {
      return false;
    }
  }
  return true;
}

bool Bundle3D::readAnimationBinary(const std::string& id, AnimationSourceData& animation)
{
  // The old versions keep their animations in one section, so the first is opened whatever id is
  // asked for, and the id is compared after reading. Later versions have a section per animation:
  // the id "run" is looked up as "runanimation".
  const bool oldVersion = isVersion({"0.1", "0.2", "0.3", "0.4"});
  const SectionRef* section = oldVersion || id.empty() ? seekToSection(Animations, std::string())
                                                       : seekToSection(Animations, id + "animation");
  if (section == nullptr)
  {
    return refuse("no animation section for id %s", id.c_str());
  }
  std::uint32_t animationCount = 1;
  // Only these two versions store a count; the others hold one animation per section.
  if (isVersion({"0.3", "0.4"}) && !reader.readValue(animationCount))
  {
    return refuse("animation count missing");
  }
  // Without flags each keyframe holds all three values, which takes 44 bytes: 4 for the time, 16
  // for the rotation, 12 for the scale and 12 for the translation. With flags the smallest
  // keyframe is a time and one flag byte, hence 5.
  const bool hasFlags = !isVersion({"0.1", "0.2", "0.3"});
  for (std::uint32_t a = 0; a < animationCount; ++a)
  {
    // Animations that are not wanted are still read in full to reach the next one, so the keys of
    // the previous one must be dropped here.
    animation.reset();
    std::string animationId;
    std::uint32_t boneCount = 0;
    // The smallest bone: its id and its keyframe count.
    if (!reader.readTextChecked(animationId) || !reader.readValue(animation.length) ||
        !reader.readValue(boneCount) || !reader.canHold(boneCount, 8))
    {
      animation.reset();
      return refuse("animation header cut short");
    }
    for (std::uint32_t b = 0; b < boneCount; ++b)
    {
      std::string boneId;
      std::uint32_t keyCount = 0;
      if (!reader.readTextChecked(boneId) || !reader.readValue(keyCount) ||
          !reader.canHold(keyCount, hasFlags ? 5 : 44))
      {
        animation.reset();
        return refuse("animation %s: bone cut short", animationId.c_str());
      }
      // Creates the three entries even for a bone without keyframes. A bone id that comes twice
      // adds its keys to the same lists.
      auto& translations = animation.translationKeys[boneId];
      auto& rotations = animation.rotationKeys[boneId];
      auto& scales = animation.scaleKeys[boneId];
      translations.reserve(keyCount);
      rotations.reserve(keyCount);
      scales.reserve(keyCount);
      for (std::uint32_t k = 0; k < keyCount; ++k)
      {
        float keytime = 0.0f;
        std::uint8_t flags = 0x7;
        float rotation[4];
        float scale[3];
        float translation[3];
        // Each step runs only if the one before succeeded, and the values are read in file order:
        // rotation for bit 0x1, scale for 0x2, translation for 0x4. With flags 0x5 a rotation is
        // followed directly by a translation. A value whose bit is clear stays unset and must not
        // be used below.
        bool ok = reader.readValue(keytime) && (!hasFlags || reader.readValue(flags));
        ok = ok && ((flags & 0x1) == 0 || reader.readItems(rotation, sizeof(float), 4) == 4);
        ok = ok && ((flags & 0x2) == 0 || reader.readItems(scale, sizeof(float), 3) == 3);
        ok = ok && ((flags & 0x4) == 0 || reader.readItems(translation, sizeof(float), 3) == 3);
        if (!ok)
        {
          animation.reset();
          return refuse("animation %s: keyframe cut short", animationId.c_str());
        }
        if ((flags & 0x1) != 0)
        {
          rotations.push_back({keytime, Rotation4F(rotation[0], rotation[1], rotation[2], rotation[3])});
        }
        if ((flags & 0x2) != 0)
        {
          scales.push_back({keytime, Vector3F(scale[0], scale[1], scale[2])});
        }
        if ((flags & 0x4) != 0)
        {
          translations.push_back({keytime, Vector3F(translation[0], translation[1], translation[2])});
        }
      }
    }
    // An empty id accepts the first animation read; otherwise reading stops at the first with the
    // same id.
    if (id.empty() || id == animationId)
    {
      return true;
    }
  }
  // Every animation was readable but none had the id. The record is emptied so that the last one
  // read is not mistaken for the result, and nothing is logged.
  animation.reset();
  return false;
}

bool Bundle3D::readAnimationJson(const std::string& id, AnimationSourceData& animation)
{
  // These two versions use the singular key.
  const char* key = isVersion({"1.2", "0.2"}) ? "animation" : "animations";
  const JsonValue* list = bundle3ddetail::jsonMember(json->document, key);
  if (list == nullptr || !list->IsArray() || list->Empty())
  {
    return false;
  }
  const JsonValue* chosen = nullptr;
  for (const JsonValue& candidate : list->GetArray())
  {
    const JsonValue* candidateId = bundle3ddetail::jsonMember(candidate, "id");
    if (id.empty())
    {
      chosen = &candidate;
      break;
    }
    if (candidateId != nullptr && candidateId->IsString() &&
        id == std::string(candidateId->GetString(), candidateId->GetStringLength()))
    {
      // The search goes on after a match, so with repeated ids the last one is taken. An empty id
      // takes the first entry above, even if that entry has no id.
      chosen = &candidate;
    }
  }
  if (chosen == nullptr)
  {
    return false;
  }
  bool ok = bundle3ddetail::jsonOptionalFloat(*chosen, "length", animation.length);
  const JsonValue* bones = bundle3ddetail::jsonOptionalArray(*chosen, "bones", ok);
  if (!ok)
  {
    animation.reset();
    return refuse("animation of the wrong shape");
  }
  for (const JsonValue& bone :
       bones != nullptr ? bones->GetArray() : bundle3ddetail::jsonEmptyArray().GetArray())
  {
    const JsonValue* boneIdValue = bundle3ddetail::jsonMember(bone, "boneId");
    bool boneOk = boneIdValue != nullptr && boneIdValue->IsString();
    const JsonValue* keyframes = bundle3ddetail::jsonOptionalArray(bone, "keyframes", boneOk);
    if (!boneOk)
    {
      animation.reset();
      return refuse("animation bone without a text \"boneId\"");
    }
    const std::string boneId(boneIdValue->GetString(), boneIdValue->GetStringLength());
    // As in the binary form, the bone gets its three entries before the keyframes are looked at,
    // so a bone without "keyframes" is present with empty lists.
    auto& translations = animation.translationKeys[boneId];
    auto& rotations = animation.rotationKeys[boneId];
    auto& scales = animation.scaleKeys[boneId];
    if (keyframes == nullptr)
    {
      continue;
    }
    translations.reserve(keyframes->Size());
    rotations.reserve(keyframes->Size());
    scales.reserve(keyframes->Size());
    for (const JsonValue& keyframe : keyframes->GetArray())
    {
      float keytime = 0.0f;
      float values[4];
      const JsonValue* translation = bundle3ddetail::jsonMember(keyframe, "translation");
      const JsonValue* rotation = bundle3ddetail::jsonMember(keyframe, "rotation");
      const JsonValue* scale = bundle3ddetail::jsonMember(keyframe, "scale");
      if (!bundle3ddetail::jsonOptionalFloat(keyframe, "keytime", keytime))
      {
        animation.reset();
        return refuse("keyframe time is not a number");
      }
      // Each value is optional and gets its own key, so the three lists can differ in length: a
      // keyframe with only a rotation adds nothing to the other two. A value that is present but
      // has the wrong number of entries refuses the whole animation.
      if (translation != nullptr)
      {
        if (!bundle3ddetail::jsonFloats(*translation, values, 3))
        {
          animation.reset();
          return refuse("keyframe translation is not 3 numbers");
        }
        translations.push_back({keytime, Vector3F(values[0], values[1], values[2])});
      }
      if (rotation != nullptr)
      {
        if (!bundle3ddetail::jsonFloats(*rotation, values, 4))
        {
          animation.reset();
          return refuse("keyframe rotation is not 4 numbers");
        }
        rotations.push_back({keytime, Rotation4F(values[0], values[1], values[2], values[3])});
      }
      if (scale != nullptr)
      {
        if (!bundle3ddetail::jsonFloats(*scale, values, 3))
        {
          animation.reset();
          return refuse("keyframe scale is not 3 numbers");
        }
        scales.push_back({keytime, Vector3F(values[0], values[1], values[2])});
      }
    }
  }
  return true;
}

bool Bundle3D::admitsSkinBone(const SkinSourceData& skin) const
{
  // Every bone name is looked up among all the names read before it: the load's budget bounds the
  // bones and the names those lookups read.
  LoadBudget* budget = LoadBudget::current();
  // Without a current budget there is no limit. Otherwise the bone costs one node plus one element
  // for each name already held: the first bone is charged 0 elements and the 1000th 999, if all
  // names differ, which adds up to 499500 for 1000 bones. The second charge is made only if the
  // first is accepted.
  return budget == nullptr ||
         (budget->chargeNodes(1, loadedPath) &&
          budget->chargeElements(skin.skinBoneIds.size() + skin.extraBoneIds.size(), loadedPath));
}

} // namespace engine
