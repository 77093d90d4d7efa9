#include "engine/runtime/NinePatchImageParser.h"

#include "engine/device/image/Image.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"

#include <cstdint>

namespace engine
{

namespace
{

struct Run
{
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Start: the last position whose alpha changed to non-zero; end: the first change to zero.
template <typename AlphaAt> Run scan(std::int64_t count, AlphaAt alphaAt)
{
  Run run;
  if (count <= 0)
  {
    return run;
  }
  unsigned char previous = alphaAt(0);
  for (std::int64_t i = 1; i < count; ++i)
  {
    const unsigned char alpha = alphaAt(i);
    if (alpha != previous)
    {
      if (alpha == 0)
      {
        run.end = i;
        return run;
      }
      run.start = i;
    }
    previous = alpha;
  }
  return run;
}

} // namespace

NinePatchImageParser::NinePatchImageParser(Image* imageValue, const Box2F& frame, bool rotatedValue)
    : image(imageValue), imageFrame(frame), rotated(rotatedValue)
{
}

void NinePatchImageParser::assignFrameInfo(Image* imageValue, const Box2F& frame, bool rotatedValue)
{
  image = imageValue;
  imageFrame = frame;
  rotated = rotatedValue;
}

bool NinePatchImageParser::isNinePatchFileName(const std::string& path)
{
  return path.size() > 6 && path.compare(path.size() - 6, 6, ".9.png") == 0;
}

Box2F NinePatchImageParser::readCapInsets() const
{
  if (image == nullptr || image->readData() == nullptr)
  {
    return Box2F();
  }
  // Coordinates beyond the int range (or not numbers at all) cannot name pixels of an image.
  const auto toPixel = [](float value, std::int64_t& out)
  {
    if (!(value > -2147483648.0f && value < 2147483648.0f))
    {
      return false;
    }
    out = static_cast<std::int64_t>(value);
    return true;
  };
  std::int64_t fx = 0;
  std::int64_t fy = 0;
  std::int64_t n = 0;
  std::int64_t m = 0;
  if (!toPixel(imageFrame.origin.x, fx) || !toPixel(imageFrame.origin.y, fy) ||
      !toPixel(rotated ? imageFrame.size.height : imageFrame.size.width, n) ||
      !toPixel(rotated ? imageFrame.size.width : imageFrame.size.height, m))
  {
    return Box2F();
  }
  const std::int64_t width = image->readWidth();
  const std::int64_t height = image->readHeight();
  const std::int64_t column = rotated ? fx + n - 1 : fx;
  // The scans read 4-byte pixels; a scan reaching outside those bytes is refused rather than read.
  const std::int64_t pixels = image->readDataLength() / 4;
  auto inside = [&](std::int64_t x, std::int64_t y)
  { return x >= 0 && y >= 0 && x < width && y < height && y * width + x < pixels; };
  if ((n > 0 && (!inside(fx, fy) || !inside(fx + n - 1, fy))) ||
      (m > 0 && (!inside(column, fy) || !inside(column, fy + m - 1))))
  {
    printLog("NinePatchImageParser: the frame (%g, %g, %g, %g) reaches outside the %dx%d image; no insets",
             imageFrame.origin.x, imageFrame.origin.y, imageFrame.size.width, imageFrame.size.height,
             image->readWidth(), image->readHeight());
    return Box2F();
  }
  const unsigned char* data = image->readData();
  const Run horizontal = scan(n, [&](std::int64_t i) { return data[(fy * width + fx + i) * 4 + 3]; });
  const Run vertical = scan(m, [&](std::int64_t i) { return data[((fy + i) * width + column) * 4 + 3]; });
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  if (!rotated)
  {
    x = static_cast<float>(horizontal.start);
    y = static_cast<float>(vertical.start);
    w = static_cast<float>(horizontal.end - horizontal.start);
    h = static_cast<float>(vertical.end - vertical.start);
  }
  else
  {
    x = static_cast<float>(vertical.start);
    y = imageFrame.size.height - static_cast<float>(horizontal.end);
    w = static_cast<float>(vertical.end - vertical.start);
    h = static_cast<float>(horizontal.end - horizontal.start);
  }
  const Director* director = Director::readExisting();
  const float scale = director != nullptr ? director->readContentScale() : 1.0f;
  return Box2F(x / scale, y / scale, w / scale, h / scale);
}

} // namespace engine
