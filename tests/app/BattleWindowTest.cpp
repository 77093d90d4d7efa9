// The program in a real window: it opens the ridge skirmish, draws its map with the terrain art and the
// units on the graphics device, and the picture it writes of its window shows open ground and
// units. The picture is kept as pictures/battle-window.png. Needs a display (scripts/test.sh
// starts Xvfb when none is set).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

struct Picture
{
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

bool readPicture(const std::string& path, Picture& picture)
{
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    return false;
  image.format = PNG_FORMAT_RGBA;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

TEST(BattleWindow, TheRidgeSkirmishShowsItsTerrainAndUnits)
{
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    GTEST_SKIP() << "no display (run through scripts/test.sh, which starts Xvfb)";
  std::filesystem::create_directories(TARVEL_PICTURES_DIR);
  const std::string picture = std::string(TARVEL_PICTURES_DIR) + "/battle-window.png";
  std::filesystem::remove(picture);
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "tarvel-battle-window";
  std::filesystem::create_directories(home);
  // The GL driver keeps allocations of its own past unloading; they are not the program's.
  const std::string command =
      "env HOME='" + home.string() + "' BUNDLE_DIR='" TARVEL_BUNDLE_DIR "/' " +
      "LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 timeout 300 '" TARVEL_PROGRAM +
      std::string("' --screenshot '") + picture + "' --frames 10";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  Picture shot;
  ASSERT_TRUE(readPicture(picture, shot)) << picture;
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 640);
  int ground = 0;
  int blue = 0;
  int red = 0;
  int background = 0;
  for (int i = 0; i < shot.width * shot.height; ++i)
  {
    const int r = shot.rgba[static_cast<std::size_t>(i) * 4];
    const int g = shot.rgba[static_cast<std::size_t>(i) * 4 + 1];
    const int b = shot.rgba[static_cast<std::size_t>(i) * 4 + 2];
    // The open ground tile's flat colour, the blue and the red unit discs, and the window's clear colour
    // around the map.
    ground += std::abs(r - 112) < 4 && std::abs(g - 168) < 4 && std::abs(b - 72) < 4 ? 1 : 0;
    blue += b > 170 && r < 110 && g < 140 ? 1 : 0;
    red += r > 170 && g < 90 && b < 90 ? 1 : 0;
    background += std::abs(r - 20) < 3 && std::abs(g - 31) < 3 && std::abs(b - 46) < 3 ? 1 : 0;
  }
  // The six by five hexes fill most of the window, the units a few discs each.
  EXPECT_GT(ground, shot.width * shot.height / 5);
  EXPECT_GT(blue, 100);
  EXPECT_GT(red, 100);
  EXPECT_GT(background, 1000);
}

} // namespace
