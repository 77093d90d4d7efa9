#include "game/staticmodel/AchievementDefinitions.h"

#include <rapidjson/document.h>

namespace staticmodel
{

AchievementDefinitions::AchievementDefinitions(const rapidjson::Value& achievements)
{
  if (!achievements.IsObject())
  {
    return;
  }
  const auto list = achievements.FindMember("aiUnitsDestroyed");
  if (list == achievements.MemberEnd() || !list->value.IsArray())
  {
    return;
  }
  const auto elements = list->value.GetArray();
  for (rapidjson::SizeType i = 0; i < elements.Size(); ++i)
  {
    const std::string problem = BlueprintAchievement::elementProblem(elements[i]);
    if (!problem.empty())
    {
      problem_ = "achievements.aiUnitsDestroyed[" + std::to_string(i) + "] " + problem;
      aiUnitsDestroyed_.clear();
      return;
    }
    aiUnitsDestroyed_.emplace_back(elements[i]);
  }
}

} // namespace staticmodel
