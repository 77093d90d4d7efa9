// The read-only application bundle: the folder of resources shipped with the program.
// It is the "bundle" folder beside the executable, or the folder named by the environment
// variable BUNDLE_DIR when that is set and non-empty.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <optional>
#include <string>

namespace platform::foundation
{

class Bundle
{
public:
  // The program's bundle as the environment describes it at the time of the call.
  static Bundle mainBundle();

  explicit Bundle(std::string resourcePath);

  // Absolute path of the bundle's top folder, without a trailing "/".
  const std::string& resourcePath() const { return root; }

  // Full path of the resource (file or folder) called name, plus "." and type when type is
  // non-empty, inside directory (relative to the bundle's top folder, "" for the top itself).
  // The empty string when no such resource exists.
  std::string pathForResource(const std::string& name, const std::string& type,
                              const std::string& directory) const;
  std::string pathForResource(const std::string& name, const std::string& type) const
  {
    return pathForResource(name, type, std::string());
  }

  // The bundle's information dictionary: the dictionary of "Info.plist" at its top; nothing when
  // the file is missing or does not hold a dictionary.
  std::optional<PlistObject> infoDictionary() const;

private:
  std::string root;
};

} // namespace platform::foundation
