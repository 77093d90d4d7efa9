/*
 * Loads a file once and passes its content to the reader for its form. readFile lists the path,
 * fetches the bytes under a lock, then chooses XML, JSON or binary by extension, with one
 * ReadContext carried through the whole read.
 */
#include "engine/editor/armature/DataReaderHelper.h"

#include "engine/foundation/FileUtils.h"
#include "engine/runtime/PrintLog.h"

#include <algorithm>
#include <new>

namespace editor
{

DataReaderHelper* DataReaderHelper::singleton()
{
  // The language guarantees that this runs once, even when threads make the first call together.
  static DataReaderHelper* shared = new (std::nothrow) DataReaderHelper();
  return shared;
}

void DataReaderHelper::readFile(const std::string& filePath)
{
  if (std::find(loadedFiles.begin(), loadedFiles.end(), filePath) != loadedFiles.end())
    return;
  // Listed before reading, so a failed file is not tried again until forgetFile removes it.
  loadedFiles.push_back(filePath);

  ReadContext context;
  context.fileName = filePath;
  const std::size_t slash = filePath.find_last_of('/');
  // The slash is kept: "a/b/hero.xml" gives "a/b/", and a bare file name gives an empty directory.
  context.baseDirectory = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);

  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr)
    return;
  const std::string extension = files->readLowerExtension(filePath);
  const bool binary = extension == ".csb";
  const std::string fullPath = files->resolveFullPath(filePath);
  // A missing or unreadable file gives empty content.
  std::string content;
  if (!fullPath.empty())
  {
    // The lock spans only the fetch and is free again before parsing.
    std::lock_guard<std::mutex> hold(fileLock);
    if (binary)
    {
      const engine::Data data = files->getDataFromFile(fullPath);
      // Copied by length, so zero bytes inside the binary data survive.
      if (!data.isEmpty())
        content.assign(reinterpret_cast<const char*>(data.readBytes()),
                       static_cast<std::size_t>(data.readLength()));
    }
    else
      content = files->getStringFromFile(fullPath);
  }

  if (content.empty())
  {
    engine::printLog("DataReaderHelper: cannot read '%s' (missing or empty); nothing read", filePath.c_str());
    return;
  }
  // The extension arrives in lower case. One that matches none of these reads nothing, yet the
  // path stays listed.
  if (extension == ".xml")
    readXmlText(content, context);
  else if (extension == ".json" || extension == ".exportjson")
    readJsonText(content, context);
  else if (binary)
    readBinaryDocument(content, context);
}

// Only the list entry goes; records already read stay in the data manager.
void DataReaderHelper::forgetFile(const std::string& filePath)
{
  auto found = std::find(loadedFiles.begin(), loadedFiles.end(), filePath);
  if (found != loadedFiles.end())
    loadedFiles.erase(found);
}

} // namespace editor
