// A graphics device whose objects log every call instead of drawing, with the device facts an
// OpenGL 4.5 core context on the software rasteriser reports. Tests install it as the process's
// device (ScopedRecordingDevice) and assert on what would have been drawn.
#pragma once

#include "engine/render/backend/Buffer.h"
#include "engine/render/backend/CommandBuffer.h"
#include "engine/render/backend/DepthStencilState.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/DeviceInfo.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/RenderPipeline.h"
#include "engine/render/backend/ShaderModule.h"
#include "engine/render/backend/TextureBackend.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace testsupport
{

namespace be = engine::backend;

// One call on any object the device made, in order.
struct RecordedCall
{
  std::string name;                  // the operation, e.g. "drawIndexed"
  // Kept as a plain address to compare with; the log holds no reference, so the object may be gone
  // by the time a test reads the entry.
  const void* object = nullptr;      // the object called
  // For texture uploads this is the caller's source pointer, and for prepareFor it is the program
  // state of the pipeline setup.
  const void* argument = nullptr;    // a pointer argument (buffer, state, pipeline), when there is one
  // Flags are stored as 0 or 1, enumerations as their underlying value, and a fractional argument
  // loses its fraction.
  std::vector<std::int64_t> numbers; // the numeric arguments in order
};

// The state a draw ran with, captured when it was issued.
struct RecordedDraw
{
  bool indexed = false;
  be::PrimitiveKind primitive = be::PrimitiveKind::Triangle;
  // Has meaning only when indexed is true; drawVertices passes U16 as a filler.
  be::IndexWidth indexWidth = be::IndexWidth::U16;
  std::uint64_t count = 0;    // indices or vertices
  std::uint64_t start = 0;    // byte offset into the index buffer, or first vertex
  be::PassSetup pass;         // of the open pass
  // Stays at its default when no RecordingRenderPipeline was assigned before the draw.
  be::PipelineSetup pipeline; // the latest prepareFor before the draw
  // This and the pointers below are for comparing addresses. A draw in the log holds no reference
  // to the state, and the command buffer drops its own when the pass closes.
  be::ProgramState* programState = nullptr;
  be::Buffer* vertexBuffer = nullptr;
  // Can be set for a draw that is not indexed too, since it is whatever buffer was still bound at
  // that moment.
  be::Buffer* indexBuffer = nullptr;
  be::DepthStencilState* depthStencil = nullptr;
  be::FaceCulling cullMode = be::FaceCulling::None;
  be::FrontFaceWinding winding = be::FrontFaceWinding::CounterClockwise;
  // In the order x, y, width, height, as is the scissor below.
  std::int32_t viewport[4] = {0, 0, 0, 0};
  bool scissorEnabled = false;
  float scissor[4] = {0, 0, 0, 0};
  std::uint32_t stencilReference = 0;
  float lineWidth = 0.0f;
};

// The record shared by a device and the objects it makes, so that calls on different objects end
// up in one common order. Calls and draws are two separate lists: a draw call adds an entry to
// both, first its call and then the state it ran with.
class CallLog
{
public:
  void add(RecordedCall call) { calls.push_back(std::move(call)); }
  const std::vector<RecordedCall>& all() const { return calls; }
  // Returns copies in call order, so the result stays valid after clear() or further calls. The
  // name must match exactly; an unknown one gives an empty list.
  std::vector<RecordedCall> named(const std::string& name) const
  {
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls)
      if (call.name == name)
        found.push_back(call);
    return found;
  }
  std::size_t count(const std::string& name) const { return named(name).size(); }
  // The names of every call in order, for asserting on sequences.
  std::vector<std::string> names() const
  {
    std::vector<std::string> result;
    for (const RecordedCall& call : calls)
      result.push_back(call.name);
    return result;
  }
  // Empties both lists together, so that the draws keep matching the draw calls. What the objects
  // themselves hold, such as a command buffer's passes or a texture's levels, stays.
  void clear()
  {
    calls.clear();
    draws.clear();
  }

  std::vector<RecordedDraw> draws;

private:
  std::vector<RecordedCall> calls;
};

using CallLogPointer = std::shared_ptr<CallLog>;

