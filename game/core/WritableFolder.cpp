/*
 * Stores the Library path in folder before trying to create it, so the caller can name it after a
 * failure.
 */
#include "game/core/WritableFolder.h"

#include "engine/foundation/FileUtils.h"
#include "game/utils/Paths.h"

namespace core
{

bool prepareWritableFolder(std::string& folder)
{
  folder = z2d::utils::libraryDirectory();
  engine::FileUtils* files = engine::FileUtils::shared();
  return files != nullptr && !folder.empty() && files->createDirectory(folder);
}

} // namespace core
