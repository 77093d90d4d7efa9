/*
 * Checks how a blueprint's name selects a unit's kind and coat, and how the resulting picture
 * looks once drawn. Pictures go through the sheet code into a raw 32 x 32 RGBA page, and the tests
 * count pixels in it instead of comparing with stored images. The last test draws nothing: it
 * looks through the picture lists of the mods found from the folder in BUNDLE_DIR, so it depends
 * on that variable and on sheets already present there.
 */
#include "app/sheetgen/UnitPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using sheetgen::Colour;
using sheetgen::UnitKind;

// The picture as one RGBA frame of 32 x 32 pixels.
std::vector<std::uint8_t> drawn(Colour coat, UnitKind kind)
{
  // The frame keeps its default position, and the page is exactly its size, so the whole picture
  // lands on the page.
  const sheetgen::Frame frame("unit.png", 32, 32, sheetgen::unitPicture(coat, kind));
  std::vector<std::uint8_t> page(32 * 32 * 4, 0);
  sheetgen::drawFrame(frame, page, 32);
  return page;
}

// Counts exact matches at full opacity only, so blended edge pixels drop out. The alpha of the
// colour passed in is not looked at.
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
  // Starts at the first alpha byte. A value of 128, which a half-covered pixel gets, still counts
  // as clear.
  for (std::size_t i = 3; i < page.size(); i += 4)
    count += page[i] > 128;
  return count;
}

// Pixels covered in one picture and clear in the other.
int coverageDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
  // Only alpha is compared, so two figures of one outline in different colours differ by 0. Both
  // pages must have the same size, since the first one bounds the loop.
  int count = 0;
  for (std::size_t i = 3; i < a.size(); i += 4)
    count += (a[i] > 128) != (b[i] > 128);
  return count;
}

// Written out by hand, so a new kind is tested only once it is added here. The failure messages
// below give positions in this list.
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
      {"lg-cataphracts", UnitKind::Cavalry},
      {"tr-horse-archers", UnitKind::Cavalry},
      {"lg-legionaries", UnitKind::Infantry},
      {"sr-gun-team", UnitKind::Artillery},
      {"ng-heavy-team", UnitKind::Infantry},
  };
  // A name may fall back to infantry, as "napoleonic-unit" does. "sr-gun-team" is artillery while
  // "ng-heavy-team" is infantry, so "team" alone does not decide.
  for (const auto& c : cases)
    EXPECT_EQ(sheetgen::unitKindOf(c.name), c.kind) << c.name;
}

TEST(UnitPicturesTest, EachKindIsAFigureOfItsOwnInTheSidesCoat)
{
  const Colour red = sheetgen::coatOf("br-line-infantry");
  const Colour blue = sheetgen::coatOf("fr-line-infantry");
  // The loop expects no red-coat pixel in the blue side's picture, which would mean nothing if the
  // coats were equal.
  ASSERT_NE(red.r, blue.r) << "the two sides of the sample wear different coats";
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const UnitKind kind : kAllKinds)
  {
    pictures.push_back(drawn(red, kind));
    // This reference holds only until the next push_back, which may move the pictures.
    const std::vector<std::uint8_t>& picture = pictures.back();
    // A figure on a clear ground: neither a filled counter nor a speck.
    EXPECT_GT(opaquePixels(picture), 32 * 32 / 8) << static_cast<int>(kind);
    // Of 1024 pixels, more than 128 and fewer than 512 must be covered.
    EXPECT_LT(opaquePixels(picture), 32 * 32 / 2) << static_cast<int>(kind);
    EXPECT_GE(pixelsOf(picture, red), 2) << "the side's coat shows, kind " << static_cast<int>(kind);
    EXPECT_EQ(pixelsOf(drawn(blue, kind), red), 0) << "the other side wears its own coat";
  }
  // Every pair is compared once, 15 for six kinds, and must differ in outline by more than 60
  // pixels. Colour alone is not enough to tell kinds apart.
  for (std::size_t a = 0; a < pictures.size(); ++a)
    for (std::size_t b = a + 1; b < pictures.size(); ++b)
      EXPECT_GT(coverageDifference(pictures[a], pictures[b]), 60) << "kinds " << a << " and " << b;
}

// Every blueprint of the sample mod and of each era mod has its picture on the mod's own sheet, so no
// unit panel falls back to another mod's picture or to none.
TEST(UnitPicturesTest, EveryBundledModHasAPictureOfEachOfItsBlueprints)
{
  const char* bundle = std::getenv("BUNDLE_DIR");
  // Must come before the path is built, because a path cannot be made from a null pointer.
  ASSERT_NE(bundle, nullptr);
  const std::filesystem::path sample = std::filesystem::path(bundle);
  std::vector<std::filesystem::path> mods = {sample};
  for (const auto& era : std::filesystem::directory_iterator(sample / ".." / "bundle-eras"))
    mods.push_back(era.path());
  // An empty eras folder would leave only the sample, and the test would pass without having
  // looked at any era.
  ASSERT_GT(mods.size(), 1u);
  for (const std::filesystem::path& mod : mods)
  {
    SCOPED_TRACE(mod.string());
    const std::filesystem::path sheet = mod / "art" / "sd" / "help2-unit-images" / "help2-unit-images.plist";
    std::ifstream in(sheet);
    ASSERT_TRUE(in.good()) << "no picture sheet";
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string keys((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& blueprint : std::filesystem::directory_iterator(mod / "data" / "blueprints"))
    {
      if (blueprint.path().extension() != ".json")
        continue;
      // The search includes the tags, so a name cannot match as part of a longer one. A file
      // br-x.json needs the exact text <key>help2-unit-images/br-x.png</key>.
      const std::string key = "<key>help2-unit-images/" + blueprint.path().stem().string() + ".png</key>";
      EXPECT_NE(keys.find(key), std::string::npos) << blueprint.path().filename();
    }
  }
}

} // namespace
