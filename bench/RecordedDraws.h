// What a frame hands to GL, taken from the GL calls themselves, and the same quads drawn by a plain GL
// loop: one trivial textured program, one vertex buffer, one draw per run of equal texture and blending.
// The recording replaces libepoxy's draw entry points for one frame and reads each draw's vertices
// back from the bound buffers, its texture on unit 0, its blending and its u_MVPMatrix, so the floor
// draws the very triangles (in clip space) the frame drew, with the same textures and blending.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace recordeddraws
{

// One vertex as the plain loop draws it: already in clip space.
struct FloorVertex
{
  // Kept undivided, with its w, so that GL does the perspective divide and the clipping itself, as
  // it did for the recorded draw.
  float clip[4];
  float uv[2];
  std::uint8_t colour[4];
};

struct Blending
{
  GLboolean enabled = GL_FALSE;
  GLint sourceRGB = GL_ONE, destinationRGB = GL_ZERO, sourceAlpha = GL_ONE, destinationAlpha = GL_ZERO;
  GLint equationRGB = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
  // A draw that writes no colour (a stencil step) is drawn so by the floor too.
  GLboolean writesColour = GL_TRUE;
  // The factors and equations count only while blending is on. Two draws with it off are equal
  // even when one left ONE, ZERO behind and the other something else, so they can share a run.
  bool operator==(const Blending& o) const
  {
    return enabled == o.enabled && writesColour == o.writesColour &&
           (!enabled || (sourceRGB == o.sourceRGB && destinationRGB == o.destinationRGB &&
                         sourceAlpha == o.sourceAlpha && destinationAlpha == o.destinationAlpha &&
                         equationRGB == o.equationRGB && equationAlpha == o.equationAlpha));
  }
};

// A run of triangles with one texture, sampler and blending.
struct Run
{
  GLuint texture = 0; // 0: the frame's draw sampled no texture (a white texel stands in)
  GLuint sampler = 0;
  Blending blending;
  // Index into Frame::vertices. Each recorded draw appends its vertices at the end, so a run is
  // one unbroken range and a merge only has to raise count.
  GLint first = 0;
  GLsizei count = 0;
};

// What one frame drew.
struct Frame
{
  // Three vertices a triangle with the indices already resolved, in the order drawn; a vertex
  // shared by two triangles is stored twice.
  std::vector<FloorVertex> vertices;
  std::vector<Run> runs;
  // Counts the empty and unsupported draws too, so it can exceed what the runs came from.
  std::uint32_t draws = 0;       // the frame's own GL draw calls
  std::uint32_t unsupported = 0; // draws of other primitives than triangles (left out of the floor)
  double coveredPixels = 0.0;    // the triangles' summed area on the target, in pixels
  // The key is the text built in record(), such as "program 7 textured", from the GL program name
  // and whether texture coordinates came from an array.
  std::map<std::string, double> pixelsByProgram; // the same, by the vertex shader's first attribute set
  // Key 0 gathers the draws whose texture coordinates came from no array.
  std::map<GLuint, double> pixelsByTexture;
};

namespace detail
{

// The frame being filled, set only while recordFrame runs its callback. The hooks have GL's fixed
// signatures and cannot be handed a Frame, so they find it here; record() dereferences it
// unchecked.
inline Frame*& recording()
{
  static Frame* frame = nullptr;
  return frame;
}
// The entry point that was in place before the hook. The hook must call through this:
// glDrawElements itself leads back to the hook while recording.
inline PFNGLDRAWELEMENTSPROC& realDrawElements()
{
  static PFNGLDRAWELEMENTSPROC f = nullptr;
  return f;
}
inline PFNGLDRAWARRAYSPROC& realDrawArrays()
{
  static PFNGLDRAWARRAYSPROC f = nullptr;
  return f;
}

// Where one vertex attribute of the current program comes from.
struct Attribute
{
  bool fromArray = false;
  GLint size = 4;
  GLenum type = GL_FLOAT;
  GLboolean normalised = GL_FALSE;
  GLint stride = 0;
  GLint64 start = 0; // the byte of vertex 0 in the buffer contents
  // A copy of the buffer from its byte 0 to the end of the last vertex needed, so that start can
  // be used as an index without shifting it.
  std::vector<unsigned char> bytes;
  // What value() gives for every vertex when no array was read; the default is GL's own for an
  // unset attribute.
  float generic[4] = {0, 0, 0, 1};

  // Reads the attribute's layout and bytes from the bound vertex array. Every early return leaves
  // fromArray false, so value() then gives the constant. lastVertex is the highest vertex number
  // the draw uses and bounds the copy.
  void read(GLuint program, const char* name, std::int64_t lastVertex)
  {
    const GLint location = glGetAttribLocation(program, name);
    if (location < 0)
      return;
    GLint enabled = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled)
    {
      // With its array disabled, GL feeds the shader the attribute's current constant for every
      // vertex, so that replaces the default set by the caller.
      glGetVertexAttribfv(location, GL_CURRENT_VERTEX_ATTRIB, generic);
      return;
    }
    GLint binding = 0, relative = 0, glType = 0, normalisedValue = 0, buffer = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &glType);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalisedValue);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_RELATIVE_OFFSET, &relative);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_BINDING, &binding);
    glGetIntegeri_v(GL_VERTEX_BINDING_BUFFER, binding, &buffer);
    glGetIntegeri_v(GL_VERTEX_BINDING_STRIDE, binding, &stride);
    GLint64 offset = 0, bufferSize = 0;
    glGetInteger64i_v(GL_VERTEX_BINDING_OFFSET, binding, &offset);
    if (buffer == 0)
      return;
    glGetNamedBufferParameteri64v(buffer, GL_BUFFER_SIZE, &bufferSize);
    type = static_cast<GLenum>(glType);
    normalised = static_cast<GLboolean>(normalisedValue);
    const GLint64 componentBytes = type == GL_FLOAT                                ? 4
                                   : (type == GL_UNSIGNED_BYTE || type == GL_BYTE) ? 1
                                                                                   : 2;
    const GLint64 vertexBytes = componentBytes * size;
    // A stride of 0 is taken as tightly packed: three floats step by 12 bytes.
    if (stride == 0)
      stride = static_cast<GLint>(vertexBytes);
    start = offset + relative;
    // The last vertex needs only its own bytes, not a whole stride. Four bytes at start 12 with
    // stride 24 and lastVertex 3 end at 12 + 72 + 4 = 88; asking for a full last stride could run
    // past a buffer that ends there.
    const GLint64 end = start + lastVertex * stride + vertexBytes;
    // Checked before the read-back, since GL refuses a range beyond the buffer and would leave the
    // bytes zeroed.
    if (end > bufferSize || start < 0)
      return;
    bytes.resize(static_cast<std::size_t>(end));
    glGetNamedBufferSubData(buffer, 0, end, bytes.data());
    // Set last, once the bytes are there, because value() indexes them without a check of its own.
    fromArray = true;
  }

  void value(std::int64_t vertex, float out[4]) const
  {
    if (!fromArray)
    {
      std::memcpy(out, generic, sizeof(generic));
      return;
    }
    // Components the array does not hold keep 0, 0, 0, 1 as in GL, so a three-float position gets
    // w = 1 and the matrix's translation applies.
    out[0] = 0;
    out[1] = 0;
    out[2] = 0;
    out[3] = 1;
    const unsigned char* at = bytes.data() + start + vertex * stride;
    for (GLint c = 0; c < size && c < 4; ++c)
    {
      if (type == GL_FLOAT)
        std::memcpy(&out[c], at + c * 4, 4);
      else if (type == GL_UNSIGNED_BYTE)
        out[c] = normalised ? float(at[c]) / 255.0f : float(at[c]);
      else if (type == GL_UNSIGNED_SHORT)
      {
        std::uint16_t v = 0;
        std::memcpy(&v, at + c * 2, 2);
        out[c] = normalised ? float(v) / 65535.0f : float(v);
      }
    }
  }
};

