/*
 * Provides file lookup, directory handling and property-list reading and writing for the engine.
 * Absolute paths go to the file manager, relative ones to the application bundle, and a failed
 * lookup is reported as an empty path. Property lists pass through two recursive converters, one
 * for each direction between the platform's objects and the engine's values. Reading yields an
 * empty container on failure, so callers cannot tell that from an empty file content. Maps are
 * cleared of none values before they are written, because a none value has no stored form.
 */
#include "engine/device/FileUtilsApple.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

#include <cstdarg>
#include <cstdio>
#include <ftw.h>
#include <limits>

namespace engine
{
namespace
{

using platform::foundation::FileManager;
using platform::foundation::PlistObject;
using platform::foundation::PropertyList;

// One engine log line on standard output.
void logLine(const char* format, ...)
{
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stdout, format, arguments);
  va_end(arguments);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Converts a whole tree by recursion, one call per element, so the depth of the calls follows the
// nesting of the list.
Value valueOf(const PlistObject& object)
{
  switch (object.kind())
  {
  case PlistObject::Kind::String:
    return Value(object.stringValue());
  case PlistObject::Kind::Boolean:
    return Value(object.booleanValue());
  // For example, 4294967297 is 2^32 + 1 and reads as 1, while 4294967295 reads as -1.
  case PlistObject::Kind::Integer:
    // Numbers are read as 32-bit ints: a wider one keeps its low 32 bits.
    return Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(object.integerValue())));
  // Single precision is kept as a float, matching plistOf, which marks floats as single precision
  // when writing.
  case PlistObject::Kind::Real:
    return object.isSinglePrecision() ? Value(static_cast<float>(object.realValue()))
                                      : Value(object.realValue());
  case PlistObject::Kind::Dictionary:
  {
    ValueStringMap map;
    map.max_load_factor(1.0f);
    for (const auto& [key, element] : object.dictionaryValue())
    {
      map.emplace(key, valueOf(element));
    }
    return Value(std::move(map));
  }
  case PlistObject::Kind::Array:
  {
    // Filled in place so that no level of the tree is copied again.
    Value list{ValueList()};
    list.listRef().reserve(object.arrayValue().size());
    for (const PlistObject& element : object.arrayValue())
    {
      list.listRef().push_back(valueOf(element));
    }
    return list;
  }
  // These kinds have no counterpart here and become none. Inside an array the none value still
  // takes its place, so the elements after it keep their index.
  case PlistObject::Kind::Null:
  case PlistObject::Kind::Data:
  case PlistObject::Kind::Date:
    break;
  }
  return Value::sharedNone;
}

// None values and int-keyed maps have no property-list form; they become Null, which makes the
// write fail.
PlistObject plistOf(const Value& value)
{
  switch (value.readKind())
  {
  // A byte is stored as a plain integer, so the file no longer tells it from an int.
  case Value::Kind::Byte:
  case Value::Kind::Int:
    return PlistObject::makeInteger(value.intValue());
  case Value::Kind::Unsigned:
    return PlistObject::makeInteger(value.unsignedValue());
  case Value::Kind::Float:
    return PlistObject::makeReal(value.floatValue(), true);
  case Value::Kind::Double:
    return PlistObject::makeReal(value.doubleValue());
  case Value::Kind::Bool:
    return PlistObject::makeBoolean(value.boolValue());
  case Value::Kind::String:
    return PlistObject::makeString(value.stringValue());
  case Value::Kind::List:
  {
    std::vector<PlistObject> elements;
    elements.reserve(value.listRef().size());
    for (const Value& element : value.listRef())
    {
      elements.push_back(plistOf(element));
    }
    return PlistObject::makeArray(std::move(elements));
  }
  case Value::Kind::StringMap:
  {
    // The ordered map hands the entries on sorted by key, independent of the order in which the
    // source map yields them.
    std::map<std::string, PlistObject> entries;
    for (const auto& [key, element] : value.stringMapRef())
    {
      entries.emplace(key, plistOf(element));
    }
    return PlistObject::makeDictionary(std::move(entries));
  }
  case Value::Kind::None:
  case Value::Kind::IntMap:
    break;
  }
  return PlistObject::makeNull();
}

