#pragma once
// The game's folders (the read-only bundle and the writable Library folder), directory listing and
// tests, path cutting, whole-file reads and the one atomic file writer that every save goes through.

#include <cstddef>
#include <string>
#include <vector>

namespace z2d::utils
{

struct DirectoryEntry
{
  std::string name;
  bool isDirectory = false;
};

// The writable Library folder with a trailing "/": the engine's writable folder with its last
// "/Documents" (and what follows) replaced by "/Library/".
std::string libraryDirectory();
// The read-only application bundle (holding data/ and art/) with a trailing "/".
std::string bundleDirectory();
// The path with a leading bundleDirectory() removed; unchanged when it does not begin with it.
std::string bundleRelativePath(const std::string& path);
// The path with a leading libraryDirectory() removed; unchanged when it does not begin with it.
std::string libraryRelativePath(const std::string& path);

// Every entry except names that are empty or begin with "."; empty when unreadable or missing.
std::vector<DirectoryEntry> listDirectory(const std::string& directory);
// The path exists (symbolic links not followed) and is a directory.
bool isDirectory(const std::string& path);
// Relative names are looked up through the engine's search directories.
bool fileExists(const std::string& name);
bool removeFile(const std::string& fullPath);
// The path up to and including its last "/"; a path without "/" is logged and returned unchanged.
std::string directoryOf(const std::string& path);
// The name after the last "/", cut before its last "." (data/sides/usa.json gives usa).
std::string baseNameOf(const std::string& path);

// The whole file as text; false (and empty text) when it cannot be opened. A file that opens but
// cannot be read (a directory) gives true and what could be read.
bool readWholeFile(const std::string& path, std::string& text);
// The whole file as text; empty when it cannot be opened.
std::string readTextFile(const std::string& path);
// The whole file in a malloc'ed buffer that the caller frees with free(); null and size 0 on any
// failure, including a file shorter than its reported size.
unsigned char* readFileBytes(const std::string& path, size_t& size);

// Appends the full paths of the numbered parts <base>/<base>N.plist of a sprite sheet, from
// N = the number of entries the vector already holds up to the first part that does not resolve.
void findSpriteSheetParts(const std::string& baseName, std::vector<std::string>& fullPaths);

// Replaces the file with the content atomically: written to a temporary file in the same folder,
// flushed to disk, then renamed over the target (which keeps its permission bits), so that a
// crash or a full disk never leaves a half-written file. The folder must exist. A failure is
// logged (warning) and returns false; the old file stays intact.
bool writeFileAtomically(const std::string& fullPath, const std::string& content);

// Moves a damaged file aside, beside it as name + ".damaged" (or ".damaged-1" and on when older
// copies are there), so that whatever is written in its place never replaces what the player may still
// want to mend. kept is the name it moves (or was to move) to; false, with errno set, when it could not
// be moved.
bool keepDamagedFile(const std::string& path, std::string& kept);
// The same, leaving the file in place and keeping a copy of it under that name; false, with errno set,
// when the copy could not be written.
bool keepDamagedCopy(const std::string& path, std::string& kept);

} // namespace z2d::utils
