/*
 * Covers the hexes a side cannot see, and the ring of points around the map, with fog sprites
 * chosen from a visibility flag per hex index. setWorld decides between two ways of drawing, and
 * update follows that choice: updateStatic lays out pooled tiles afresh, picking each by a mask of
 * its clear sides, while updateAnimated keeps one record per hex and ring point, whose sprites
 * advanceAnimations then plays. Both place sprites through the same map-to-layer projection. A map
 * must be set before update does anything, and clearWorld removes what was drawn for it.
 */
#include "game/mapview/FogOfWar.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/mapview/ShaderManager.h"
#include "game/staticmodel/BorderRing.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "game/systems/NonRuleRandom.h"
#include "game/utils/InternedString.h"

#include <algorithm>

namespace gameui
{

namespace
{

// One bit for each of the six sides of a hex.
constexpr int32_t kAllSides = 63;
// Stands for not reached by the distance passes in updateAnimated; it only has to be larger than
// 2, the highest distance they assign.
constexpr int32_t kUnseenLevel = 100;

// The ring points in the order the fog visits them: per ring row the left then the right point, then
// per ring column the two row points, the bottom one first or the top one first.
std::vector<const staticmodel::RingPoint*> ringPointsInOrder(const staticmodel::BorderRing& ring,
                                                             int32_t rows, int32_t columns, bool bottomFirst)
{
  // Yields 2 * (rows + 2) + 2 * (columns + 2) entries; 10 rows and 12 columns give 24 + 28 = 52.
  // Null points are kept in the list, so an entry's place depends only on the map's size and the
  // flag, and callers must test each pointer.
  std::vector<const staticmodel::RingPoint*> points;
  for (int32_t r = -1; r <= rows; ++r)
  {
    points.push_back(ring.left(r));
    points.push_back(ring.right(r));
  }
  for (int32_t c = -1; c <= columns; ++c)
  {
    points.push_back(bottomFirst ? ring.bottom(c) : ring.top(c));
    points.push_back(bottomFirst ? ring.top(c) : ring.bottom(c));
  }
  return points;
}

// Returns null, after logging, both when there is no texture cache and when the file cannot be
// loaded.
engine::Texture2D* loadTexture(const char* name)
{
  engine::TextureCache* textures = engine::Director::singleton()->readTextureCache();
  engine::Texture2D* texture = textures != nullptr ? textures->textureForFile(name) : nullptr;
  if (texture == nullptr)
  {
    logger_log(LOG_LEVEL_ERROR, "FogOfWar: Missing texture %s", name);
  }
  return texture;
}

} // namespace

FogOfWar::FogOfWar(engine::Node& layer, const staticmodel::Mod& mod, z2d::utils::ShaderManager& shaders,
                   const art::Frames& frames, art::FrameAnimationManager& animations,
                   systems::NonRuleRandom& random)
    : mod_(mod), shaders_(shaders), layer_(layer), animations_(animations), tiles_(layer, frames),
      frames_(frames), random_(random)
{
  heightProgram_.reset(shaders.getProgram(z2d::utils::ShaderManager::kHeightMask));
  plainProgram_.reset(shaders.getProgram(z2d::utils::ShaderManager::kAlphaMask));
  if (plainProgram_)
  {
    auto* state = new engine::backend::ProgramState(plainProgram_.get());
    plainState_.reset(state);
    // The holder keeps its own reference, so the one that came with the creation is given up here.
    // This one state is shared by the plain tiles, which is why their opacity can be set in a
    // single place.
    state->dropReference();
    plainOpacity_ = plainState_->locateUniform("u_opacity");
  }
  heightTexture_.reset(loadTexture(kHeightTexture));
  // placeTile needs both textures, so the second is not loaded when the first is missing.
  if (heightTexture_)
  {
    fogTexture_.reset(loadTexture(kFogTexture));
  }
  hexSize_ = mod.hexSize();
  hillHeight_ = mod.hillHeight();
  sideAngleSine_ = mod.hexSideAngleSine();
  for (const auto* name : mod.fogOfWarAnimations())
  {
    // Names without a frame set are skipped, so either list can end up shorter than the mod's
    // list, or empty.
    if (const art::FrameAnimation* animation = animations.frameSet(name->str() + "/"))
    {
      nearAnimations_.push_back(animation);
    }
  }
  for (const auto* name : mod.fogOfWarAnimationsFar())
  {
    if (const art::FrameAnimation* animation = animations.frameSet(name->str() + "/"))
    {
      farAnimations_.push_back(animation);
    }
  }
}

// The records hold counted references to their sprites as raw pointers, so they must be released
// by hand.
FogOfWar::~FogOfWar()
{
  dropRecords(hexRecords_);
  dropRecords(borderRecords_);
}

void FogOfWar::collectSpriteSheets(std::set<std::string>& sheets, const staticmodel::Mod& mod)
{
  sheets.insert("core-ingame-alpha-height.plist");
  sheets.insert("core-ingame-alpha-fow.plist");
  for (const auto* name : mod.fogOfWarAnimations())
  {
    // The sheet lies in a folder of its own name: an animation called mist would need
    // mist/mist.plist.
    sheets.insert(name->str() + "/" + name->str() + ".plist");
  }
}

// Sprites from a previous map are left alone here, so clearWorld has to come first when maps
// change. Animated fog requires at least one near animation, which lets updateAnimated pick from
// that list without testing it for being empty.
void FogOfWar::setWorld(const staticmodel::World* world)
{
  world_ = world;
  animated_ = world != nullptr && !nearAnimations_.empty() &&
              mod_.isAnimatedFogOfWarBaseTerrain(world->baseTerrain()) && !world->saf();
}

void FogOfWar::dropRecords(std::vector<AnimatedRecord>& records)
{
  for (AnimatedRecord& record : records)
  {
    if (record.sprite != nullptr)
    {
      // The record's own reference keeps the sprite alive while it is taken off the layer; only
      // then is that reference dropped.
      record.sprite->detachFromParentWithCleanup(true);
      record.sprite->dropReference();
    }
  }
  records.clear();
}

// animated_ keeps its value, but with the records gone advanceAnimations has nothing to walk, and
// update stops at the null map.
void FogOfWar::clearWorld()
{
  world_ = nullptr;
  dropRecords(hexRecords_);
  dropRecords(borderRecords_);
  tiles_.hideAll();
}

// An index outside the vector counts as hidden, which covers both the -1 of hexBeside and a vector
// shorter than the map.
bool FogOfWar::isVisible(const std::vector<bool>& visibility, int32_t hex) const
{
  return hex >= 0 && static_cast<std::size_t>(hex) < visibility.size() &&
         visibility[static_cast<std::size_t>(hex)];
}

// Turns any index that has no hex on the map into -1, so callers need only one test.
int32_t FogOfWar::hexBeside(const engine::Vector2F& point, int32_t direction) const
{
  const int32_t index = world_->gridGeometry().hexIndexInDirection(point, direction);
  return world_->hexAt(index) != nullptr ? index : -1;
}

// Ring points have no visibility flag of their own; they count as seen when one of the hexes
// around them is.
bool FogOfWar::touchesVisibleHex(const engine::Vector2F& point, const std::vector<bool>& visibility) const
{
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    if (isVisible(visibility, hexBeside(point, d)))
    {
      return true;
    }
  }
  return false;
}

