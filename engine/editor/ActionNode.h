// The key-frame tracks of one widget in an older widget document's animation, found by its action
// tag: per property kind an ordered list of frames, turned into one engine action that plays them
// all, or applied at a chosen time.
#pragma once

#include "engine/editor/ActionFrame.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <rapidjson/fwd.h>

#include <array>
#include <cstdint>

namespace engine
{
class Node;
class Sequence;
class Spawn;
} // namespace engine

namespace editor
{

class BinaryJsonDocument;
struct BinaryJsonNode;

class ActionNode : public engine::Ref
{
public:
  static constexpr int trackCount = 5;
  // Track order: move, scale, rotation, fade, tint.
  enum Track
  {
    trackMove = 0,
    trackScale = 1,
    trackRotation = 2,
    trackFade = 3,
    trackTint = 4,
  };

  // Owed to the release pool; null when allocation fails.
  static ActionNode* make();

  ActionNode() = default;
  ~ActionNode() override;

  // Applies every track's state at t seconds; true when some track had a frame at or before t
  // with a later one to go to (or a frame exactly at t).
  virtual bool updateToTime(float t);
  virtual void startPlaying();
  virtual void stopPlaying();
  virtual void readJson(const rapidjson::Value& track, engine::Ref* root);
  virtual void readBinary(const BinaryJsonDocument& document, const BinaryJsonNode* track, engine::Ref* root);
  virtual bool hasFinished() const;
  virtual engine::Node* targetNode() const;
  // The spawn of all track sequences; null without a target or frames.
  virtual engine::Spawn* rebuildActions();
  virtual void runPlay();
  virtual void findTarget(engine::Ref* root);
  virtual void applyFrameAt(float duration, float progress, ActionFrame* previous, ActionFrame* frame);

  void changeUnitTime(float seconds);
  float readUnitTime() const { return unitTime; }
  std::int32_t readActionTag() const { return actionTag; }
  std::int32_t earliestFrameIndex() const;
  std::int32_t latestFrameIndex() const;
  const engine::RefVector<ActionFrame>& readTrack(Track track) const { return tracks[track]; }
  engine::Spawn* readSpawnAction() const { return spawnAction; }
  engine::Sequence* readPlayAction() const { return playAction; }
  // Appends a frame to the track of its kind.
  void appendFrame(ActionFrame* frame);

private:
  void assignTarget(engine::Ref* widget);

  float unitTime = 0.1f;
  std::int32_t actionTag = 0;
  engine::Spawn* spawnAction = nullptr;
  engine::Sequence* playAction = nullptr;
  engine::Ref* target = nullptr;
  std::array<engine::RefVector<ActionFrame>, trackCount> tracks;
};

} // namespace editor
