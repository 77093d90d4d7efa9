// The reader of the editor's older UI exports. For now it keeps only what the widget readers need of
// it: the folder of the layout file being read, which they put in front of file-relative resource
// names.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <string>

namespace editor
{

class GUIReader : public engine::Ref
{
public:
  // The shared reader, made on first use and never destroyed; null when allocation fails.
  static GUIReader* singleton();

  // The folder of the file being read, up to and including its last "/", or empty.
  const std::string& readFilePath() const { return filePath; }
  void assignFilePath(const std::string& value) { filePath = value; }

private:
  GUIReader() = default;

  std::string filePath;
};

} // namespace editor