// Keeps the buffer's contents in ordinary memory, so that a test can compare the bytes that were
// written. The memory has the full size from the start and is filled with zeros.
class RecordingBuffer : public be::Buffer
{
public:
  RecordingBuffer(CallLogPointer logValue, std::size_t byteSize, be::BufferRole role, be::BufferUpdate update)
      : Buffer(byteSize, role, update), bytes(byteSize, 0), log(std::move(logValue))
  {
  }

  // Goes through replaceRange, so the log shows a "replaceRange" with offset 0 and never a
  // "replaceData".
  void replaceData(const void* data, std::size_t byteCount) override { replaceRange(data, 0, byteCount); }
  void replaceRange(const void* data, std::size_t byteOffset, std::size_t byteCount) override
  {
    log->add({"replaceRange",
              this,
              nullptr,
              {static_cast<std::int64_t>(byteOffset), static_cast<std::int64_t>(byteCount)}});
    // A write past the end is recorded and counted, never performed.
    if (!holdsRange(byteOffset, byteCount))
    {
      ++outOfRangeWrites;
      return;
    }
    // An empty write may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (byteCount)
      std::memcpy(bytes.data() + byteOffset, data, byteCount);
  }
  void assignStorageHint(bool) override {}

  // Its size is fixed at construction; writes change the contents, never the length.
  std::vector<unsigned char> bytes;
  int outOfRangeWrites = 0;

private:
  CallLogPointer log;
};

class RecordingDepthStencilState : public be::DepthStencilState
{
public:
  using DepthStencilState::DepthStencilState;
};

// Remembers the last setup it was prepared with. The command buffer copies that setup into each
// draw, so prepareFor has to run before the draw it is meant for.
class RecordingRenderPipeline : public be::RenderPipeline
{
public:
  explicit RecordingRenderPipeline(CallLogPointer logValue) : log(std::move(logValue)) {}
  void prepareFor(const be::PipelineSetup& pipelineSetup, const be::PassSetup&) override
  {
    // The pass setup is not recorded here; a draw takes it from openRenderPass instead.
    log->add({"prepareFor", this, pipelineSetup.programState, {}});
    lastSetup = pipelineSetup;
  }
  be::PipelineSetup lastSetup;

private:
  CallLogPointer log;
};

// Logs uploads and setup changes, and keeps the pixel bytes of uncompressed whole levels only.
// Compressed levels and partial updates leave their sizes and source pointer in the log, but no
// copy of the data.
class RecordingTexture2D : public be::Texture2DBackend
{
public:
  RecordingTexture2D(CallLogPointer logValue, const be::TextureSetup& setup) : log(std::move(logValue))
  {
    // The base class is named explicitly so that the first setup is stored without a
    // "replaceSetup" entry; such an entry therefore stands for a change made after creation.
    TextureBackend::replaceSetup(setup);
    sampler = setup.sampler;
  }
  void assignSampler(const be::SamplerSetup& samplerValue) override
  {
    log->add({"assignSampler",
              this,
              nullptr,
              {static_cast<std::int64_t>(samplerValue.magnification),
               static_cast<std::int64_t>(samplerValue.minification)}});
    sampler = samplerValue;
  }
  // The callable is never invoked, so code that waits for the texture's bytes gets no answer from
  // this device.
  void getBytes(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, bool, BytesCallable) override {}
  // Leaves no log entry; the flag is the only trace.
  void buildMipLevels() override { mipmapsPresent = true; }
  void replaceSetup(const be::TextureSetup& setup) override
  {
    log->add({"replaceSetup",
              this,
              nullptr,
              {static_cast<std::int64_t>(setup.format), setup.width, setup.height}});
    TextureBackend::replaceSetup(setup);
    // A new setup brings its sampler, as the GL texture's does.
    sampler = setup.sampler;
  }
  void uploadLevel(const void* data, std::uint32_t w, std::uint32_t h, std::uint32_t level) override
  {
    log->add({"uploadLevel", this, data, {w, h, level}});
    // The data must hold at least this many bytes, as they are copied at once. With 32 bits per
    // element, a 4 by 2 level takes 4 * 2 * 32 / 8 = 32 bytes. The cast to size_t comes first so
    // that the product is not computed in 32 bits.
    const std::size_t length = std::size_t(w) * h * bitsPerElement / 8;
    const auto* begin = static_cast<const unsigned char*>(data);
    // Appended in upload order, not placed by level number: uploading level 1 and then level 0
    // puts level 1 at index 0, and a repeated upload adds a further entry.
    levels.emplace_back(begin, begin + length);
    if (level > 0)
      mipmapsPresent = true;
  }
  void uploadCompressedLevel(const void* data, std::uint32_t w, std::uint32_t h, std::uint32_t length,
                             std::uint32_t level) override
  {
    log->add({"uploadCompressedLevel", this, data, {w, h, length, level}});
  }
  void uploadRegion(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t level,
                    const void* data) override
  {
    log->add({"uploadRegion", this, data, {x, y, w, h, level}});
  }
  void uploadCompressedRegion(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                              std::uint32_t length, std::uint32_t level, const void* data) override
  {
    log->add({"uploadCompressedRegion", this, data, {x, y, w, h, length, level}});
  }

