// Decoding a 2048 x 2048 PNG (RGBA) and JPEG (RGB) through engine::Image against the same decode by
// libpng and libjpeg alone in the same run. The ratio counters are the figures to watch (target:
// within 1.2).
#include "engine/device/image/Image.h"
#include "tests/engine/device/image/ImageFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace
{

using imagefixtures::Bytes;

// Generates one synthetic picture, encodes it in memory as PNG and as JPEG, and times
// engine::Image against direct library calls on the same bytes. The encoded files are built on
// first use and kept, and compare() runs the shared timing loop with the plain decoder passed in
// as a function.
constexpr int kSide = 2048;

// A picture with gradients, edges and noise, so that both encoders have real work.
Bytes makePixels(int channels)
{
  Bytes pixels(static_cast<std::size_t>(kSide) * kSide * channels);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kSide; ++y)
  {
    for (int x = 0; x < kSide; ++x)
    {
      // Unsigned overflow wraps, which this generator relies on, and the fixed seed gives the same
      // picture on every run. The top bits are used below because the low bits of such a generator
      // repeat after short periods.
      noise = noise * 1664525u + 1013904223u;
      unsigned char* p = pixels.data() + (static_cast<std::size_t>(y) * kSide + x) * channels;
      // The sum can pass 255 and wraps in the cast: at x = 2047 with noise 7 it is 255 + 7 = 262,
      // stored as 6.
      p[0] = static_cast<unsigned char>(x / 8 + ((noise >> 24) & 7));
      p[1] = static_cast<unsigned char>(y / 8);
      // Squares of 64 pixels alternate between 0 and 200, which gives the hard edges: x = 63, y =
      // 0 gives 0, and x = 64, y = 0 gives 200.
      p[2] = static_cast<unsigned char>(((x / 64 + y / 64) % 2) * 200);
      if (channels == 4)
        p[3] = static_cast<unsigned char>(128 + (x % 128));
    }
  }
  return pixels;
}

const Bytes& pngFile()
{
  // Encoded once, on the first call. That call is made while the arguments of compare() are
  // evaluated, so encoding stays outside the timed loop.
  static const Bytes file = imagefixtures::encodeRgbaPng(kSide, kSide, makePixels(4));
  return file;
}

const Bytes& jpegFile()
{
  static const Bytes file = imagefixtures::encodeJpeg(kSide, kSide, 3, makePixels(3), 90);
  return file;
}

// A read position in a borrowed buffer; the bytes must outlive the decode.
struct Source
{
  const Bytes* bytes;
  std::size_t offset;
};

// libpng calls this each time it wants more input, and moving the offset on makes successive calls
// deliver consecutive bytes.
void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  std::memcpy(out, source->bytes->data() + source->offset, count);
  source->offset += count;
}

// libpng alone: RGBA rows into one buffer.
std::size_t decodePngPlain(const Bytes& file, std::vector<unsigned char>& out)
{
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Source source{&file, 0};
  png_set_read_fn(png, &source, readFromMemory);
  png_read_info(png, info);
  // No transformations are requested, so rows keep the file's RGBA layout: 2048 * 4 = 8192 bytes
  // each.
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  out.resize(rowBytes * height);
  // The row pointers are taken after the resize, which may move the buffer.
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = out.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out.size();
}

std::size_t decodeJpegPlain(const Bytes& file, std::vector<unsigned char>& out)
{
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  // The error manager must be in place before the decompressor is created, since creation can
  // already report errors.
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  // Must come after the header is read, which sets the default, and before decompression starts,
  // which fixes the output size and components used below.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
  out.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height)
  {
    // jpeg_read_scanlines advances output_scanline, so the target row is worked out afresh on each
    // pass.
    JSAMPROW row = out.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out.size();
}

// Times both decoders alternately within one benchmark, so that the ratio compares like with like.
template <typename Plain> void compare(benchmark::State& state, const Bytes& file, Plain plain)
{
  // Kept across iterations, so after the first one the plain decoder writes into memory already
  // allocated. The engine's image is new each time, and its destruction falls after the last clock
  // reading.
  std::vector<unsigned char> buffer;
  double engineSeconds = 0.0;
  double plainSeconds = 0.0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    engine::Image image;
    if (!image.loadFromMemory(file.data(), static_cast<std::int64_t>(file.size())))
      state.SkipWithError("the image did not decode");
    benchmark::DoNotOptimize(image.readData());
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plain(file, buffer));
    const auto end = std::chrono::steady_clock::now();
    engineSeconds += std::chrono::duration<double>(middle - start).count();
    plainSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["engine_ms"] = 1000.0 * engineSeconds / static_cast<double>(state.iterations());
  state.counters["library_ms"] = 1000.0 * plainSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = engineSeconds / plainSeconds;
}

void BM_PngDecode(benchmark::State& state)
{
  compare(state, pngFile(), decodePngPlain);
}

void BM_JpegDecode(benchmark::State& state)
{
  compare(state, jpegFile(), decodeJpegPlain);
}

// The time reported for the benchmark covers both decoders together; only the counters separate
// them.
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