void FogOfWar::update(const std::vector<bool>& visibility)
{
  if (world_ == nullptr)
  {
    return;
  }
  if (animated_)
  {
    updateAnimated(visibility);
  }
  else
  {
    updateStatic(visibility);
  }
}

void FogOfWar::updateStatic(const std::vector<bool>& visibility)
{
  tiles_.hideAll();
  for (int32_t i = 0; i < world_->hexCount(); ++i)
  {
    const staticmodel::Hex* hex = world_->hexAt(i);
    // A hidden hex keeps the full mask and gets the tile that goes with it. For a visible hex the
    // same value means that no side needs a fringe, and the hex is skipped below.
    int32_t mask = kAllSides;
    if (isVisible(visibility, i))
    {
      // The fringe runs along the sides whose neighbour is hidden.
      mask = 0;
      for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
      {
        const staticmodel::Hex* next = hex->getNeighbour(d);
        // A set bit marks a clear side. The map's edge counts as clear, so a visible hex whose
        // only hidden neighbour lies in direction 2 ends with five bits set and only that
        // direction's bit missing.
        if (next == nullptr || isVisible(visibility, next->getIndex()))
        {
          mask |= staticmodel::Hex::directionBit(d);
        }
      }
      if (mask == kAllSides)
      {
        continue;
      }
    }
    placeTile(mask, hex->getElevation(), hex->hasLowerNeighbour(), hex->getPosition(),
              hex->notLowerNeighbourMask());
  }

  const staticmodel::BorderRing& ring = world_->hexEdgeGeometry();
  const gamerules::HexGrid& grid = world_->gridGeometry();
  for (const staticmodel::RingPoint* point :
       ringPointsInOrder(ring, world_->rowCount(), world_->columnCount(), true))
  {
    if (point == nullptr)
    {
      continue;
    }
    // The same scheme as for the hexes, with the full tile for ring points that touch no visible
    // hex.
    int32_t mask = kAllSides;
    if (touchesVisibleHex(point->position(), visibility))
    {
      mask = 0;
      for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
      {
        engine::Vector2F next = point->position();
        // stepPoint moves the point it is given, so each direction starts from a fresh copy.
        grid.stepPoint(next, d);
        const int32_t index = grid.hexIndexAtPosition(next);
        // A side is clear when it leads to a visible hex or to another ring point that touches
        // one. Beyond the ring there is neither, so the outward sides count as hidden.
        bool clear = false;
        if (world_->hexAt(index) != nullptr)
        {
          clear = isVisible(visibility, index);
        }
        else if (const staticmodel::RingPoint* other = ring.pointAt(next))
        {
          clear = touchesVisibleHex(other->position(), visibility);
        }
        if (clear)
        {
          mask |= staticmodel::Hex::directionBit(d);
        }
      }
      if (mask == kAllSides)
      {
        continue;
      }
    }
    placeTile(mask, point->elevation(), point->mask() != 0, point->position(), point->mask());
  }

  if (plainState_ && plainOpacity_.isLocated())
  {
    // Plain tiles share one program state, so storing the opacity once reaches them all;
    // height-clipped tiles have their own states and get it in placeTile.
    const float opacity = kTileOpacity;
    plainState_->storeUniformValue(plainOpacity_, &opacity, sizeof opacity);
  }
}

