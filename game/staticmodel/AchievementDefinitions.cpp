#include "game/staticmodel/AchievementDefinitions.h"

#include <rapidjson/document.h>

namespace staticmodel
{

// The definitions themselves are read by the scores' achievement records, which do not exist yet;
// until then the object only stands for the mod's required "achievements" table.
AchievementDefinitions::AchievementDefinitions(const rapidjson::Value& achievements)
{
  (void)achievements;
}

} // namespace staticmodel