// Callback of the tree walk in removeDirectory. A non-zero result stops the walk at once, so
// entries removed before the failure stay removed.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
  if (::remove(path) != 0)
  {
    logLine("Fail to remove: %s ", path);
    return -1;
  }
  return 0;
}

bool isAbsolutePath(const std::string& path)
{
  return !path.empty() && path[0] == '/';
}

} // namespace

void FileUtilsApple::installShared()
{
  // Only the maker is registered here; no object is created by this call.
  FileUtils::assignSharedMaker(&FileUtilsApple::make);
}

std::unique_ptr<FileUtils> FileUtilsApple::make()
{
  return std::make_unique<FileUtilsApple>();
}

FileUtilsApple::FileUtilsApple() : bundle(platform::foundation::Bundle::mainBundle())
{
}

FileUtilsApple::~FileUtilsApple() = default;

std::string FileUtilsApple::readWritablePath() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // An assigned path wins; otherwise the user's document directory is looked up on each call. The
  // lock covers the check and the copy together.
  if (!writablePath.empty())
  {
    return writablePath;
  }
  return platform::foundation::userDocumentDirectories().front() + "/";
}

bool FileUtilsApple::fileExistsAt(const std::string& fullPath) const
{
  if (fullPath.empty())
  {
    return false;
  }
  if (isAbsolutePath(fullPath))
  {
    return FileManager::defaultManager().fileExistsAtPath(fullPath);
  }
  // The bundle wants directory and name apart: "art/sd/a.png" becomes "art/sd/" and "a.png", and a
  // name without a slash gets an empty directory. The extension argument stays empty because the
  // name already contains it.
  std::size_t slash = fullPath.rfind('/');
  std::string directory = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  return !bundle.pathForResource(file, std::string(), directory).empty();
}

std::string FileUtilsApple::readDirectoryCandidate(const std::string& directory,
                                                   const std::string& resolutionDirectory,
                                                   const std::string& searchDirectory) const
{
  std::string path = searchDirectory + resolutionDirectory + directory;
  // The result carries no trailing slash: "/data/" with "art/" gives "/data/art".
  if (!path.empty() && path.back() == '/')
  {
    path.pop_back();
  }
  if (isAbsolutePath(path))
  {
    bool isDirectory = false;
    // An absolute path must name a directory; an ordinary file of that name counts as not found.
    return FileManager::defaultManager().fileExistsAtPath(path, &isDirectory) && isDirectory ? path
                                                                                             : std::string();
  }
  return bundle.pathForResource(path, std::string());
}

std::string FileUtilsApple::readFileInDirectory(const std::string& directory,
                                                const std::string& fileName) const
{
  if (isAbsolutePath(directory))
  {
    // Plain joining, so an absolute directory must end in a slash.
    std::string path = directory + fileName;
    return FileManager::defaultManager().fileExistsAtPath(path) ? path : std::string();
  }
  return bundle.pathForResource(fileName, std::string(), directory);
}

bool FileUtilsApple::createDirectory(const std::string& path) const
{
  // An existing directory counts as success, so the call can be repeated.
  if (isDirectoryExist(path))
  {
    return true;
  }
  return FileManager::defaultManager().createDirectoryAtPath(path, true);
}

