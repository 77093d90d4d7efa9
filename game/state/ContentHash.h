#pragma once
// The data files a scenario's state reaches (state, map, script, blueprints, weapons, behaviour trees,
// static items), each with the 64-bit hash of its bytes, and the comparison with the list published
// for a game version, so that both players of a network game are known to run the same content.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace z2d::utils
{
class VersionNumber;
}

namespace state
{

struct ContentHashEntry
{
  // Relative to the bundle ("data/...") in a local list; as the versions file spells it in a
  // published one.
  std::string path;
  uint64_t hash = 0;
};

class ContentHash
{
public:
  // The local list of the scenario state at the bundle-relative path (data/scenarios/.../state.json).
  explicit ContentHash(const std::string& statePath);
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  // The published list of a version, read from versions/v<major.minor.patch>.bin in the Library
  // folder; null when there is no such file or it is empty.
  static std::unique_ptr<ContentHash> loadVersion(const z2d::utils::VersionNumber& version);
  // The published list in a versions file at a full path. A file that does not read as a list (cut
  // short, a header out of range, a text that does not inflate, no hashes) gives an empty list marked
  // damaged, with its file hash where it has one.
  static std::unique_ptr<ContentHash> loadVersionFile(const std::string& fullPath);

  // True when the local list matches the expected one. Differences (emptied first) name every
  // expected file whose hash differs, as the expected list spells it, and "extra <path>" for every
  // local file the expected list lacks; an expected file missing locally is not a difference.
  static bool compare(const ContentHash& local, const ContentHash& expected,
                      std::vector<std::string>& differences);

  // XXH64 (seed 0) of a file's bytes, read in fixed-size pieces so that a huge file costs no memory;
  // anything that is not a readable regular file hashes as no bytes.
  static uint64_t hashFile(const std::string& fullPath);

  const std::vector<ContentHashEntry>& entries() const { return entries_; }
  // The hash of the whole versions file; only a published list read from a file of more than 8
  // bytes has one.
  bool hasFileHash() const { return hasFileHash_; }
  uint64_t fileHash() const { return fileHash_; }
  // The versions file this list was read from does not read as a list: it names no files, and a
  // comparison with it says nothing of the local files.
  bool isDamaged() const { return damaged_; }

private:
  ContentHash() = default;

  std::vector<ContentHashEntry> entries_;
  uint64_t fileHash_ = 0;
  bool hasFileHash_ = false;
  bool damaged_ = false;
};

} // namespace state
