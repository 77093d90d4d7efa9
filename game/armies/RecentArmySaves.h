#pragma once
// Which file each campaign's army state was last written to, across runs: ordered (file name,
// campaign key) pairs, oldest first, kept in the setting "armies-recent-saves" as ':'-joined fields.

#include <string>
#include <utility>
#include <vector>

namespace core
{
class Config;
}

namespace armies
{

class RecentArmySaves
{
public:
  static constexpr const char* SETTING = "armies-recent-saves";

  // Reads the setting; an odd last field is ignored.
  explicit RecentArmySaves(core::Config& config);
  RecentArmySaves(const RecentArmySaves&) = delete;
  RecentArmySaves& operator=(const RecentArmySaves&) = delete;

  // Records the pair (a file other than the autosave replaces the campaign's older pairs; at most
  // nine pairs are kept) and writes the setting.
  void remember(const std::string& fileName, const std::string& campaignKey);
  // The newest file recorded for the campaign; empty when none.
  std::string latestFor(const std::string& campaignKey) const;

  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

private:
  core::Config& config_;
  std::vector<std::pair<std::string, std::string>> pairs_;
};

} // namespace armies