  be::SamplerSetup sampler;
  std::vector<std::vector<unsigned char>> levels;

private:
  CallLogPointer log;
};

// Only face uploads reach the log; sampler changes and mip requests on a cube map are accepted
// without a trace.
class RecordingTextureCube : public be::TextureCubemapBackend
{
public:
  RecordingTextureCube(CallLogPointer logValue, const be::TextureSetup& setup) : log(std::move(logValue))
  {
    TextureBackend::replaceSetup(setup);
  }
  void assignSampler(const be::SamplerSetup&) override {}
  void getBytes(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, bool, BytesCallable) override {}
  void buildMipLevels() override {}
  void uploadFace(std::int32_t face, const void* data) override
  {
    log->add({"uploadFace", this, data, {face}});
  }

private:
  CallLogPointer log;
};

// A program whose uniforms are declared by the test: each with its offsets and layout.
class RecordingProgram : public be::Program
{
public:
  struct Uniform
  {
    // An offset of -1 means that the stage does not use the uniform; 0 is a valid offset.
    std::int32_t vertexOffset = -1;
    std::int32_t fragmentOffset = -1;
    be::UniformLayout layout; // its location is set from the offsets
  };

  // The sources are handed to the base class and not parsed here, so a uniform named in the shader
  // text is still unknown until declareUniform is called for it.
  RecordingProgram(std::string vertexText, std::string fragmentText) : Program(vertexText, fragmentText) {}

  // Declares a uniform; the layout's byte size comes from the argument.
  void declareUniform(const std::string& name, std::int32_t vertexOffset, std::int32_t fragmentOffset,
                      std::uint32_t byteSize, bool needsWidening = false, std::int32_t count = 1,
                      bool isMatrix = false)
  {
    be::UniformLayout layout;
    layout.byteSize = byteSize;
    layout.count = count;
    layout.needsWidening = needsWidening;
    layout.isMatrix = isMatrix;
    // Declaring a name again replaces its earlier entry. Within one stage the offsets should
    // differ, because readUniformLayout searches by offset and the map has no fixed order.
    uniforms[name] = Uniform{vertexOffset, fragmentOffset, layout};
  }

