/*
 * Reads a binary table of key and text pairs into a hash map and answers text look-ups from it,
 * falling back to the key itself on a miss; callers reach one shared table through a function that
 * makes it on first use.
 */
#include "engine/editor/LocalizationManager.h"

#include "engine/foundation/FileUtils.h"
#include "engine/runtime/PrintLog.h"

#include "engine/editor/LocalizationTable_generated.h"

#include <new>

namespace editor
{

namespace
{
ILocalizationManager* currentManager = nullptr;
} // namespace

ILocalizationManager* currentLocalizationManager()
{
  if (currentManager == nullptr)
  {
    static BinLocalizationManager shared;
    currentManager = &shared;
  }
  return currentManager;
}

BinLocalizationManager::BinLocalizationManager()
{
  texts.max_load_factor(1.0f);
}

bool BinLocalizationManager::loadTable(const std::string& filePath)
{
  texts.clear();
  const engine::Data data = engine::FileUtils::shared()->getDataFromFile(filePath);
  if (data.isEmpty())
  {
    return false;
  }
  const auto* bytes = data.readBytes();
  const auto length = static_cast<std::size_t>(data.readLength());
  flatbuffers::Verifier verifier(bytes, length);
  if (length >= FLATBUFFERS_MAX_BUFFER_SIZE || !VerifyLocalizationTableBuffer(verifier))
  {
    engine::printLog("BinLocalizationManager: '%s' is not a valid localisation table; refused",
                     filePath.c_str());
    return false;
  }
  // The bytes belong to the local data object, so str() below copies each key and text into the
  // map, which outlives them.
  const auto* entries = GetLocalizationTable(bytes)->entries();
  if (entries->size() == 0)
  {
    return false;
  }
  for (const LocalizationEntry* entry : *entries)
  {
    if (entry->key()->size() != 0)
    {
      // A repeated key keeps the text of its last entry; entries with an empty key never get here.
      texts[entry->key()->str()] = entry->text()->str();
    }
  }
  return true;
}

std::string BinLocalizationManager::lookUpText(const std::string& key) const
{
  if (!texts.empty())
  {
    const auto found = texts.find(key);
    if (found != texts.end())
    {
      return found->second;
    }
  }
  return key;
}

} // namespace editor
