// Finds the stretchable centre of a nine-patch image ("name.9.png"): the runs of marked pixels in
// the frame's top row and left column give its cap insets, in points.
#pragma once

#include "engine/foundation/Box2F.h"

#include <string>

namespace engine
{

class Image;

class NinePatchImageParser
{
public:
  NinePatchImageParser() = default;
  // The image is not owned; the frame is in pixels from the image's top-left pixel.
  NinePatchImageParser(Image* image, const Box2F& frame, bool rotated);
  virtual ~NinePatchImageParser() = default;

  void assignFrameInfo(Image* image, const Box2F& frame, bool rotated);
  // The cap insets relative to the frame's origin, divided by the Director's content scale. A frame
  // reaching past the image's RGBA pixels gives no insets and a log line.
  Box2F readCapInsets() const;

  // Longer than 6 characters and ending in ".9.png", case by case.
  static bool isNinePatchFileName(const std::string& path);

private:
  Image* image = nullptr;
  Box2F imageFrame;
  bool rotated = false;
};

} // namespace engine