  be::UniformPlace locateUniform(const std::string& name) const override
  {
    const auto found = uniforms.find(name);
    if (found == uniforms.end())
      return be::UniformPlace{-1, -1, be::ShaderStage::Fragment};
    const Uniform& u = found->second;
    // The stage follows from the offsets that are set: 0 and 16 give VertexAndFragment, 0 and -1
    // give Vertex, -1 and 16 give Fragment.
    be::ShaderStage stage = be::ShaderStage::Fragment;
    if (u.vertexOffset >= 0 && u.fragmentOffset >= 0)
      stage = be::ShaderStage::VertexAndFragment;
    else if (u.vertexOffset >= 0)
      stage = be::ShaderStage::Vertex;
    return be::UniformPlace{u.vertexOffset, u.fragmentOffset, stage};
  }
  // Standard uniforms are found by name among the declared ones, so a test that needs the matrix
  // or the texture has to declare "u_MVPMatrix" or "u_texture" first. The other codes are reported
  // as absent.
  be::UniformPlace locateStandardUniform(be::StandardUniform code) const override
  {
    switch (code)
    {
    case be::StandardUniform::MvpMatrix:
      return locateUniform("u_MVPMatrix");
    case be::StandardUniform::Texture:
      return locateUniform("u_texture");
    default:
      return be::UniformPlace{-1, -1, be::ShaderStage::Fragment};
    }
  }
  // Three fixed names have locations, whatever the shader source says; any other name gives -1.
  std::int32_t locateAttribute(const std::string& name) const override
  {
    if (name == "a_position")
      return 0;
    if (name == "a_color")
      return 1;
    if (name == "a_texCoord")
      return 2;
    return -1;
  }
  std::int32_t locateStandardAttribute(be::StandardAttribute code) const override
  {
    // The codes 0 to 2 serve as their own locations, the same range that locateAttribute hands out
    // by name; higher codes are absent.
    return static_cast<std::int32_t>(code) <= 2 ? static_cast<std::int32_t>(code) : -1;
  }
  std::int32_t readMaxVertexLocation() const override { return -1; }
  std::int32_t readMaxFragmentLocation() const override { return -1; }
  std::unordered_map<std::string, be::AttributeSlot> readActiveAttributes() const override { return {}; }
  // The sizes are the public fields below, which a test may change before the program is used.
  // Asking for both stages at once gives 0.
  std::size_t readUniformBufferSize(be::ShaderStage stage) const override
  {
    if (stage == be::ShaderStage::Vertex)
      return vertexBlockSize;
    if (stage == be::ShaderStage::Fragment)
      return fragmentBlockSize;
    return 0;
  }
  const be::UniformLayout& readUniformLayout(be::ShaderStage stage, std::int32_t location) override
  {
    // Everything but Vertex is looked up by fragment offset, VertexAndFragment included.
    const bool fragment = stage != be::ShaderStage::Vertex;
    for (auto& entry : uniforms)
    {
      Uniform& u = entry.second;
      if ((fragment ? u.fragmentOffset : u.vertexOffset) == location)
      {
        // The location is filled in at lookup, in the stored entry itself. A uniform used by both
        // stages has one layout, so asking for the other stage changes the location seen through a
        // reference returned earlier.
        u.layout.location = location;
        return u.layout;
      }
    }
    return missing;
  }
  std::unordered_map<std::string, be::UniformLayout>
  readAllUniformLayouts(be::ShaderStage stage) const override
  {
    const bool fragment = stage != be::ShaderStage::Vertex;
    std::unordered_map<std::string, be::UniformLayout> layouts;
    // Lists only the uniforms that have an offset in the stage; one with offsets in both appears
    // in the result for either.
    for (const auto& entry : uniforms)
      if ((fragment ? entry.second.fragmentOffset : entry.second.vertexOffset) >= 0)
        layouts[entry.first] = entry.second.layout;
    return layouts;
  }
  be::ShaderModule* readVertexShader() const override { return nullptr; }
  be::ShaderModule* readFragmentShader() const override { return nullptr; }

  std::size_t vertexBlockSize = 256;
  std::size_t fragmentBlockSize = 256;

private:
  std::unordered_map<std::string, Uniform> uniforms;
  // Returned by reference when no uniform sits at the location, so it has to live as long as the
  // program.
  be::UniformLayout missing{0, -1, be::UniformBasicType::Float, false, 0, 0, false, false};
};

// Follows the bound state in one running RecordedDraw. The assign calls log themselves and update
// it, and a draw call stores a copy of it in the log, so later changes do not reach draws already
// recorded. Apart from the program state and the index buffer, what is bound carries over from one
// pass to the next.
class RecordingCommandBuffer : public be::CommandBuffer
{
public:
  explicit RecordingCommandBuffer(CallLogPointer logValue) : log(std::move(logValue)) {}
  ~RecordingCommandBuffer() override { releaseHeld(); }

