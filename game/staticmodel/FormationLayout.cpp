/*
 * Reads formation files on demand and keeps each finished layout in a map under its name.
 * layoutByName checks the cache, then the name, then the file, and stores a layout only once all
 * its figures have been read. Any failure returns before that, so the next request for the name
 * tries the file again.
 */
#include "game/staticmodel/FormationLayout.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"

#include <rapidjson/document.h>

#include <cmath>
#include <utility>

namespace staticmodel
{

namespace
{

// Stands in for a missing "facing", so figures without one do not make the layout count as custom.
constexpr float kUpFacing = 1.5707964f;           // pi/2
// This is the gap between neighbouring floats around pi/2, so a facing one step away still counts
// as straight up and one two steps away does not.
constexpr float kFacingTolerance = 1.1920929e-7f; // 2^-23

} // namespace

FormationFigure::FormationFigure(const engine::Vector3F& pos, bool rangedCombat, bool closeCombat,
                                 float facing)
    : pos_(pos), rangedCombat_(rangedCombat), closeCombat_(closeCombat), facing_(facing)
{
}

FormationLayout::FormationLayout(std::vector<FormationFigure> figures, std::string name, std::string baseName,
                                 bool customFacings)
    : figures_(std::move(figures)), name_(std::move(name)), baseName_(std::move(baseName)),
      customFacings_(customFacings)
{
}

// The returned pointer stays good while the manager lives: entries are never removed, and growth
// of the map moves the unique_ptrs but not the layouts.
const FormationLayout* FormationLayoutManager::layoutByName(const std::string& name)
{
  const auto cached = layouts_.find(name);
  if (cached != layouts_.end())
  {
    return cached->second.get();
  }
  // Layout names come from blueprints and saved games and become a file name here.
  if (!acceptPlainResourceName(name, "formation"))
  {
    return nullptr;
  }
  const std::string path = "data/formations/" + name + ".json";
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, path, "FormationLayoutManager"))
  {
    return nullptr;
  }
  if (!document.IsObject() || !document.HasMember("figures"))
  {
    logger_log(LOG_LEVEL_WARNING, "FormationLayoutManager: cannot find 'figures' in %s", path.c_str());
    return nullptr;
  }
  const auto figuresMember = document.FindMember("figures");
  if (!figuresMember->value.IsArray())
  {
    logger_log(LOG_LEVEL_WARNING, "FormationLayoutManager: 'figures' is not an array in %s", path.c_str());
    return nullptr;
  }

  std::vector<FormationFigure> figures;
  bool customFacings = false;
  // Counts from 0 and serves only the warning, which names the figure by its place in the file.
  rapidjson::SizeType position = 0;
  for (const auto& figure : figuresMember->value.GetArray())
  {
    // A figure out of place would shift every later one, so a malformed figure refuses the layout.
    const rapidjson::Value* pos = figure.IsObject() && figure.HasMember("pos") ? &figure["pos"] : nullptr;
    // The order of the tests matters: type and size must be known before the elements are indexed.
    // Elements past the third are ignored, so [1, 2, 0, 9] gives (1, 2, 0).
    if (pos == nullptr || !pos->IsArray() || pos->Size() < 3 || !(*pos)[0].IsNumber() ||
        !(*pos)[1].IsNumber() || !(*pos)[2].IsNumber())
    {
      logger_log(LOG_LEVEL_WARNING, "FormationLayoutManager: figure %u has no 'pos' of three numbers in %s",
                 position, path.c_str());
      return nullptr;
    }
    ++position;
    const float facing = z2d::utils::getJsonFloat(figure, "facing", kUpFacing);
    if (std::fabs(facing - kUpFacing) > kFacingTolerance)
    {
      customFacings = true;
    }
    figures.emplace_back(engine::Vector3F(static_cast<float>((*pos)[0].GetDouble()),
                                          static_cast<float>((*pos)[1].GetDouble()),
                                          static_cast<float>((*pos)[2].GetDouble())),
                         z2d::utils::getJsonBool(figure, "rangedcombat", false),
                         z2d::utils::getJsonBool(figure, "closecombat", false), facing);
  }
  std::string baseName = z2d::utils::getJsonString(document, "basename");
  // A layout without its own base name uses art named after the layout itself.
  if (baseName.empty())
  {
    baseName = name;
  }
  // The name is copied, not moved, because it is still needed as the map key below.
  auto layout =
      std::make_unique<FormationLayout>(std::move(figures), name, std::move(baseName), customFacings);
  return layouts_.emplace(name, std::move(layout)).first->second.get();
}

} // namespace staticmodel
