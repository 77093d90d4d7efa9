// The GPU side of one mesh record of a model: its vertex buffer, one index buffer per part, and the
// bindings that tell a draw pass's program where each vertex element lies.
#pragma once

#include "engine/models3d/Box3F.h"
#include "engine/models3d/ModelData.h"
#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

namespace backend
{
class Buffer;
class ProgramState;
class VertexLayout;
} // namespace backend

class MeshIndexData;
class Pass;

// The shader input name of a vertex attribute kind (0-10).
const std::string& shaderAttribNameOf(VertexAttribKind kind);

class MeshVertexData : public Ref
{
public:
  // Uploads the record's vertices and every part's indices; deferred-released.
  static MeshVertexData* make(const MeshSourceData& source);
  ~MeshVertexData() override;

  // The first part whose id equals the text exactly, else null.
  MeshIndexData* findIndexData(const std::string& id) const;
  bool hasAttribKind(VertexAttribKind kind) const;

  backend::Buffer* readVertexBuffer() const { return vertexBuffer; }
  std::int64_t readVertexStride() const { return vertexStride; }
  const std::vector<MeshIndexData*>& readIndexDatas() const { return indexDatas; }
  const std::vector<VertexAttribSpec>& readVertexAttribs() const { return vertexAttribs; }

private:
  MeshVertexData() = default;

  backend::Buffer* vertexBuffer = nullptr;
  std::int64_t vertexStride = -1;
  std::vector<MeshIndexData*> indexDatas;
  std::vector<VertexAttribSpec> vertexAttribs;
};

class MeshIndexData : public Ref
{
public:
  // Takes a reference on the index buffer; deferred-released.
  static MeshIndexData* make(const std::string& id, MeshVertexData* vertexData, backend::Buffer* indexBuffer,
                             const Box3F& box);
  ~MeshIndexData() override;

  backend::Buffer* readVertexBuffer() const;
  backend::Buffer* readIndexBuffer() const { return indexBuffer; }
  MeshVertexData* readVertexData() const { return vertexData; }
  const Box3F& readBox() const { return box; }
  const std::string& readId() const { return id; }
  backend::PrimitiveKind readPrimitive() const { return primitive; }

private:
  MeshIndexData() = default;

  backend::Buffer* indexBuffer = nullptr;
  MeshVertexData* vertexData = nullptr; // the owner, which outlives its parts
  Box3F box;
  std::string id;
  backend::PrimitiveKind primitive = backend::PrimitiveKind::Triangle;
};

// Where each vertex element of one part enters one pass's program. Bindings are shared: asking again
// for the same part and program state gives the binding already made.
class VertexAttribBinding : public Ref
{
public:
  // Deferred-released when new; a found binding is returned without a new reference.
  static VertexAttribBinding* make(MeshIndexData* indexData, Pass* pass);
  ~VertexAttribBinding() override;

  // Whether the program has the input of that kind.
  bool hasAttribKind(VertexAttribKind kind) const;

  MeshIndexData* readIndexData() const { return indexData; }
  backend::ProgramState* readProgramState() const { return programState; }
  const std::shared_ptr<backend::VertexLayout>& readVertexLayout() const { return vertexLayout; }

  // Every binding alive, in the order they were made; holds no references.
  static std::vector<VertexAttribBinding*>& liveBindings();

private:
  VertexAttribBinding();
  void bind(MeshIndexData* data, backend::ProgramState* state);

  MeshIndexData* indexData = nullptr;
  backend::ProgramState* programState = nullptr;
  std::shared_ptr<backend::VertexLayout> vertexLayout;
  std::unordered_map<std::string, backend::AttributeSlot> programAttributes;
};

} // namespace engine
