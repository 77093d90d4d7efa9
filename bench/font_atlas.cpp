// Building a TrueType font atlas for the 95 printable ASCII characters at 32 pixels plus 500 further
// characters (the bundled font has no CJK glyphs, so the first 500 it has from U+0100 on: Latin
// Extended, then IPA and Greek), against FreeType rendering the same glyphs alone in the same run.
// The atlas's work beyond FreeType's is packing, page copies and uploads to the (recording) device.
#include "engine/device/FileUtilsApple.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const std::string& fontPath()
{
  static const std::string path = std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf";
  return path;
}

// The characters both sides render: printable ASCII, then 500 the face has from U+0100 upwards.
std::u32string benchCharacters(FT_Face face)
{
  std::u32string text;
  for (char32_t c = 0x20; c <= 0x7E; ++c)
    text.push_back(c);
  for (char32_t c = 0x100; text.size() < 95 + 500 && c < 0x10000; ++c)
    if (FT_Get_Char_Index(face, c) != 0)
      text.push_back(c);
  return text;
}

// FreeType alone: every glyph loaded and rendered with the flags the atlas uses.
std::size_t renderPlain(FT_Library library, const std::vector<unsigned char>& bytes,
                        const std::u32string& text)
{
  FT_Face face = nullptr;
  FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  FT_Set_Char_Size(face, 32 * 64, 32 * 64, 72, 72);
  std::size_t ink = 0;
  for (char32_t c : text)
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) == 0)
      ink += face->glyph->bitmap.width * face->glyph->bitmap.rows;
  FT_Done_Face(face);
  return ink;
}

void BM_TrueTypeAtlasBuild(benchmark::State& state)
{
  testsupport::ScopedRecordingDevice device;
  engine::FileUtilsApple::installShared();
  engine::DeferredReleasePool pool("font atlas bench");
  std::ifstream in(fontPath(), std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  const std::u32string text = benchCharacters(face);
  FT_Done_Face(face);

  // A font kept alive holds the file's bytes, so neither side reads the file while timed.
  engine::FontFreeType* keeper =
      engine::FontFreeType::make(fontPath(), 32.0f, engine::GlyphPreset::Dynamic, nullptr, false, 0);
  keeper->addReference();
  double atlasSeconds = 0.0;
  double plainSeconds = 0.0;
  std::size_t pages = 0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    engine::FontFreeType* font =
        engine::FontFreeType::make(fontPath(), 32.0f, engine::GlyphPreset::Dynamic, nullptr, false, 0);
    engine::FontAtlas* atlas = font->makeFontAtlas();
    atlas->ensureLetterDefinitions(text);
    pages = atlas->readPageTextures().size();
    atlas->dropReference();
    pool.drain();
    device.log().clear();
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(renderPlain(library, bytes, text));
    const auto end = std::chrono::steady_clock::now();
    atlasSeconds += std::chrono::duration<double>(middle - start).count();
    plainSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["glyphs"] = static_cast<double>(text.size());
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["atlas_ms"] = 1000.0 * atlasSeconds / static_cast<double>(state.iterations());
  state.counters["freetype_ms"] = 1000.0 * plainSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = atlasSeconds / plainSeconds;
  keeper->dropReference();
  engine::FontFreeType::shutdownLibrary();
  FT_Done_FreeType(library);
}

} // namespace

BENCHMARK(BM_TrueTypeAtlasBuild)->Unit(benchmark::kMillisecond)->Iterations(20);