  void openFrame() override { log->add({"openFrame", this, nullptr, {}}); }
  void openRenderPass(const be::PassSetup& setup) override
  {
    // The five flags become 0 or 1 in this order: a pass that clears colour and depth and tests
    // depth only logs 1, 1, 0, 1, 0.
    log->add({"openRenderPass",
              this,
              nullptr,
              {setup.clearsColour, setup.clearsDepth, setup.clearsStencil, setup.depthTestEnabled,
               setup.stencilTestEnabled}});
    passes.push_back(setup);
    current.pass = setup;
  }
  void assignRenderPipeline(be::RenderPipeline* pipeline) override
  {
    log->add({"assignRenderPipeline", this, pipeline, {}});
    // Held without a reference, so the pipeline must stay alive until the last draw that uses it.
    renderPipeline = pipeline;
  }
  void assignViewport(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) override
  {
    log->add({"assignViewport", this, nullptr, {x, y, w, h}});
    current.viewport[0] = x;
    current.viewport[1] = y;
    current.viewport[2] = static_cast<std::int32_t>(w);
    current.viewport[3] = static_cast<std::int32_t>(h);
  }
  void assignCullMode(be::FaceCulling mode) override
  {
    log->add({"assignCullMode", this, nullptr, {static_cast<std::int64_t>(mode)}});
    current.cullMode = mode;
  }
  void assignWinding(be::FrontFaceWinding winding) override
  {
    log->add({"assignWinding", this, nullptr, {static_cast<std::int64_t>(winding)}});
    current.winding = winding;
  }
  void assignVertexBuffer(be::Buffer* buffer) override
  {
    log->add({"assignVertexBuffer", this, buffer, {}});
    current.vertexBuffer = buffer;
  }
  void assignProgramState(be::ProgramState* state) override
  {
    log->add({"assignProgramState", this, state, {}});
    // Held until the pass closes, as the real command buffer does.
    if (state)
      state->addReference();
    // The old state is dropped only after the new one has gained its reference. If both are the
    // same object, dropping first could release the last reference and leave a dead pointer.
    if (current.programState)
      current.programState->dropReference();
    current.programState = state;
  }
  void assignIndexBuffer(be::Buffer* buffer) override
  {
    log->add({"assignIndexBuffer", this, buffer, {}});
    // A null buffer is logged but leaves the earlier one bound; only closing the pass clears it.
    if (buffer)
      current.indexBuffer = buffer;
  }
  void drawVertices(be::PrimitiveKind primitive, std::uint64_t first, std::uint64_t count) override
  {
    log->add({"drawVertices",
              this,
              nullptr,
              {static_cast<std::int64_t>(primitive), static_cast<std::int64_t>(first),
               static_cast<std::int64_t>(count)}});
    // There is no index width here, so U16 fills the place, and the first vertex goes where an
    // indexed draw has its byte offset.
    recordDraw(false, primitive, be::IndexWidth::U16, count, first);
  }
  void drawIndexed(be::PrimitiveKind primitive, be::IndexWidth width, std::uint64_t count,
                   std::uint64_t offset) override
  {
    log->add({"drawIndexed",
              this,
              nullptr,
              {static_cast<std::int64_t>(primitive), static_cast<std::int64_t>(width),
               static_cast<std::int64_t>(count), static_cast<std::int64_t>(offset)}});
    recordDraw(true, primitive, width, count, offset);
  }
  void closeRenderPass() override
  {
    log->add({"closeRenderPass", this, nullptr, {}});
    // From here on the program state may be destroyed, so the next pass has to assign one again
    // before its draws can show it.
    releaseHeld();
    current.indexBuffer = nullptr;
  }
  void closeFrame() override { log->add({"closeFrame", this, nullptr, {}}); }
  void assignLineWidth(float width) override
  {
    // The log holds whole numbers, so a width of 1.5 appears there as 1; the exact value is in the
    // recorded draws.
    log->add({"assignLineWidth", this, nullptr, {static_cast<std::int64_t>(width)}});
    current.lineWidth = width;
  }
  void assignScissorRect(bool enabled, float x, float y, float w, float h) override
  {
    // Only the switch goes into the call's numbers; the rectangle is found in the draws.
    log->add({"assignScissorRect", this, nullptr, {enabled}});
    current.scissorEnabled = enabled;
    current.scissor[0] = x;
    current.scissor[1] = y;
    current.scissor[2] = w;
    current.scissor[3] = h;
  }
  void assignDepthStencilState(be::DepthStencilState* state) override
  {
    log->add({"assignDepthStencilState", this, state, {}});
    current.depthStencil = state;
  }
  void readBackFrame(ReadBackCallable callable) override
  {
    log->add({"readBackFrame", this, nullptr, {}});
    // Nothing here runs the callable. The test takes it from readBacks and calls it when the
    // frame's pixels should arrive.
    readBacks.push_back(std::move(callable));
  }

