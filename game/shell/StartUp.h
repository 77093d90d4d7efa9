#pragma once
// What the program decides before any game object exists: the start-up file's mod name, language and
// design resolutions, the window size from the settings, and the art set with the file search paths
// and the scales that follow from the window and the machine's memory.

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine
{
class GLView;
}

namespace core
{

class Config;

// One design resolution of the start-up file: the aspect it is for and its size in points.
struct DesignRatio
{
  int32_t aspectWidth = 16;
  int32_t aspectHeight = 10;
  float ratio = 1.6f;
  float designWidth = 1280.0f;
  float designHeight = 800.0f;
  // The aspect as "<width>_<height>", such as "16_9".
  std::string name = "16_10";
};

// "data/start.json" as read: the document only when it was read.
struct StartUpFile
{
  bool read = false;
  std::string modName = "Tarvel2D";
  // Empty: the system's language.
  std::string language;
  rapidjson::Document document;
};

// Reads "data/start.json" through the file service; a file that is missing or not valid JSON is logged
// by the reader and gives the defaults. A "modname" or "fixedLanguage" that is not a text is logged and
// left at its default.
StartUpFile readStartUpFile();

// The design ratio nearest the view's width-to-height ratio (the earlier on equal distance); the
// 16:10 default of 1280 x 800, with the warning "Did not find a design ratio.", when the document is
// null or yields none. Records whose four values are not positive integers are passed over with a
// warning.
DesignRatio chooseDesignRatio(const rapidjson::Document* document, float viewRatio);

// The answer to a view whose frame changed size: the design resolution of the document nearest the
// frame's new shape, all of it shown, as a window of that size gets at the start. The view is given it
// only when its design resolution differs; the ratio is returned then, and none when the view already
// had it (or has no frame to measure).
std::optional<DesignRatio> followFrameShape(const rapidjson::Document* document, engine::GLView& view);

struct WindowSize
{
  int32_t width = 1280;
  int32_t height = 720;
};

// The window size the setting "screen-res" names ("<width>x<height>"); 1280 x 720 for a text that is
// not two pieces, a piece that is not a number (with the warning "Can't parse resolution config %s"),
// or a width below 480 or height below 320.
WindowSize readScreenResolution(const Config& config);

// What the machine and the bundle offer the art set choice.
struct ArtSetInputs
{
  // The view's viewport in screen pixels after the design resolution was applied.
  float viewportWidth = 0.0f;
  float viewportHeight = 0.0f;
  uint64_t physicalMemory = 0;
  // "art/sd" exists in the bundle (the art/ layout), and "art/hd" beside it.
  bool artLayout = false;
  bool hdFolder = false;
};

struct ArtSet
{
  bool largeWindow = false;
  bool hdMode = false;
  bool lowMemoryOverride = false;
  float contentScale = 1.0f;
  float generalScale = 1.0f;
  // Relative to the bundle, searched in this order before the bundle itself.
  std::vector<std::string> searchPaths;
  // The start-up notes the choice adds.
  std::vector<std::string> notes;
};

// Chooses the art set from the setting "texture-res" (an unknown value is rewritten to "auto"), the
// window and the memory, and lists the search paths for the chosen design ratio.
ArtSet chooseArtSet(const DesignRatio& ratio, const ArtSetInputs& inputs, Config& config);

// The machine's physical memory in bytes (0 when it cannot be read).
uint64_t physicalMemoryBytes();

} // namespace core