// Appends one draw to the current frame. It reads the program, arrays, texture and blending from
// live GL state, so it must run while the draw's own state is bound. The order holds one vertex
// number per corner, which lets indexed and plain draws share this path.
inline void record(GLenum mode, const std::vector<std::int64_t>& order)
{
  Frame& frame = *recording();
  frame.draws += 1;
  if (mode != GL_TRIANGLES || order.empty())
  {
    // An empty triangle draw is counted in draws but is not unsupported.
    frame.unsupported += mode != GL_TRIANGLES ? 1 : 0;
    return;
  }
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  // The highest vertex number used decides how much of each buffer is read back.
  std::int64_t last = 0;
  for (std::int64_t i : order)
    last = std::max(last, i);
  Attribute position, uv, colour;
  position.read(static_cast<GLuint>(program), "a_position", last);
  uv.read(static_cast<GLuint>(program), "a_texCoord", last);
  // White is the factor that changes nothing, so a program without a_color is recorded with its
  // texture colours as they are.
  colour.generic[0] = colour.generic[1] = colour.generic[2] = colour.generic[3] = 1.0f;
  colour.read(static_cast<GLuint>(program), "a_color", last);
  // Identity for a program without u_MVPMatrix: its positions are then taken as clip coordinates
  // already.
  float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const GLint mvpAt = glGetUniformLocation(static_cast<GLuint>(program), "u_MVPMatrix");
  if (mvpAt >= 0)
    glGetUniformfv(static_cast<GLuint>(program), mvpAt, mvp);

  Run run;
  GLint active = 0, texture = 0, sampler = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  // The texture and sampler queries answer for the active unit, so unit 0 is selected for them and
  // the frame's own unit put back afterwards; otherwise its next bind would land on the wrong
  // unit.
  glActiveTexture(GL_TEXTURE0);
  if (uv.fromArray)
  {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
  }
  glActiveTexture(static_cast<GLenum>(active));
  run.texture = static_cast<GLuint>(texture);
  run.sampler = static_cast<GLuint>(sampler);
  run.blending.enabled = glIsEnabled(GL_BLEND);
  glGetIntegerv(GL_BLEND_SRC_RGB, &run.blending.sourceRGB);
  glGetIntegerv(GL_BLEND_DST_RGB, &run.blending.destinationRGB);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &run.blending.sourceAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &run.blending.destinationAlpha);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &run.blending.equationRGB);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &run.blending.equationAlpha);
  // The query writes four values, one per channel. They are folded into one flag: a draw counts as
  // writing colour when at least one channel is on.
  GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  run.blending.writesColour = mask[0] || mask[1] || mask[2] || mask[3];
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);

  // Taken before the loop below appends this draw's vertices.
  run.first = static_cast<GLint>(frame.vertices.size());
  // Whole triangles only, as GL draws them: 7 indices give 6 vertices, matching the loop's bound.
  run.count = static_cast<GLsizei>(order.size() / 3 * 3);
  double area = 0.0;
  for (std::size_t i = 0; i + 2 < order.size(); i += 3)
  {
    float screen[3][2];
    for (int k = 0; k < 3; ++k)
    {
      const std::int64_t index = order[i + static_cast<std::size_t>(k)];
      FloorVertex v{};
      float p[4], t[4], c[4];
      position.value(index, p);
      uv.value(index, t);
      colour.value(index, c);
      for (int r = 0; r < 4; ++r)
        v.clip[r] = mvp[r] * p[0] + mvp[4 + r] * p[1] + mvp[8 + r] * p[2] + mvp[12 + r] * p[3];
      v.uv[0] = t[0];
      v.uv[1] = t[1];
      // Clamped, then rounded to nearest by the added half: 0.5 becomes 128 and 1.0 becomes 255.
      for (int r = 0; r < 4; ++r)
        v.colour[r] = static_cast<std::uint8_t>(std::min(1.0f, std::max(0.0f, c[r])) * 255.0f + 0.5f);
      // The divide serves only the area estimate, so a w of 0 is replaced by 1 here while the
      // stored clip position keeps it. With a width of 1280, x = 0.5 and w = 1 land at 0.75 * 1280
      // = 960.
      const float w = v.clip[3] != 0.0f ? v.clip[3] : 1.0f;
      screen[k][0] = (v.clip[0] / w * 0.5f + 0.5f) * float(viewport[2]);
      screen[k][1] = (v.clip[1] / w * 0.5f + 0.5f) * float(viewport[3]);
      frame.vertices.push_back(v);
    }
    // The area inside the target (triangles are clipped to it only roughly: by their bounding box).
    const double a = 0.5 * std::abs((screen[1][0] - screen[0][0]) * (screen[2][1] - screen[0][1]) -
                                    (screen[2][0] - screen[0][0]) * (screen[1][1] - screen[0][1]));
    float minX = screen[0][0], maxX = minX, minY = screen[0][1], maxY = minY;
    for (int k = 1; k < 3; ++k)
    {
      minX = std::min(minX, screen[k][0]);
      maxX = std::max(maxX, screen[k][0]);
      minY = std::min(minY, screen[k][1]);
      maxY = std::max(maxY, screen[k][1]);
    }
    const double box = double(maxX - minX) * double(maxY - minY);
    // Negative when the box lies wholly outside the target, hence the floor at 0.
    const double inX =
        std::max(0.0, double(std::min<float>(maxX, float(viewport[2])) - std::max(minX, 0.0f)));
    const double inY =
        std::max(0.0, double(std::min<float>(maxY, float(viewport[3])) - std::max(minY, 0.0f)));
    // Scales the area by the share of the box that is inside. A 100 by 100 right triangle has area
    // 5000; with half its box off the left edge it counts 5000 * 5000 / 10000 = 2500. A box
    // without area adds nothing and avoids a division by zero.
    area += box > 0.0 ? a * (inX * inY) / box : 0.0;
  }
  frame.coveredPixels += area;
  char name[64];
  std::snprintf(name, sizeof(name), "program %d%s", program, uv.fromArray ? " textured" : "");
  frame.pixelsByProgram[name] += area;
  frame.pixelsByTexture[run.texture] += area;
  // Only the last run is tried, since blended draws must keep their order: textures A, A, B, A
  // give three runs, not two.
  if (!frame.runs.empty() && frame.runs.back().texture == run.texture &&
      frame.runs.back().sampler == run.sampler && frame.runs.back().blending == run.blending)
    frame.runs.back().count += run.count;
  else
    frame.runs.push_back(run);
}

