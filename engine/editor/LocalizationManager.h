// The table through which widgets marked as localised replace their key text with the current
// language's text; a key without an entry shows as itself.
#pragma once

#include <string>
#include <unordered_map>

namespace editor
{

class ILocalizationManager
{
public:
  virtual ~ILocalizationManager() = default;
  virtual bool loadTable(const std::string& filePath) = 0;
  virtual std::string lookUpText(const std::string& key) const = 0;
};

// Entries from a binary table file of key and text pairs.
class BinLocalizationManager : public ILocalizationManager
{
public:
  BinLocalizationManager();
  // Empties the table first, whatever the outcome; false, with a log line for a malformed file, when
  // the file gives no entries.
  bool loadTable(const std::string& filePath) override;
  std::string lookUpText(const std::string& key) const override;

private:
  std::unordered_map<std::string, std::string> texts;
};

// The current table: the shared binary table, made empty on first use.
ILocalizationManager* currentLocalizationManager();

} // namespace editor
