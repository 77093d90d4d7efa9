// The loaded map of one scenario: columns x rows hexes with their terrain and links, the static
// items placed on it, named areas, named deployment points and a few map-wide flags. Built once by
// the world reader and read-only afterwards.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "game/staticmodel/Hex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gamerules
{
class HexGrid;
}

namespace z2d::utils
{
class InternedString;
}

namespace staticmodel
{

class BorderRing;
class HeightField;
class Mod;
class StaticItemSpec;

// One fixed object on the map: where it stands and what it shows.
class StaticItem
{
public:
  StaticItem(const StaticItemSpec* spec, float x, float y, float z) : spec_(spec), position_(x, y, z) {}

  const StaticItemSpec* spec() const { return spec_; }
  const engine::Vector3F& position() const { return position_; }

private:
  const StaticItemSpec* spec_ = nullptr;
  engine::Vector3F position_;
};

// A named set of hexes; the ordinal counts the areas stored before it, in file order.
class Area
{
public:
  Area(std::string name, std::set<int32_t> hexes, int32_t ordinal)
      : name_(std::move(name)), hexes_(std::move(hexes)), ordinal_(ordinal)
  {
  }

  const std::string& name() const { return name_; }
  const std::set<int32_t>& hexes() const { return hexes_; }
  int32_t ordinal() const { return ordinal_; }

private:
  std::string name_;
  std::set<int32_t> hexes_;
  int32_t ordinal_ = 0;
};

// A named point where a side's units may be set down, with the way they face.
struct Deployment
{
  int32_t id = -1;
  std::string name;
  engine::Vector3F position;
  engine::Vector2F facing{0.0f, 1.0f};
  int32_t alliance = -1;
};

class World
{
public:
  using HexList = std::vector<std::unique_ptr<Hex>>;
  using AreaMap = std::map<std::string, Area>;
  using DeploymentMap = std::map<int32_t, Deployment>;
  using DeploymentFlagMap = std::map<std::string, int32_t>;

  // Takes the lists as the reader built them: links every hex to its neighbours, makes the height
  // field and each hex's ground height, builds the border ring and stamps the static items'
  // secondary terrain onto the hexes under them. The grid must describe the hexes (columns x rows of
  // them, in index order); the reader guarantees that.
  World(std::unique_ptr<gamerules::HexGrid> grid, HexList hexes, std::vector<StaticItem> staticItems,
        const Mod& mod, std::string path, AreaMap areas, const z2d::utils::InternedString* baseTerrain,
        bool humanFirst, DeploymentMap deployments, bool saf, DeploymentFlagMap deploymentFlags);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const gamerules::HexGrid& gridGeometry() const { return *grid_; }
  const HeightField& elevationModel() const { return *elevationModel_; }
  int32_t columnCount() const { return columns_; }
  int32_t rowCount() const { return rows_; }
  // Hexes are indexed row-major from 0 to hexCount - 1.
  int32_t hexCount() const { return columns_ * rows_; }
  int32_t highestElevation() const { return highestElevation_; }
  const std::string& path() const { return path_; }
  // Null when the map names no base terrain.
  const z2d::utils::InternedString* baseTerrain() const { return baseTerrain_; }
  bool isHumanFirst() const { return humanFirst_; }
  // Suppress the animated fog of the base terrain.
  bool saf() const { return saf_; }
  // The ring of pseudo-hexes just outside the map, for the drawing along the map edge.
  const BorderRing& hexEdgeGeometry() const { return *hexEdgeGeometry_; }

  // The centre of (column, row) in map units; needs no map.
  static engine::Vector2F hexCentre(int32_t column, int32_t row);

  // Null for an index outside 0 .. hexCount - 1. Inline: the path search asks it for every step.
  const Hex* hexAt(int32_t index) const
  {
    return index >= 0 && static_cast<std::size_t>(index) < hexes_.size()
               ? hexes_[static_cast<std::size_t>(index)].get()
               : nullptr;
  }
  // The hex under a map point (z ignored); null off the map.
  const Hex* hexAtPoint(float x, float y) const;
  const Hex* hexAtPoint(const engine::Vector2F& point) const { return hexAtPoint(point.x, point.y); }
  const Hex* hexAtPosition(float x, float y, float z) const;
  const Hex* hexAtPosition(const engine::Vector3F& p) const { return hexAtPosition(p.x, p.y, p.z); }
  const HexList& hexes() const { return hexes_; }

  int32_t staticItemCount() const { return static_cast<int32_t>(staticItems_.size()); }
  // i must be below staticItemCount().
  const StaticItem& staticItemAt(int32_t i) const { return staticItems_[static_cast<std::size_t>(i)]; }

  // The area of exactly that name, or null.
  const Area* findArea(const std::string& name) const;
  // Appends every area holding the hex index, in the order of the area map.
  void areasContaining(int32_t hexIndex, std::vector<const Area*>& out) const;
  // Appends every area whose name equals the text.
  void areasNamed(const std::string& name, std::vector<const Area*>& out) const;
  const AreaMap& areas() const { return areas_; }

  // Every deployment whose name contains the text (all of them for an empty text), by id.
  std::vector<const Deployment*> findDeploymentsContaining(const std::string& text) const;
  // Every deployment of exactly that name and alliance, by id.
  std::vector<const Deployment*> findDeployments(const std::string& name, int32_t alliance) const;
  // The "depf" value of the name; -1 when there is none.
  int32_t deploymentFlag(const std::string& name) const;

private:
  void linkHexes();
  void stampStaticItemTerrain(const Mod& mod);

  std::unique_ptr<gamerules::HexGrid> grid_;
  std::unique_ptr<HeightField> elevationModel_;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  HexList hexes_;
  std::vector<StaticItem> staticItems_;
  int32_t highestElevation_ = INT32_MIN;
  std::string path_;
  std::unique_ptr<BorderRing> hexEdgeGeometry_;
  AreaMap areas_;
  const z2d::utils::InternedString* baseTerrain_ = nullptr;
  bool humanFirst_ = false;
  DeploymentMap deployments_;
  bool saf_ = false;
  DeploymentFlagMap deploymentFlags_;
};

} // namespace staticmodel
