// What the label tests share: a Director on the recording device with the file service, and a small
// bitmap font written for the test (every letter and digit 10 points wide and 16 high with an advance
// of 10, a space of advance 5 without image, two CJK characters 20 wide, line height 20, size 20) over
// an opaque white sheet, plus a character map over the same kind of sheet.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/engine/text/FontTestKit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace labelkit
{

// The font's measures, in points (content scale 1).
constexpr float glyphWidth = 10.0f;
constexpr float glyphHeight = 16.0f;
constexpr float glyphOffsetY = 2.0f;
constexpr float spaceAdvance = 5.0f;
constexpr float cjkWidth = 20.0f;
constexpr float lineHeight = 20.0f;
constexpr int fontSize = 20;

inline std::string bitmapFontText()
{
  std::string text = "info face=\"Kit\" size=20 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
                     "aa=1 padding=0,0,0,0 spacing=1,1\n"
                     "common lineHeight=20 base=16 scaleW=256 scaleH=256 pages=1 packed=0\n"
                     "page id=0 file=\"kit.png\"\n";
  std::string chars;
  int count = 0;
  int cell = 0;
  const auto add = [&](unsigned id, int width, int height, int advance)
  {
    const int x = (cell % 12) * 20;
    const int y = (cell / 12) * 20;
    ++cell;
    ++count;
    chars += "char id=" + std::to_string(id) + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
             " width=" + std::to_string(width) + " height=" + std::to_string(height) +
             " xoffset=0 yoffset=" + std::to_string(height > 0 ? 2 : 0) +
             " xadvance=" + std::to_string(advance) + " page=0 chnl=15\n";
  };
  for (unsigned c = '0'; c <= '9'; ++c)
    add(c, 10, 16, 10);
  for (unsigned c = 'A'; c <= 'Z'; ++c)
    add(c, 10, 16, 10);
  for (unsigned c = 'a'; c <= 'z'; ++c)
    add(c, 10, 16, 10);
  add('|', 10, 16, 10);
  add(0x4E00, 20, 16, 20);
  add(0x4E8C, 20, 16, 20);
  add(0x2022, 10, 16, 10);
  add(0xFFFD, 10, 16, 10);
  add(' ', 0, 0, 5);
  text += "chars count=" + std::to_string(count) + "\n" + chars;
  return text;
}

class LabelFixture : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    pool = std::make_unique<engine::DeferredReleasePool>("label tests");
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    const auto sheet = imagefixtures::encodeRgbaPng(256, 256, imagefixtures::Bytes(256 * 256 * 4, 255));
    folder.writeFile("kit.png", std::string(sheet.begin(), sheet.end()));
    fontPath = folder.writeFile("kit.fnt", bitmapFontText());
    // A character map of 16 x 16 cells from the space on: 16 characters a row.
    const auto map = imagefixtures::encodeRgbaPng(256, 96, imagefixtures::Bytes(256 * 96 * 4, 255));
    charMapPath = folder.writeFile("map.png", std::string(map.begin(), map.end()));
  }
  void TearDown() override
  {
    pool.reset();
    fontkit::purgeFontCaches();
    DirectorFixture::TearDown();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  engine::Label* bitmapLabel(const std::string& text, float size = 0.0f)
  {
    engine::Label* label = engine::Label::makeEmpty();
    EXPECT_TRUE(label->assignBitmapFont(fontPath, size));
    label->assignText(text);
    return label;
  }

  testsupport::TempFolder folder;
  std::unique_ptr<engine::DeferredReleasePool> pool;
  std::string fontPath;
  std::string charMapPath;
};

} // namespace labelkit
