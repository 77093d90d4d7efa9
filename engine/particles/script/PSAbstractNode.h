// The compiled tree of a particle script or material file: objects (a keyword, a name, header
// values and a body), properties (a name and values) and atoms (one text). Each node can carry the
// engine object a translator made from it, so that translators of child objects find their
// container.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

enum class PSAbstractNodeKind : std::int32_t
{
  Atom = 1,
  Object = 2,
  Property = 3,
};

class PSAbstractNode;
using PSAbstractNodeList = std::vector<std::unique_ptr<PSAbstractNode>>;

class PSAbstractNode
{
public:
  PSAbstractNode(const std::string& sourceFile, std::uint32_t line, PSAbstractNodeKind kind,
                 PSAbstractNode* parent)
      : sourceFile(sourceFile), line(line), kind(kind), parent(parent)
  {
  }
  PSAbstractNode(const PSAbstractNode&) = delete;
  PSAbstractNode& operator=(const PSAbstractNode&) = delete;
  virtual ~PSAbstractNode() = default;

  // A deep copy; the copy's parent is this node's parent.
  virtual std::unique_ptr<PSAbstractNode> clone() const = 0;
  // The keyword of an object, the name of a property, the value of an atom.
  virtual std::string valueText() const = 0;

  std::string sourceFile;
  std::uint32_t line = 0;
  PSAbstractNodeKind kind;
  PSAbstractNode* parent = nullptr;
  // The engine object a translator made or configured from this node; not owned.
  void* context = nullptr;
};

class PSObjectAbstractNode : public PSAbstractNode
{
public:
  PSObjectAbstractNode(const std::string& sourceFile, std::uint32_t line, PSAbstractNode* parent)
      : PSAbstractNode(sourceFile, line, PSAbstractNodeKind::Object, parent)
  {
  }

  std::unique_ptr<PSAbstractNode> clone() const override;
  std::string valueText() const override { return keyword; }

  std::string keyword;
  std::string name;
  PSAbstractNodeList values;
  PSAbstractNodeList children;
};

class PSPropertyAbstractNode : public PSAbstractNode
{
public:
  PSPropertyAbstractNode(const std::string& sourceFile, std::uint32_t line, PSAbstractNode* parent)
      : PSAbstractNode(sourceFile, line, PSAbstractNodeKind::Property, parent)
  {
  }

  std::unique_ptr<PSAbstractNode> clone() const override;
  std::string valueText() const override { return name; }

  std::string name;
  PSAbstractNodeList values;
};

class PSAtomAbstractNode : public PSAbstractNode
{
public:
  PSAtomAbstractNode(const std::string& sourceFile, std::uint32_t line, PSAbstractNode* parent)
      : PSAbstractNode(sourceFile, line, PSAbstractNodeKind::Atom, parent)
  {
  }

  std::unique_ptr<PSAbstractNode> clone() const override;
  std::string valueText() const override { return value; }

  std::string value;
};

// Typed views of a node; null when the node is of another kind (or null).
PSObjectAbstractNode* asObjectNode(PSAbstractNode* node);
const PSObjectAbstractNode* asObjectNode(const PSAbstractNode* node);
PSPropertyAbstractNode* asPropertyNode(PSAbstractNode* node);
const PSPropertyAbstractNode* asPropertyNode(const PSAbstractNode* node);
const PSAtomAbstractNode* asAtomNode(const PSAbstractNode* node);

} // namespace engine
