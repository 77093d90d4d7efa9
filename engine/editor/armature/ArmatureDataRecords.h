// The records that describe an armature made with the animation editor: bone poses and bones, their
// displays, the key frames of every movement, and the texture metrics with collision contours.
#pragma once

#include "engine/editor/armature/RefMap.h"
#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/render/BlendFactors.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace editor
{

// Angles in radians; colour channels are plain integers because differences between poses may be
// negative.
class BaseData : public engine::Ref
{
public:
  float x = 0.0f;
  float y = 0.0f;
  std::int32_t zOrder = 0;
  float skewX = 0.0f;
  float skewY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float tweenTurns = 0.0f;
  bool hasColor = false;
  std::int32_t a = 255;
  std::int32_t r = 255;
  std::int32_t g = 255;
  std::int32_t b = 255;

  ~BaseData() override = default;
  virtual void copyFrom(const BaseData& other);
  // This record := to - from; skews wrapped into -pi..pi when limitSkew, then to's turns added.
  virtual void storeDifference(const BaseData& from, const BaseData& to, bool limitSkew);
  virtual void assignColor(const engine::ByteRGBA& colour);
  virtual engine::ByteRGBA readColor() const;
};

enum DisplayKind : std::int32_t
{
  DisplaySprite = 0,
  DisplayArmature = 1,
  DisplayParticle = 2,
  DisplayNone = 3,
};

class DisplayData : public engine::Ref
{
public:
  std::int32_t displayType = DisplayNone;
  std::string displayName;

  ~DisplayData() override = default;
  virtual void copyFrom(const DisplayData& other);
};

class SpriteDisplayData : public DisplayData
{
public:
  SpriteDisplayData() { displayType = DisplaySprite; }
  ~SpriteDisplayData() override = default;
  void copyFrom(const DisplayData& other) override;

  // The sprite's transform relative to its bone.
  BaseData skinTransform;
};

class ArmatureDisplayData : public DisplayData
{
public:
  ArmatureDisplayData() { displayType = DisplayArmature; }
};

class ParticleDisplayData : public DisplayData
{
public:
  ParticleDisplayData() { displayType = DisplayParticle; }
};

// One bone: its pose is the rest pose.
class BoneData : public BaseData
{
public:
  std::string name;
  std::string parentName;
  engine::RefVector<DisplayData> displays;

  virtual bool prepare() { return true; }
  void addDisplay(DisplayData* display) { displays.append(display); }
};

class ArmatureData : public engine::Ref
{
public:
  std::string name;
  engine::RefMap<BoneData> bones;
  float dataVersion = 0.1f;

  bool prepare() { return true; }
  // A bone of the same name is replaced.
  void addBone(BoneData* bone) { bones.insert(bone->name, bone); }
  BoneData* findBone(const std::string& boneName) const { return bones.find(boneName); }
};

// One key frame of one bone in one movement.
class FrameData : public BaseData
{
public:
  std::int32_t frameIndex = 0;
  std::int32_t duration = 1;
  std::int32_t easing = 0;
  std::int32_t easingParamCount = 0;
  std::unique_ptr<float[]> easingParams;
  bool isTween = true;
  std::int32_t displayIndex = 0;
  engine::BlendFactors blend{engine::backend::BlendFactor::One,
                             engine::backend::BlendFactor::OneMinusSourceAlpha};
  std::string eventName;
  std::string movementName;
  std::string soundName;
  std::string soundEffectName;

  ~FrameData() override = default;
  // The pose always; the timing, display, easing (with a copy of its parameters) and blend only from
  // another frame. The frame index and the names stay.
  void copyFrom(const BaseData& other) override;
  // Replaces the parameters with a copy of count values (none when count is not positive).
  void assignEasingParams(const float* values, std::int32_t count);
};

class MovementBoneData : public engine::Ref
{
public:
  float delay = 0.0f;
  float scale = 1.0f;
  float duration = 0.0f;
  std::string name;
  engine::RefVector<FrameData> frames;

  virtual bool prepare() { return true; }
  void addFrame(FrameData* frame) { frames.append(frame); }
  // The caller keeps the index in range.
  FrameData* frameAt(std::int32_t index) const { return frames[static_cast<std::size_t>(index)]; }
};

class MovementData : public engine::Ref
{
public:
  std::string name;
  std::int32_t duration = 0;
  float scale = 1.0f;
  std::int32_t transitionFrames = 0;
  std::int32_t tweenFrames = 0;
  bool loop = true;
  std::int32_t easing = 0;
  engine::RefMap<MovementBoneData> boneMovements;

  void addBoneMovement(MovementBoneData* boneMovement)
  {
    boneMovements.insert(boneMovement->name, boneMovement);
  }
  MovementBoneData* findBoneMovement(const std::string& boneName) const
  {
    return boneMovements.find(boneName);
  }
};

class AnimationData : public engine::Ref
{
public:
  std::string name;
  engine::RefMap<MovementData> movements;
  // Every name passed to addMovement, in call order, repeats included.
  std::vector<std::string> movementNames;

  void addMovement(MovementData* movement)
  {
    movements.insert(movement->name, movement);
    movementNames.push_back(movement->name);
  }
  MovementData* findMovement(const std::string& movementName) const { return movements.find(movementName); }
};

// One collision polygon.
class ContourData : public engine::Ref
{
public:
  std::vector<engine::Vector2F> vertices;

  virtual bool prepare() { return true; }
  virtual void addVertex(const engine::Vector2F& vertex) { vertices.push_back(vertex); }
};

// A sprite frame as the editor saw it: size, pivot (fractions of the size, y from the bottom) and
// collision contours.
class TextureData : public engine::Ref
{
public:
  float height = 0.0f;
  float width = 0.0f;
  float pivotX = 0.5f;
  float pivotY = 0.5f;
  std::string name;
  engine::RefVector<ContourData> contours;

  virtual bool prepare() { return true; }
  void addContour(ContourData* contour) { contours.append(contour); }
};

} // namespace editor
