/*
 * Turns a set of hex indices into border sprites, one for each hex with at least one side that
 * does not face another member. For each hex, show computes a side mask and hands it to drawPiece,
 * which picks the frame and chooses between height-clipped and flat drawing. The constructor
 * fetches the programs, textures and hill measures these steps share. A world must be set before
 * show has any effect.
 */
#include "game/gameui/AreaOutline.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/mapview/ShaderManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

namespace gameui
{

namespace
{

constexpr const char* kOutlineHeightTexture = "core-ingame-alpha-height.png";
constexpr const char* kOutlineAlphaTexture = "core-ingame-alpha.png";
// The weights of the six directions in a side mask.
constexpr int32_t kSideWeights[6] = {4, 8, 16, 32, 1, 2};
// The sum of all six weights: each neighbour is in the set, so the hex has no border to draw.
constexpr int32_t kSurrounded = 63;

void storeOpacity(engine::backend::ProgramState& state, float opacity)
{
  const auto place = state.locateUniform("u_opacity");
  if (place.isLocated())
  {
    state.storeUniformValue(place, &opacity, sizeof opacity);
  }
}

} // namespace

AreaOutline::AreaOutline(engine::Node& parent, const staticmodel::Mod& mod,
                         z2d::utils::ShaderManager& shaders, const art::Frames& frames)
    : frames_(frames), pieces_(parent, frames), colour_(mod.areaOutlineColour())
{
  flatProgram_.reset(shaders.getProgram(z2d::utils::ShaderManager::kAlphaMask));
  heightProgram_.reset(shaders.getProgram(z2d::utils::ShaderManager::kHeightMask));
  if (flatProgram_)
  {
    auto* state = new engine::backend::ProgramState(flatProgram_.get());
    flatState_.reset(state);
    // flatState_ holds its own reference by now, so the one that came with new is given up.
    state->dropReference();
  }
  engine::Director* director = engine::Director::singleton();
  engine::TextureCache* textures = director != nullptr ? director->readTextureCache() : nullptr;
  engine::Texture2D* height = textures != nullptr ? textures->textureForFile(kOutlineHeightTexture) : nullptr;
  if (height == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing texture %s: no area outline", kOutlineHeightTexture);
    return;
  }
  heightTexture_.reset(height);
  // Filled only after the height page was found, so show can test this one pointer for both pages.
  alphaTexture_.reset(textures->textureForFile(kOutlineAlphaTexture));
  hexSize_ = mod.hexSize();
  hillHeight_ = mod.hillHeight();
  sinA_ = mod.hexSideAngleSine();
}

AreaOutline::~AreaOutline() = default;

void AreaOutline::addSpriteSheets(std::set<std::string>& sheets)
{
  sheets.insert("core-ingame-alpha-height.plist");
  sheets.insert("core-ingame-alpha.plist");
}

// Members in directions 0 and 4 alone give 4 + 1 = 5. A side on the map's edge has no neighbour
// and adds nothing, so a hex there stays below 63 and keeps its border.
int32_t AreaOutline::setMask(const staticmodel::Hex& hex, const std::set<int32_t>& hexes)
{
  int32_t mask = 0;
  for (int32_t d = 0; d < 6; ++d)
  {
    const staticmodel::Hex* neighbour = hex.getNeighbour(d);
    if (neighbour != nullptr && hexes.contains(neighbour->getIndex()))
    {
      mask += kSideWeights[d];
    }
  }
  return mask;
}

std::string AreaOutline::frameName(int32_t mask)
{
  return "core-ingame-alpha/outline" + twoDigitMask(mask) + ".png";
}

void AreaOutline::clearWorld()
{
  world_ = nullptr;
  hideAll();
}

void AreaOutline::hideAll()
{
  pieces_.hideAll();
}

void AreaOutline::show(const std::set<int32_t>& hexes)
{
  // Returns before hiding anything, so pieces already shown would stay; clearWorld hides them
  // itself for that reason.
  if (world_ == nullptr)
  {
    return;
  }
  hideAll();
  // Without both pages the pieces cannot be placed on the hills.
  if (!alphaTexture_)
  {
    return;
  }
  for (int32_t index : hexes)
  {
    const staticmodel::Hex* hex = world_->hexAt(index);
    if (hex == nullptr)
    {
      continue;
    }
    const int32_t mask = setMask(*hex, hexes);
    if (mask < kSurrounded)
    {
      drawPiece(*hex, mask);
    }
  }
  if (flatState_)
  {
    // The flat pieces share this one state, so a single store covers them all; height pieces get
    // their opacity in drawPiece.
    storeOpacity(*flatState_.get(), 1.0f);
  }
}

void AreaOutline::drawPiece(const staticmodel::Hex& hex, int32_t mask)
{
  const std::string name = frameName(mask);
  engine::SpriteFrame* frame = frames_.frameCache().lookupFrameNamed(name);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing sprite %s", name.c_str());
    return;
  }
  const bool foot = hex.hasLowerNeighbour();
  // A hex with a lower neighbour is placed one step down, at the level its slope starts from: at
  // elevation 2 with a hill height of 0.5 the lift is 1.0 - 0.5 = 0.5, while without a lower
  // neighbour it is 1.0.
  const float lift = hillHeight_ * static_cast<float>(hex.getElevation()) - (foot ? hillHeight_ : 0.0f);
  const engine::Vector2F position = mapPointToLayer(hex.getPosition(), lift, hexSize_, sinA_);

  const engine::SpriteFrame* heightFrame = nullptr;
  if (foot && heightProgram_)
  {
    const std::string heightName =
        "core-ingame-alpha-height/height" + twoDigitMask(hex.notLowerNeighbourMask()) + ".png";
    heightFrame = frames_.frameCache().lookupFrameNamed(heightName);
    if (heightFrame == nullptr)
    {
      // The piece still marks the hex, drawn flat at its lift.
      logger_log(LOG_LEVEL_WARNING, "Missing sprite %s", heightName.c_str());
    }
  }
  bool made = false;
  if (heightFrame != nullptr)
  {
    engine::Sprite* sprite = pieces_.take(MaskSprites::HeightClipped, frame, made);
    if (sprite == nullptr)
    {
      return;
    }
    sprite->assignColour(colour_);
    sprite->assignPosition(position);
    if (made)
    {
      // Each height piece has its own state: its clip differs from its neighbours'.
      auto* state = new engine::backend::ProgramState(heightProgram_.get());
      sprite->assignProgramState(state);
      state->dropReference();
    }
    // Done for reused sprites as well, since the clip they carry may belong to another hex with
    // other outline and height frames.
    if (engine::backend::ProgramState* state = sprite->readProgramState())
    {
      assignHeightClip(*state, *heightTexture_.get(), *heightFrame, *alphaTexture_.get(), *frame,
                       hillHeight_ * hexSize_.height * sinA_);
      storeOpacity(*state, 1.0f);
    }
    return;
  }
  // Reached by hexes without a lower neighbour, and by slope hexes whose height program or height
  // frame is missing.
  engine::Sprite* sprite = pieces_.take(MaskSprites::Plain, frame, made);
  if (sprite == nullptr)
  {
    return;
  }
  // Only a newly made sprite needs the shared state attached; colour and position are set on each
  // use because a reused sprite moves to another hex.
  if (made && flatState_)
  {
    sprite->assignProgramState(flatState_.get());
  }
  sprite->assignColour(colour_);
  sprite->assignPosition(position);
}

} // namespace gameui
