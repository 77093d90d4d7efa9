// The image renderer of the widgets: a sprite drawn either plainly stretched or cut into nine parts
// by cap insets given in points of the untrimmed image, with a normal or a grey look. Insets recorded
// on a texture (nine-patch images) are adopted in place of the caller's.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/scene/Sprite.h"

#include <cstdint>
#include <string>

namespace engine
{
class SpriteFrame;
class Texture2D;
} // namespace engine

namespace engine::ui
{

class Scale9Sprite : public Sprite
{
public:
  enum class Shading : std::int32_t
  {
    Normal = 0,
    Grey = 1,
  };
  enum class SliceMode : std::int32_t
  {
    Simple = 0,
    Slice = 1,
  };

  Scale9Sprite() = default;
  ~Scale9Sprite() override = default;

  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static Scale9Sprite* make();

  std::string describe() const override { return "Scale9Sprite"; }
  bool prepare() override;
  bool prepareFromFrameName(const std::string& frameName) override;
  bool prepareFromFile(const std::string& file) override;
  bool prepareFromFileRect(const std::string& file, const Box2F& region) override;

  virtual bool prepareFromFileRectInsets(const std::string& file, const Box2F& region, const Box2F& insets);
  virtual bool prepareFromFileInsets(const Box2F& insets, const std::string& file);
  virtual bool prepareFromFrameInsets(SpriteFrame* frame, const Box2F& insets);
  virtual bool prepareFromFrameNameInsets(const std::string& frameName, const Box2F& insets);
  virtual bool prepareFromSpriteRotated(Sprite* sprite, const Box2F& region, bool rotated,
                                        const Box2F& insets);
  virtual bool prepareFromSprite(Sprite* sprite, const Box2F& region, const Box2F& insets);
  virtual bool prepareFromSpriteFull(Sprite* sprite, const Box2F& region, bool rotated,
                                     const Vector2F& offset, const Extent2F& untrimmedSize,
                                     const Box2F& insets);
  virtual bool updateWithSpriteRotated(Sprite* sprite, const Box2F& region, bool rotated,
                                       const Box2F& insets);
  virtual bool updateWithSpriteFull(Sprite* sprite, const Box2F& region, bool rotated, const Vector2F& offset,
                                    const Extent2F& untrimmedSize, const Box2F& insets);
  virtual void assignFrameInsets(SpriteFrame* frame, const Box2F& insets);

  void assignCapInsets(const Box2F& insets);
  // The insets as (left, top, centre width, centre height) against the current untrimmed size.
  Box2F readCapInsets() const;
  void adoptTextureInsets(Texture2D* texture, const Box2F& insets);
  void assignShading(Shading value);
  Shading readShading() const { return shading; }
  void assignSliceMode(SliceMode value);
  SliceMode readSliceMode() const { return sliceMode; }
  void assignSliceEnabled(bool on);
  void assignPreferredSize(const Extent2F& size) { assignContentExtent(size); }
  Sprite* readSprite() { return this; }
  // Leaves the shown image as it is.
  void resetRendering() {}
  void copyLookTo(Scale9Sprite* other);

  bool readPatchFlag() const { return patchFlag; }
  float readLeftInset() const { return leftInset; }
  float readRightInset() const { return rightInset; }
  float readTopInset() const { return topInset; }
  float readBottomInset() const { return bottomInset; }

private:
  bool patchFlag = false;
  float leftInset = 0.0f;
  float rightInset = 0.0f;
  float topInset = 0.0f;
  float bottomInset = 0.0f;
  Shading shading = Shading::Normal;
  SliceMode sliceMode = SliceMode::Slice;
};

} // namespace engine::ui