bool FileUtilsApple::removeDirectory(const std::string& path) const
{
  if (path.empty())
  {
    return false;
  }
  // FTW_DEPTH visits the contents before their directory, which is needed because remove() takes
  // only empty directories. FTW_PHYS does not follow symbolic links, so a link is removed and its
  // target is left alone. The walk keeps at most 64 directories open at a time. A path that does
  // not exist gives false.
  return ::nftw(path.c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

ValueStringMap FileUtilsApple::readValueMapFromFile(const std::string& name) const
{
  Data data = getDataFromFile(name);
  // The length is passed on as a 32-bit int; a larger file gives an empty map here instead of a
  // wrapped size.
  if (data.readLength() > std::numeric_limits<std::int32_t>::max())
  {
    return ValueStringMap();
  }
  return readValueMapFromData(reinterpret_cast<const char*>(data.readBytes()),
                              static_cast<std::int32_t>(data.readLength()));
}

ValueStringMap FileUtilsApple::readValueMapFromData(const char* bytes, std::int32_t size) const
{
  if (bytes == nullptr || size <= 0)
  {
    return ValueStringMap();
  }
  std::optional<PlistObject> root = PropertyList::readFromData(bytes, static_cast<std::size_t>(size));
  // The top level must be a dictionary; a list whose root is an array is read with
  // readValueListFromFile.
  if (!root || root->kind() != PlistObject::Kind::Dictionary)
  {
    return ValueStringMap();
  }
  Value converted = valueOf(*root);
  // The map is moved out of the local value; without std::move the return would copy it.
  return std::move(converted.stringMapRef());
}

ValueList FileUtilsApple::readValueListFromFile(const std::string& name) const
{
  // The path is resolved here and the file is read directly, so the 32-bit size limit of the map
  // reader does not apply.
  std::string fullPath = resolveFullPath(name);
  if (fullPath.empty())
  {
    return ValueList();
  }
  std::optional<PlistObject> root = PropertyList::readFromFile(fullPath);
  if (!root || root->kind() != PlistObject::Kind::Array)
  {
    return ValueList();
  }
  Value converted = valueOf(*root);
  return std::move(converted.listRef());
}

bool FileUtilsApple::writeValueMap(ValueStringMap map, const std::string& fullPath) const
{
  return writeValueMapToFile(std::move(map), fullPath);
}

bool FileUtilsApple::writeValueMapToFile(ValueStringMap map, const std::string& fullPath) const
{
  // A none value would become Null in plistOf and make the write fail. The map was passed by
  // value, so the pruning does not touch the caller's data. Maps with int keys are not pruned and
  // still make the write fail.
  dropNullsFromMap(map);
  return PropertyList::writeToFile(plistOf(Value(std::move(map))), fullPath);
}

bool FileUtilsApple::writeValueVectorToFile(ValueList list, const std::string& fullPath) const
{
  return PropertyList::writeToFile(plistOf(Value(list)), fullPath);
}

void FileUtilsApple::dropNullsFromMap(ValueStringMap& map) const
{
  // The loop header has no increment: erase() already returns the next entry, and advancing again
  // would skip one.
  for (auto entry = map.begin(); entry != map.end();)
  {
    Value& value = entry->second;
    if (value.isNone())
    {
      entry = map.erase(entry);
      continue;
    }
    if (value.readKind() == Value::Kind::StringMap)
    {
      // Works in place on the nested map. A container that loses all its entries stays: {a: {b:
      // none}} becomes {a: {}}.
      dropNullsFromMap(value.stringMapRef());
    }
    else if (value.readKind() == Value::Kind::List)
    {
      dropNullsFromList(value.listRef());
    }
    ++entry;
  }
}

void FileUtilsApple::dropNullsFromList(ValueList& list) const
{
  // Removal closes the gaps, so [1, none, 3] becomes [1, 3] and the 3 moves from index 2 to 1. It
  // runs before the loop, which then descends only into the elements that remain.
  std::erase_if(list, [](const Value& value) { return value.isNone(); });
  for (Value& value : list)
  {
    if (value.readKind() == Value::Kind::StringMap)
    {
      dropNullsFromMap(value.stringMapRef());
    }
    else if (value.readKind() == Value::Kind::List)
    {
      dropNullsFromList(value.listRef());
    }
  }
}

} // namespace engine
