#include "game/art/FrameAnimation.h"

#include "engine/foundation/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/info/ArtInfo.h"
#include "game/utils/Paths.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <utility>

namespace art
{

FrameAnimation::FrameAnimation(std::string name, engine::SpriteFrameCache& cache)
    : name_(std::move(name)), cache_(&cache)
{
  cache.loadSheet(sheetName(name_));
  for (uint32_t k = 0;; ++k)
  {
    engine::SpriteFrame* frame = cache.lookupFrameNamed(frameName(k));
    if (frame == nullptr)
    {
      break;
    }
    frame->addReference();
    frames_.push_back(frame);
  }
  frameCount_ = static_cast<uint32_t>(frames_.size());
  duration_ = static_cast<float>(frameCount_) * FRAME_DURATION;
}

FrameAnimation::FrameAnimation(std::string name, uint32_t frameCount)
    : name_(std::move(name)), frameCount_(frameCount),
      duration_(static_cast<float>(frameCount) * FRAME_DURATION)
{
}

FrameAnimation::~FrameAnimation()
{
  engine::Texture2D* texture = frames_.empty() ? nullptr : frames_.front()->readTexture();
  if (texture != nullptr)
  {
    // Held while the frames go, so that it can be asked who else still uses it.
    texture->addReference();
  }
  for (engine::SpriteFrame* frame : frames_)
  {
    frame->dropReference();
  }
  if (texture == nullptr)
  {
    return;
  }
  if (cache_ != nullptr)
  {
    cache_->unloadSheet(sheetName(name_));
    // A model's animations share one page: the texture leaves the cache only when nothing but the
    // cache and this hold it, not while other animations' frames or a sprite still draw from it.
    engine::Director* director = engine::Director::readExisting();
    if (director != nullptr && texture->readReferenceCount() <= 2)
    {
      director->readTextureCache()->dropTexture(texture);
    }
  }
  texture->dropReference();
}

engine::SpriteFrame* FrameAnimation::frameAt(uint32_t index) const
{
  const auto signedIndex = static_cast<int32_t>(index);
  if (signedIndex < 0 || static_cast<std::size_t>(signedIndex) >= frames_.size())
  {
    return nullptr;
  }
  return frames_[static_cast<std::size_t>(signedIndex)];
}

engine::SpriteFrame* FrameAnimation::frameAtTime(float seconds) const
{
  const float slot = std::floor(seconds / FRAME_DURATION);
  if (!(slot >= 0.0f) || slot > static_cast<float>(frames_.size()))
  {
    return nullptr;
  }
  const auto index = static_cast<std::size_t>(slot);
  if (index < frames_.size())
  {
    return frames_[index];
  }
  return frames_.empty() ? nullptr : frames_.back();
}

std::string FrameAnimation::frameName(uint32_t index) const
{
  return fmt::format("{}{:04d}.png", name_, index);
}

namespace
{

// Step 1 of the sheet rule; false when the name is its own sheet.
bool frameAnimationFolderSheet(const std::string& name, std::string& sheet)
{
  const std::size_t underscore = name.rfind('_');
  const bool turret = name.size() >= 8 && name.compare(name.size() - 7, 7, "_turret") == 0;
  if (underscore == std::string::npos || turret || name.empty())
  {
    sheet = name.empty() ? std::string(".plist") : name.substr(0, name.size() - 1) + ".plist";
    return false;
  }
  sheet = name.substr(0, underscore) + "/" + name.substr(0, name.size() - 1) + ".plist";
  return true;
}

} // namespace

std::string FrameAnimation::sheetName(const std::string& animationName)
{
  std::string sheet;
  if (frameAnimationFolderSheet(animationName, sheet))
  {
    return sheet;
  }
  const std::string bundle = z2d::utils::bundleDirectory();
  const engine::FileUtils* files = engine::FileUtils::shared();
  if (files != nullptr &&
      (files->isFileExist(bundle + "art/sd/" + sheet) || files->isFileExist(bundle + "art/hd/" + sheet)))
  {
    return sheet;
  }
  return animationName + sheet;
}

void FrameAnimation::addSheetName(std::set<std::string>& sheets, const std::string& animationName)
{
  std::string sheet;
  frameAnimationFolderSheet(animationName, sheet);
  sheets.insert(sheet);
}

uint32_t FrameAnimation::memoryEstimate() const
{
  const engine::Texture2D* texture = frames_.empty() ? nullptr : frames_.front()->readTexture();
  if (texture == nullptr)
  {
    return 0;
  }
  const engine::Extent2F size = texture->sizeInPoints();
  const float bytes = size.width * static_cast<float>(texture->bitsPerPixel()) * size.height * 0.125f;
  return static_cast<uint32_t>(bytes);
}

FrameAnimationManager::FrameAnimationManager(const ArtInfo& artInfo)
    : artInfo_(artInfo),
      clock_(
          []
          {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
          })
{
}

const FrameAnimation* FrameAnimationManager::frameSet(const std::string& name)
{
  heldOutsideModels_.insert(name);
  return facingFrameSet(name);
}

const FrameAnimation* FrameAnimationManager::facingFrameSet(const std::string& name)
{
  const auto cached = cache_.find(name);
  if (cached != cache_.end())
  {
    return cached->second.get();
  }
  const uint32_t frames = artInfo_.frameCount(name);
  std::unique_ptr<FrameAnimation> built;
  if (frames >= 1)
  {
    built = frameCache_ != nullptr ? std::make_unique<FrameAnimation>(name, *frameCache_)
                                   : std::make_unique<FrameAnimation>(name, frames);
    if (built->frameCount() == 0)
    {
      built.reset();
    }
  }
  return cache_.emplace(name, std::move(built)).first->second.get();
}

const FrameAnimation* FrameAnimationManager::find(const std::string& name) const
{
  const auto cached = cache_.find(name);
  return cached != cache_.end() ? cached->second.get() : nullptr;
}

void FrameAnimationManager::collectSheet(std::set<std::string>& sheets, const std::string& name) const
{
  if (artInfo_.frameCount(name) < 1 || cache_.count(name) != 0)
  {
    return;
  }
  FrameAnimation::addSheetName(sheets, name);
}

void FrameAnimationManager::unload(const std::string& name)
{
  cache_.erase(name);
}

} // namespace art
