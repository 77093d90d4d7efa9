// Reads armature data files into the armature data manager, each file at most once until it is
// forgotten.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <mutex>
#include <string>
#include <vector>

namespace editor
{

// The state of one readFile call, handed to the readers of the file forms.
struct ReadContext
{
  float contentScale = 1.0f;
  std::string fileName;
  std::string baseDirectory;
  float toolVersion = 0.0f;
  float dataVersion = 0.0f;
};

class DataReaderHelper : public engine::Ref
{
public:
  // Made on the first call and kept for the process; null only when that allocation fails.
  static DataReaderHelper* singleton();

  // Reads the file unless it was read already; the path stays listed even when nothing could be
  // read from it.
  void readFile(const std::string& filePath);
  // Removes the first listed entry equal to the path.
  void forgetFile(const std::string& filePath);

private:
  DataReaderHelper() = default;

  std::vector<std::string> loadedFiles;
  std::mutex fileLock;
};

} // namespace editor
