/*
 * Turns version text into three integers and back, and compares the results. Text from a caller
 * and from the bundle both end up in parse, which clears the fields first, so a reused object
 * keeps nothing of its former value.
 */
#include "game/utils/VersionNumber.h"

#include "game/core/log/Logger.h"
#include "platform/foundation/Bundle.h"

#include "game/utils/Strings.h"

#include <stdexcept>
#include <tuple>
#include <vector>

namespace z2d::utils
{

namespace
{

// A leading decimal number of piece into field; an unreadable piece leaves the field alone.
void readField(const std::string& piece, int& field)
{
  try
  {
    // stoi stops at the first character that is not a digit, so "7-beta" gives 7. When it throws,
    // the assignment never happens and the field keeps the 0 set by parse.
    field = std::stoi(piece, nullptr, 10);
  }
  catch (const std::invalid_argument&)
  {
  }
  catch (const std::out_of_range&)
  {
  }
}

} // namespace

VersionNumber VersionNumber::fromString(const std::string& text)
{
  VersionNumber version;
  version.parse(text);
  return version;
}

void VersionNumber::parse(const std::string& text)
{
  major_ = 0;
  minor_ = 0;
  patch_ = 0;
  const std::size_t skip = !text.empty() && (text[0] == 'v' || text[0] == 'V') ? 1 : 0;
  // A lone "v" counts as empty too: its size 1 equals skip.
  if (text.size() == skip)
  {
    major_ = 1;
    return;
  }
  std::vector<std::string> pieces;
  splitString(pieces, text.substr(skip), '.');
  int* const fields[] = {&major_, &minor_, &patch_};
  for (std::size_t i = 0; i < pieces.size() && i < 3; ++i)
    readField(pieces[i], *fields[i]);
}

std::string VersionNumber::toString() const
{
  return std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(patch_);
}

bool VersionNumber::operator<(const VersionNumber& other) const
{
  // Compares as numbers, not as text: 1.9.5 is less than 1.10.0 because 9 < 10 decides before the
  // patch is looked at.
  return std::tie(major_, minor_, patch_) < std::tie(other.major_, other.minor_, other.patch_);
}

VersionNumber VersionNumber::appVersion()
{
  using platform::foundation::PlistObject;
  const std::optional<PlistObject> info = platform::foundation::Bundle::mainBundle().infoDictionary();
  if (!info)
  {
    return fromString(std::string());
  }
  const auto& entries = info->dictionaryValue();
  const auto version = entries.find("CFBundleShortVersionString");
  if (version == entries.end() || version->second.kind() != PlistObject::Kind::String)
  {
    logger_log(LOG_LEVEL_ERROR, "Required bundle property missing!");
    return fromString(std::string());
  }
  return fromString(version->second.stringValue());
}

} // namespace z2d::utils
