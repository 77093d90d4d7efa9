#include "app/sheetgen/UnitPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using sheetgen::Colour;
using sheetgen::UnitKind;

// The picture as one RGBA frame of 32 x 32 pixels.
std::vector<std::uint8_t> drawn(Colour coat, UnitKind kind)
{
  const sheetgen::Frame frame("unit.png", 32, 32, sheetgen::unitPicture(coat, kind));
  std::vector<std::uint8_t> page(32 * 32 * 4, 0);
  sheetgen::drawFrame(frame, page, 32);
  return page;
}

int pixelsOf(const std::vector<std::uint8_t>& page, Colour colour)
{
  int count = 0;
  for (std::size_t i = 0; i < page.size(); i += 4)
    count += page[i] == colour.r && page[i + 1] == colour.g && page[i + 2] == colour.b && page[i + 3] == 255;
  return count;
}

int opaquePixels(const std::vector<std::uint8_t>& page)
{
  int count = 0;
  for (std::size_t i = 3; i < page.size(); i += 4)
    count += page[i] > 128;
  return count;
}

// Pixels covered in one picture and clear in the other.
int coverageDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
  int count = 0;
  for (std::size_t i = 3; i < a.size(); i += 4)
    count += (a[i] > 128) != (b[i] > 128);
  return count;
}

const UnitKind kAllKinds[] = {UnitKind::Infantry, UnitKind::Cavalry, UnitKind::Artillery,
                              UnitKind::General,  UnitKind::Wagon,   UnitKind::Tank};

TEST(UnitPicturesTest, TheBlueprintsNameSaysWhatIsDrawn)
{
  const struct
  {
    const char* name;
    UnitKind kind;
  } cases[] = {
      {"fr-line-infantry-square", UnitKind::Infantry},
      {"br-light-dragoons", UnitKind::Cavalry},
      {"fr-hussars", UnitKind::Cavalry},
      {"br-foot-battery-gun", UnitKind::Artillery},
      {"fr-foot-battery-limbered", UnitKind::Artillery},
      {"br-general-escort", UnitKind::General},
      {"fr-supply-wagon", UnitKind::Wagon},
      {"us-medium-tank", UnitKind::Tank},
      {"napoleonic-unit", UnitKind::Infantry},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sheetgen::unitKindOf(c.name), c.kind) << c.name;
}

TEST(UnitPicturesTest, EachKindIsAFigureOfItsOwnInTheSidesCoat)
{
  const Colour red = sheetgen::coatOf("br-line-infantry");
  const Colour blue = sheetgen::coatOf("fr-line-infantry");
  ASSERT_NE(red.r, blue.r) << "the two sides of the sample wear different coats";
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const UnitKind kind : kAllKinds)
  {
    pictures.push_back(drawn(red, kind));
    const std::vector<std::uint8_t>& picture = pictures.back();
    // A figure on a clear ground: neither a filled counter nor a speck.
    EXPECT_GT(opaquePixels(picture), 32 * 32 / 8) << static_cast<int>(kind);
    EXPECT_LT(opaquePixels(picture), 32 * 32 / 2) << static_cast<int>(kind);
    EXPECT_GE(pixelsOf(picture, red), 2) << "the side's coat shows, kind " << static_cast<int>(kind);
    EXPECT_EQ(pixelsOf(drawn(blue, kind), red), 0) << "the other side wears its own coat";
  }
  for (std::size_t a = 0; a < pictures.size(); ++a)
    for (std::size_t b = a + 1; b < pictures.size(); ++b)
      EXPECT_GT(coverageDifference(pictures[a], pictures[b]), 60) << "kinds " << a << " and " << b;
}

} // namespace