void FogOfWar::placeTile(int32_t mask, int32_t elevation, bool slope, const engine::Vector2F& point,
                         int32_t notLower)
{
  if (!heightTexture_ || !fogTexture_)
  {
    return;
  }
  const std::string name = "core-ingame-alpha-fow/fow" + twoDigitMask(mask) + ".png";
  engine::SpriteFrame* frame = frames_.frameCache().lookupFrameNamed(name);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing tile %s", name.c_str());
    return;
  }
  // A sloping tile is placed one level lower than a flat one. With a hill height of 0.5 and
  // elevation 2, a flat tile sits at 1.0 and a sloping one at 0.5. The lowering also applies when
  // the height program is missing and the tile is drawn plain.
  const float height = hillHeight_ * static_cast<float>(elevation) - (slope ? hillHeight_ : 0.0f);
  const engine::Vector2F position = mapPointToLayer(point, height, hexSize_, sideAngleSine_);
  const bool clipped = slope && heightProgram_;
  bool made = false;
  engine::Sprite* sprite =
      tiles_.take(clipped ? MaskSprites::HeightClipped : MaskSprites::Plain, frame, made);
  if (sprite == nullptr)
  {
    return;
  }
  sprite->assignColour(engine::ByteRGB{0, 0, 0});
  sprite->assignPosition(position);
  if (!clipped)
  {
    if (made && plainState_)
    {
      sprite->assignProgramState(plainState_.get());
    }
    return;
  }
  if (made)
  {
    // Each clipped sprite gets a state of its own, because the height frame and fog frame stored
    // in it differ from tile to tile. The sprite holds the state after the local reference is
    // dropped.
    auto* state = new engine::backend::ProgramState(heightProgram_.get());
    sprite->assignProgramState(state);
    state->dropReference();
  }
  engine::backend::ProgramState* state = sprite->readProgramState();
  const engine::SpriteFrame* heightFrame = frames_.frameCache().lookupFrameNamed(
      "core-ingame-alpha-height/height" + twoDigitMask(notLower) + ".png");
  if (state == nullptr || heightFrame == nullptr)
  {
    return;
  }
  // Repeated for reused sprites too, since their state still describes the tile they showed
  // before.
  assignHeightClip(*state, *heightTexture_.get(), *heightFrame, *fogTexture_.get(), *frame,
                   hillHeight_ * hexSize_.height * sideAngleSine_);
  const auto place = state->locateUniform("u_opacity");
  if (place.isLocated())
  {
    const float opacity = kTileOpacity;
    state->storeUniformValue(place, &opacity, sizeof opacity);
  }
}

