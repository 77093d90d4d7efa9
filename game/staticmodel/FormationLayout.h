// Patterns in which a unit's figures stand around its position (data/formations/<name>.json):
// each figure's place, facing and part in ranged and close combat; read on first use.
#pragma once

#include "engine/foundation/Vector3F.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace staticmodel
{

class FormationFigure
{
public:
  FormationFigure(const engine::Vector3F& pos, bool rangedCombat, bool closeCombat, float facing);

  // Relative to the unit's position.
  const engine::Vector3F& pos() const { return pos_; }
  bool takesPartInRangedCombat() const { return rangedCombat_; }
  bool takesPartInCloseCombat() const { return closeCombat_; }
  // Radians.
  float facing() const { return facing_; }

private:
  engine::Vector3F pos_;
  bool rangedCombat_ = false;
  bool closeCombat_ = false;
  float facing_ = 1.5707964f;
};

class FormationLayout
{
public:
  FormationLayout(std::vector<FormationFigure> figures, std::string name, std::string baseName,
                  bool customFacings);

  const std::vector<FormationFigure>& figures() const { return figures_; }
  const std::string& name() const { return name_; }
  // The base name of the figures' art.
  const std::string& baseName() const { return baseName_; }
  // Some figure faces other than straight up (pi/2).
  bool hasCustomFacings() const { return customFacings_; }

private:
  std::vector<FormationFigure> figures_;
  std::string name_;
  std::string baseName_;
  bool customFacings_ = false;
};

class FormationLayoutManager
{
public:
  FormationLayoutManager() = default;
  FormationLayoutManager(const FormationLayoutManager&) = delete;
  FormationLayoutManager& operator=(const FormationLayoutManager&) = delete;

  // The layout of that name, read on first use; null when the file cannot be read, has no usable
  // "figures", or the name is not a plain file name. A failure is not remembered.
  const FormationLayout* layoutByName(const std::string& name);

private:
  std::unordered_map<std::string, std::unique_ptr<FormationLayout>> layouts_;
};

} // namespace staticmodel
