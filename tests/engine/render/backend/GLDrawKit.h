// Draws flat-coloured rectangles through the GL device's command buffer the way the renderer does,
// one call sequence per draw, and reads the frame back.
#pragma once

#include "engine/render/backend/Buffer.h"
#include "engine/render/backend/DepthStencilState.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/RenderPipeline.h"
#include "engine/render/backend/TextureBackend.h"
#include "tests/support/HeadlessGL.h"

#include <array>
#include <functional>

namespace gltest
{

namespace be = engine::backend;

// Rectangles given in clip space become two triangles each and go through the command buffer in
// one render pass per call. A test builds a DrawKit, checks ready(), calls openFrame(), draws, and
// gets the pixels from closeFrame(). Plain draws share one program state and one vertex buffer,
// where each takes the next slot, counted by drawn. Textured draws build their own state and
// buffer and drop them before returning.
struct Rect
{
  float left, bottom, right, top; // clip space, -1..1
};

// Everything that may vary from one plain draw to the next. The defaults draw without scissor or
// culling.
struct DrawState
{
  be::BlendSetup blend;
  be::DepthStencilSetup depthStencil;
  std::uint32_t stencilReference = 0;
  bool scissor = false;
  std::array<float, 4> scissorRect = {0, 0, 0, 0};
  // Left, bottom, width and height. The default fits the kit's default size of 64, so a kit of
  // another size needs its own viewport here to be covered whole.
  std::array<std::int32_t, 4> viewport = {0, 0, 64, 64};
  be::FaceCulling cull = be::FaceCulling::None;
};

// Owns a reference to the command buffer, pipeline, state and vertex buffer from construction to
// destruction.
class DrawKit
{
public:
  explicit DrawKit(std::uint32_t sizeValue = 64) : scoped(sizeValue, sizeValue), size(sizeValue)
  {
    commandBuffer = scoped->makeCommandBuffer();
    pipeline = scoped->makeRenderPipeline();
    program = be::Program::standardProgram(be::ProgramType::PositionUniformColour);
    // With no program, state and vertices stay null and ready() is false. The command buffer and
    // pipeline exist by then, which is why the destructor drops them without a check.
    if (!program)
      return;
    state = new be::ProgramState(program);
    state->readVertexLayout()->defineAttribute(
        "a_position", static_cast<std::uint64_t>(program->locateAttribute("a_position")),
        be::VertexFormat::Float3, 0, false);
    // Three floats of position and nothing else: 3 * 4 = 12 bytes a vertex.
    state->readVertexLayout()->setStrideBytes(12);
    // The identity matrix leaves positions as they are, so rectangles can be given directly in
    // clip space.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    state->storeUniformValue(state->locateStandardUniform(be::StandardUniform::MvpMatrix), identity,
                             sizeof identity);
    // Room for 64 rectangles of 6 vertices at 12 bytes, 4608 bytes in all. A frame may hold at
    // most 64 calls of draw().
    vertices = scoped->makeBuffer(6 * 12 * 64, be::BufferRole::Vertex, be::BufferUpdate::Dynamic);
  }
  ~DrawKit()
  {
    // The body runs before the members are destroyed, so these references are dropped while the
    // scoped device still exists.
    if (state)
      state->dropReference();
    if (vertices)
      vertices->dropReference();
    pipeline->dropReference();
    commandBuffer->dropReference();
  }

  // Must be true before draw() is called, since draw() uses state and vertices unchecked.
  bool ready() const { return program && state && vertices; }

  void openFrame()
  {
    commandBuffer->openFrame();
    // The new frame fills the vertex buffer from its first slot again.
    drawn = 0;
  }

  // The pass every draw of the frame uses: clears to the colour, depth 1 and stencil 0.
  be::PassSetup pass(bool depth = false, bool stencil = false,
                     std::array<float, 4> clear = {0, 0, 0, 1}) const
  {
    be::PassSetup setup;
    setup.clearsColour = true;
    for (int i = 0; i < 4; ++i)
      setup.clearColour[i] = clear[static_cast<std::size_t>(i)];
    // One flag turns on both the test and the clear, so a pass that tests depth starts from 1, and
    // one that tests stencil starts from 0.
    setup.depthTestEnabled = depth;
    setup.stencilTestEnabled = stencil;
    setup.clearsDepth = depth;
    setup.clearDepth = 1.0f;
    setup.clearsStencil = stencil;
    return setup;
  }

