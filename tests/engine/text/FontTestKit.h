// What the font tests share: a recording device whose 2D textures keep a copy of their level-0 pixels
// (so a test can look at an atlas page), the bundled TrueType font, refusal-line capture and the
// tear-down of every process-wide font cache.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/text/FontFreeType.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fontkit
{

namespace be = engine::backend;

// A recorded 2D texture that also mirrors what reaches its level 0.
class MirrorTexture : public testsupport::RecordingTexture2D
{
public:
  MirrorTexture(testsupport::CallLogPointer log, const be::TextureSetup& setup)
      : RecordingTexture2D(std::move(log), setup)
  {
  }
  void uploadLevel(const void* data, std::uint32_t w, std::uint32_t h, std::uint32_t level) override
  {
    RecordingTexture2D::uploadLevel(data, w, h, level);
    if (level != 0)
      return;
    width = w;
    height = h;
    bytesPerPixel = readBitsPerElement() / 8;
    const auto* begin = static_cast<const unsigned char*>(data);
    pixels.assign(begin, begin + std::size_t(w) * h * bytesPerPixel);
  }
  void uploadRegion(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t level,
                    const void* data) override
  {
    RecordingTexture2D::uploadRegion(x, y, w, h, level, data);
    if (level != 0 || x + w > width || y + h > height)
      return;
    const auto* source = static_cast<const unsigned char*>(data);
    for (std::uint32_t row = 0; row < h; ++row)
      std::memcpy(pixels.data() + ((y + row) * std::size_t(width) + x) * bytesPerPixel,
                  source + std::size_t(row) * w * bytesPerPixel, std::size_t(w) * bytesPerPixel);
  }

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytesPerPixel = 0;
  std::vector<unsigned char> pixels;
};

class MirrorDevice : public testsupport::RecordingDevice
{
public:
  be::TextureBackend* makeTexture(const be::TextureSetup& setup) override
  {
    if (setup.type != be::TextureType::TwoD)
      return RecordingDevice::makeTexture(setup);
    log->add({"makeTexture", this, nullptr, {static_cast<std::int64_t>(setup.type)}});
    return new MirrorTexture(log, setup);
  }
};

class ScopedMirrorDevice
{
public:
  ScopedMirrorDevice() : device(new MirrorDevice)
  {
    be::Device::installSingleton(device);
    device->dropReference();
  }
  ~ScopedMirrorDevice() { be::Device::installSingleton(nullptr); }
  ScopedMirrorDevice(const ScopedMirrorDevice&) = delete;
  ScopedMirrorDevice& operator=(const ScopedMirrorDevice&) = delete;
  testsupport::CallLog& log() const { return *device->log; }

private:
  MirrorDevice* device;
};

inline MirrorTexture& mirrorOf(engine::Texture2D* texture)
{
  return *static_cast<MirrorTexture*>(texture->gpuTexture());
}

// The bundled font: its file has a kerning table that FreeType reads.
inline std::string bundledFontPath()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf";
}

// Collects the refusal lines of readers of outside data while it lives.
class RefusalLines
{
public:
  RefusalLines()
  {
    engine::engineutil::assignDataRefusalSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~RefusalLines() { engine::engineutil::assignDataRefusalSink({}); }
  RefusalLines(const RefusalLines&) = delete;
  RefusalLines& operator=(const RefusalLines&) = delete;
  bool contains(const std::string& part) const
  {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
  std::vector<std::string> lines;
};

// Empties the process-wide font caches in the order the Director's reset does.
inline void purgeFontCaches()
{
  engine::BMFontConfiguration::purgeCache();
  engine::FontAtlasRegistry::purgeAll();
  engine::FontFreeType::shutdownLibrary();
}

// An atlas page as a picture: single-channel pages in white on black; outlined pages with the outline
// in red and the glyph in white.
inline void writePagePicture(const std::string& name, const MirrorTexture& page)
{
  std::vector<unsigned char> rgba(std::size_t(page.width) * page.height * 4, 0);
  for (std::size_t i = 0; i < std::size_t(page.width) * page.height; ++i)
  {
    unsigned char* out = &rgba[i * 4];
    if (page.bytesPerPixel == 1)
      out[0] = out[1] = out[2] = page.pixels[i];
    else
    {
      const unsigned char outline = page.pixels[i * 4];
      const unsigned char glyph = page.pixels[i * 4 + 3];
      out[0] = std::max(outline, glyph);
      out[1] = out[2] = glyph;
    }
    out[3] = 255;
  }
  testsupport::writePicture(name, rgba, static_cast<std::int32_t>(page.width),
                            static_cast<std::int32_t>(page.height));
}

} // namespace fontkit