  // Grows for the life of the command buffer, over all its frames; clearing the log does not empty
  // it.
  std::vector<be::PassSetup> passes;
  std::vector<ReadBackCallable> readBacks;

private:
  // Completes a copy of the bound state with the draw's own arguments. The copy leaves the running
  // state untouched, so its fields for primitive, count and start keep their defaults.
  void recordDraw(bool indexed, be::PrimitiveKind primitive, be::IndexWidth width, std::uint64_t count,
                  std::uint64_t start)
  {
    RecordedDraw draw = current;
    draw.indexed = indexed;
    draw.primitive = primitive;
    draw.indexWidth = width;
    draw.count = count;
    draw.start = start;
    // Read from the base class at the time of the draw, as no assign call in this class tracks it.
    draw.stencilReference = frontStencilReference;
    // The cast gives null for a missing pipeline or one of another type, and the draw then keeps
    // the default setup.
    if (auto* pipeline = dynamic_cast<RecordingRenderPipeline*>(renderPipeline))
      draw.pipeline = pipeline->lastSetup;
    log->draws.push_back(draw);
  }
  void releaseHeld()
  {
    if (current.programState)
      current.programState->dropReference();
    // Cleared so that a second call, such as the destructor's after a closed pass, does not drop
    // the same reference twice.
    current.programState = nullptr;
  }

  CallLogPointer log;
  RecordedDraw current;
  be::RenderPipeline* renderPipeline = nullptr;
};

// Device facts of an OpenGL 4.5 core context on the software rasteriser.
class RecordingDeviceInfo : public be::DeviceInfo
{
public:
  bool prepare() override
  {
    maxVertexAttributes = 16;
    // Copied when prepare() runs; changing maxTextureSizeToReport afterwards has no effect until
    // prepare() runs again.
    maxTextureSize = maxTextureSizeToReport;
    maxTextureUnits = 32;
    maxSamplesAllowed = 4;
    return true;
  }
  const char* readVendor() const override { return "Mesa"; }
  const char* readRenderer() const override { return "llvmpipe (LLVM 15.0.6, 256 bits)"; }
  const char* readVersion() const override { return "4.5 (Core Profile) Mesa 22.3.6"; }
  const char* readExtensions() const override
  {
    return "GL_ARB_texture_compression_bptc GL_EXT_texture_compression_s3tc GL_ARB_ES3_compatibility";
  }
  bool supportsFeature(be::DeviceFeature feature) const override
  {
    switch (feature)
    {
    // Like the GL device: S3TC is not claimed, as textures have no S3TC format.
    case be::DeviceFeature::Etc1:
    case be::DeviceFeature::Bgra8888:
    case be::DeviceFeature::DiscardFramebuffer:
    case be::DeviceFeature::PackedDepthStencil:
    case be::DeviceFeature::VertexArrayObject:
    case be::DeviceFeature::MapBuffer:
    case be::DeviceFeature::Depth24:
      return true;
    default:
      return false;
    }
  }

  std::int32_t maxTextureSizeToReport = 16384;
};

// Makes the recording objects and gives each one that logs the same shared log, which therefore
// outlives the device if one of them does. Creating buffers, textures and depth-stencil states is
// logged; creating command buffers, pipelines, programs and shader modules is not.
class RecordingDevice : public be::Device
{
public:
  RecordingDevice() : log(std::make_shared<CallLog>())
  {
    adoptDeviceInfo(std::make_unique<RecordingDeviceInfo>());
  }