  void draw(const be::PassSetup& passSetup, const DrawState& draw, const Rect& rect, float z,
            std::array<float, 4> colour)
  {
    // Both triangles run counter-clockwise when left < right and bottom < top, matching the
    // winding set below. Such a rectangle is front-facing: culling Front removes it and culling
    // Back keeps it.
    const float quad[18] = {rect.left, rect.bottom, z, rect.right, rect.bottom, z, rect.right, rect.top, z,
                            rect.left, rect.bottom, z, rect.right, rect.top,    z, rect.left,  rect.top, z};
    // Each draw writes its own 72 bytes, so the vertices of earlier draws in the frame stay
    // intact. The third draw (drawn = 2) writes at byte 144.
    vertices->replaceRange(quad, drawn * sizeof quad, sizeof quad);
    // Four floats, 16 bytes. The state is shared, so this replaces the colour of the draw before.
    state->storeUniformValue(state->locateUniform("u_color"), colour.data(), 16);
    commandBuffer->openRenderPass(passSetup);
    commandBuffer->assignViewport(draw.viewport[0], draw.viewport[1],
                                  static_cast<std::uint32_t>(draw.viewport[2]),
                                  static_cast<std::uint32_t>(draw.viewport[3]));
    commandBuffer->assignCullMode(draw.cull);
    commandBuffer->assignWinding(be::FrontFaceWinding::CounterClockwise);
    commandBuffer->assignScissorRect(draw.scissor, draw.scissorRect[0], draw.scissorRect[1],
                                     draw.scissorRect[2], draw.scissorRect[3]);
    be::PipelineSetup pipelineSetup;
    pipelineSetup.programState = state;
    pipelineSetup.blend = draw.blend;
    // The pipeline depends on both the blend setup and the pass, so it is prepared again for each
    // draw before being assigned.
    pipeline->prepareFor(pipelineSetup, passSetup);
    be::DepthStencilState* depthStencil = scoped->makeDepthStencilState(draw.depthStencil);
    commandBuffer->assignDepthStencilState(depthStencil);
    commandBuffer->assignRenderPipeline(pipeline);
    commandBuffer->assignStencilReference(draw.stencilReference);
    commandBuffer->assignVertexBuffer(vertices);
    commandBuffer->assignProgramState(state);
    // The start is counted in vertices, not bytes: for drawn = 2 it is vertex 12, which is byte
    // 144 at a stride of 12.
    commandBuffer->drawVertices(be::PrimitiveKind::Triangle, drawn * 6, 6);
    commandBuffer->closeRenderPass();
    ++drawn;
  }

  // Draws the texture over the rectangle, texture coordinates (0, 0) at its top left, with the
  // program of the given type (texture in "u_texture", texture coordinates in "a_texCoord").
  void drawTextured(be::TextureBackend* texture, const Rect& rect,
                    be::ProgramType type = be::ProgramType::PositionTexture,
                    const char* textureName = "u_texture",
                    const std::function<void(be::ProgramState&)>& configure = {})
  {
    be::Program* textured = be::Program::standardProgram(type);
    // Without the program nothing is drawn and nothing is reported; the frame just lacks this
    // rectangle.
    if (!textured)
      return;
    be::ProgramState* texturedState = new be::ProgramState(textured);
    const auto layout = texturedState->readVertexLayout();
    layout->defineAttribute("a_position", static_cast<std::uint64_t>(textured->locateAttribute("a_position")),
                            be::VertexFormat::Float3, 0, false);
    // Texture coordinates follow the 12 bytes of position, and their two floats bring the stride
    // to 20.
    layout->defineAttribute("a_texCoord", static_cast<std::uint64_t>(textured->locateAttribute("a_texCoord")),
                            be::VertexFormat::Float2, 12, false);
    layout->setStrideBytes(20);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    texturedState->storeUniformValue(texturedState->locateStandardUniform(be::StandardUniform::MvpMatrix),
                                     identity, sizeof identity);
    texturedState->bindTextureAt(texturedState->locateUniform(textureName), 0, texture);
    // Runs after the matrix and texture are set, so the caller can add uniforms or override these.
    // The check is needed because calling an empty std::function throws.
    if (configure)
      configure(*texturedState);
    const float l = rect.left, r = rect.right, b = rect.bottom, t = rect.top;
    // Position, then texture coordinates. The second coordinate is 1 at the bottom and 0 at the
    // top, which puts the texture's first row along the upper edge.
    const float quad[30] = {l, b, 0.5f, 0, 1, r, b, 0.5f, 1, 1, r, t, 0.5f, 1, 0,
                            l, b, 0.5f, 0, 1, r, t, 0.5f, 1, 0, l, t, 0.5f, 0, 0};
    // A buffer of its own leaves the shared one and drawn untouched, so textured draws do not use
    // up the 64 slots.
    be::Buffer* buffer = scoped->makeBuffer(sizeof quad, be::BufferRole::Vertex, be::BufferUpdate::Static);
    buffer->replaceData(quad, sizeof quad);
    const be::PassSetup passSetup = pass();
    commandBuffer->openRenderPass(passSetup);
    // Covers the whole target at any kit size, unlike the fixed default in DrawState.
    commandBuffer->assignViewport(0, 0, size, size);
    commandBuffer->assignScissorRect(false, 0, 0, 0, 0);
    be::PipelineSetup pipelineSetup;
    pipelineSetup.programState = texturedState;
    pipeline->prepareFor(pipelineSetup, passSetup);
    // The pass from pass() tests neither depth nor stencil, so no state object is needed.
    commandBuffer->assignDepthStencilState(nullptr);
    commandBuffer->assignRenderPipeline(pipeline);
    commandBuffer->assignVertexBuffer(buffer);
    commandBuffer->assignProgramState(texturedState);
    commandBuffer->drawVertices(be::PrimitiveKind::Triangle, 0, 6);
    commandBuffer->closeRenderPass();
    // Dropped only once the pass is closed, so both objects outlive every call above that uses
    // them.
    texturedState->dropReference();
    buffer->dropReference();
  }

  testsupport::Frame closeFrame()
  {
    testsupport::Frame frame;
    // The capture has to be requested while the frame is still open, before closeFrame() on the
    // command buffer.
    testsupport::captureInto(*commandBuffer, frame);
    commandBuffer->closeFrame();
    return frame;
  }

  // Declared first so that it is built before, and destroyed after, everything made from it.
  testsupport::ScopedGLDevice scoped;
  std::uint32_t size;
  be::CommandBuffer* commandBuffer = nullptr;
  be::RenderPipeline* pipeline = nullptr;
  // Not dropped by the destructor, unlike the other pointers here.
  be::Program* program = nullptr;
  be::ProgramState* state = nullptr;
  be::Buffer* vertices = nullptr;
  // Rectangles drawn by draw() since openFrame(), and so the index of the next free slot in
  // vertices.
  std::uint32_t drawn = 0;
};

} // namespace gltest