// Stands in for glDrawElements while recording: resolves the indices to vertex numbers, records
// them, then makes the real draw.
inline void GLAPIENTRY drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
  GLint elementBuffer = 0;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
  const std::size_t width = type == GL_UNSIGNED_SHORT ? 2 : type == GL_UNSIGNED_INT ? 4 : 1;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * width);
  // With an element buffer bound, the pointer argument is a byte offset into that buffer, not an
  // address.
  glGetNamedBufferSubData(static_cast<GLuint>(elementBuffer), reinterpret_cast<GLintptr>(indices),
                          static_cast<GLsizeiptr>(bytes.size()), bytes.data());
  std::vector<std::int64_t> order(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < order.size(); ++i)
  {
    if (width == 2)
    {
      std::uint16_t v = 0;
      std::memcpy(&v, &bytes[i * 2], 2);
      order[i] = v;
    }
    else if (width == 4)
    {
      std::uint32_t v = 0;
      std::memcpy(&v, &bytes[i * 4], 4);
      order[i] = v;
    }
    else
      order[i] = bytes[i];
  }
  record(mode, order);
  // Passed on with the arguments unchanged, so the frame still draws what it would without the
  // recording.
  realDrawElements()(mode, count, type, indices);
}

inline void GLAPIENTRY drawArrays(GLenum mode, GLint first, GLsizei count)
{
  std::vector<std::int64_t> order(static_cast<std::size_t>(count));
  // The vertex numbers GL would walk: first 6 and count 3 give 6, 7, 8.
  for (GLsizei i = 0; i < count; ++i)
    order[static_cast<std::size_t>(i)] = first + i;
  record(mode, order);
  realDrawArrays()(mode, first, count);
}

} // namespace detail

