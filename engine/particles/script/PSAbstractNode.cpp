/*
 * Deep-copies script trees by mutual recursion between clone and a list helper, and offers checked
 * downcasts based on each node's kind tag. A cloned root keeps the original's parent pointer but
 * is not added to that parent's lists, so the caller owns it and places it.
 */
#include "engine/particles/script/PSAbstractNode.h"

namespace engine
{

namespace
{

void cloneNodesInto(const PSAbstractNodeList& from, PSAbstractNodeList& to, PSAbstractNode* newParent)
{
  to.reserve(from.size());
  for (const auto& node : from)
  {
    std::unique_ptr<PSAbstractNode> copy = node->clone();
    // The clone arrives pointing at the original's parent; without this line the copied subtree
    // would refer back into the source tree.
    copy->parent = newParent;
    to.push_back(std::move(copy));
  }
}

} // namespace

std::unique_ptr<PSAbstractNode> PSObjectAbstractNode::clone() const
{
  auto copy = std::make_unique<PSObjectAbstractNode>(sourceFile, line, parent);
  // Only object nodes carry their context over, and both nodes then point to the same engine
  // object. Cloned properties and atoms start with a null context.
  copy->context = context;
  copy->keyword = keyword;
  copy->name = name;
  cloneNodesInto(children, copy->children, copy.get());
  cloneNodesInto(values, copy->values, copy.get());
  return copy;
}

std::unique_ptr<PSAbstractNode> PSPropertyAbstractNode::clone() const
{
  auto copy = std::make_unique<PSPropertyAbstractNode>(sourceFile, line, parent);
  copy->name = name;
  cloneNodesInto(values, copy->values, copy.get());
  return copy;
}

std::unique_ptr<PSAbstractNode> PSAtomAbstractNode::clone() const
{
  auto copy = std::make_unique<PSAtomAbstractNode>(sourceFile, line, parent);
  copy->value = value;
  return copy;
}

PSObjectAbstractNode* asObjectNode(PSAbstractNode* node)
{
  // The cast relies on the kind each node class passes to the base constructor, so a tag must
  // never be changed afterwards.
  return node != nullptr && node->kind == PSAbstractNodeKind::Object
             ? static_cast<PSObjectAbstractNode*>(node)
             : nullptr;
}

const PSObjectAbstractNode* asObjectNode(const PSAbstractNode* node)
{
  return asObjectNode(const_cast<PSAbstractNode*>(node));
}

PSPropertyAbstractNode* asPropertyNode(PSAbstractNode* node)
{
  return node != nullptr && node->kind == PSAbstractNodeKind::Property
             ? static_cast<PSPropertyAbstractNode*>(node)
             : nullptr;
}

const PSPropertyAbstractNode* asPropertyNode(const PSAbstractNode* node)
{
  return asPropertyNode(const_cast<PSAbstractNode*>(node));
}

const PSAtomAbstractNode* asAtomNode(const PSAbstractNode* node)
{
  return node != nullptr && node->kind == PSAbstractNodeKind::Atom
             ? static_cast<const PSAtomAbstractNode*>(node)
             : nullptr;
}

} // namespace engine
