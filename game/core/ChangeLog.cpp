/*
 * Loads the version history from a JSON file into plain entries and answers simple queries on
 * them. readChangeLog() resolves the path, checks the size and reads the text, then
 * parseChangeLog() copies the usable parts out of the parsed document. A failure yields an empty
 * log, so a caller cannot tell it from a file without entries. The query functions work on the log
 * they are given and share no state.
 */
#include "game/core/ChangeLog.h"

#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <system_error>

namespace core
{

namespace
{

constexpr const char* kReaderName = "ChangeLog";
constexpr const char* kChangeLogFile = "data/changelog.json";
// A change log is a few kilobytes; anything far larger is not one and is not parsed.
constexpr std::size_t kMaxChangeLogBytes = 1u << 20;

std::string stringOf(const rapidjson::Value& value)
{
  // The length is passed on so that a text with an embedded null character is not cut short. The
  // value must already be known to be a string.
  return std::string(value.GetString(), value.GetStringLength());
}

} // namespace

ChangeLog parseChangeLog(const std::string& text)
{
  ChangeLog log;
  // Checked here as well as in readChangeLog(), because this function also takes text directly.
  // Exactly 1048576 bytes still pass.
  if (text.size() > kMaxChangeLogBytes)
  {
    logger_log(LOG_LEVEL_WARNING, "%s: '%s' is larger than %zu bytes", kReaderName, kChangeLogFile,
               kMaxChangeLogBytes);
    return log;
  }
  rapidjson::Document document;
  if (!z2d::utils::parseJsonText(document, text, kReaderName, kChangeLogFile))
  {
    return log;
  }
  if (!document.IsObject())
  {
    return log;
  }
  const auto versions = document.FindMember("versions");
  if (versions == document.MemberEnd() || !versions->value.IsArray())
  {
    return log;
  }
  for (const rapidjson::Value& element : versions->value.GetArray())
  {
    if (!element.IsObject())
    {
      continue;
    }
    const auto title = element.FindMember("title");
    const auto lines = element.FindMember("lines");
    // The end checks must come first: an iterator at the end may not be dereferenced, and the ||
    // stops before that happens.
    if (title == element.MemberEnd() || lines == element.MemberEnd() || !title->value.IsString() ||
        !lines->value.IsArray())
    {
      continue;
    }
    ChangeLogEntry entry;
    entry.version.parse(stringOf(title->value));
    for (const rapidjson::Value& line : lines->value.GetArray())
    {
      if (line.IsString())
      {
        entry.lines.push_back(stringOf(line));
      }
    }
    // An entry is added even when none of its lines was a string, so it still counts as a version.
    log.push_back(std::move(entry));
  }
  return log;
}

ChangeLog readChangeLog()
{
  engine::FileUtils* files = engine::FileUtils::shared();
  // Without a FileUtils instance the path stays empty and is reported as a file that was not
  // found.
  const std::string fullPath = files != nullptr ? files->resolveFullPath(kChangeLogFile) : std::string();
  std::string text;
  if (fullPath.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "%s: cannot find '%s'", kReaderName, kChangeLogFile);
    return {};
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(fullPath, error);
  // The error is tested first because a failed file_size() returns the largest possible number,
  // which would be reported as an oversized file. Checking before the read keeps a huge file out
  // of memory.
  if (!error && size > kMaxChangeLogBytes)
  {
    logger_log(LOG_LEVEL_WARNING, "%s: '%s' is larger than %zu bytes", kReaderName, kChangeLogFile,
               kMaxChangeLogBytes);
    return {};
  }
  if (error || !z2d::utils::readWholeFile(fullPath, text))
  {
    logger_log(LOG_LEVEL_WARNING, "%s: cannot read '%s'", kReaderName, kChangeLogFile);
    return {};
  }
  return parseChangeLog(text);
}

std::size_t changeLogEntryCount(const ChangeLog& log)
{
  return log.size();
}

const ChangeLogEntry* changeLogEntryAt(const ChangeLog& log, std::size_t index)
{
  // The pointer leads into the caller's vector and is valid only until that log is changed or
  // destroyed.
  return index < log.size() ? &log[index] : nullptr;
}

z2d::utils::VersionNumber newestChangeLogVersion(const ChangeLog& log)
{
  z2d::utils::VersionNumber best;
  // The whole log is scanned, as file order need not be version order: 1.2.0, 1.4.0, 1.3.0 gives
  // 1.4.0.
  for (const ChangeLogEntry& entry : log)
  {
    if (best < entry.version)
    {
      best = entry.version;
    }
  }
  return best;
}

} // namespace core
