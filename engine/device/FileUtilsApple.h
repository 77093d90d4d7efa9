// The platform's file service: relative names are found in the read-only application bundle,
// absolute ones on disk; the writable folder is the user's Documents folder; property lists are
// read into and written from engine values. FileUtils::shared() makes this class once
// installShared() has been called (the program entry and tests do so at start-up).
#pragma once

#include "engine/foundation/FileUtils.h"
#include "platform/foundation/Bundle.h"

namespace engine
{

class FileUtilsApple : public FileUtils
{
public:
  // Makes FileUtils::shared() build this class. The engine's base library cannot name this
  // class itself, since the platform layer sits above it.
  static void installShared();
  static std::unique_ptr<FileUtils> make();

  FileUtilsApple();
  ~FileUtilsApple() override;

  // The override set with assignWritablePath, else the user's Documents folder followed by "/"
  // (see platform::foundation::userDocumentDirectories: $XDG_DATA_HOME/Tarvel2D/Documents/).
  std::string readWritablePath() const override;
  ValueStringMap readValueMapFromFile(const std::string& name) const override;
  ValueStringMap readValueMapFromData(const char* bytes, std::int32_t size) const override;
  bool writeValueMap(ValueStringMap map, const std::string& fullPath) const override;
  bool writeValueMapToFile(ValueStringMap map, const std::string& fullPath) const override;
  bool writeValueVectorToFile(ValueList list, const std::string& fullPath) const override;
  ValueList readValueListFromFile(const std::string& name) const override;
  bool createDirectory(const std::string& path) const override;
  bool removeDirectory(const std::string& path) const override;
  bool fileExistsAt(const std::string& fullPath) const override;
  std::string readDirectoryCandidate(const std::string& directory, const std::string& resolutionDirectory,
                                     const std::string& searchDirectory) const override;
  std::string readFileInDirectory(const std::string& directory, const std::string& fileName) const override;
  void dropNullsFromMap(ValueStringMap& map) const override;
  void dropNullsFromList(ValueList& list) const override;

private:
  platform::foundation::Bundle bundle;
};

} // namespace engine