void FogOfWar::giveJitter(std::vector<AnimatedRecord>& records)
{
  for (AnimatedRecord& record : records)
  {
    // Draws from 0 to 9999 map to offsets from -0.15 to just under 0.15 in map units: 0 gives
    // -0.15 and 5000 gives 0.
    record.jitterX = static_cast<float>(random_.next() % 10000) * 0.3f * 0.0001f - 0.15f;
    record.jitterY = static_cast<float>(random_.next() % 10000) * 0.3f * 0.0001f - 0.15f;
  }
}

// Picks a point within the animation so that neighbouring sprites do not all run in step: with a
// duration of 2 and a draw of 2500, playback starts at 0.5.
float FogOfWar::randomStart(const art::FrameAnimation& animation)
{
  return animation.getDuration() * static_cast<float>(random_.next() % 10000) * 0.0001f;
}

void FogOfWar::showRecord(AnimatedRecord& record, const engine::Vector2F& position)
{
  // Sprites are created the first time a record is shown and then only hidden and shown again. If
  // creation fails the record stays without one, and a later update tries again.
  if (record.sprite == nullptr)
  {
    engine::Sprite* sprite = engine::Sprite::make();
    if (sprite == nullptr)
    {
      return;
    }
    // This reference belongs to the record and is separate from the layer's; dropRecords gives it
    // back.
    sprite->addReference();
    layer_.attachChild(sprite);
    frames_.applyScale(*sprite);
    sprite->assignScale(2.0f * frames_.scale());
    record.sprite = sprite;
  }
  record.sprite->assignVisibility(true);
  if (record.animation != nullptr)
  {
    if (engine::SpriteFrame* frame = record.animation->frameAtTime(record.time))
    {
      record.sprite->assignFrame(frame);
    }
  }
  record.sprite->assignPosition(position);
}

