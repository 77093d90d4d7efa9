// What the sample mod's art generators share: flat colours, shaders that say what a frame shows at a
// point, frames packed on a page, and the page written as a PNG with a format 3 property list beside it
// (the one format that carries frame aliases).
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sheetgen
{

struct Colour
{
  std::uint8_t r, g, b, a;
};

constexpr Colour outlineColour{30, 26, 22, 255};
constexpr Colour clearColour{0, 0, 0, 0};

struct Point
{
  float x, y;
};

// What a frame shows at a point of it (frame pixels, y downwards).
using Shader = std::function<Colour(float x, float y)>;

struct Frame
{
  Frame(std::string frameName, int frameWidth, int frameHeight, Shader shader,
        std::vector<std::string> frameAliases = {})
      : name(std::move(frameName)), width(frameWidth), height(frameHeight), shade(std::move(shader)),
        aliases(std::move(frameAliases))
  {
  }

  std::string name;
  int width;
  int height;
  Shader shade;
  // Other names the property list gives the same picture.
  std::vector<std::string> aliases;
  // Samples per pixel along each axis: 4 smooths the edges of shapes; 1 takes the shader's colour at the
  // pixel's centre as it is (for maps whose values must not be blended).
  int samples = 4;
  // Where the frame lies on its page, set by placeFrames.
  int x = 0;
  int y = 0;
};

float distanceToSegment(float x, float y, Point a, Point b);
// The colour with its red, green and blue scaled by factor (clamped), alpha kept.
Colour shadeOf(Colour colour, float factor);
// The ground tiles' sparse regular fleck pattern at a point (so that tiles read as ground, not flat
// paint): fleck on the flecks, fill elsewhere.
Colour groundFleck(float x, float y, Colour fill, Colour fleck);
// value written with at least digits digits, zero-padded ("07", "0012").
std::string paddedNumber(int value, int digits);

// How frames are laid on a page: shelves left to right, gap pixels apart and from the page's edges.
struct PageLayout
{
  int width = 1024;
  int gap = 2;
  bool powerOfTwoHeight = false;
  // What lies between frames.
  Colour background = clearColour;
};

// Places the frames in shelves and returns the page height the layout asks for; 0 when a frame is
// empty or wider than the page.
int placeFrames(std::vector<Frame>& frames, const PageLayout& layout);
// Draws the frame at its place on an RGBA page pageWidth pixels wide. Several samples are averaged by
// their alpha, so that a shape's edge keeps its colour and only its coverage fades.
void drawFrame(const Frame& frame, std::vector<std::uint8_t>& page, int pageWidth);
// Places the frames and draws them on a page of the layout's background; height is set to the page's
// height, 0 (with an empty page) when the frames do not fit.
std::vector<std::uint8_t> drawPage(std::vector<Frame>& frames, const PageLayout& layout, int& height);
bool writePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, int width,
              int height);
std::string plistText(const std::vector<Frame>& frames, const std::string& textureName, int width,
                      int height);
// Places and draws the frames and writes <folder>/<pageName>.png and <folder>/<plistName>.plist, naming
// what it cannot write on stderr. Refuses frames that do not fit and a name given twice (as a frame or
// an alias), which would leave one of the pictures unreachable.
bool writeSheet(const std::filesystem::path& folder, const std::string& plistName,
                const std::string& pageName, std::vector<Frame> frames, const PageLayout& layout);

// A JSON file of the bundle's data; a document that is not an object when it cannot be read.
rapidjson::Document readJson(const std::filesystem::path& path);

} // namespace sheetgen
