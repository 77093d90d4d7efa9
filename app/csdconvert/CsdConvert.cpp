// Converts a layout in the editor's XML source form (.csd) to the binary layout form (.csb) the game
// loads: tarvel-csdconvert <source.csd> <output.csb>.
#include "engine/editor/LayoutSourceConverter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s <source.csd> <output.csb>\n", argv[0]);
    return 2;
  }
  const std::string sourcePath = argv[1];
  const std::string outputPath = argv[2];
  editor::LayoutSourceConverter* converter = editor::LayoutSourceConverter::singleton();
  std::vector<std::uint8_t> bytes;
  if (converter == nullptr || !converter->convertFile(sourcePath, &bytes))
  {
    std::fprintf(stderr, "csdconvert: '%s' was not converted\n", sourcePath.c_str());
    return 1;
  }
  // Written beside the output and renamed over it, so a failed write never leaves half a layout.
  const std::string partial = outputPath + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
      std::fprintf(stderr, "csdconvert: cannot write '%s'\n", partial.c_str());
      std::remove(partial.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), outputPath.c_str()) != 0)
  {
    std::fprintf(stderr, "csdconvert: cannot write '%s'\n", outputPath.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
