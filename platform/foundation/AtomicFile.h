// Whole-file writes that either replace the file completely or leave it as it was.
#pragma once

#include <cstddef>
#include <string>

namespace platform::foundation
{

// Writes the bytes to a new file beside path, flushes them to disk and renames it over path.
// Every write, the flush and the close are checked: on any failure (a full disk included) the
// temporary file is removed, the old file stays untouched and the result is false. A file that
// is replaced keeps its permission bits, which the temporary file has from its creation on. A
// symbolic link is written through: its target gets the contents and the link stays. Temporary
// files that a write of the same target left when its process died are removed.
bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length);

} // namespace platform::foundation
