/*
 * Lists the files a game state depends on with an XXH64 hash for each, loads such a list from a
 * version file, and compares two lists. The constructor has a FileCollector follow references from
 * the state to its world, script and blueprints, and from blueprints to further files, until
 * nothing new turns up. loadVersionFile() unpacks a compressed block of path lines and pairs them
 * with the hashes stored behind it. compare() then maps the shorter paths of the expected list
 * onto the local ones. File access goes through helpers that accept regular files only.
 */
#include "game/state/ContentHash.h"

#include "engine/foundation/BlockCompression.h"
#include "engine/foundation/JsonNesting.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/RelativePath.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/Paths.h"
#include "game/utils/VersionNumber.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <rapidjson/document.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace state
{

namespace
{

// Data files above this size are hashed but not parsed for further references: no map, state or
// blueprint of a real mod comes near it, and parsing one would hold it whole in memory.
constexpr off_t MAX_PARSED_FILE_BYTES = 16 * 1024 * 1024;
// Equals 1048575, so each of the two buffers sized from a file header stays below 1 MiB and both
// lengths fit in an int32_t.
constexpr uint32_t MAX_VERSION_FIELD = 0xFFFFF;
// Files are hashed piece by piece, so memory use does not grow with their size.
constexpr size_t HASH_PIECE_BYTES = 64 * 1024;

// unique_ptr does not call its deleter for a null pointer, so fclose() never receives one.
struct FileCloser
{
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file only: a FIFO or device could block or never end, so the open itself must not
// wait for a writer.
File openRegularFile(const std::string& fullPath, off_t& size)
{
  const int descriptor = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0)
  {
    return nullptr;
  }
  struct stat info
  {
  };
  // Checks the descriptor already open rather than the path, so the answer holds for the very file
  // that will be read, even if the path is replaced meanwhile.
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
  {
    ::close(descriptor);
    return nullptr;
  }
  // From here the stream owns the descriptor and closes it. Only when fdopen() fails does it still
  // have to be closed by hand.
  File file(::fdopen(descriptor, "rb"));
  if (file == nullptr)
  {
    ::close(descriptor);
    return nullptr;
  }
  size = info.st_size;
  return file;
}

bool isRegularFile(const std::string& fullPath)
{
  struct stat info
  {
  };
  return ::stat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Succeeds only when as many bytes arrive as the size seen at opening, so a file that shrinks
// meanwhile is refused. An empty file succeeds with empty text, and it is left to the parser to
// reject it.
bool readSmallFile(const std::string& fullPath, std::string& text)
{
  off_t size = 0;
  File file = openRegularFile(fullPath, size);
  if (file == nullptr || size > MAX_PARSED_FILE_BYTES)
  {
    return false;
  }
  text.resize(static_cast<size_t>(size));
  return std::fread(text.data(), 1, text.size(), file.get()) == text.size();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
  return text.compare(0, prefix.size(), prefix) == 0;
}

uint32_t readLittleEndian32(const unsigned char* bytes)
{
  // Each byte is widened before the shift, so a high top byte cannot run into the sign bit of an
  // int. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t readLittleEndian64(const unsigned char* bytes)
{
  uint64_t value = 0;
  // Runs from the last byte to the first, so bytes[0] ends up in the lowest position.
  for (int i = 7; i >= 0; --i)
  {
    value = value << 8 | bytes[i];
  }
  return value;
}

// The value must be a JSON object, which callers check first. A missing member and one that is not
// a string both give the empty string, which the add methods treat as no reference.
std::string stringMember(const rapidjson::Value& object, const char* name)
{
  const auto found = object.FindMember(name);
  if (found == object.MemberEnd() || !found->value.IsString())
  {
    return {};
  }
  return std::string(found->value.GetString(), found->value.GetStringLength());
}

// Collects the files one state reaches, hashing each file it has to read anyway.
class FileCollector
{
public:
  // The state file is entered at once, so it is listed even when it cannot be parsed.
  explicit FileCollector(const std::string& statePath) : folder_(folderOf(statePath))
  {
    files_.insert(statePath);
  }

  // The blueprint closure has to run last, because it starts from the blueprints that the earlier
  // steps have put into files_.
  void collect(const std::string& statePath)
  {
    rapidjson::Document state;
    if (!parse(statePath, state) || !state.IsObject())
    {
      return;
    }
    addWorld(stringMember(state, "world"));
    addScenarioFile(stringMember(state, "script"), "script");
    addEntityBlueprints(state);
    addBlueprintClosure();
  }

  std::vector<ContentHashEntry> entries() const
  {
    std::vector<ContentHashEntry> list;
    list.reserve(files_.size());
    for (const std::string& path : files_)
    {
      const auto known = hashes_.find(path);
      // Parsed files already have their hash; files that are only listed, such as scripts, weapons
      // and static item specs, are hashed here. A listed file that does not exist gets the hash of
      // empty input.
      list.push_back({path, known != hashes_.end() ? known->second : hashOf(path)});
    }
    return list;
  }

private:
  static std::string folderOf(const std::string& path)
  {
    const size_t slash = path.rfind('/');
    // Keeps the slash so that a name can be appended directly: "maps/a/state.json" gives
    // "maps/a/", and a path without a slash gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }

  static uint64_t hashOf(const std::string& path)
  {
    return ContentHash::hashFile(z2d::utils::bundleDirectory() + path);
  }

  // Hashes the file (remembering the hash) and parses it; false, logged, when it does not parse.
  bool parse(const std::string& path, rapidjson::Document& document)
  {
    // Recorded before parsing, and so also for a file that fails to parse. addBlueprintClosure()
    // relies on this: without a hash the file would stay pending and its loop would never end.
    hashes_[path] = hashOf(path);
    std::string text;
    const bool read = readSmallFile(z2d::utils::bundleDirectory() + path, text);
    const engine::JsonNestingResult parsed =
        read ? engine::parseJsonDocument(document, text)
             : engine::JsonNestingResult{rapidjson::ParseResult(rapidjson::kParseErrorDocumentEmpty, 0),
                                         false};
    if (parsed.tooDeep)
    {
      logger_log(LOG_LEVEL_WARNING, "ContentHash: %s; it is not hashed",
                 engine::jsonNestingRefusal(path).c_str());
      return false;
    }
    if (!parsed.ok())
    {
      logger_log(LOG_LEVEL_WARNING, "ContentHash: Error parsing '%s'", path.c_str());
      return false;
    }
    return true;
  }

  // A map or script name from a state stays inside the scenario's folder.
  bool addScenarioFile(const std::string& name, const char* what)
  {
    if (name.empty() || !staticmodel::acceptSafeRelativePath(name, what))
    {
      return false;
    }
    files_.insert(folder_ + name);
    return true;
  }

  void addWorld(const std::string& name)
  {
    // The world file is parsed only after its name has been accepted; a refused name is neither
    // listed nor opened.
    if (!addScenarioFile(name, "world"))
    {
      return;
    }
    const std::string path = folder_ + name;
    rapidjson::Document world;
    if (!parse(path, world) || !world.IsObject())
    {
      return;
    }
    const auto items = world.FindMember("staticitems");
    if (items == world.MemberEnd() || !items->value.IsArray())
    {
      return;
    }
    for (const rapidjson::Value& item : items->value.GetArray())
    {
      const std::string spec = item.IsObject() ? stringMember(item, "spec") : std::string();
      if (!spec.empty() && staticmodel::acceptPlainResourceName(spec, "static item"))
      {
        // Entered without looking for the file, unlike a blueprint. The set drops repeats when
        // many items share one spec.
        files_.insert("data/static-item-specs/" + spec + ".json");
      }
    }
  }

  void addEntityBlueprints(const rapidjson::Value& state)
  {
    const auto entities = state.FindMember("entities");
    if (entities != state.MemberEnd() && entities->value.IsArray())
    {
      for (const rapidjson::Value& entity : entities->value.GetArray())
      {
        if (entity.IsObject())
        {
          addBlueprint(stringMember(entity, "blueprint"));
        }
      }
    }
    const auto spawnable = state.FindMember("spawnable");
    if (spawnable != state.MemberEnd() && spawnable->value.IsObject())
    {
      // Only the values matter here; the keys of "spawnable" are not read.
      for (const auto& member : spawnable->value.GetObject())
      {
        if (member.value.IsObject())
        {
          addBlueprint(stringMember(member.value, "blueprint"));
        }
      }
    }
  }

  // Listed only when its file exists, as a plain blueprint or as a variant.
  void addBlueprint(const std::string& name)
  {
    if (name.empty() || !staticmodel::acceptPlainResourceName(name, "blueprint"))
    {
      return;
    }
    // The plain folder is tried first, so a variant of the same name is listed only when no plain
    // blueprint exists. Both paths begin with "data/blueprints/", which is how the closure
    // recognises them.
    for (const char* folder : {"data/blueprints/", "data/blueprints/variants/"})
    {
      const std::string path = folder + name + ".json";
      if (isRegularFile(z2d::utils::bundleDirectory() + path))
      {
        files_.insert(path);
        return;
      }
    }
  }

  void addNamed(const std::string& folder, const std::string& name, const char* what)
  {
    if (!name.empty() && staticmodel::acceptPlainResourceName(name, what))
    {
      files_.insert(folder + name + ".json");
    }
  }

  // Repeats until each listed blueprint has been parsed once. If the state names A, A has child B
  // and B has child A, the first round scans A and adds B, the second scans B and adds nothing
  // new, and the third finds nothing pending.
  void addBlueprintClosure()
  {
    for (;;)
    {
      // Gathered before scanning, because scanBlueprint() adds to files_ and a path sorting before
      // the current one would be missed by a walk in progress.
      std::vector<std::string> pending;
      for (const std::string& path : files_)
      {
        if (startsWith(path, "data/blueprints/") && hashes_.count(path) == 0)
        {
          pending.push_back(path);
        }
      }
      if (pending.empty())
      {
        return;
      }
      for (const std::string& path : pending)
      {
        scanBlueprint(path);
      }
    }
  }

  void scanBlueprint(const std::string& path)
  {
    rapidjson::Document blueprint;
    if (!parse(path, blueprint) || !blueprint.IsObject())
    {
      return;
    }
    const auto components = blueprint.FindMember("components");
    if (components != blueprint.MemberEnd() && components->value.IsObject())
    {
      for (const auto& member : components->value.GetObject())
      {
        if (member.value.IsObject())
        {
          scanComponent(std::string(member.name.GetString(), member.name.GetStringLength()), member.value);
        }
      }
    }
    const auto children = blueprint.FindMember("children");
    if (children != blueprint.MemberEnd() && children->value.IsObject())
    {
      for (const auto& member : children->value.GetObject())
      {
        // A child is given as a blueprint name in the member's value; its key is not used.
        if (member.value.IsString())
        {
          addBlueprint(std::string(member.value.GetString(), member.value.GetStringLength()));
        }
      }
    }
  }

  // Follows the references of four component codes and ignores the others. Weapons and behaviour
  // trees are only listed, while a blueprint added here is scanned in a later round of the
  // closure.
  void scanComponent(const std::string& code, const rapidjson::Value& value)
  {
    if (code == "rw")
    {
      const std::string weapon = stringMember(value, "w");
      // A weapon named directly takes precedence, and the list under "l" is then not looked at.
      if (!weapon.empty())
      {
        addNamed("data/weapons/", weapon, "weapon");
        return;
      }
      const auto list = value.FindMember("l");
      if (list != value.MemberEnd() && list->value.IsArray())
      {
        for (const rapidjson::Value& entry : list->value.GetArray())
        {
          if (entry.IsObject())
          {
            addNamed("data/weapons/", stringMember(entry, "w"), "weapon");
          }
        }
      }
    }
    else if (code == "cw")
    {
      addNamed("data/weapons/", stringMember(value, "w"), "weapon");
    }
    else if (code == "bt")
    {
      addNamed("data/behaviours/", stringMember(value, "t"), "behaviour tree");
    }
    else if (code == "ma")
    {
      addBlueprint(stringMember(value, "b"));
    }
  }

  std::string folder_;
  // Ordered by bytes, the order of the list.
  std::set<std::string> files_;
  // Serves as the cache for entries() and as the mark of which blueprints have been visited.
  std::map<std::string, uint64_t> hashes_;
};

} // namespace

ContentHash::ContentHash(const std::string& statePath)
{
  FileCollector collector(statePath);
  collector.collect(statePath);
  entries_ = collector.entries();
}

// A file that is missing, is not regular or fails while being read gives the same value as an
// empty one, so the result alone cannot tell these apart. The seed is 0 throughout; hashes made
// with another seed would not match.
uint64_t ContentHash::hashFile(const std::string& fullPath)
{
  std::unique_ptr<XXH64_state_t, XXH_errorcode (*)(XXH64_state_t*)> state(XXH64_createState(),
                                                                          XXH64_freeState);
  if (state == nullptr)
  {
    return XXH64(nullptr, 0, 0);
  }
  XXH64_reset(state.get(), 0);
  off_t size = 0;
  File file = openRegularFile(fullPath, size);
  if (file == nullptr)
  {
    return XXH64(nullptr, 0, 0);
  }
  std::array<unsigned char, HASH_PIECE_BYTES> piece{};
  for (;;)
  {
    const size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
    if (got > 0)
    {
      XXH64_update(state.get(), piece.data(), got);
    }
    // fread() returns less than a full piece only at the end or on an error, and the ferror() test
    // after the loop separates the two.
    if (got < piece.size())
    {
      break;
    }
  }
  if (std::ferror(file.get()) != 0)
  {
    // A file that cannot be read counts as empty.
    return XXH64(nullptr, 0, 0);
  }
  return XXH64_digest(state.get());
}

std::unique_ptr<ContentHash> ContentHash::loadVersion(const z2d::utils::VersionNumber& version)
{
  return loadVersionFile(z2d::utils::libraryDirectory() + "versions/v" + version.toString() + ".bin");
}

std::unique_ptr<ContentHash> ContentHash::loadVersionFile(const std::string& fullPath)
{
  // A downloaded file: only its header, its compressed text and as many hashes as there are lines are
  // read, so a huge file costs no more memory than its limits allow.
  off_t size = 0;
  File file = openRegularFile(fullPath, size);
  // Null means there is no file or an empty one. Other failures return a list marked damaged, so
  // callers can tell the two cases apart.
  if (file == nullptr || size == 0)
  {
    return nullptr;
  }
  std::unique_ptr<ContentHash> list(new ContentHash());
  // Every way out before the hashes are paired with their lines is a file that is not a list.
  list->damaged_ = true;
  if (size <= 8)
  {
    return list;
  }
  // hashFile() opens the file separately, so the stream here is still at its start when the header
  // is read.
  list->fileHash_ = hashFile(fullPath);
  list->hasFileHash_ = true;

  unsigned char header[8];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header)
  {
    return list;
  }
  const uint32_t textLength = readLittleEndian32(header);
  const uint32_t compressedLength = readLittleEndian32(header + 4);
  // The lengths come from the file and are checked before anything is allocated. The sum is made
  // in off_t, and at least one byte must remain after the compressed text.
  if (textLength < 1 || textLength > MAX_VERSION_FIELD || compressedLength < 1 ||
      compressedLength > MAX_VERSION_FIELD || static_cast<off_t>(compressedLength) + 8 >= size)
  {
    return list;
  }
  std::vector<unsigned char> compressed(compressedLength);
  std::string text(textLength, '\0');
  if (std::fread(compressed.data(), 1, compressed.size(), file.get()) != compressed.size())
  {
    return list;
  }
  const int32_t inflated = engine::engineutil::uncompressBlock(
      compressed.data(), static_cast<int32_t>(compressedLength),
      reinterpret_cast<unsigned char*>(text.data()), static_cast<int32_t>(textLength));
  // Text that unpacks to fewer bytes than promised is refused, since the remainder would be the
  // zero bytes the string was filled with.
  if (inflated != static_cast<int32_t>(textLength))
  {
    logger_log(LOG_LEVEL_WARNING, "Failed to uncompress hashes");
    return list;
  }
  // What follows the header and the compressed text is a row of 8-byte hashes. With a size of 1032
  // and 1000 compressed bytes, 24 bytes remain and make 3 hashes; a rest shorter than 8 bytes is
  // dropped.
  const uint64_t hashCount = static_cast<uint64_t>(size - compressedLength - 8) / 8;
  if (hashCount == 0)
  {
    return list;
  }
  list->damaged_ = false;
  size_t start = 0;
  // The first line belongs to the first hash, and so on. Reading stops when either runs out, so
  // surplus hashes or lines are ignored, as is text after the last newline.
  for (uint64_t i = 0; i < hashCount; ++i)
  {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos)
    {
      break;
    }
    unsigned char hash[8];
    if (std::fread(hash, 1, sizeof hash, file.get()) != sizeof hash)
    {
      break;
    }
    list->entries_.push_back({text.substr(start, end - start), readLittleEndian64(hash)});
    start = end + 1;
  }
  // A list that names no file at all is no list of a game's files.
  list->damaged_ = list->entries_.empty();
  return list;
}

// Returns true when nothing differs. The result is not symmetric: a file found only in the local
// list is reported as extra, while one found only in the expected list is passed over.
bool ContentHash::compare(const ContentHash& local, const ContentHash& expected,
                          std::vector<std::string>& differences)
{
  differences.clear();
  std::map<std::string, uint64_t> remaining;
  for (const ContentHashEntry& entry : local.entries_)
  {
    remaining[entry.path] = entry.hash;
  }
  // Carried from entry to entry, so the order of the expected list matters. "weapons/a.json"
  // followed by "b.json" stands for "data/weapons/a.json" and "data/weapons/b.json".
  std::string folder;
  for (const ContentHashEntry& entry : expected.entries_)
  {
    std::string key;
    const size_t slash = entry.path.rfind('/');
    if (slash != std::string::npos)
    {
      key = "data/" + entry.path;
      // Set before the lookup, because the following bare names need the folder even when this
      // entry has no local counterpart.
      folder = "data/" + entry.path.substr(0, slash + 1);
    }
    else
    {
      key = folder + entry.path;
    }
    const auto found = remaining.find(key);
    if (found == remaining.end())
    {
      continue;
    }
    if (found->second != entry.hash)
    {
      differences.push_back(entry.path);
    }
    // Matched files are removed whether or not their hashes agree, so what is left at the end is
    // known to the local list alone.
    remaining.erase(found);
  }
  for (const auto& [path, hash] : remaining)
  {
    differences.push_back("extra " + path);
  }
  return differences.empty();
}

} // namespace state