  be::CommandBuffer* makeCommandBuffer() override
  {
    auto* buffer = new RecordingCommandBuffer(log);
    commandBuffers.push_back(buffer);
    return buffer;
  }
  be::Buffer* makeBuffer(std::size_t byteSize, be::BufferRole role, be::BufferUpdate update) override
  {
    log->add({"makeBuffer",
              this,
              nullptr,
              {static_cast<std::int64_t>(byteSize), static_cast<std::int64_t>(role),
               static_cast<std::int64_t>(update)}});
    // Checked after the log entry, so a refused request is still visible as a "makeBuffer". Only
    // buffers really made are counted: with failBuffersFrom at 2, the first two succeed, the count
    // stops at 2 and every later request returns null, until the test changes either field.
    if (failBuffersFrom >= 0 && madeBuffers >= failBuffersFrom)
      return nullptr;
    ++madeBuffers;
    return new RecordingBuffer(log, byteSize, role, update);
  }
  be::TextureBackend* makeTexture(const be::TextureSetup& setup) override
  {
    log->add({"makeTexture", this, nullptr, {static_cast<std::int64_t>(setup.type)}});
    if (setup.type == be::TextureType::TwoD)
      return new RecordingTexture2D(log, setup);
    if (setup.type == be::TextureType::Cube)
      return new RecordingTextureCube(log, setup);
    // Any other texture type yields null, with its request already in the log.
    return nullptr;
  }
  be::DepthStencilState* makeDepthStencilState(const be::DepthStencilSetup& setup) override
  {
    log->add({"makeDepthStencilState", this, nullptr, {}});
    auto* state = new RecordingDepthStencilState(setup);
    // Of the objects made here, only this one is marked for deferred release before it is
    // returned, so a caller that wants to keep it must take its own reference.
    state->deferRelease();
    return state;
  }
  be::RenderPipeline* makeRenderPipeline() override { return new RecordingRenderPipeline(log); }
  void assignFramebufferOnly(bool framebufferOnly) override
  {
    log->add({"assignFramebufferOnly", this, nullptr, {framebufferOnly}});
  }
  be::Program* makeProgram(const std::string& vertexSource, const std::string& fragmentSource) override
  {
    return new RecordingProgram(vertexSource, fragmentSource);
  }
  be::ShaderModule* makeShaderModule(be::ShaderStage stage, const std::string&) override
  {
    return new be::ShaderModule(stage);
  }

  RecordingDeviceInfo* readRecordingInfo() const
  {
    // The unchecked cast relies on the constructor having adopted a RecordingDeviceInfo; adopting
    // another type later would break it.
    return static_cast<RecordingDeviceInfo*>(readDeviceInfo());
  }
  RecordingCommandBuffer* lastCommandBuffer() const
  {
    // The newest command buffer made, or null before the first. The pointer is usable only while
    // whoever asked for that buffer still holds it.
    return commandBuffers.empty() ? nullptr : commandBuffers.back();
  }

  CallLogPointer log;
  // The buffer made as number failBuffersFrom (0-based) and every later one fail; -1 never.
  int failBuffersFrom = -1;
  int madeBuffers = 0;

private:
  std::vector<RecordingCommandBuffer*> commandBuffers; // not owned: the makers' callers hold them
};

// Installs a fresh recording device for the test's lifetime.
class ScopedRecordingDevice
{
public:
  ScopedRecordingDevice() : device(new RecordingDevice)
  {
    // Installed before the creating reference is dropped, so that the device has a holder at every
    // moment.
    be::Device::installSingleton(device);
    device->dropReference(); // the installation holds it now
  }
  ~ScopedRecordingDevice() { be::Device::installSingleton(nullptr); }
  ScopedRecordingDevice(const ScopedRecordingDevice&) = delete;
  ScopedRecordingDevice& operator=(const ScopedRecordingDevice&) = delete;

  RecordingDevice* operator->() const { return device; }
  RecordingDevice& operator*() const { return *device; }
  // Refers to the log inside the device; copy the device's log pointer instead to read it after
  // this object is gone.
  CallLog& log() const { return *device->log; }

private:
  // A plain pointer, valid while the installation lasts. Installing another device during the test
  // could leave it dangling.
  RecordingDevice* device;
};

} // namespace testsupport
