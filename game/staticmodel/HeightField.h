// The continuous ground height of the loaded map: whole-number hex elevations smoothed into ridges
// between raised hexes and half-sine slopes down to lower neighbours, scaled by the mod's hill height.
#pragma once

namespace staticmodel
{

class Mod;
class World;

class HeightField
{
public:
  // Keeps the map (which owns this field) and the mod's height of one elevation level.
  HeightField(const Mod& mod, const World& map);

  // The ground height at a map point; 0 off the map.
  float heightAt(float x, float y) const;

private:
  const World* map_ = nullptr;
  float hillHeight_ = 0.0f;
};

} // namespace staticmodel
