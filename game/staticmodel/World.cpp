#include "game/staticmodel/World.h"

#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/BorderRing.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/StaticItemSpec.h"

#include <algorithm>
#include <array>

namespace staticmodel
{

namespace
{

// Hex::directionTo the neighbour without its arctangent where the answer is certain. On the grid a
// neighbour's centre lies in the middle of a facing's sector, 30 degrees from either border, where
// no rounding of the positions can move it across one; a vector within 29 degrees of a sector's
// middle therefore has that sector's facing. Any other (a hex placed off the grid) takes the
// conversion itself, so the result is always directionTo's. Sectors are 60 degrees apart, so at most
// one facing passes the test: the likely one (the guess, or -1) is tried first and the answer is the
// same whichever order they are tried in.
int32_t facingTowardsNeighbour(const engine::Vector2F& from, const engine::Vector2F& to, int32_t guess,
                               const Hex& hex, const Hex& neighbour)
{
  // cos(29 degrees) squared.
  constexpr float kWithinSquared = 0.76496347f;
  static const std::array<engine::Vector2F, 6> middles = []
  {
    std::array<engine::Vector2F, 6> result{};
    for (int32_t facing = 0; facing < 6; ++facing)
    {
      result[static_cast<std::size_t>(facing)] = gamerules::vectorFromFacing(facing);
    }
    return result;
  }();
  const float x = to.x - from.x;
  const float y = to.y - from.y;
  const float lengthSquared = x * x + y * y;
  const auto within = [&](int32_t facing)
  {
    const engine::Vector2F& middle = middles[static_cast<std::size_t>(facing)];
    const float along = x * middle.x + y * middle.y;
    return along > 0.0f && along * along >= kWithinSquared * lengthSquared;
  };
  if (guess >= 0 && guess < 6 && within(guess))
  {
    return guess;
  }
  for (int32_t facing = 0; facing < 6; ++facing)
  {
    if (within(facing))
    {
      return facing;
    }
  }
  return hex.directionTo(&neighbour);
}

} // namespace

World::World(std::unique_ptr<gamerules::HexGrid> grid, HexList hexes, std::vector<StaticItem> staticItems,
             const Mod& mod, std::string path, AreaMap areas, const z2d::utils::InternedString* baseTerrain,
             bool humanFirst, DeploymentMap deployments, bool saf, DeploymentFlagMap deploymentFlags)
    : grid_(std::move(grid)), columns_(grid_->columns()), rows_(grid_->rows()), hexes_(std::move(hexes)),
      staticItems_(std::move(staticItems)), path_(std::move(path)), areas_(std::move(areas)),
      baseTerrain_(baseTerrain), humanFirst_(humanFirst), deployments_(std::move(deployments)), saf_(saf),
      deploymentFlags_(std::move(deploymentFlags))
{
  grid_->setWorld(this);
  linkHexes();
  elevationModel_ = std::make_unique<HeightField>(mod, *this);
  for (const auto& hex : hexes_)
  {
    hex->computeGroundHeight(*elevationModel_);
  }
  hexEdgeGeometry_ = std::make_unique<BorderRing>(*grid_, hexes_);
  stampStaticItemTerrain(mod);
}

World::~World() = default;

void World::linkHexes()
{
  // Each link reads the neighbour's centre and its own side flags. Read through the neighbours'
  // objects that is a chain of dependent loads per link, spread over every hex of the map; the
  // values are copied into flat arrays in map order first, and each hex then reads its neighbours'
  // values by index.
  const std::size_t count = hexes_.size();
  std::vector<engine::Vector2F> centres(count);
  std::vector<std::array<uint16_t, Hex::kDirectionCount>> ownTypes(count);
  for (std::size_t i = 0; i < count; ++i)
  {
    const Hex& hex = *hexes_[i];
    centres[i] = hex.getPosition();
    // The hex made its towards-sets from its own side flags; only this linking adds the neighbours'
    // halves, and it runs once, so here they are still the hex's own sides.
    ownTypes[i] = hex.towardsTypes_;
  }
  for (std::size_t i = 0; i < count; ++i)
  {
    Hex& hex = *hexes_[i];
    // The list position decides where a hex sits, so a hex never links past the list.
    const auto index = static_cast<int32_t>(i);
    for (int32_t d = 0; d < Hex::kDirectionCount; ++d)
    {
      const auto side = static_cast<std::size_t>(d);
      const int32_t neighbour = grid_->neighbourIndex(index, d);
      if (neighbour < 0 || static_cast<std::size_t>(neighbour) >= count)
      {
        hex.neighbours_[side] = nullptr;
        hex.neighbourFacings_[side] = -1;
        continue;
      }
      const auto at = static_cast<std::size_t>(neighbour);
      hex.neighbours_[side] = hexes_[at].get();
      // On the grid the neighbour in direction d lies in facing d.
      hex.neighbourFacings_[side] =
          static_cast<int8_t>(facingTowardsNeighbour(centres[i], centres[at], d, hex, *hexes_[at]));
      const auto opposite = static_cast<std::size_t>((d + 3) % Hex::kDirectionCount);
      hex.towardsTypes_[side] |= ownTypes[at][opposite];
    }
    highestElevation_ = std::max(highestElevation_, hex.getElevation());
  }
}

void World::stampStaticItemTerrain(const Mod& mod)
{
  for (const StaticItem& item : staticItems_)
  {
    if (item.spec() == nullptr || item.spec()->secondaryHexTerrainType() == SecondaryHexTerrainType::None)
    {
      continue;
    }
    const int32_t index = grid_->hexIndexAtPosition(engine::Vector2F(item.position().x, item.position().y));
    if (hexAt(index) == nullptr)
    {
      continue;
    }
    const SecondaryHexTerrainSpec* secondary =
        mod.secondaryHexTerrains().spec(item.spec()->secondaryHexTerrainType());
    hexes_[static_cast<std::size_t>(index)]->assignStaticItemTerrain(secondary, mod);
  }
}

engine::Vector2F World::hexCentre(int32_t column, int32_t row)
{
  const int32_t odd = (row % 2 != 0) ? 1 : 0;
  return engine::Vector2F(static_cast<float>(2 * column - odd) * gamerules::HEX_WIDTH * 0.5f,
                          static_cast<float>(row));
}

const Hex* World::hexAtPoint(float x, float y) const
{
  return hexAt(grid_->hexIndexAtPosition(engine::Vector2F(x, y)));
}

const Hex* World::hexAtPosition(float x, float y, float) const
{
  return hexAtPoint(x, y);
}

const Area* World::findArea(const std::string& name) const
{
  const auto found = areas_.find(name);
  return found != areas_.end() ? &found->second : nullptr;
}

void World::areasContaining(int32_t hexIndex, std::vector<const Area*>& out) const
{
  for (const auto& [name, area] : areas_)
  {
    if (area.hexes().count(hexIndex) != 0)
    {
      out.push_back(&area);
    }
  }
}

void World::areasNamed(const std::string& name, std::vector<const Area*>& out) const
{
  for (const auto& [key, area] : areas_)
  {
    if (area.name() == name)
    {
      out.push_back(&area);
    }
  }
}

std::vector<const Deployment*> World::findDeploymentsContaining(const std::string& text) const
{
  std::vector<const Deployment*> found;
  for (const auto& [id, deployment] : deployments_)
  {
    if (deployment.name.find(text) != std::string::npos)
    {
      found.push_back(&deployment);
    }
  }
  return found;
}

std::vector<const Deployment*> World::findDeployments(const std::string& name, int32_t alliance) const
{
  std::vector<const Deployment*> found;
  for (const auto& [id, deployment] : deployments_)
  {
    if (deployment.name == name && deployment.alliance == alliance)
    {
      found.push_back(&deployment);
    }
  }
  return found;
}

int32_t World::deploymentFlag(const std::string& name) const
{
  const auto found = deploymentFlags_.find(name);
  return found != deploymentFlags_.end() ? found->second : -1;
}

} // namespace staticmodel
