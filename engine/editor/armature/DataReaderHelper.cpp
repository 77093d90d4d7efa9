#include "engine/editor/armature/DataReaderHelper.h"

#include "engine/foundation/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace editor
{

namespace
{

std::string lowerCaseExtensionOf(const std::string& path)
{
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos)
    return {};
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

} // namespace

DataReaderHelper* DataReaderHelper::singleton()
{
  static DataReaderHelper* shared = new (std::nothrow) DataReaderHelper();
  return shared;
}

void DataReaderHelper::readFile(const std::string& filePath)
{
  if (std::find(loadedFiles.begin(), loadedFiles.end(), filePath) != loadedFiles.end())
    return;
  loadedFiles.push_back(filePath);

  ReadContext context;
  context.fileName = filePath;
  const std::size_t slash = filePath.find_last_of('/');
  context.baseDirectory = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);

  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr)
    return;
  const std::string extension = lowerCaseExtensionOf(filePath);
  const std::string fullPath = files->resolveFullPath(filePath);
  std::string content;
  {
    std::lock_guard<std::mutex> hold(fileLock);
    if (!fullPath.empty())
      content = files->getStringFromFile(fullPath);
  }
  // The XML, JSON and binary forms turn the content into records; they are not part of this
  // library yet, so the content is read and nothing is added.
  (void)content;
  (void)extension;
}

void DataReaderHelper::forgetFile(const std::string& filePath)
{
  auto found = std::find(loadedFiles.begin(), loadedFiles.end(), filePath);
  if (found != loadedFiles.end())
    loadedFiles.erase(found);
}

} // namespace editor
