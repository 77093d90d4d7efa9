// Stretching of a sprite's image to its content extent: the stretch factor of a plain quad, and the
// nine-slice grid whose corner cells keep their size while the middle row and column stretch.
#include "engine/scene/Sprite.h"

#include <cmath>
#include <new>

namespace engine
{

namespace
{

// The grid has 4 x 4 corner points. Its 9 cells take two triangles each, so 9 x 6 = 54 indices.
constexpr std::uint32_t sliceVertexCount = 16;
constexpr std::uint32_t sliceIndexCount = 54;

// A factor that is negative, zero, infinite or NaN draws nothing rather than a broken mesh.
float sliceUsableFactor(float factor)
{
  return std::isfinite(factor) && factor > 0.0f ? factor : 0.0f;
}

// Whatever lies outside the centre, trimmed margins included, keeps its size, and the centre takes
// the rest. With size 200, untrimmed and trimmed 100, centre origin 0.25 and centre size 0.5, the
// fixed part is 50 and the factor is (200 - 50) / 50 = 3. A zero centre divides by zero, which
// sliceUsableFactor turns into 0.
float sliceFactorForAxis(float size, float untrimmed, float trimmed, float centreOrigin, float centreSize)
{
  const float fixedCaps =
      (untrimmed - trimmed) + trimmed * centreOrigin + trimmed * (1.0f - centreOrigin - centreSize);
  return (size - fixedCaps) / (trimmed * centreSize);
}

} // namespace

// Leaves either both arrays or neither, so callers need to test only one pointer. The indices
// never change afterwards; refreshNineSliceGeometry rewrites just the vertices.
void Sprite::allocateSliceArrays()
{
  releaseSliceArrays();
  sliceVertices = new (std::nothrow) TexturedVertex[sliceVertexCount]();
  sliceIndices = new (std::nothrow) std::uint16_t[sliceIndexCount];
  if (sliceVertices == nullptr || sliceIndices == nullptr)
  {
    releaseSliceArrays();
    return;
  }
  std::uint16_t* at = sliceIndices;
  for (std::uint16_t row = 0; row < 3; ++row)
  {
    for (std::uint16_t column = 0; column < 3; ++column)
    {
      // Grid points are numbered four to a row, so v is the cell's first corner and v + 4 the
      // point one row on. Row 1, column 2 gives v = 6 and the triangles 10, 6, 11 and 7, 11, 6.
      const auto v = static_cast<std::uint16_t>(4 * row + column);
      const std::uint16_t cell[6] = {static_cast<std::uint16_t>(v + 4), v,
                                     static_cast<std::uint16_t>(v + 5), static_cast<std::uint16_t>(v + 1),
                                     static_cast<std::uint16_t>(v + 5), v};
      for (std::uint16_t index : cell)
      {
        *at++ = index;
      }
    }
  }
}

void Sprite::releaseSliceArrays()
{
  // The polygon may be a view of these arrays: it must not keep pointing at them.
  if (sliceVertices != nullptr && polygon.vertices == sliceVertices)
  {
    polygon.assignQuad(&quad);
  }
  delete[] sliceVertices;
  delete[] sliceIndices;
  sliceVertices = nullptr;
  sliceIndices = nullptr;
}

// Takes fractions of the image with y from the top. A y of 0.1 with height 0.3 is stored as 1 -
// 0.1 - 0.3 = 0.6, and readCentreRectNormalised turns it back the same way.
void Sprite::assignCentreRectNormalised(const Box2F& value)
{
  if (renderMode != SpriteRenderMode::Quad && renderMode != SpriteRenderMode::NineSlice)
  {
    return;
  }
  // Stored with y measured from the bottom of the image, as the grid's rows are.
  const Box2F stored(value.origin.x, 1.0f - value.origin.y - value.size.height, value.size.width,
                     value.size.height);
  if (stored.nearlyEqual(centreRectNormalised))
  {
    return;
  }
  centreRectNormalised = stored;
  // A centre that covers the whole image leaves no caps, so the sprite goes back to a plain quad
  // and gives up the grid.
  if (stored.nearlyEqual(Box2F(0.0f, 0.0f, 1.0f, 1.0f)))
  {
    renderMode = SpriteRenderMode::Quad;
    releaseSliceArrays();
  }
  else if (renderMode != SpriteRenderMode::NineSlice)
  {
    allocateSliceArrays();
    // When the arrays cannot be allocated the mode stays Quad and the image stretches as a whole.
    if (sliceVertices != nullptr)
    {
      renderMode = SpriteRenderMode::NineSlice;
    }
  }
  refreshStretchFactor();
  refreshGeometry();
  refreshColourState();
}

Box2F Sprite::readCentreRectNormalised() const
{
  const Box2F& c = centreRectNormalised;
  return Box2F(c.origin.x, 1.0f - c.origin.y - c.size.height, c.size.width, c.size.height);
}

// The same rectangle in the units of rect: for a 40 x 20 rect, (10, 5, 20, 10) becomes (0.25,
// 0.25, 0.5, 0.5). An empty rect is ignored because the division below needs both sides to be
// non-zero.
void Sprite::assignCentreRect(const Box2F& value)
{
  if (renderMode != SpriteRenderMode::Quad && renderMode != SpriteRenderMode::NineSlice)
  {
    return;
  }
  const float width = rect.size.width;
  const float height = rect.size.height;
  if ((untrimmedContentExtent.width == 0.0f && untrimmedContentExtent.height == 0.0f) || width == 0.0f ||
      height == 0.0f)
  {
    return;
  }
  assignCentreRectNormalised(Box2F(value.origin.x / width, value.origin.y / height, value.size.width / width,
                                   value.size.height / height));
}

Box2F Sprite::readCentreRect() const
{
  const Box2F n = readCentreRectNormalised();
  return Box2F(n.origin.x * rect.size.width, n.origin.y * rect.size.height, n.size.width * rect.size.width,
               n.size.height * rect.size.height);
}

void Sprite::assignStretchEnabled(bool on)
{
  if (stretchEnabled == on)
  {
    return;
  }
  stretchEnabled = on;
  if (!on)
  {
    // Without stretching there is nothing to slice, so the centre is reset, which also takes a
    // nine-slice sprite back to Quad.
    assignCentreRectNormalised(Box2F(0.0f, 0.0f, 1.0f, 1.0f));
  }
  refreshStretchFactor();
  refreshGeometry();
}

// Depends on the content extent, the untrimmed extent, rect and the centre. Modes other than these
// two keep the factor they had.
void Sprite::refreshStretchFactor()
{
  const Extent2F& size = contentExtent;
  const Extent2F& untrimmed = untrimmedContentExtent;
  switch (renderMode)
  {
  case SpriteRenderMode::NineSlice:
  {
    const Box2F& c = centreRectNormalised;
    stretchFactor.x = sliceUsableFactor(
        sliceFactorForAxis(size.width, untrimmed.width, rect.size.width, c.origin.x, c.size.width));
    stretchFactor.y = sliceUsableFactor(
        sliceFactorForAxis(size.height, untrimmed.height, rect.size.height, c.origin.y, c.size.height));
    break;
  }
  case SpriteRenderMode::Quad:
    stretchFactor.x = sliceUsableFactor(size.width / untrimmed.width);
    stretchFactor.y = sliceUsableFactor(size.height / untrimmed.height);
    break;
  default:
    break;
  }
}

// Works out nine texture cells and the matching column and row sizes in the node, then fills the
// 16 shared vertices from the four corner cells alone. It relies on a current stretchFactor, so
// refreshStretchFactor has to run first.
void Sprite::refreshNineSliceGeometry()
{
  if (sliceVertices == nullptr || sliceIndices == nullptr)
  {
    return;
  }
  const Box2F& centre = centreRectNormalised;
  // Texture cells, in points of the texture (y down).
  float cx1 = centre.origin.x;
  float cy1 = centre.origin.y;
  float cx2 = centre.origin.x + centre.size.width;
  float cy2 = centre.origin.y + centre.size.height;
  float width = rect.size.width;
  float height = rect.size.height;
  // The region lies turned by a quarter in the texture, so its sides swap and the centre turns
  // with it. A centre from x 0.2 to 0.5 becomes y 0.5 to 0.8, and the old y range becomes the x
  // range.
  if (rectRotated)
  {
    std::swap(width, height);
    const float oldX1 = cx1;
    const float oldX2 = cx2;
    cx1 = cy1;
    cx2 = cy2;
    cy1 = 1.0f - oldX2;
    cy2 = 1.0f - oldX1;
  }
  const float w[3] = {cx1 * width, (cx2 - cx1) * width, (1.0f - cx2) * width};
  const float h[3] = {cy1 * height, (cy2 - cy1) * height, (1.0f - cy2) * height};
  const float u[3] = {rect.origin.x, rect.origin.x + w[0], rect.origin.x + w[0] + w[1]};
  // The centre's y is measured from the bottom but t runs down the texture, so the top row's
  // height h[2] comes first.
  const float t[3] = {rect.origin.y, rect.origin.y + h[2], rect.origin.y + h[2] + h[1]};
  Box2F textureCells[9];
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      if (rectRotated)
      {
        // Cell 3a + b: the region's columns run along the image's rows.
        const int a = r;
        const int b = c;
        const float ys[3] = {t[0], t[1], t[2]};
        const float heights[3] = {h[2], h[1], h[0]};
        // The size is given as in the unturned image: heights holds parts of the image's width
        // here, and w parts of its height.
        textureCells[3 * a + b] = Box2F(u[a], ys[b], heights[b], w[a]);
      }
      else
      {
        // Row 0 is the bottom row, hence the largest texture y.
        const float rowY[3] = {t[2], t[1], t[0]};
        const float rowH[3] = {h[0], h[1], h[2]};
        textureCells[3 * r + c] = Box2F(u[c], rowY[r], w[c], rowH[r]);
      }
    }
  }

  // Vertex cells, in points of the node, from the unturned image.
  const Box2F& vc = centre;
  const float imageWidth = rect.size.width;
  const float imageHeight = rect.size.height;
  // Only the middle entry is stretched. A 100 wide image with centre 0.25 to 0.75 and factor 3
  // gives 25, 150 and 25, which fill a content width of 200.
  float xs[3] = {vc.origin.x * imageWidth, stretchFactor.x * vc.size.width * imageWidth,
                 (1.0f - vc.origin.x - vc.size.width) * imageWidth};
  float ys[3] = {vc.origin.y * imageHeight, stretchFactor.y * vc.size.height * imageHeight,
                 (1.0f - vc.origin.y - vc.size.height) * imageHeight};
  // Shrunk below its caps, the image keeps half the content for each cap and no centre.
  if (xs[0] + xs[2] > contentExtent.width)
  {
    xs[0] = xs[2] = contentExtent.width / 2.0f;
  }
  if (ys[0] + ys[2] > contentExtent.height)
  {
    ys[0] = ys[2] = contentExtent.height / 2.0f;
  }
  // Mirroring lays the columns out from the other side: widths 10, 50 and 20 start at 70, 20 and
  // 0.
  const float columnStart[3] = {mirroredX ? xs[2] + xs[1] : 0.0f, mirroredX ? xs[2] : xs[0],
                                mirroredX ? 0.0f : xs[0] + xs[1]};
  const float rowStart[3] = {mirroredY ? ys[2] + ys[1] : 0.0f, mirroredY ? ys[2] : ys[0],
                             mirroredY ? 0.0f : ys[0] + ys[1]};

  // The four corner cells cover every grid vertex; the inner ones take the corners' inner edges.
  TexturedQuad working = quad;
  for (int cell : {0, 2, 6, 8})
  {
    const int r = cell / 3;
    const int c = cell % 3;
    computeTextureCoords(textureCells[cell], &working);
    computeVertexCoords(Box2F(columnStart[c], rowStart[r], xs[c], ys[r]), &working);
    // A mirrored cell sits on the opposite side, so its vertices go to that side's grid places:
    // cell 0 goes to 2 when mirrored in x, and to 8 when mirrored in both.
    int target = cell;
    if (mirroredX)
    {
      target = target % 3 == 0 ? target + 2 : target - 2;
    }
    if (mirroredY)
    {
      target = target < 3 ? target + 6 : target - 6;
    }
    // The integer division maps cells 0, 2, 6 and 8 to first vertices 0, 2, 8 and 10. With the
    // offsets 0, 1, 4 and 5 each of the 16 vertices is written once.
    const int base = (4 * target) / 3;
    sliceVertices[base] = working.bottomLeft;
    sliceVertices[base + 1] = working.bottomRight;
    sliceVertices[base + 4] = working.topLeft;
    sliceVertices[base + 5] = working.topRight;
  }
  polygon.assignTriangles(sliceVertices, sliceIndices, sliceVertexCount, sliceIndexCount);
}

} // namespace engine
