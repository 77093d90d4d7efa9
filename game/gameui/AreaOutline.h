#pragma once
// The border drawn around a set of hexes (the selected unit's weapon reach) in the mod's outline
// colour: one mask piece per hex, chosen by which of its neighbours are in the set. Pieces at the
// foot of a slope are drawn with the height program so that they follow the hill. Pieces are kept
// and reused; each call to show draws the new set from scratch.

#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "game/mapview/MaskSprites.h"

#include <cstdint>
#include <set>
#include <string>

namespace engine
{
class Node;
class Texture2D;
namespace backend
{
class Program;
class ProgramState;
} // namespace backend
} // namespace engine
namespace art
{
class Frames;
}
namespace staticmodel
{
class Hex;
class Mod;
class World;
} // namespace staticmodel
namespace z2d::utils
{
class ShaderManager;
}

namespace gameui
{

class AreaOutline
{
public:
  AreaOutline(engine::Node& parent, const staticmodel::Mod& mod, z2d::utils::ShaderManager& shaders,
              const art::Frames& frames);
  ~AreaOutline();
  AreaOutline(const AreaOutline&) = delete;
  AreaOutline& operator=(const AreaOutline&) = delete;

  void setWorld(const staticmodel::World* world) { world_ = world; }
  // Forgets the world and hides every piece.
  void clearWorld();
  // Outlines the hexes (an empty set clears the outline); nothing without a world.
  void show(const std::set<int32_t>& hexes);
  // Hides every shown piece and keeps it for reuse.
  void hideAll();
  static void addSpriteSheets(std::set<std::string>& sheets);

  // The side mask of a hex within a set: the weights of the neighbours that exist and are in it.
  static int32_t setMask(const staticmodel::Hex& hex, const std::set<int32_t>& hexes);
  // The piece's frame name for a side mask.
  static std::string frameName(int32_t mask);

  const MaskSprites& pieces() const { return pieces_; }

private:
  void drawPiece(const staticmodel::Hex& hex, int32_t mask);

  const staticmodel::World* world_ = nullptr;
  const art::Frames& frames_;
  MaskSprites pieces_;
  RetainedRef<engine::backend::Program> heightProgram_;
  RetainedRef<engine::backend::Program> flatProgram_;
  RetainedRef<engine::backend::ProgramState> flatState_;
  RetainedRef<engine::Texture2D> heightTexture_;
  // Null when the height page could not be loaded: then nothing is drawn.
  // Held: the outline is kept for the next battle, past the free pass between battles.
  RetainedRef<engine::Texture2D> alphaTexture_;
  float hillHeight_ = 0.0f;
  float sinA_ = 0.0f;
  engine::Extent2F hexSize_;
  engine::ByteRGB colour_;
};

} // namespace gameui
