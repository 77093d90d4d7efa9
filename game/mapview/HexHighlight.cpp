/*
 * Turns sets of hexes and possible orders into tinted sprites on the map layer. The show methods
 * hide the old marks, choose a colour and frame for each hex, and pass them to placeMark, which
 * takes a sprite from the shared pool and positions it. Flat hexes share one program state, while
 * sloping hexes get a state per sprite because their clip values differ. Nothing is shown until a
 * world is set, and opacity reaches the sprites only through updateOpacity.
 */
#include "game/mapview/HexHighlight.h"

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
#include "game/gameui/PulseValue.h"
#include "game/logic/PositionInfo.h"
#include "game/mapview/ShaderManager.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <stdexcept>
#include <string>

namespace gameui
{

namespace
{

constexpr engine::ByteRGB kBlue{0, 0, 255};
constexpr engine::ByteRGB kBlack{0, 0, 0};
constexpr engine::ByteRGB kRed{255, 0, 0};
constexpr engine::ByteRGB kWhite{255, 255, 255};
constexpr engine::ByteRGB kLightGreen{191, 255, 191};
constexpr engine::ByteRGB kPaleBlue{217, 217, 255};
constexpr engine::ByteRGB kOrange{255, 127, 0};
// A ranged attack whose expected effect is no more than this shows no mark.
constexpr float kNoEffect = 1.1920929e-7f;

} // namespace

HexHighlight::HexHighlight(engine::Node& layer, const staticmodel::Mod& mod,
                           z2d::utils::ShaderManager& shaders, const PulseValue& pulse,
                           const art::Frames& frames, logic::PositionInfo& positions, InGameUI& inGameUI)
    : shaders_(shaders), mod_(mod), layer_(layer), marks_(layer, frames), pulse_(pulse), frames_(frames),
      positions_(positions), inGameUI_(inGameUI), chargeColour_(mod.hexHighlightColourCharge())
{
  heightProgram_.reset(shaders.getProgram(z2d::utils::ShaderManager::kHeightMask));
  plainProgram_.reset(shaders.getProgram(z2d::utils::ShaderManager::kAlphaMask));
  if (plainProgram_)
  {
    auto* state = new engine::backend::ProgramState(plainProgram_.get());
    plainState_.reset(state);
    // The holder now keeps its own reference, so the one from creation is given up and the state
    // lives exactly as long as the holders that use it.
    state->dropReference();
    plainOpacity_ = plainState_->locateUniform("u_opacity");
  }

  engine::TextureCache* textures = engine::Director::singleton()->readTextureCache();
  engine::Texture2D* height = textures != nullptr ? textures->textureForFile(kHeightTexture) : nullptr;
  // Height clipping dereferences this texture without a test, so construction must not succeed
  // without it.
  if (height == nullptr)
  {
    throw std::runtime_error(std::string("Missing texture ") + kHeightTexture);
  }
  heightTexture_.reset(height);

  engine::SpriteFrameCache& cache = frames.frameCache();
  normalFrame_.reset(cache.lookupFrameNamed(kNormalFrame));
  noShootFrame_.reset(cache.lookupFrameNamed(kNoShootFrame));
  // Outside these eras the charge frame stays null; showPossibleOrders tests the same condition
  // before using it.
  if (isSpaceOrModern())
  {
    chargeFrame_.reset(cache.lookupFrameNamed(kChargeFrame));
  }
  // This texture is passed to the height clip whichever frame is drawn, so the clip relies on all
  // mark frames lying on the same sheet as the normal one.
  highlightTexture_.reset(normalFrame_ ? normalFrame_->readTexture() : nullptr);
  // Must follow the loading of the normal frame, and must keep two entries, since moveFrame
  // indexes 0 and 1.
  actionPointFrames_ = {normalFrame_, normalFrame_};

  hillHeight_ = mod.hillHeight();
  sideAngleSine_ = mod.hexSideAngleSine();
  hexSize_ = mod.hexSize();
}

// Defined here because releasing the held engine objects needs their full types, which the header
// only forward-declares.
HexHighlight::~HexHighlight() = default;

bool HexHighlight::isSpaceOrModern() const
{
  return mod_.era() == staticmodel::Era::Space || mod_.era() == staticmodel::Era::Modern;
}

void HexHighlight::clearWorld()
{
  marks_.hideAll();
  world_ = nullptr;
}

// Only adds marks, so callers hide the old ones first and can then build one picture from several
// calls.
void HexHighlight::markAll(const std::set<int32_t>& hexes, const engine::ByteRGB& colour)
{
  for (int32_t hex : hexes)
  {
    placeMark(hex, colour, normalFrame_.get());
  }
}

void HexHighlight::showHexes(const std::set<int32_t>& hexes)
{
  if (world_ == nullptr)
  {
    return;
  }
  marks_.hideAll();
  markAll(hexes, kBlue);
}

void HexHighlight::showHexSets(const std::set<int32_t>& first, const std::set<int32_t>& second,
                               const std::set<int32_t>& third)
{
  if (world_ == nullptr)
  {
    return;
  }
  marks_.hideAll();
  markAll(first, kBlue);
  markAll(second, kBlack);
  markAll(third, kRed);
}

engine::SpriteFrame* HexHighlight::moveFrame(const orders::PossibleOrder& entry) const
{
  const auto* move = dynamic_cast<const orders::PossibleMove*>(&entry);
  if (mod_.usesActionPoints())
  {
    const int32_t cost = entry.order->actionPointCost();
    // A cost of 0 or less gives the normal frame, 1 gives entry 0, and 2 or more gives entry 1.
    return cost <= 0 ? normalFrame_.get() : actionPointFrames_[cost == 1 ? 0 : 1].get();
  }
  return move != nullptr && move->secondFlag ? noShootFrame_.get() : normalFrame_.get();
}

void HexHighlight::showPossibleOrders(const TargetOrders& targets, const std::set<int32_t>& extras)
{
  if (world_ == nullptr)
  {
    return;
  }
  marks_.hideAll();
  // Sets hold each hex once, in index order; they are marked after the targets.
  std::set<int32_t> red;
  std::set<int32_t> paleBlue;
  std::set<int32_t> orange;
  // Jumping to the upper bound skips the remaining orders of the same hex: keys 5, 5, 9 are
  // visited as 5, then 9. A hex whose first entry is null is therefore passed over entirely.
  for (auto it = targets.begin(); it != targets.end(); it = targets.upper_bound(it->first))
  {
    const int32_t hex = it->first;
    const orders::PossibleOrder* entry = it->second.get();
    if (entry == nullptr || entry->order == nullptr)
    {
      continue;
    }
    switch (entry->order->type())
    {
    case orders::Move:
    {
      const auto* move = dynamic_cast<const orders::PossibleMove*>(entry);
      const bool first = move != nullptr && move->firstFlag;
      const bool second = move != nullptr && move->secondFlag;
      // The second flag alone turns the mark light green only in the space and modern eras;
      // elsewhere it stays white, though moveFrame may still pick the no-shoot frame.
      placeMark(hex, first || (isSpaceOrModern() && second) ? kLightGreen : kWhite, moveFrame(*entry));
      break;
    }
    case orders::Charge:
    {
      const auto* charge = dynamic_cast<const orders::ChargeOrder*>(entry->order.get());
      // The hex where the charged entity stands is red; other charge hexes take the mod's charge
      // colour.
      if (charge != nullptr && positions_.isEntityInHex(hex, charge->targetEntity()))
      {
        red.insert(hex);
      }
      else
      {
        placeMark(hex, chargeColour_, isSpaceOrModern() ? chargeFrame_.get() : normalFrame_.get());
      }
      break;
    }
    case orders::RangedAttack:
    {
      const auto* attack = dynamic_cast<const orders::PossibleRangedAttack*>(entry);
      if (attack != nullptr && attack->expectedResult > kNoEffect)
      {
        (attack->outOfArc ? orange : red).insert(hex);
      }
      break;
    }
    case orders::AttackHex:
      paleBlue.insert(hex);
      break;
    case orders::Melee:
      red.insert(hex);
      break;
    case orders::Load:
    case orders::Join:
    case orders::Rally:
    case orders::Deployment:
      placeMark(hex, kWhite, noShootFrame_.get());
      break;
    default:
      break;
    }
  }
  markAll(red, kRed);
  markAll(paleBlue, kPaleBlue);
  // A hex that is both a target and an extra gets two marks, because the extras are not checked
  // against the targets.
  markAll(extras, kRed);
  markAll(orange, kOrange);
}

void HexHighlight::updateOpacity()
{
  const float opacity = pulse_.value;
  // One write here serves all plain marks, as they share this state.
  if (plainState_ && plainOpacity_.isLocated())
  {
    plainState_->storeUniformValue(plainOpacity_, &opacity, sizeof opacity);
  }
  // Clipped marks each own a state, so each needs its own write, hidden ones included.
  for (const OpacityTarget& target : opacityTargets_)
  {
    target.state->storeUniformValue(target.place, &opacity, sizeof opacity);
  }
}

void HexHighlight::placeMark(int32_t hexIndex, const engine::ByteRGB& colour, engine::SpriteFrame* frame)
{
  const staticmodel::Hex* hex = world_ != nullptr ? world_->hexAt(hexIndex) : nullptr;
  if (frame == nullptr || hex == nullptr)
  {
    return;
  }
  const bool slope = hex->hasLowerNeighbour();
  // A sloping hex is placed one level lower: with a hill height of 0.5 and elevation 2, a flat hex
  // lies at 1.0 and a slope at 0.5.
  const float height = hillHeight_ * static_cast<float>(hex->getElevation()) - (slope ? hillHeight_ : 0.0f);
  const engine::Vector2F position = mapPointToLayer(hex->getPosition(), height, hexSize_, sideAngleSine_);

  if (slope && heightProgram_)
  {
    bool made = false;
    engine::Sprite* sprite = marks_.take(MaskSprites::HeightClipped, frame, made);
    if (sprite == nullptr)
    {
      return;
    }
    sprite->assignColour(colour);
    sprite->assignPosition(position);
    // A reused sprite keeps its state, so this runs once per sprite; repeating it would add a
    // second opacity target. The target's raw pointer relies on the sprite keeping that state.
    if (made)
    {
      auto* state = new engine::backend::ProgramState(heightProgram_.get());
      sprite->assignProgramState(state);
      state->dropReference();
      opacityTargets_.push_back({state, state->locateUniform("u_opacity")});
    }
    // A mask of 5 names height05.png.
    const std::string heightName =
        "core-ingame-alpha-height/height" + twoDigitMask(hex->notLowerNeighbourMask()) + ".png";
    const engine::SpriteFrame* heightFrame = frames_.frameCache().lookupFrameNamed(heightName);
    engine::backend::ProgramState* state = sprite->readProgramState();
    if (heightFrame != nullptr && highlightTexture_ && state != nullptr)
    {
      // Set on every placement, since a reused sprite still carries the clip of its previous hex.
      // The last argument is one hill level in layer pixels: 0.5 * 100 * 0.5 gives 25.
      assignHeightClip(*state, *heightTexture_.get(), *heightFrame, *highlightTexture_.get(), *frame,
                       hillHeight_ * hexSize_.height * sideAngleSine_);
    }
    return;
  }

  bool made = false;
  engine::Sprite* sprite = marks_.take(MaskSprites::Plain, frame, made);
  if (sprite == nullptr)
  {
    return;
  }
  // New sprites join the shared state; reused plain ones already have it.
  if (made && plainState_)
  {
    sprite->assignProgramState(plainState_.get());
  }
  sprite->assignColour(colour);
  sprite->assignPosition(position);
}

} // namespace gameui
