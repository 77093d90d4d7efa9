// What a saved game of the ridge says of its units at rest: each unit that stands by itself (not carried
// or drawn as a member of another) must be still and on the centre of a hex of the ridge's map.
#pragma once

#include <rapidjson/document.h>

#include <cmath>
#include <string>

namespace apptests
{

// The ridge's map: six columns of hexes a hex width apart, five rows a unit apart, odd rows shifted west
// by half a hex; how far from its hex's centre a unit at rest may stand (the centre, up to the saved
// digits).
constexpr int kRidgeColumns = 6;
constexpr int kRidgeRows = 5;
constexpr double kRidgeHexWidth = 1.1547005;
constexpr double kOnHexCentre = 1e-3;

inline double savedLength(const rapidjson::Value& vector)
{
  double sum = 0.0;
  for (const auto& value : vector.GetArray())
    sum += value.IsNumber() ? value.GetDouble() * value.GetDouble() : 0.0;
  return std::sqrt(sum);
}

// What in the saved game's text stands where a unit at rest cannot: every entity of a blueprint that no
// other carries must be still (no motion saved, or none left in it) and on the centre of a hex of the
// map. Empty when all stand so; fewer than the least count of such units is said too.
inline std::string ridgeUnitsNotAtRest(const std::string& save, int leastUnits)
{
  rapidjson::Document document;
  document.Parse(save.c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("entities") ||
      !document["entities"].IsArray())
    return "the save does not read";
  std::string found;
  const auto& entities = document["entities"];
  int units = 0;
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    const auto& entity = entities[i + 1];
    if (!entities[i].IsUint() || !entity.IsObject() || !entity.HasMember("blueprint") ||
        entity.HasMember("parl") || !entity.HasMember("pos"))
      continue;
    const std::string id = std::to_string(entities[i].GetUint());
    if (entity.HasMember("move"))
    {
      const auto& move = entity["move"];
      for (const char* part : {"v", "a"})
        if (move.HasMember(part) && move[part].IsArray() && savedLength(move[part]) > 1e-6)
          found += " unit " + id + " has " + part + " " + std::to_string(savedLength(move[part])) + ";";
    }
    const double x = entity["pos"][0].GetDouble();
    const double y = entity["pos"][1].GetDouble();
    const int row = static_cast<int>(std::lround(y));
    const double shift = row % 2 != 0 ? -kRidgeHexWidth / 2.0 : 0.0;
    const int column = static_cast<int>(std::lround((x - shift) / kRidgeHexWidth));
    const double off = std::hypot(x - (column * kRidgeHexWidth + shift), y - row);
    if (row < 0 || row >= kRidgeRows || column < 0 || column >= kRidgeColumns || off > kOnHexCentre)
      found += " unit " + id + " at (" + std::to_string(x) + ", " + std::to_string(y) + "), " +
               std::to_string(off) + " from its hex's centre;";
    ++units;
  }
  if (units < leastUnits)
    found += " only " + std::to_string(units) + " units;";
  return found;
}

} // namespace apptests
