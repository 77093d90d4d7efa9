/*
 * Lays frames out on a page, samples their shaders into an RGBA buffer and writes the result as a
 * PNG with a property list. writeSheet runs the whole chain: name check, drawPage, writePng, then
 * plistText. The steps share the frame vector: placeFrames stores each position in it, and both
 * drawFrame and plistText read it back, so placement has to come first and on the same vector.
 */
#include "app/sheetgen/SheetDrawing.h"

#include <png.h>
#include <rapidjson/istreamwrapper.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

namespace sheetgen
{

// Projects the point on the line through a and b and clamps the position t to the segment, so
// beyond an end the distance is to that end. From (0,0) to (10,0), the point (13,4) gives t = 1.3,
// clamped to 1, and distance 5. The ends must differ, since their squared distance is the divisor.
float distanceToSegment(float x, float y, Point a, Point b)
{
  const float vx = b.x - a.x;
  const float vy = b.y - a.y;
  const float t = std::clamp(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  return std::hypot(a.x + t * vx - x, a.y + t * vy - y);
}

Colour shadeOf(Colour colour, float factor)
{
  // Clamping comes before the cast because a float outside the byte range has no defined
  // conversion: 200 * 1.5 = 300 becomes 255. The cast drops fractions.
  const auto scaled = [factor](std::uint8_t v)
  { return static_cast<std::uint8_t>(std::clamp(v * factor, 0.0f, 255.0f)); };
  return {scaled(colour.r), scaled(colour.g), scaled(colour.b), colour.a};
}

Colour groundFleck(float x, float y, Colour fill, Colour fleck)
{
  // The plane is cut into cells of 8 x 7 pixels, and every third diagonal of cells has a dot of
  // about 1.26 pixels radius at its centre. At (28, 3.5) the cell is (3, 0) and the offset zero,
  // so the fleck shows; at (20, 3.5) the cell sum is 2, so fill does.
  const int cellX = static_cast<int>(x) / 8;
  const int cellY = static_cast<int>(y) / 7;
  const float fx = std::fmod(x, 8.0f) - 4;
  const float fy = std::fmod(y, 7.0f) - 3.5f;
  if ((cellX + cellY) % 3 == 0 && fx * fx + fy * fy < 1.6f)
    return fleck;
  return fill;
}

std::string paddedNumber(int value, int digits)
{
  std::string text = std::to_string(value);
  // The test keeps the unsigned subtraction from wrapping; a longer number stays whole, so 123
  // with two digits is "123".
  if (static_cast<int>(text.size()) < digits)
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

int placeFrames(std::vector<Frame>& frames, const PageLayout& layout)
{
  const int gap = layout.gap;
  int x = gap;
  int y = gap;
  int shelf = 0;
  for (Frame& frame : frames)
  {
    // Past this test a frame is sure to fit on a fresh shelf, so the wrap below needs no second
    // check.
    if (frame.width <= 0 || frame.height <= 0 || frame.width + 2 * gap > layout.width)
      return 0;
    // On a page 256 wide with gap 2, frames 64 wide land at x = 2, 68 and 134; the next would need
    // 200 + 64 + 2 = 266, so it starts a new shelf.
    if (x + frame.width + gap > layout.width)
    {
      x = gap;
      y += shelf + gap;
      shelf = 0;
    }
    frame.x = x;
    frame.y = y;
    x += frame.width + gap;
    // The tallest frame sets the shelf's height, so the next shelf clears them all.
    shelf = std::max(shelf, frame.height);
  }
  const int used = y + shelf + gap;
  if (!layout.powerOfTwoHeight)
    return used;
  // Doubles up to the first power of two that holds the shelves: 210 used rows give 256.
  int height = 1;
  while (height < used)
    height *= 2;
  return height;
}

void drawFrame(const Frame& frame, std::vector<std::uint8_t>& page, int pageWidth)
{
  const int samples = std::max(frame.samples, 1);
  for (int py = 0; py < frame.height; ++py)
  {
    for (int px = 0; px < frame.width; ++px)
    {
      std::uint8_t* out = &page[(static_cast<std::size_t>(frame.y + py) * pageWidth + frame.x + px) * 4];
      // The colour is copied without the alpha weighting below, so even a pixel of alpha 0 keeps
      // its red, green and blue.
      if (samples == 1)
      {
        const Colour c = frame.shade(px + 0.5f, py + 0.5f);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
        continue;
      }
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
      {
        for (int sx = 0; sx < samples; ++sx)
        {
          // Samples sit at the centres of sub-cells: with 4 per axis, at 0.125, 0.375, 0.625 and
          // 0.875 of the pixel.
          const Colour c = frame.shade(px + (sx + 0.5f) / samples, py + (sy + 0.5f) / samples);
          const float alpha = c.a / 255.0f;
          sum[0] += c.r * alpha;
          sum[1] += c.g * alpha;
          sum[2] += c.b * alpha;
          sum[3] += alpha;
        }
      }
      // Dividing by the summed alpha undoes the weighting. With 4 of 16 samples opaque at red 200
      // and the rest clear, red is 800 / 4 = 200 and alpha rounds to 64. A pixel with no coverage
      // would divide by zero, so it gets 0.
      for (int i = 0; i < 3; ++i)
        out[i] = sum[3] > 0 ? static_cast<std::uint8_t>(std::lround(sum[i] / sum[3])) : 0;
      out[3] = static_cast<std::uint8_t>(std::lround(sum[3] / static_cast<float>(samples * samples) * 255));
    }
  }
}

std::vector<std::uint8_t> drawPage(std::vector<Frame>& frames, const PageLayout& layout, int& height)
{
  // placeFrames would return just the gaps for an empty list, so that case is settled here.
  height = frames.empty() ? 0 : placeFrames(frames, layout);
  if (height <= 0)
    return {};
  std::vector<std::uint8_t> page(static_cast<std::size_t>(layout.width) * height * 4);
  // The background goes in first because drawFrame overwrites its pixels, clear ones included,
  // without blending; only the space outside frames keeps it.
  for (std::size_t i = 0; i < page.size(); i += 4)
  {
    page[i] = layout.background.r;
    page[i + 1] = layout.background.g;
    page[i + 2] = layout.background.b;
    page[i + 3] = layout.background.a;
  }
  for (const Frame& frame : frames)
    drawFrame(frame, page, layout.width);
  return page;
}

bool writePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, int width, int height)
{
  // The row pointers below rely on this exact size. Checking before fopen also leaves an existing
  // file untouched when the input is refused.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
    return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in any later png call ends
  // in this branch. The null tests must stay in front, as png_jmpbuf needs a valid struct.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int row = 0; row < height; ++row)
    png_write_row(png, rgba.data() + static_cast<std::size_t>(row) * width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a write error may show only here.
  return std::fclose(file) == 0;
}

std::string plistText(const std::vector<Frame>& frames, const std::string& textureName, int width, int height)
{
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
      "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n"
      "<dict>\n  <key>frames</key>\n  <dict>\n";
  for (const Frame& frame : frames)
  {
    // One size serves all three entries, since frames are neither trimmed nor rotated.
    const std::string size = "{" + std::to_string(frame.width) + "," + std::to_string(frame.height) + "}";
    text += "    <key>" + frame.name + "</key>\n    <dict>\n      <key>aliases</key>\n      <array>";
    for (const std::string& alias : frame.aliases)
      text += "<string>" + alias + "</string>";
    text += "</array>\n      <key>spriteOffset</key>\n      <string>{0,0}</string>\n"
            "      <key>spriteSize</key>\n      <string>" +
            size + "</string>\n      <key>spriteSourceSize</key>\n      <string>" + size +
            "</string>\n      <key>textureRect</key>\n      <string>{{" + std::to_string(frame.x) + "," +
            std::to_string(frame.y) + "}," + size +
            "}</string>\n      <key>textureRotated</key>\n      <false/>\n    </dict>\n";
  }
  text += "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key>\n    <integer>3</integer>\n"
          "    <key>size</key>\n    <string>{" +
          std::to_string(width) + "," + std::to_string(height) +
          "}</string>\n    <key>textureFileName</key>\n" + "    <string>" + textureName +
          "</string>\n  </dict>\n</dict>\n</plist>\n";
  return text;
}

namespace
{

// The first name given twice among the frames and their aliases, or an empty text.
std::string sheetDrawingRepeatedName(const std::vector<Frame>& frames)
{
  // Names and aliases share one set, so an alias equal to its own frame's name counts as a repeat
  // too.
  std::set<std::string> names;
  for (const Frame& frame : frames)
  {
    if (!names.insert(frame.name).second)
      return frame.name;
    for (const std::string& alias : frame.aliases)
      if (!names.insert(alias).second)
        return alias;
  }
  return {};
}

} // namespace

// Takes the frames by value because placement writes into them; the caller's list stays as it was.
bool writeSheet(const std::filesystem::path& folder, const std::string& plistName,
                const std::string& pageName, std::vector<Frame> frames, const PageLayout& layout)
{
  const std::string repeated = sheetDrawingRepeatedName(frames);
  if (!repeated.empty())
  {
    std::fprintf(stderr, "%s: the frame name %s is given twice\n", plistName.c_str(), repeated.c_str());
    return false;
  }
  int pageHeight = 0;
  const std::vector<std::uint8_t> page = drawPage(frames, layout, pageHeight);
  if (pageHeight <= 0)
  {
    std::fprintf(stderr, "%s: the frames do not fit a page %d pixels wide\n", plistName.c_str(),
                 layout.width);
    return false;
  }
  std::error_code error;
  // The error is not examined here: without the folder, writePng cannot open its file and the
  // failure is reported there.
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path pagePath = folder / (pageName + ".png");
  if (!writePng(pagePath, page, layout.width, pageHeight))
  {
    std::fprintf(stderr, "cannot write %s\n", pagePath.c_str());
    return false;
  }
  const std::filesystem::path plistPath = folder / (plistName + ".plist");
  std::ofstream plist(plistPath, std::ios::binary);
  plist << plistText(frames, pageName + ".png", layout.width, pageHeight);
  // Flushing brings out a failed open as well as a failed write before success is printed.
  if (!plist.flush())
  {
    std::fprintf(stderr, "cannot write %s\n", plistPath.c_str());
    return false;
  }
  std::printf("%s: %zu frames on a %dx%d page\n", plistName.c_str(), frames.size(), layout.width, pageHeight);
  return true;
}

// A failed parse leaves the document null, so callers test IsObject before looking up members.
rapidjson::Document readJson(const std::filesystem::path& path)
{
  std::ifstream in(path);
  rapidjson::IStreamWrapper stream(in);
  rapidjson::Document document;
  document.ParseStream(stream);
  return document;
}

} // namespace sheetgen
