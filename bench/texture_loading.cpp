// Asynchronous loading of 200 small PNG textures through the texture cache: the time from the
// first request to the last callback, with the main thread's per-frame delivery run in a loop as
// the frame driver would run it.
#include "engine/device/FileUtilsApple.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{

constexpr int kTextures = 200;

// Writes the images t0.png to t199.png, replacing those of an earlier run, and returns the folder
// with a trailing slash because the caller appends bare file names to it.
std::string prepareFolder()
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvel-texture-loading";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kTextures; ++i)
  {
    imagefixtures::Bytes pixels(32 * 32 * 4);
    // The sum wraps to a byte and is shifted by the texture's number, so neighbouring files
    // differ: byte 40 is 280 - 256 = 24 in t0 and 25 in t1.
    for (std::size_t p = 0; p < pixels.size(); ++p)
      pixels[p] = static_cast<unsigned char>(p * 7 + static_cast<std::size_t>(i));
    const imagefixtures::Bytes png = imagefixtures::encodeRgbaPng(32, 32, pixels);
    std::ofstream(folder / ("t" + std::to_string(i) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  return folder.string() + "/";
}

void BM_AsyncLoad200(benchmark::State& state)
{
  const std::string folder = prepareFolder();
  testsupport::ScopedRecordingDevice device;
  engine::FileUtilsApple::installShared();
  for (auto _ : state)
  {
    // A new cache for each iteration, so that no texture is served from the previous one; making
    // it stays outside the measured time.
    auto* cache = new engine::TextureCache();
    int delivered = 0;
    int missing = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTextures; ++i)
    {
      // The callback holds references to this iteration's counters, so the iteration must not end
      // before all 200 callbacks have run. A null texture counts as delivered too; otherwise one
      // failed load would keep the loop below waiting forever.
      cache->loadTextureAsync(folder + "t" + std::to_string(i) + ".png",
                              [&](engine::Texture2D* texture)
                              {
                                ++delivered;
                                missing += texture == nullptr ? 1 : 0;
                              });
    }
    while (delivered < kTextures)
    {
      cache->deliverAsyncResults(0.0f);
      std::this_thread::yield();
    }
    // Manual timing: only this span is reported, so stopping and releasing the cache below costs
    // the result nothing.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (missing != 0)
      state.SkipWithError("some textures were not made");
    cache->stopLoader();
    cache->dropReference();
  }
  state.counters["textures"] = kTextures;
}

BENCHMARK(BM_AsyncLoad200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