// Records every draw GL is given while `draw` runs (the GL entry points must already have been used
// once, so that libepoxy has resolved them).
template <typename Draw> Frame recordFrame(Draw draw)
{
  Frame frame;
  detail::recording() = &frame;
  // Saved before the hooks go in. Recordings must not be nested: an inner one would save the hooks
  // as the real functions, and they would then call themselves without end.
  detail::realDrawElements() = epoxy_glDrawElements;
  detail::realDrawArrays() = epoxy_glDrawArrays;
  epoxy_glDrawElements = &detail::drawElements;
  epoxy_glDrawArrays = &detail::drawArrays;
  draw();
  // Put back before returning, so that later draws, the plain loop's among them, are not recorded.
  epoxy_glDrawElements = detail::realDrawElements();
  epoxy_glDrawArrays = detail::realDrawArrays();
  detail::recording() = nullptr;
  return frame;
}

// The plain loop: the recorded triangles in one buffer, drawn run by run with one trivial program.
class PlainLoop
{
public:
  // Needs a current GL context. The frame is held by reference and must outlive this object; its
  // vertex count sizes the buffer here, so it must not grow afterwards.
  explicit PlainLoop(const Frame& frame) : frame(frame)
  {
    const char* vertexText = "#version 330 core\n"
                             "layout(location = 0) in vec4 clip;\nlayout(location = 1) in vec2 uv;\n"
                             "layout(location = 2) in vec4 colour;\nout vec2 v_uv;\nout vec4 v_colour;\n"
                             "void main() { gl_Position = clip; v_uv = uv; v_colour = colour; }\n";
    // The sampler uniform is never set, so it keeps GL's initial value of 0, the unit draw() binds
    // to.
    const char* fragmentText = "#version 330 core\nin vec2 v_uv;\nin vec4 v_colour;\nuniform sampler2D tex;\n"
                               "out vec4 colourOut;\n"
                               "void main() { colourOut = texture(tex, v_uv) * v_colour; }\n";
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vs, 1, &vertexText, nullptr);
    glCompileShader(vs);
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fs, 1, &fragmentText, nullptr);
    glCompileShader(fs);
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Still attached, so they are only marked here and go when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // A shader that failed to compile also fails the link, so this one status covers both.
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ready = linked != 0;
    glCreateVertexArrays(1, &vertexArray);
    glCreateBuffers(1, &buffer);
    // Storage only; draw() fills it each frame. The minimum of one vertex keeps the size above
    // zero for a frame that drew nothing.
    glNamedBufferData(
        buffer,
        static_cast<GLsizeiptr>(std::max<std::size_t>(1, frame.vertices.size()) * sizeof(FloorVertex)),
        nullptr, GL_DYNAMIC_DRAW);
    glVertexArrayVertexBuffer(vertexArray, 0, buffer, 0, sizeof(FloorVertex));
    glEnableVertexArrayAttrib(vertexArray, 0);
    glEnableVertexArrayAttrib(vertexArray, 1);
    glEnableVertexArrayAttrib(vertexArray, 2);
    glVertexArrayAttribFormat(vertexArray, 0, 4, GL_FLOAT, GL_FALSE, offsetof(FloorVertex, clip));
    glVertexArrayAttribFormat(vertexArray, 1, 2, GL_FLOAT, GL_FALSE, offsetof(FloorVertex, uv));
    glVertexArrayAttribFormat(vertexArray, 2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(FloorVertex, colour));
    glVertexArrayAttribBinding(vertexArray, 0, 0);
    glVertexArrayAttribBinding(vertexArray, 1, 0);
    glVertexArrayAttribBinding(vertexArray, 2, 0);
    glCreateTextures(GL_TEXTURE_2D, 1, &white);
    glTextureStorage2D(white, 1, GL_RGBA8, 1, 1);
    const unsigned char texel[4] = {255, 255, 255, 255};
    glTextureSubImage2D(white, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  }
  // Deletes only what the constructor made; the recorded textures and samplers belong to whoever
  // created them.
  ~PlainLoop()
  {
    glDeleteTextures(1, &white);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
  }
  PlainLoop(const PlainLoop&) = delete;
  PlainLoop& operator=(const PlainLoop&) = delete;

  bool isReady() const { return ready; }

  // One frame into the framebuffer bound as `target` of the given size: clear, upload, draw each run.
  void draw(GLuint target, GLsizei width, GLsizei height) const
  {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // Tests the recorded frame may have left on are switched off, so that none drops a pixel of
    // the floor; the scissor would cut the clear as well.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    // Uploaded on every call, so that the floor's frame carries the cost of moving its vertices
    // too.
    glNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(FloorVertex)),
                         frame.vertices.data());
    glActiveTexture(GL_TEXTURE0);
    for (const Run& run : frame.runs)
    {
      glBindTexture(GL_TEXTURE_2D, run.texture != 0 ? run.texture : white);
      // The white texel is drawn with sampler 0, which leaves sampling to the texture's own
      // parameters.
      glBindSampler(0, run.texture != 0 ? run.sampler : 0);
      if (run.blending.enabled)
      {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(static_cast<GLenum>(run.blending.sourceRGB),
                            static_cast<GLenum>(run.blending.destinationRGB),
                            static_cast<GLenum>(run.blending.sourceAlpha),
                            static_cast<GLenum>(run.blending.destinationAlpha));
        glBlendEquationSeparate(static_cast<GLenum>(run.blending.equationRGB),
                                static_cast<GLenum>(run.blending.equationAlpha));
      }
      else
        glDisable(GL_BLEND);
      const GLboolean writes = run.blending.writesColour;
      glColorMask(writes, writes, writes, writes);
      glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    // The clear obeys the colour mask, so a last run that wrote no colour would otherwise keep the
    // next frame's clear from working.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glUseProgram(0);
  }

private:
  const Frame& frame;
  GLuint program = 0;
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  GLuint white = 0;
  bool ready = false;
};

} // namespace recordeddraws
