#pragma once
// One named frame animation of the map art, played at 30 frames per second, and the cache that hands
// animations out by name. With a sprite-frame cache (the drawing service) an animation loads its sprite
// sheet and holds its frames; without one (a headless game) it knows only the frame count that the art
// information records, so the simulation reads the same counts either way.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class SpriteFrame;
class SpriteFrameCache;
} // namespace engine

namespace art
{

class ArtInfo;

class FrameAnimation
{
public:
  // The float nearest 1/30 s, the length of one frame.
  static constexpr float FRAME_DURATION = 0.033333335f;

  // Loads the animation's sheet into the cache and takes its frames name0000.png, name0001.png, ... up
  // to the first missing one, holding a reference to each.
  FrameAnimation(std::string name, engine::SpriteFrameCache& cache);
  // A headless animation of that many frames, none of them loaded.
  FrameAnimation(std::string name, uint32_t frameCount);
  // Drops the frames; a loaded animation also unloads its sheet and its texture.
  ~FrameAnimation();
  FrameAnimation(const FrameAnimation&) = delete;
  FrameAnimation& operator=(const FrameAnimation&) = delete;

  const std::string& name() const { return name_; }
  uint32_t frameCount() const { return frameCount_; }
  // Seconds: frame count x FRAME_DURATION.
  float getDuration() const { return duration_; }
  // Null for an index (taken as signed) that is negative or not below the loaded frames.
  engine::SpriteFrame* frameAt(uint32_t index) const;
  // Frame floor(t / FRAME_DURATION); the last frame exactly at the end; null before and beyond.
  engine::SpriteFrame* frameAtTime(float seconds) const;
  // name + k with at least four digits + ".png".
  std::string frameName(uint32_t index) const;
  // The property list of the animation's sheet: "tank_walk-2/" is in "tank/tank_walk-2.plist"; a name
  // without "_" (or ending in "_turret") is its own sheet "radar-dot.plist", or "radar-dot/radar-dot.plist"
  // when neither the bundle's art/sd/ nor art/hd/ holds the former.
  static std::string sheetName(const std::string& animationName);
  // Inserts the sheet name by the folder rule alone (no look at the bundle).
  static void addSheetName(std::set<std::string>& sheets, const std::string& animationName);
  // Bytes of the first frame's texture (points x points x bits per pixel / 8); 0 without one.
  uint32_t memoryEstimate() const;

private:
  std::string name_;
  uint32_t frameCount_ = 0;
  float duration_ = 0.0f;
  std::vector<engine::SpriteFrame*> frames_;
  engine::SpriteFrameCache* cache_ = nullptr;
};

class FrameAnimationManager
{
public:
  // Milliseconds of a steady clock; the freeing of art keeps what was used last.
  using UsageClock = std::function<int64_t()>;

  // Headless until a sprite-frame cache is assigned.
  explicit FrameAnimationManager(const ArtInfo& artInfo);
  FrameAnimationManager(const FrameAnimationManager&) = delete;
  FrameAnimationManager& operator=(const FrameAnimationManager&) = delete;

  // The drawing service's cache (not owned); assign it before the first request.
  void assignFrameCache(engine::SpriteFrameCache* cache) { frameCache_ = cache; }
  engine::SpriteFrameCache* frameCache() const { return frameCache_; }

  // The animation of that name, or null when the art information lists no frames for it or its sheet
  // has none. The answer, null included, is cached: a name is looked up only once until unloaded.
  // The caller may keep the pointer for good (an effect player, the fog, the map's tiles), so an
  // animation handed out here is never freed with the model art (ModelResourceManager::freeArt).
  const FrameAnimation* frameSet(const std::string& name);
  // The same for a model's facing set, which forgets its pointer when the model art is freed.
  const FrameAnimation* facingFrameSet(const std::string& name);
  // Some caller other than a model's facing sets holds the animation: freeing it would leave that
  // caller drawing from freed memory.
  bool isHeldOutsideModels(const std::string& name) const { return heldOutsideModels_.count(name) != 0; }
  // The cached entry without loading anything; null also when there is no entry.
  const FrameAnimation* find(const std::string& name) const;
  // Adds the sheet of a listed animation that has not been asked for yet.
  void collectSheet(std::set<std::string>& sheets, const std::string& name) const;
  // Destroys the animation and forgets the name; nothing happens for an unknown name.
  void unload(const std::string& name);

  void assignUsageClock(UsageClock clock) { clock_ = std::move(clock); }
  int64_t usageMilliseconds() const { return clock_(); }

private:
  const ArtInfo& artInfo_;
  engine::SpriteFrameCache* frameCache_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<FrameAnimation>> cache_;
  std::set<std::string> heldOutsideModels_;
  UsageClock clock_;
};

} // namespace art
