#include "platform/uikit/EngineEAGLView.h"

#include "tests/platform/uikit/NoDisplay.h"
#include "tests/support/ContinuousIntegration.h"

#include <gtest/gtest.h>
#include <png.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::uikit
{
namespace
{

bool writePicture(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height)
{
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// The program's native view in a real window: it opens, clears to a colour, and reading the window
// back gives that colour everywhere. Needs a display (scripts/test.sh starts Xvfb when none is set).
TEST(Window, OpensClearsAndReadsBackItsColour)
{
#if defined(__SANITIZE_ADDRESS__)
  // The GL driver keeps allocations of its own past unloading; they are not this program's.
  __lsan_disable();
  struct Reenable
  {
    ~Reenable() { __lsan_enable(); }
  } reenable;
#endif
  std::unique_ptr<EngineEAGLView> view =
      EngineEAGLView::viewWithFrame({0, 0, 320, 200}, ContextRequest{}, "window check");
  if (view == nullptr)
  {
    testsupport::requireOrSkip(false, noDisplay());
    return;
  }
  ASSERT_TRUE(view->hasWindow());
  EXPECT_GE(view->getWidth(), 320);
  EXPECT_GE(view->getHeight(), 200);
  view->pumpEvents();
  ASSERT_TRUE(view->clearToColour(0.2f, 0.4f, 0.8f, 1.0f));
  std::vector<unsigned char> rgba;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(view->readPixels(rgba, width, height));
  std::filesystem::create_directories(TARVEL_PICTURES_DIR);
  EXPECT_TRUE(writePicture(std::string(TARVEL_PICTURES_DIR) + "/window-clear.png", rgba, width, height));
  view->swapBuffers();
  int wrong = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
  {
    const bool matches =
        std::abs(rgba[i] - 51) <= 1 && std::abs(rgba[i + 1] - 102) <= 1 && std::abs(rgba[i + 2] - 204) <= 1;
    wrong += matches ? 0 : 1;
  }
  EXPECT_EQ(wrong, 0) << "pixels not of the clear colour";
  ASSERT_FALSE(rgba.empty());
  EXPECT_EQ(rgba[0], 51);
  EXPECT_EQ(rgba[1], 102);
  EXPECT_EQ(rgba[2], 204);
}

// The window checks above run this binary's own check again with no display: under continuous
// integration it fails, naming why, and elsewhere it skips, saying so. A check that skipped under CI
// would pass a run that never opened a window.
TEST(Window, WithoutADisplayFailsUnderContinuousIntegrationAndSkipsElsewhere)
{
  struct Case
  {
    const char* ci;
    bool fails;
    const char* says;
  };
  const Case cases[] = {
      {"true", true, "Failure"},
      {"", false, "skipped: no window can be had: DISPLAY is not set"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string("CI=") + c.ci);
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY CI='") + c.ci +
                                "' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=Window.OpensClearsAndReadsBackItsColour 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
      output += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status) != 0, c.fails) << output;
    EXPECT_NE(output.find("DISPLAY is not set"), std::string::npos) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
  }
}

} // namespace
} // namespace platform::uikit
