// Draws the sample mod's effect art: muzzle flashes, impact and miss animations, the puff that dust
// trails drop, and the texture of the 2D smoke particles.
//   tarvel-effectgen <art folder>
// writes, for every effect animation "name/", the page <art folder>/name/name.png and the format 2
// property list <art folder>/name/name.plist naming its frames name/0000.png, name/0001.png, ...; and the
// particle texture <art folder>/effects/smoke-puff.png. Flashes point up the frame (the way a unit facing up
// the map fires) from its centre; clouds and sprays spread from the centre and fade as they play.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct Rgba
{
  float r, g, b, a;
};

constexpr Rgba none{0, 0, 0, 0};
constexpr float pi = 3.14159265f;

// What an effect frame shows at a point (frame pixels from the centre, y up), for a phase of 0 to 1.
using Shade = std::function<Rgba(float x, float y, float phase)>;

struct Effect
{
  std::string name; // "name/" as the art information lists it
  int frames;
  int width;
  int height;
  Shade shade;
};

float smooth(float edge0, float edge1, float v)
{
  const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Rgba mix(Rgba a, Rgba b, float t)
{
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A tongue of fire from the centre up the frame: hot core, orange rim, a thin smoke tail that
// lingers, all shrinking and fading with the phase.
Shade flash(float length, float width, Rgba core, Rgba rim)
{
  return [=](float x, float y, float phase) -> Rgba
  {
    const float grow = phase < 0.25f ? phase / 0.25f : 1.0f;
    const float fade = 1.0f - smooth(0.2f, 1.0f, phase);
    const float reach = length * (0.5f + 0.5f * grow);
    if (y < -2.0f || y > reach)
      return none;
    const float along = std::max(y, 0.0f) / reach;
    const float half =
        width * (0.35f + 0.65f * std::sin(pi * std::min(along * 1.1f, 1.0f))) * (1.0f - 0.5f * along);
    const float d = std::fabs(x) / std::max(half, 0.01f);
    if (d > 1.0f)
      return none;
    Rgba colour = mix(core, rim, smooth(0.2f, 0.9f, d + along * 0.5f));
    colour.a *= fade * (1.0f - smooth(0.8f, 1.0f, d));
    return colour;
  };
}

// Puffs spread from the centre, growing and fading; seeds place the puffs.
Shade cloud(Rgba colour, float radius, int puffs, float spread)
{
  return [=](float x, float y, float phase) -> Rgba
  {
    float cover = 0.0f;
    for (int k = 0; k < puffs; ++k)
    {
      const float angle = 2 * pi * static_cast<float>(k) / static_cast<float>(puffs) + 0.7f;
      const float out = spread * (0.3f + 0.7f * phase) * (k % 2 == 0 ? 1.0f : 0.6f);
      const float cx = std::cos(angle) * out;
      const float cy = std::sin(angle) * out * 0.6f + phase * 2.0f;
      const float r = radius * (0.5f + 0.5f * phase);
      const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      cover = std::max(cover, 1.0f - smooth(r * 0.6f, r, d));
    }
    Rgba out = colour;
    out.a *= cover * (1.0f - smooth(0.5f, 1.0f, phase));
    return out;
  };
}

// Chips flying out from the centre in fixed directions, falling a little.
Shade spray(Rgba colour, int chips, float reach, float size)
{
  return [=](float x, float y, float phase) -> Rgba
  {
    for (int k = 0; k < chips; ++k)
    {
      const float angle = pi * (0.1f + 0.8f * static_cast<float>(k) / static_cast<float>(chips - 1));
      const float out = reach * phase * (k % 3 == 0 ? 1.0f : 0.75f);
      const float cx = std::cos(angle) * out;
      const float cy = std::sin(angle) * out - 10.0f * phase * phase;
      if (std::fabs(x - cx) < size && std::fabs(y - cy) < size)
      {
        Rgba c = colour;
        c.a *= 1.0f - smooth(0.6f, 1.0f, phase);
        return c;
      }
    }
    return none;
  };
}

// A bright ball at first, then smoke.
Shade burst(Rgba fire, Rgba smoke, float radius)
{
  const Shade smokeCloud = cloud(smoke, radius * 0.8f, 6, radius * 0.7f);
  return [=](float x, float y, float phase) -> Rgba
  {
    const float d = std::sqrt(x * x + y * y);
    const float ball = radius * std::min(1.0f, phase * 4.0f);
    Rgba c = smokeCloud(x, y, phase);
    if (phase < 0.5f && d < ball)
    {
      Rgba f = fire;
      f.a *= 1.0f - smooth(0.2f, 0.5f, phase);
      c = mix(c, f, f.a);
      c.a = std::max(c.a, f.a);
    }
    return c;
  };
}

std::vector<Effect> effects()
{
  const Rgba white{255, 250, 220, 255};
  const Rgba orange{250, 150, 40, 230};
  const Rgba dirt{120, 88, 52, 230};
  const Rgba stone{150, 150, 156, 255};
  const Rgba dust{200, 184, 150, 170};
  const Rgba smoke{120, 120, 124, 190};
  return {
      {"musket-flash/", 6, 16, 32, flash(13, 4, white, orange)},
      {"rifle-flash/", 6, 14, 28, flash(11, 3, white, orange)},
      {"cannon-flash/", 8, 32, 48, flash(22, 9, white, orange)},
      {"dirt-splash/", 8, 32, 32, spray(dirt, 9, 13, 1.6f)},
      {"stone-chips/", 6, 28, 28, spray(stone, 7, 11, 1.2f)},
      {"melee-dust/", 8, 40, 28, cloud(dust, 7, 5, 11)},
      {"shell-burst/", 10, 40, 40, burst(orange, smoke, 12)},
      {"dust-puff/", 2, 16, 16, cloud(dust, 7, 3, 2.0f)},
  };
}

void drawInto(std::vector<std::uint8_t>& page, int pageWidth, int left, int width, int height,
              const std::function<Rgba(float, float)>& shade)
{
  constexpr int samples = 4;
  for (int py = 0; py < height; ++py)
  {
    for (int px = 0; px < width; ++px)
    {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
      {
        for (int sx = 0; sx < samples; ++sx)
        {
          // Centre origin, y up.
          const float x = px + (sx + 0.5f) / samples - width / 2.0f;
          const float y = height / 2.0f - (py + (sy + 0.5f) / samples);
          const Rgba c = shade(x, y);
          const float alpha = std::clamp(c.a, 0.0f, 255.0f) / 255.0f;
          sum[0] += c.r * alpha;
          sum[1] += c.g * alpha;
          sum[2] += c.b * alpha;
          sum[3] += alpha;
        }
      }
      std::uint8_t* out = &page[(static_cast<std::size_t>(py) * pageWidth + left + px) * 4];
      for (int i = 0; i < 3; ++i)
        out[i] =
            sum[3] > 0 ? static_cast<std::uint8_t>(std::clamp(std::lround(sum[i] / sum[3]), 0L, 255L)) : 0;
      out[3] = static_cast<std::uint8_t>(std::lround(sum[3] / (samples * samples) * 255));
    }
  }
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height)
{
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < height; ++row)
    png_write_row(png, &rgba[static_cast<std::size_t>(row) * width * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// One row of frames, 2 pixels apart, in a format 2 property list.
std::string plistText(const Effect& effect, const std::string& texture, int pageWidth)
{
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  const std::string w = std::to_string(effect.width);
  const std::string h = std::to_string(effect.height);
  for (int k = 0; k < effect.frames; ++k)
  {
    char index[16];
    std::snprintf(index, sizeof index, "%04d", k);
    text += "    <key>" + effect.name + index + ".png</key>\n    <dict>\n";
    text += "      <key>frame</key>\n      <string>{{" + std::to_string(k * (effect.width + 2)) + ",0},{" +
            w + "," + h + "}}</string>\n";
    text += "      <key>offset</key>\n      <string>{0,0}</string>\n";
    text += "      <key>rotated</key>\n      <false/>\n";
    text += "      <key>sourceSize</key>\n      <string>{" + w + "," + h + "}</string>\n    </dict>\n";
  }
  text += "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key>\n    <integer>2</integer>\n";
  text += "    <key>size</key>\n    <string>{" + std::to_string(pageWidth) + "," + h + "}</string>\n";
  text +=
      "    <key>textureFileName</key>\n    <string>" + texture + "</string>\n  </dict>\n</dict>\n</plist>\n";
  return text;
}

int writeEffect(const Effect& effect, const std::string& folder)
{
  const int pageWidth = effect.frames * (effect.width + 2);
  std::vector<std::uint8_t> page(static_cast<std::size_t>(pageWidth) * effect.height * 4, 0);
  for (int k = 0; k < effect.frames; ++k)
  {
    const float phase =
        effect.frames > 1 ? static_cast<float>(k) / static_cast<float>(effect.frames - 1) : 0.0f;
    drawInto(page, pageWidth, k * (effect.width + 2), effect.width, effect.height,
             [&](float x, float y) { return effect.shade(x, y, phase); });
  }
  const std::string base = effect.name.substr(0, effect.name.size() - 1);
  const std::string sheetFolder = folder + "/" + base;
  std::filesystem::create_directories(sheetFolder);
  if (!writePng(sheetFolder + "/" + base + ".png", page, pageWidth, effect.height))
  {
    std::fprintf(stderr, "cannot write %s/%s.png\n", sheetFolder.c_str(), base.c_str());
    return 1;
  }
  std::ofstream plist(sheetFolder + "/" + base + ".plist", std::ios::binary);
  plist << plistText(effect, base + ".png", pageWidth);
  return plist.flush() ? 0 : 1;
}

// A soft white disc for the 2D particles, which tint it.
int writeParticleTexture(const std::string& folder)
{
  constexpr int size = 32;
  std::vector<std::uint8_t> page(size * size * 4, 0);
  drawInto(page, size, 0, size, size,
           [](float x, float y) -> Rgba
           {
             const float d = std::sqrt(x * x + y * y);
             return {255, 255, 255, 255 * (1.0f - smooth(4.0f, 15.0f, d))};
           });
  std::filesystem::create_directories(folder + "/effects");
  return writePng(folder + "/effects/smoke-puff.png", page, size, size) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <art folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const Effect& effect : effects())
  {
    if (writeEffect(effect, folder) != 0)
      return 1;
    std::printf("%s: %d frames of %dx%d\n", effect.name.c_str(), effect.frames, effect.width, effect.height);
  }
  return writeParticleTexture(folder);
}
