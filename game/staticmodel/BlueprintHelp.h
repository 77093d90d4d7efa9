// The words some blueprints need but do not carry (a name for entities that cannot be selected, a
// help text), read on the first lookup from the optional data/documentation/blueprinthelp.json.
#pragma once

#include <memory>
#include <unordered_map>

namespace z2d::utils
{
class InternedString;
}

namespace staticmodel
{

class BlueprintHelp
{
public:
  struct BlueprintHelpEntry
  {
    // "nonSelectableName", or null.
    const z2d::utils::InternedString* nonSelectableName = nullptr;
    // "helpText", or null.
    const z2d::utils::InternedString* helpText = nullptr;
  };

  BlueprintHelp() = default;
  BlueprintHelp(const BlueprintHelp&) = delete;
  BlueprintHelp& operator=(const BlueprintHelp&) = delete;

  // The entry of the blueprint, or null; the first call reads the file.
  const BlueprintHelpEntry* find(const z2d::utils::InternedString* blueprintName);
  // Reads the file once; later calls do nothing.
  void load();

private:
  bool loaded_ = false;
  std::unordered_map<const z2d::utils::InternedString*, std::unique_ptr<BlueprintHelpEntry>> entries_;
};

} // namespace staticmodel
