// One image inside a texture: the region, whether it is stored turned a quarter turn, where the
// trimmed region sits in the untrimmed image and that image's size, with an optional anchor,
// nine-slice centre and polygon mesh. Shared by every sprite that shows it.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Clonable.h"
#include "engine/scene/PolygonMesh.h"

namespace engine
{

class Texture2D;

class SpriteFrame : public Ref, public Clonable
{
public:
  SpriteFrame();
  ~SpriteFrame() override;

  // A prepared frame owed to the deferred-release pool; null only when allocation fails. The texture
  // may be null.
  static SpriteFrame* makeFromTextureRect(Texture2D* texture, const Box2F& rectInPixels, bool rotated,
                                          const Vector2F& offsetInPixels,
                                          const Extent2F& untrimmedSizeInPixels);
  // Sizes in points come from the Director's content scale at this moment. Only for a fresh frame.
  bool prepareFromTextureRect(Texture2D* texture, const Box2F& rectInPixels, bool rotated,
                              const Vector2F& offsetInPixels, const Extent2F& untrimmedSizeInPixels);

  // The same region of the same texture with a copy of the mesh; anchor and centre unset.
  SpriteFrame* makeCopy() const override;

  Texture2D* readTexture() const { return texture; }
  const Vector2F& readOffset() const { return offset; }

  const Vector2F& readAnchor() const { return anchor; }
  void assignAnchor(const Vector2F& value) { anchor = value; }
  bool hasAnchor() const;
  bool hasCentreRect() const;

  PolygonMesh& readPolygonMesh() { return polygon; }
  const PolygonMesh& readPolygonMesh() const { return polygon; }
  void assignPolygonMesh(const PolygonMesh& mesh) { polygon = mesh; }
  bool hasPolygonMesh() const { return polygon.vertexCount != 0; }

  Vector2F offset;
  // Both components NaN while unset.
  Vector2F anchor;
  Extent2F untrimmedSize;
  // For a rotated frame, the width and height of the upright image.
  Box2F rectInPixels;
  bool rotated = false;
  Box2F rect;
  // In points of the image; all components NaN while unset.
  Box2F centreRect;
  // The trimmed region's centre from the untrimmed image's centre, y upwards.
  Vector2F offsetInPixels;
  Extent2F untrimmedSizeInPixels;

private:
  Texture2D* texture = nullptr;
  PolygonMesh polygon;
};

} // namespace engine