void FogOfWar::updateAnimated(const std::vector<bool>& visibility)
{
  const int32_t count = world_->hexCount();
  // Levels are read straight from the vector by hex index, so a vector of another size is refused
  // and the fog stays as it was. updateStatic, by contrast, treats missing entries as hidden.
  if (visibility.size() != static_cast<std::size_t>(count))
  {
    return;
  }
  // The records only grow here. Growing gives every record a new jitter; otherwise the offsets
  // stay fixed, so far fog does not jump between updates.
  if (hexRecords_.size() < static_cast<std::size_t>(count))
  {
    hexRecords_.resize(static_cast<std::size_t>(count));
    giveJitter(hexRecords_);
  }

  // How far each hex lies from what the side sees: 0, 1, 2 or far.
  for (int32_t i = 0; i < count; ++i)
  {
    hexRecords_[static_cast<std::size_t>(i)].level =
        visibility[static_cast<std::size_t>(i)] ? 0 : kUnseenLevel;
  }
  // Each pass spreads from the hexes of the previous distance only, so a level set during a pass
  // is not spread further in that same pass. In a row of hexes where only the first is seen, the
  // levels become 0, 1, 2 and then 100 for the rest.
  for (int32_t ring = 1; ring <= 2; ++ring)
  {
    for (int32_t i = 0; i < count; ++i)
    {
      if (hexRecords_[static_cast<std::size_t>(i)].level != ring - 1)
      {
        continue;
      }
      const staticmodel::Hex* hex = world_->hexAt(i);
      for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
      {
        if (const staticmodel::Hex* next = hex->getNeighbour(d))
        {
          int32_t& level = hexRecords_[static_cast<std::size_t>(next->getIndex())].level;
          // The minimum keeps a closer distance that was already found.
          level = std::min(level, ring);
        }
      }
    }
  }

  for (int32_t i = 0; i < count; ++i)
  {
    AnimatedRecord& record = hexRecords_[static_cast<std::size_t>(i)];
    const staticmodel::Hex* hex = world_->hexAt(i);
    // Seen hexes and blocked terrain carry no fog. Their sprites are hidden rather than dropped,
    // ready for the next time.
    if (record.level == 0 ||
        hex->getTerrainId() == static_cast<int32_t>(staticmodel::HexTerrainType::Blocked))
    {
      if (record.sprite != nullptr)
      {
        record.sprite->assignVisibility(false);
      }
      continue;
    }
    // Without far animations the distant hexes fall back to the near list.
    const bool far = !farAnimations_.empty() && record.level > 2;
    // A new animation is drawn only for a first showing or a change between near and far;
    // otherwise the running one continues undisturbed through updates.
    if (record.sprite == nullptr || record.far != far || record.animation == nullptr)
    {
      const auto& list = far ? farAnimations_ : nearAnimations_;
      record.animation = list[random_.next() % list.size()];
      record.far = far;
      record.time = randomStart(*record.animation);
    }
    engine::Vector2F point = hex->getPosition();
    // Hexes at distance 1 or 2 stay exactly on their centres, and only those further off are
    // shifted. This depends on the level alone, so it holds even when the near list is used for
    // them.
    if (record.level >= 3)
    {
      point.x += record.jitterX;
      point.y += record.jitterY;
    }
    showRecord(record, mapPointToLayer(point, hillHeight_ * static_cast<float>(hex->getElevation()), hexSize_,
                                       sideAngleSine_));
  }

  // Must match the number of entries ringPointsInOrder returns, or the last ring points would have
  // no record.
  const std::size_t borderCount =
      static_cast<std::size_t>((world_->rowCount() + world_->columnCount()) * 2 + 8);
  if (borderRecords_.size() < borderCount)
  {
    borderRecords_.resize(borderCount);
    giveJitter(borderRecords_);
  }
  // Records are tied to ring points by their place in this list, so the order flag has to stay the
  // same from one update to the next.
  const std::vector<const staticmodel::RingPoint*> points =
      ringPointsInOrder(world_->hexEdgeGeometry(), world_->rowCount(), world_->columnCount(), false);
  for (std::size_t k = 0; k < points.size() && k < borderRecords_.size(); ++k)
  {
    AnimatedRecord& record = borderRecords_[k];
    const staticmodel::RingPoint* point = points[k];
    // Requiring a far animation, or one picked earlier, also keeps the modulo by the far list's
    // size below from dividing by zero.
    bool fogged = point != nullptr && (record.animation != nullptr || !farAnimations_.empty());
    for (int32_t d = 0; fogged && d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const int32_t index = hexBeside(point->position(), d);
      // Every map hex beside the point must be at least two steps from a seen one; directions
      // without a hex do not count against it.
      fogged = index < 0 || hexRecords_[static_cast<std::size_t>(index)].level >= 2;
    }
    if (!fogged)
    {
      if (record.sprite != nullptr)
      {
        record.sprite->assignVisibility(false);
      }
      continue;
    }
    record.far = true;
    if (record.animation == nullptr)
    {
      record.animation = farAnimations_[random_.next() % farAnimations_.size()];
      record.time = randomStart(*record.animation);
    }
    const engine::Vector2F at(point->position().x + record.jitterX, point->position().y + record.jitterY);
    showRecord(record, mapPointToLayer(at, hillHeight_ * static_cast<float>(point->elevation()), hexSize_,
                                       sideAngleSine_));
  }
}

void FogOfWar::advanceAnimations(float dt)
{
  if (!animated_)
  {
    return;
  }
  for (auto* records : {&hexRecords_, &borderRecords_})
  {
    for (AnimatedRecord& record : *records)
    {
      // Hidden sprites do not advance, so they resume at the time where they stopped unless a new
      // animation is picked.
      if (record.sprite == nullptr || !record.sprite->readVisibility() || record.animation == nullptr)
      {
        continue;
      }
      record.time += dt;
      // Looping starts again at zero and drops the excess: with a duration of 1.2, a time of 1.15
      // and a step of 0.1 give 1.25, which becomes 0 and not 0.05.
      if (record.time >= record.animation->getDuration())
      {
        record.time = 0.0f;
      }
      if (engine::SpriteFrame* frame = record.animation->frameAtTime(record.time))
      {
        record.sprite->assignFrame(frame);
      }
    }
  }
}

} // namespace gameui
