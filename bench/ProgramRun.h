// The built program run by a benchmark: under the display, with a home of its own, its run log returned;
// the files a run of it reads (found from an open-file trace of one run); and the loading of those same
// files alone, with nothing of the program around it, which is the floor a start-up is measured against.
#pragma once

#include <png.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace benchprogram
{

inline std::string readText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string quoted(const std::string& text)
{
  return "'" + text + "'";
}

// Runs the program once with the arguments; its log. With a trace path, the run is traced for the files
// it opens (strace), which slows it: a traced run is never a timed one.
inline std::string runProgram(const std::string& display, const std::string& arguments,
                              const std::string& tracePath = std::string())
{
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-bench-program-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::filesystem::path library = home / "share" / "Tarvel2D" / "Library";
  std::filesystem::create_directories(library);
  std::ofstream(library / "config.json") << R"({"screen-res": "1024x768", "full-screen": "0"})";
  const std::string log = (home / "run.log").string();
  const std::string tracer =
      tracePath.empty() ? std::string() : "strace -f -qq -e trace=openat -o " + quoted(tracePath) + " ";
  const std::string command = "env DISPLAY=" + quoted(display) + " HOME=" + quoted(home.string()) +
                              " XDG_DATA_HOME=" + quoted((home / "share").string()) +
                              " BUNDLE_DIR=" + quoted(std::string(TARVEL_BUNDLE_DIR) + "/") +
                              " ALSOFT_DRIVERS=null timeout 300 " + tracer + quoted(TARVEL_PROGRAM) + " " +
                              arguments + " > " + quoted(log) + " 2>&1";
  const int status = std::system(command.c_str());
  (void)status;
  std::string text = readText(log);
  std::filesystem::remove_all(home);
  return text;
}

inline bool hasTracer()
{
  return std::system("strace -V > /dev/null 2>&1") == 0;
}

// The regular files of the bundle and of the program's folder (its converted windows) that the traced
// run opened, each once, in the order first opened; the program's own libraries are not loading.
inline std::vector<std::string> filesOpened(const std::string& tracePath)
{
  const std::string bundle =
      std::filesystem::weakly_canonical(std::filesystem::path(TARVEL_BUNDLE_DIR)).string() + "/";
  const std::string programFolder =
      std::filesystem::weakly_canonical(std::filesystem::path(TARVEL_PROGRAM)).parent_path().string() + "/";
  static const std::regex opened(R"re(openat\([^,]*, "([^"]+)", [^)]*\) = \d+)re");
  std::vector<std::string> files;
  std::set<std::string> seen;
  std::ifstream trace(tracePath);
  std::string line;
  while (std::getline(trace, line))
  {
    std::smatch match;
    if (!std::regex_search(line, match, opened))
    {
      continue;
    }
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(match[1].str(), error);
    if (error || !std::filesystem::is_regular_file(path, error))
    {
      continue;
    }
    const std::string name = path.string();
    const bool inBundle = name.compare(0, bundle.size(), bundle) == 0;
    const bool inProgramFolder =
        name.compare(0, programFolder.size(), programFolder) == 0 && name.find(".so") == std::string::npos;
    if ((inBundle || inProgramFolder) && seen.insert(name).second)
    {
      files.push_back(name);
    }
  }
  return files;
}

// Reads every file into memory and does the least work the program cannot skip on it: pictures are
// decoded to RGBA, JSON documents and property lists parsed; fonts, scripts, sounds and windows are only
// read. Milliseconds; false in ok when a file could not be loaded.
inline double loadFilesAlone(const std::vector<std::string>& files, bool& ok, std::size_t& bytes)
{
  ok = true;
  bytes = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (const std::string& file : files)
  {
    const std::string text = readText(file);
    bytes += text.size();
    const std::string extension = std::filesystem::path(file).extension().string();
    if (extension == ".png")
    {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (png_image_begin_read_from_memory(&image, text.data(), text.size()) == 0)
      {
        ok = false;
        continue;
      }
      image.format = PNG_FORMAT_RGBA;
      std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
      if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
      {
        ok = false;
      }
    }
    else if (extension == ".json")
    {
      rapidjson::Document document;
      document.Parse(text.data(), text.size());
      ok = ok && !document.HasParseError();
    }
    else if (extension == ".plist")
    {
      tinyxml2::XMLDocument document;
      ok = ok && document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

} // namespace benchprogram
